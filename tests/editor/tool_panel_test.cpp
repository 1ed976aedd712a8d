// The editor's tool panel on a look set with a fixed-width font: the button grid's fit for wide, square and tall
// rectangles, the seven pages in wide and tall tab controls, the palette block's stone groups, the lava captions,
// and every kind of panel button reaching its effect through the view's panel procedure.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/panel_fixture.h"
#include "foundation/translation.h"
#include "gameview/interface_mode.h"
#include "scene/camera/camera_state.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "world/placement.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include "ui/combo_box.h"
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace tool_panel_test {

// SetUp readies the world, the look set, a host dialog and the view in that order, and then
// measures one button. A test builds its panel itself, so it can change the view's catalogue or
// the world's descriptor first and have the build pick that up.
class ToolPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestWorld();
        world.reset(MakeCurrentWorld(0, 0, 64, 64));
        ASSERT_TRUE(LoadPanelLookSet());
        // The grid test works out its rectangles from one measured button, so buttons with
        // different digits on them must come out equally wide. A fixed-width font gives that.
        UseFixedFontForLook(2);
        UseFixedFontForLook(3);
        host = MakePanelHost();
        ASSERT_NE(host, nullptr);
        EditorResetState();
        // Captions of a few letters, as the sample language gives them.
        for (int32_t row = 0; row < kToolPanelButtons; ++row)
            TheTranslationMap().Set(ToolPanelButtonTable[row].key, CString(("B" + std::to_string(row)).c_str()));
        // The first 15 characters are cut off and at most 5 kept: "translateEditorHold" becomes
        // "Hold" and "translateEditorBrushSize" becomes "Brush". A key added here needs at least
        // 15 characters, or substr throws std::out_of_range.
        for (const char* key :
             {"translateTabTerrain", "translateEditorHold", "translateEditorBrushSize", "translateEditorBrushForce",
              "translateEditorPlayer", "translateEditorStartingPoint", "translateEditorTrees", "translateEditorStones",
              "translateEditorWrecks", "translateEditorBridges", "translateEditorResourcesAll",
              "translateEditorResourcesInDeposit", "translateEditorAltitude", "translateEditorSharpness"})
            TheTranslationMap().Set(key, CString(std::string(key).substr(15, 5).c_str()));
        view = std::make_unique<CEditorView>();
        // The size of one button: a single "0" in a roomy rectangle, with the gap it reports.
        EditorLayoutButtonGrid(host, 0, 0, 300, 300, 1, kGridPush, false, 9000, false, 0, false, false, nullptr, "%d",
                               0);
        CControl* one = host->GetItem(9000);
        ASSERT_NE(one, nullptr);
        // cw and ch are the unit of the later size arithmetic, so a width of zero is stopped here
        // rather than making the grid cases meaningless.
        cw = one->GetRect().Width(), ch = one->GetRect().Height();
        ASSERT_GT(cw, 0);
        // The probe button has to go, because tests count and measure whatever the host holds.
        host->CloseItems();
    }
    // The view is destroyed while the windows its page pointers refer to still exist; the windows,
    // the focus and the interface data follow. The captions set in SetUp are cleared too, so they
    // do not reach the next test.
    void TearDown() override
    {
        view.reset();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        EditorResetState();
        TheTranslationMap().Clear();
    }
    CTabCtrl* Tabs(int32_t width, int32_t height) { return MakePanelTabs(host, 10, 30, width, height); }
    // A missing control gives a rectangle of -1 on each side instead of a crash. Callers therefore
    // have to check for a left edge of at least 0 before they read a meaning into a comparison.
    UiRect RectOf(int32_t page, int32_t id)
    {
        CControl* item = EditorPanelItem(*view, page, id);
        return item ? item->GetRect() : UiRect{-1, -1, -1, -1};
    }
    // Stands in for a click without any mouse input. The check state is set first, on whichever
    // pages hold the id, because a handler may read it; then the id goes to the view's panel
    // procedure. With the default, the button arrives unchecked, so a check seen afterwards was
    // put there by the handler.
    void Press(int32_t id, bool check = false)
    {
        for (int32_t page = 0; page < kToolPanelPages; ++page)
            if (EditorPanelItem(*view, page, id))
                EditorSetCheck(*view, page, id, check);
        view->OnPanelMessage(host, 0, id, 0);
    }

    // Members are destroyed in reverse order, so the map space declared before the world outlives
    // it. The generator test relies on 2048 as the height of untouched ground.
    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
    std::unique_ptr<CEditorView> view;
    CDialog* host = nullptr;
    int32_t cw = 0, ch = 0;
};

TEST_F(ToolPanel, TheGridFitsItsRectangleByTheNarrowerSide)
{
    struct Case
    {
        const char* what;
        int32_t width, height, count;
        bool balance;
        int32_t columns, rows; // 0, 0: does not fit
    };
    const int32_t g = 2;
    // Sizes are built as n buttons plus n + 1 gaps, so 3 * cw + 4 * g holds exactly three columns.
    // With 3 * cw + 3 only 3 pixels are left for four gaps of 2, so two columns remain and 8
    // buttons need 4 rows. Balancing drops a column only while the row count stays: 9 buttons take
    // 3 rows on 4 or on 3 columns, but 10 would go from 3 rows to 4.
    const Case cases[] = {
        {"tall: three columns across", 3 * cw + 4 * g, 400, 8, false, 3, 3},
        {"tall, left-over too small for the gaps: one column fewer", 3 * cw + 3, 400, 8, false, 2, 4},
        {"tall, balanced: 9 over 4 columns keeps 3 rows on 3 columns", 4 * cw + 5 * g, 400, 9, true, 3, 3},
        {"tall, balanced but 10 over 4 would need more rows", 4 * cw + 5 * g, 400, 10, true, 4, 3},
        {"wide: two rows down, the columns follow", 400, 2 * ch + 3 * g, 8, false, 4, 2},
        {"square: counted down the height", 3 * ch + 4 * g, 3 * ch + 4 * g, 6, false, 2, 3},
        {"tall but too short for its rows", cw + 2 * g, 3 * ch, 8, false, 0, 0},
        {"narrower than one button", cw - 1, 400, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        host->CloseItems();
        const GridSize used = EditorLayoutButtonGrid(host, 20, 20, 20 + c.width, 20 + c.height, c.count, kGridToggle,
                                                     false, 5000, false, 0, false, c.balance, nullptr, "%d", g);
        // The grid reports only its used size, so columns and rows are counted as the distinct
        // left and top edges of the buttons created.
        std::set<int32_t> lefts, tops;
        for (CControl* item : host->Items())
            lefts.insert(item->GetRect().left), tops.insert(item->GetRect().top);
        if (c.columns == 0) {
            // A grid that does not fit answers -1 for both sides and must leave no partly built
            // row behind.
            EXPECT_EQ(used.width, -1) << c.what;
            EXPECT_EQ(used.height, -1) << c.what;
            EXPECT_TRUE(host->Items().empty()) << c.what << ": nothing is created";
            continue;
        }
        EXPECT_EQ(int32_t(lefts.size()), c.columns) << c.what;
        EXPECT_EQ(int32_t(tops.size()), c.rows) << c.what;
        // The used size counts the outer gaps but not the slack of the rectangle: two columns
        // report 2 * cw + 6 even when 3 * cw + 3 was offered.
        EXPECT_EQ(used.width, (c.columns + 1) * g + c.columns * cw) << c.what;
        EXPECT_EQ(used.height, (c.rows + 1) * g + c.rows * ch) << c.what;
        EXPECT_EQ(int32_t(host->Items().size()), c.count) << c.what;
    }
    // Down each column first, ids counted from the first; the first button starts the radio group.
    host->CloseItems();
    // Four buttons in a rectangle two columns wide make two rows, so ids 5000 and 5001 share the
    // first column. With a single row or column the filling order could not be told this way.
    EditorLayoutButtonGrid(host, 0, 0, 2 * cw + 3 * g, 400, 4, kGridRadio, false, 5000, false, 0, false, false, nullptr,
                           "%d", g);
    auto* first = dynamic_cast<CButton*>(host->GetItem(5000));
    auto* second = dynamic_cast<CButton*>(host->GetItem(5001));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetRect().left, second->GetRect().left);
    EXPECT_LT(first->GetRect().top, second->GetRect().top);
    EXPECT_STREQ(first->GetText(), "1");
    EXPECT_NE(first->GetState() & kControlGroup, 0u);
    EXPECT_EQ(second->GetState() & kControlGroup, 0u);
}

TEST_F(ToolPanel, SevenPagesFlowAcrossAWidePanelAndDownATallOne)
{
    struct Case
    {
        const char* what;
        int32_t width, height;
        bool wide;
    };
    // The square case takes the layout of the tall one, which is why its wide flag is false. It is
    // left out of both flow comparisons below, since neither direction is checked for it.
    for (const Case& c :
         {Case{"wide", 600, 140, true}, Case{"square", 300, 300, false}, Case{"tall", 200, 420, false}}) {
        CTabCtrl* tabs = Tabs(c.width, c.height);
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(EditorBuildToolPanel(*view, tabs), 1) << c.what;
        ASSERT_EQ(tabs->GetCount(), kToolPanelPages) << c.what;
        for (int32_t page = 0; page < kToolPanelPages; ++page)
            EXPECT_NE(view->panelPages[size_t(page)], nullptr) << c.what << ": page " << page;
        // SetUp gives this key no caption, so the key itself appears as the title. The wide panel
        // has room for it whole, while the others are expected to show just its first letter.
        EXPECT_EQ(std::string(tabs->GetTab(0)->title.c_str()), c.wide ? "translateTabTextures" : "t") << c.what;
        // The hold buttons follow the texture buttons along the flow.
        const UiRect texture = RectOf(kPageTextures, 1241), hold = RectOf(kPageTextures, 1250);
        ASSERT_GE(texture.left, 0) << c.what;
        if (c.wide) {
            EXPECT_GT(hold.left, texture.right) << c.what;
        } else if (c.width < c.height) {
            EXPECT_GT(hold.top, texture.bottom) << c.what;
        }
        // A tall or square page's grids stand down its whole height, so only a wide one holds every control.
        for (const auto& [page, id] : {std::pair{kPageTextures, 1056},
                                       {kPageAltitudes, 1082},
                                       {kPageAltitudes, 1057},
                                       {kPageObjects, 1320},
                                       {kPageObjects, 1323},
                                       {kPageSpecial, 1166},
                                       {kPageSpecial, 1389},
                                       {kPageTunnels, 1228},
                                       {kPageGenerator, 1307},
                                       {kPageView, 1310}})
            if (c.wide) {
                EXPECT_NE(EditorPanelItem(*view, page, id), nullptr) << c.what << ": item " << id;
            }
        // The objects page's boxes have their lists, and the closed box shows the chosen entry.
        if (c.wide)
            for (const auto& [id, count] : {std::pair{1322, 4}, std::pair{1323, 2}}) {
                auto* box = dynamic_cast<CComboBox*>(EditorPanelItem(*view, kPageObjects, id));
                ASSERT_NE(box, nullptr) << id;
                ASSERT_NE(box->List(), nullptr) << c.what << ": box " << id << " has no list";
                EXPECT_EQ(box->List()->GetCount(), count) << id;
                CString first;
                // The closed box's text is compared with the list's selected row, so a box that
                // has a selection but was never given its text is caught as well.
                box->List()->GetItemText(box->List()->GetCurSel(), first);
                EXPECT_FALSE(first.IsEmpty()) << id;
                EXPECT_STREQ(box->GetText(), first.c_str()) << c.what << ": box " << id;
            }
        // Pages are removed from the last one down, so the next shape starts from a panel without
        // pages.
        while (tabs->GetCount() > 0)
            tabs->RemovePage(tabs->GetCount() - 1);
    }
}

TEST_F(ToolPanel, EmptyStoneGroupsComeLastAndDisabledAndALavaMapNamesLava)
{
    // Only groups 1 and 3 get stones, and before the build, since the order and the captions are
    // settled there. The liquid kind is set early for the same reason.
    view->catalogue.stones[1].count = 2;
    view->catalogue.stones[3].count = 1;
    world->descriptor.liquidKind = 2;
    ASSERT_EQ(EditorBuildToolPanel(*view, Tabs(600, 140)), 1);
    auto button = [&](int32_t id) { return dynamic_cast<CButton*>(EditorPanelItem(*view, kPageSpecial, id)); };
    for (int32_t id = 1257; id <= 1261; ++id)
        ASSERT_NE(button(id), nullptr) << id;
    // Ids stay tied to their group, 1257 + g, whatever place the button takes. Groups 1 and 3 are
    // thus ids 1258 and 1260, and they move ahead of 1257, with 1258 captioned "1".
    const bool usable[5] = {false, true, false, true, false};
    for (int32_t g = 0; g < 5; ++g)
        EXPECT_EQ((button(1257 + g)->GetState() & kControlDisabled) == 0, usable[g]) << g;
    EXPECT_LT(button(1258)->GetRect().left, button(1260)->GetRect().left);
    EXPECT_LT(button(1260)->GetRect().left, button(1257)->GetRect().left) << "the empty groups follow";
    EXPECT_STREQ(button(1258)->GetText(), "1") << "numbered in their order";
    EXPECT_STREQ(button(1267)->GetText(), Translate("translateEditorLava"));
    EXPECT_STREQ(button(1238)->GetText(), Translate("translateEditorUndoLava"));
    EXPECT_STREQ(button(1389)->GetText(), Translate("translateEditorRemoveLava"));
}

TEST_F(ToolPanel, ATallPanelAreaIsLeftEmptyAndTheRestoredPanelReturnsToItsTab)
{
    CTabCtrl* tall = Tabs(120, 400);
    // Restoring declines a tall area and leaves the page pointers null, whereas
    // EditorBuildToolPanel called directly does fill a tall tab control, as the page flow test
    // shows.
    EditorRestoreToolPanel(*view, tall);
    EXPECT_EQ(tall->GetCount(), 0);
    EXPECT_EQ(view->panelPages[0], nullptr);

    host->CloseItems();
    CTabCtrl* tabs = Tabs(600, 140);
    // The page is chosen before the restore, which has to select it again once the tabs exist.
    view->currentPage = kPageView;
    EditorRestoreToolPanel(*view, tabs);
    ASSERT_EQ(tabs->GetCount(), kToolPanelPages);
    EXPECT_EQ(tabs->GetCurSel(), kPageView);
    auto* slider = dynamic_cast<CSlider*>(EditorPanelItem(*view, kPageSpecial, 1166));
    ASSERT_NE(slider, nullptr);
    EditorBrushSizeIndex = 0;
    EditorRestoreToolPanel(*view, tabs);
    // The slider is looked up again because the earlier pointer belongs to the panel as it was
    // before this second restore.
    slider = dynamic_cast<CSlider*>(EditorPanelItem(*view, kPageSpecial, 1166));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 1) << "the special page's brush slider never shows 0";
    EXPECT_TRUE(EditorIsChecked(*view, kPageView, 1310));
    EXPECT_TRUE(EditorIsChecked(*view, kPageTunnels, 1229));
}

TEST_F(ToolPanel, EveryKindOfButtonReachesItsEffect)
{
    // Just one tree group, one wreck group and one bridge are filled, which leaves the stone
    // groups and wreck group 1 empty for the refusals tested below.
    view->catalogue.trees[0].count = 1;
    view->catalogue.trees[0].names[0] = "Palm";
    view->catalogue.wrecks[0].count = 1;
    view->catalogue.wrecks[0].names[0] = "Hulk";
    view->catalogue.bridges[1] = "Span";
    ASSERT_EQ(EditorBuildToolPanel(*view, Tabs(620, 150)), 1);
    // The presses below share one view and one set of flags, so each starts from the tool the
    // previous one left. Moving a step can change what a later one sees.
    auto mode = [] { return EditorToolFlags & kModeBits; };

    Press(1241);
    EXPECT_EQ(view->textureClass, 1);
    EXPECT_EQ(mode(), uint32_t(kModeTextures));
    Press(1074);
    EXPECT_EQ(view->altitudeBrush, 2);
    EXPECT_EQ(mode(), uint32_t(kModeAltitudes));
    // Hold entries are indexed by the id less 1249, so button 1251 is entry 2.
    Press(1251, true);
    EXPECT_EQ(EditorTextureHold[2], 0) << "hold toggles its class";
    Press(1109);
    EXPECT_EQ(view->hitPoints, 25);
    Press(1111);
    EXPECT_EQ(view->hitPoints, 100);
    EXPECT_TRUE(EditorIsChecked(*view, kPageObjects, 1111));
    EXPECT_FALSE(EditorIsChecked(*view, kPageObjects, 1109));
    Press(1108);
    EXPECT_EQ(view->disabled, 100);
    Press(1211);
    EXPECT_EQ(view->tunnelRace, 2);
    // The texture buttons start at 1213, so 1218 is bit 5 of the mask.
    Press(1218, true);
    EXPECT_EQ(view->tunnelTextureMask, 1 << 5);
    Press(1231);
    EXPECT_EQ(view->tunnelWidth, 2);
    EXPECT_EQ(EditorBrushSizeIndex, 2);
    Press(1324, true);
    EXPECT_EQ(view->tunnelsRock, 1);
    // The check state decides here: pressed with a check the line placement starts, without one it
    // ends.
    Press(1316, true);
    EXPECT_EQ(view->linePlacementActive, 1);
    EXPECT_EQ(view->GetPlacement().GetKind(), kPlaceWideTunnel);
    Press(1316, false);
    EXPECT_EQ(view->linePlacementActive, 0);
    // The flag is read beforehand, so the test asks for a change and does not depend on the
    // starting value.
    const uint32_t trash = EditorToolFlags & kToolTrash;
    Press(1268);
    EXPECT_NE(EditorToolFlags & kToolTrash, trash);
    Press(1269);
    EXPECT_EQ(EditorAutoTexture, 1);

    // The palette groups: an empty one refuses, a named one switches its tool.
    Press(1257, true);
    EXPECT_FALSE(EditorIsChecked(*view, kPageSpecial, 1257));
    EXPECT_NE(mode(), uint32_t(kModeStones));
    Press(1262, true);
    EXPECT_EQ(mode(), uint32_t(kModeTrees));
    EXPECT_EQ(view->treesMask, 1);
    Press(1287, true);
    EXPECT_EQ(mode(), 0u) << "an empty wreck group switches the tool off";
    EXPECT_FALSE(EditorIsChecked(*view, kPageSpecial, 1287));
    Press(1286, true);
    EXPECT_EQ(mode(), uint32_t(kModeWrecks));
    EXPECT_EQ(view->wreckGroup, 0);
    Press(1312, true);
    EXPECT_EQ(mode(), uint32_t(kModeBridges));
    EXPECT_EQ(view->bridgeIndex, 1);
    EXPECT_FALSE(EditorIsChecked(*view, kPageSpecial, 1286)) << "the wreck buttons are let go";
    Press(1248, true);
    EXPECT_EQ(mode(), uint32_t(kModeResources));
    Press(1267, true);
    EXPECT_EQ(mode(), uint32_t(kModeLiquid));
    EXPECT_FALSE(EditorIsChecked(*view, kPageSpecial, 1248));

    // Whole-map commands.
    LiquidGrid.At(10, 10) = uint16_t(0xE000 | 3000);
    // 3000 fits in the low 13 bits, whose largest value is 8191, so it does not touch the three
    // bits of 0xE000. Clearing the level must leave exactly those. The liquid tool chosen just
    // before is still active, which is why its button is expected checked again.
    Press(1389, true);
    EXPECT_EQ(LiquidGrid.Get(10, 10), 0xE000) << "the level goes, the top bits stay";
    EXPECT_FALSE(EditorIsChecked(*view, kPageSpecial, 1389));
    EXPECT_TRUE(EditorIsChecked(*view, kPageSpecial, 1267)) << "the water tool's button comes back";
    EditorUndoGrid.At(12, 12) = 3000;
    HeightGrid.At(12, 12) = 2000;
    FloorGrid.At(0, 12, 12) = 2100;
    // The ground rises from 2000 to 3000, and the floor must rise by the same 1000, from 2100 to
    // 3100, keeping its 100 above the ground.
    Press(1321, true);
    EXPECT_EQ(HeightGrid.Get(12, 12), 3000);
    EXPECT_EQ(FloorGrid.Get(0, 12, 12), 3100) << "the standing height moves with the ground";
    EXPECT_FALSE(EditorIsChecked(*view, kPageGenerator, 1321));
    Press(1309, true);
    EXPECT_FLOAT_EQ(CameraSettings.zoomMax, 40.0f);
    EXPECT_FALSE(EditorIsChecked(*view, kPageView, 1310));
    Press(1310, true);
    EXPECT_FLOAT_EQ(CameraSettings.zoomMax, 16.0f);
    EXPECT_FALSE(EditorIsChecked(*view, kPageView, 1309));

    // Previous and next stop at 0 and at 14 for start points, 63 for mark points.
    view->startPointPlayer = 13;
    for (int i = 0; i < 3; ++i)
        Press(1282);
    EXPECT_EQ(view->startPointPlayer, 14);
    CString shown;
    view->panelPages[kPageObjects]->GetItemText(1280, shown);
    EXPECT_STREQ(shown.c_str(), "14");
    view->startPointPlayer = 0;
    Press(1281);
    EXPECT_EQ(view->startPointPlayer, 0);
    // With this flag set the same two buttons step pointIndex instead of startPointPlayer, so 62
    // goes to 63 and stays there.
    EditorToolFlags |= kToolMarkPoints;
    view->pointIndex = 62;
    for (int i = 0; i < 3; ++i)
        Press(1282);
    EXPECT_EQ(view->pointIndex, 63);
}

} // namespace tool_panel_test

namespace tool_panel_test {

TEST_F(ToolPanel, TheGeneratorAndFillButtonsRemakeTheMapAndTheUndoTakesTheReliefBack)
{
    ASSERT_EQ(EditorBuildToolPanel(*view, Tabs(620, 150)), 1);
    auto* altitude = dynamic_cast<CSlider*>(EditorPanelItem(*view, kPageGenerator, kGeneratorAltitudeSlider));
    ASSERT_NE(altitude, nullptr);
    altitude->SetRange(100, 1000, 0);
    altitude->SetPos(600);
    // Starting from 65535 and 0, outside what the cells are expected to hold, lets the first cell
    // replace both bounds.
    auto extremes = [&](int& lowest, int& highest) {
        lowest = 65535, highest = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                lowest = std::min<int>(lowest, HeightGrid.Get(x, y));
                highest = std::max<int>(highest, HeightGrid.Get(x, y));
            }
    };
    for (int id : {1304, 1306}) {
        Press(id);
        int lowest = 0, highest = 0;
        extremes(lowest, highest);
        EXPECT_LT(lowest, highest) << id;
        EXPECT_GE(lowest, 768) << id;
        EXPECT_LE(highest, 6719) << id;
        EXPECT_EQ(EditorUndoGrid.Get(30, 30), 2048) << "the heights before, " << id;
        // The undo flattens the map to 2048 again, so the second generator starts from the same
        // ground and its own undo check holds.
        Press(1321);
        extremes(lowest, highest);
        EXPECT_EQ(lowest, 2048) << id;
        EXPECT_EQ(highest, 2048) << id;
    }
    // Roughness, then the relief upside down.
    Press(1318);
    EXPECT_EQ(EditorUndoGrid.Get(30, 30), 2048);
    int lowest = 0, highest = 0;
    extremes(lowest, highest);
    EXPECT_LT(lowest, highest);
    // Both values are taken before the flip, which overwrites the heights. A cell at h must end at
    // top - h + 768: with a top of 3000, a cell at 2500 goes to 1268 and the highest one to 768.
    const int top = highest, at = HeightGrid.Get(30, 30);
    Press(1303, true);
    EXPECT_EQ(HeightGrid.Get(30, 30), top - at + 768);
    EXPECT_FALSE(EditorIsChecked(*view, kPageGenerator, 1303));
    // Textures by altitude give the high ground soil; the fill gives every corner the chosen class.
    Press(1302, true);
    EXPECT_FALSE(EditorIsChecked(*view, kPageGenerator, 1302));
    int soil = 0;
    // The low three bits of a terrain cell hold its class, 0 being soil. The outermost cells are
    // left out of the count.
    for (int y = 1; y < 63; ++y)
        for (int x = 1; x < 63; ++x)
            soil += (TerrainGrid.Get(x, y) & 7) == 0;
    EXPECT_GT(soil, 0);
    InstallTerrain(plat::Guid{}, TerrainSet());
    // The class has to be chosen before the fill is pressed, because the fill uses the current
    // one: button 1245 selects class 5.
    Press(1245);
    Press(1168);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(TerrainGrid.Get(x, y) & 7, 5) << x << "," << y;
}

} // namespace tool_panel_test
