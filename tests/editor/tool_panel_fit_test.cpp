// The tool panel's pages in the side panel the game builds for the editor, on the sample look set and language:
// at the screen sizes a player meets, every control a page holds is placed inside the page and none covers another.
#include "editor/editor.h"
#include "fixtures/control_fixture.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/map_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/placement_view.h"
#include "gameview/startup_services.h"
#include "panels/side_panel.h"
#include "scene/camera/camera_view.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tool_panel_fit_test {

class ToolPanelFit : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_tool_panel_fit_" + std::to_string(::getpid());
        made = MakeSampleData(VANTREL_BINARY_DIR, "interface,language", folder,
                              {"Interface\\Standard.int", "Interface\\Standard.dat", "Interface\\Frames.tex",
                               "Interface\\Cursor.tex", "Interface\\Compass.tex", "Interface\\Game.int",
                               "Interface\\Game.dat", "Interface\\Interface.int", "Language\\English.lan"});
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        ASSERT_EQ(made, "");
        ASSERT_TRUE(LoadLanguages());
        InstallTestWorld();
        world.reset(MakeCurrentWorld(0, 0, 64, 64));
        EditorResetState();
        savedFlags = InterfaceFlags;
        savedScreen = {InterfaceTables.screenWidth, InterfaceTables.screenHeight};
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel;
        gameInterface = std::make_unique<CGameInterface>();
        view = std::make_unique<CEditorView>();
    }
    void TearDown() override
    {
        view.reset();
        gameInterface.reset();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        ResetCameras();
        EditorResetState();
        InterfaceFlags = savedFlags;
        SetInterfaceScreenSize(savedScreen.first, savedScreen.second);
        TheTranslationMap().Clear();
    }

    static inline std::string folder;
    static inline std::string made;
    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    std::unique_ptr<CEditorView> view;
    uint32_t savedFlags = 0;
    std::pair<int32_t, int32_t> savedScreen;
};

// What a control takes of its page: a drop-down box only its closed line (its list opens over what follows).
UiRect Footprint(CControl* item)
{
    UiRect r = item->GetRect();
    if (auto* box = dynamic_cast<CComboBox*>(item)) {
        r.bottom = r.top;
        for (CControl* part : {static_cast<CControl*>(box->Edit()), static_cast<CControl*>(box->Button())})
            if (part)
                r.bottom = std::max(r.bottom, part->GetRect().bottom);
    }
    return r;
}

bool Overlap(const UiRect& a, const UiRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Shown(const CControl* item)
{
    return !(item->GetState() & kControlHidden);
}

// Builds the panel into the side panel the game makes for the editor at a screen size, with the interface's
// scale taken from that size as at the game's start.
CTabCtrl* BuildPanelAt(CEditorView& view, int32_t width, int32_t height)
{
    SetInterfaceScreenSize(width, height);
    CGameInterface::SetScreenSize(width, height);
    CGameInterface::Reset(kModeEditor, 0);
    if (CGameInterface::Create(width, height, "Game", 0) != 1)
        return nullptr;
    CTabCtrl* tabs = SidePanelTabs();
    if (!tabs)
        return nullptr;
    while (tabs->GetCount() > 0)
        tabs->RemovePage(tabs->GetCount() - 1);
    return EditorBuildToolPanel(view, tabs) == 1 ? tabs : nullptr;
}

void ClosePanel()
{
    if (CTabCtrl* tabs = SidePanelTabs())
        while (tabs->GetCount() > 0)
            tabs->RemovePage(tabs->GetCount() - 1);
    CGameInterface::CloseWindows(0);
}

TEST_F(ToolPanelFit, EveryPageShowsAllItsControlsInsideItsAreaWithoutOverlaps)
{
    // Every id a page is made with (labels without ids are counted by number). A page too small for them shows
    // them a sub-page at a time: each control on one sub-page, none over another on the same one.
    struct Page
    {
        int32_t index;
        std::vector<int32_t> ids;
        size_t labels;
    };
    std::vector<int32_t> altitudes;
    for (int32_t id = 1072; id <= 1082; ++id)
        altitudes.push_back(id);
    altitudes.insert(altitudes.end(), {1236, 1097, 1057});
    std::vector<int32_t> tunnels{1209, 1210, 1211, 1212, 1229, 1230, 1231, 1239, 1316, 1324};
    for (int32_t id = 1213; id <= 1228; ++id)
        tunnels.push_back(id);
    const Page pages[] = {
        {kPageTextures,
         {1241, 1243, 1244, 1245, 1242, 1240, 1247, 1246, 1250, 1252, 1253,
          1254, 1251, 1249, 1256, 1255, 1052, 1053, 1168, 1056, 1269, 1268},
         3},
        {kPageAltitudes, altitudes, 2},
        {kPageObjects, {1373, 1280, 1281, 1282, 1327, 1323, 1322, 1320, 1111, 1110, 1109, 1108}, 1},
        {kPageSpecial,
         {1262, 1263, 1264, 1265, 1266, 1257, 1258, 1259, 1260, 1261, 1286, 1287,
          1288, 1311, 1312, 1313, 1314, 1248, 1267, 1238, 1389, 1166, 1325, 1326},
         7},
        {kPageTunnels, tunnels, 0},
        {kPageGenerator, {1305, 1307, 1304, 1306, 1318, 1317, 1303, 1302, 1321}, 2},
        {kPageView, {1308, 1309, 1310}, 0},
    };
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
        CTabCtrl* tabs = BuildPanelAt(*view, width, height);
        ASSERT_NE(tabs, nullptr) << width;
        const UiRect area = tabs->GetRect();
        for (const Page& page : pages) {
            const std::string at =
                std::to_string(width) + "x" + std::to_string(height) + " page " + std::to_string(page.index);
            CDialog* dialog = view->panelPages[size_t(page.index)];
            ASSERT_NE(dialog, nullptr) << at;
            for (int32_t id : page.ids)
                EXPECT_NE(dialog->GetItem(id), nullptr) << at << ": item " << id << " is missing";
            size_t labels = 0;
            for (CControl* item : dialog->Items())
                labels += item->GetId() == -1;
            EXPECT_EQ(labels, page.labels) << at << ": labels";
            const int32_t subPages = EditorToolSubPages(*view, page.index);
            ASSERT_GE(subPages, 1) << at;
            const std::vector<CControl*>& items = dialog->Items();
            std::vector<int32_t> timesShown(items.size(), 0);
            for (int32_t sub = 0; sub < subPages; ++sub) {
                EditorShowToolSubPage(*view, page.index, sub);
                const std::string where = at + (subPages > 1 ? " sub-page " + std::to_string(sub) : "");
                for (size_t i = 0; i < items.size(); ++i) {
                    if (!Shown(items[i]))
                        continue;
                    ++timesShown[i];
                    const UiRect r = Footprint(items[i]);
                    EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right &&
                                r.bottom <= area.bottom && r.Width() > 0 && r.Height() > 0)
                        << where << ": item " << items[i]->GetId() << " '" << items[i]->GetText() << "' at (" << r.left
                        << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ") outside the page";
                    for (size_t j = 0; j < i; ++j)
                        EXPECT_FALSE(Shown(items[j]) && Overlap(r, Footprint(items[j])))
                            << where << ": items " << items[j]->GetId() << " '" << items[j]->GetText() << "' and "
                            << items[i]->GetId() << " '" << items[i]->GetText() << "' overlap";
                }
            }
            for (size_t i = 0; i < items.size(); ++i) {
                const int32_t id = items[i]->GetId();
                const bool arrow = id >= kIdSubPageArrows && id < kIdSubPageArrows + 2 * kToolPanelPages;
                EXPECT_EQ(timesShown[i], arrow ? subPages : 1)
                    << at << ": item " << id << " '" << items[i]->GetText() << "' shown on " << timesShown[i] << " of "
                    << subPages << " sub-pages";
            }
            EditorShowToolSubPage(*view, page.index, 0);
        }
        ClosePanel();
    }
}

// A page in sub-pages turns with its two arrows, each switched off at its end, and keeps the sub-page shown
// when the panel is built again (the side panel hidden and shown); a group split over two sub-pages stays one.
TEST_F(ToolPanelFit, TheArrowsTurnASplitPageAndItStaysTurnedWhenRebuilt)
{
    ASSERT_NE(BuildPanelAt(*view, 640, 480), nullptr);
    const int32_t subPages = EditorToolSubPages(*view, kPageTextures);
    ASSERT_GE(subPages, 2) << "the textures page's 22 controls in one 60-pixel page";
    CDialog* textures = view->panelPages[kPageTextures];
    CControl* back = textures->GetItem(kIdSubPageArrows + 2 * kPageTextures);
    CControl* forward = textures->GetItem(kIdSubPageArrows + 2 * kPageTextures + 1);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    auto enabled = [](CControl* c) { return !(c->GetState() & kControlDisabled); };
    // The paint buttons come first, the hold buttons on a later sub-page.
    EXPECT_TRUE(Shown(textures->GetItem(1241)));
    EXPECT_FALSE(Shown(textures->GetItem(1250)));
    EXPECT_FALSE(enabled(back));
    EXPECT_TRUE(enabled(forward));
    for (int32_t step = 1; step < subPages; ++step)
        EditorOnPanelButton(*view, kPageTextures, forward->GetId());
    EXPECT_EQ(view->panelSubPage[kPageTextures], subPages - 1);
    EXPECT_FALSE(Shown(textures->GetItem(1241)));
    EXPECT_TRUE(Shown(textures->GetItem(1250)));
    EXPECT_TRUE(enabled(back));
    EXPECT_FALSE(enabled(forward));
    EditorOnPanelButton(*view, kPageTextures, forward->GetId());
    EXPECT_EQ(view->panelSubPage[kPageTextures], subPages - 1) << "forward at the end stays";
    // A hold button pressed on its sub-page does its work.
    EditorTextureHold[1250 - 1249] = 0;
    EditorOnPanelButton(*view, kPageTextures, 1250);
    EXPECT_EQ(EditorTextureHold[1250 - 1249], 1);
    EditorTextureHold[1250 - 1249] = 0;

    // Other pages keep their own sub-page.
    EXPECT_EQ(view->panelSubPage[kPageObjects], 0);
    ClosePanel();
    ASSERT_NE(BuildPanelAt(*view, 640, 480), nullptr);
    textures = view->panelPages[kPageTextures];
    EXPECT_TRUE(Shown(textures->GetItem(1250))) << "the rebuilt page shows the sub-page that was turned to";
    EditorOnPanelButton(*view, kPageTextures, kIdSubPageArrows + 2 * kPageTextures);
    EXPECT_EQ(view->panelSubPage[kPageTextures], subPages - 2);
    ClosePanel();

    // A group that no sub-page holds whole goes on over the next one and stays one group: the heights tools in
    // the low page of a 320 by 240 window.
    ASSERT_NE(BuildPanelAt(*view, 320, 240), nullptr);
    CDialog* heights = view->panelPages[kPageAltitudes];
    EditorShowToolSubPage(*view, kPageAltitudes, 0);
    ASSERT_TRUE(Shown(heights->GetItem(1072)));
    ASSERT_FALSE(Shown(heights->GetItem(1082))) << "the last heights tool on a later sub-page";
    EditorSetCheck(*view, kPageAltitudes, 1072, true);
    EditorShowToolSubPage(*view, kPageAltitudes, EditorToolSubPages(*view, kPageAltitudes) - 1);
    auto* last = dynamic_cast<CButton*>(heights->GetItem(1082));
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(Shown(last));
    const UiRect at = last->GetRect();
    last->OnLButtonUp((at.left + at.right) / 2, (at.top + at.bottom) / 2, 0);
    EXPECT_TRUE(EditorIsChecked(*view, kPageAltitudes, 1082));
    EXPECT_FALSE(EditorIsChecked(*view, kPageAltitudes, 1072)) << "one radio group over both sub-pages";
    EditorShowToolSubPage(*view, kPageAltitudes, 0);
    ClosePanel();
}

TEST_F(ToolPanelFit, ChoosingTheResourcesToolShowsTheOreFiguresAtOnce)
{
    ASSERT_NE(BuildPanelAt(*view, 640, 480), nullptr);
    CDialog* special = view->panelPages[kPageSpecial];
    ASSERT_NE(special, nullptr);
    ASSERT_NE(special->GetItem(1325), nullptr);
    for (int32_t x = 10; x < 14; ++x)
        DetailGrid.At(x, 10) = 40;
    SetGameViewCursorCell(11, 10);
    view->SetToolMode(kModeResources);
    const uint64_t money = uint64_t(160) * uint64_t(MoneyPerContainer()) / uint64_t(ResourcesPerContainer());
    EXPECT_EQ(view->resourceTotal, 160u);
    EXPECT_STREQ(special->GetItem(1325)->GetText(), std::to_string(money).c_str()) << "the map's ore";
    EXPECT_STREQ(special->GetItem(1326)->GetText(), std::to_string(money).c_str()) << "the deposit under the cursor";
    SetGameViewCursorCell(-1, -1);
    for (int32_t x = 10; x < 14; ++x)
        DetailGrid.At(x, 10) = 0;
    ClosePanel();
}

// The objects page's two boxes in the panel at the foot of the window: each opens a list that lies on the screen
// and a click on an entry picks it, also after the kind box's list, open over the race box, took a click; the
// neutral race offers the starting points.
TEST_F(ToolPanelFit, TheObjectsPageBoxesOpenOnTheScreenAndAPickReachesTheStartingPoints)
{
    auto click = [](CWindow* w) {
        const UiRect& r = w->GetRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        DispatchLButtonDown(x, y, 1);
        DispatchLButtonUp(x, y, 0);
        DispatchClick(x, y, 0);
    };
    // The side panel passes its pages' notifications to the session's view.
    struct ViewInSession
    {
        CGameView* old;
        explicit ViewInSession(CGameView* v) : old(GetSessionTables().gameView) { GetSessionTables().gameView = v; }
        ~ViewInSession() { GetSessionTables().gameView = old; }
    } inSession(view.get());
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
        const std::string at = std::to_string(width) + "x" + std::to_string(height);
        CTabCtrl* tabs = BuildPanelAt(*view, width, height);
        ASSERT_NE(tabs, nullptr) << at;
        tabs->SetCurSel(kPageObjects);
        CDialog* page = view->panelPages[kPageObjects];
        ASSERT_NE(page, nullptr) << at;
        auto* race = dynamic_cast<CComboBox*>(page->GetItem(1322));
        auto* kind = dynamic_cast<CComboBox*>(page->GetItem(1323));
        ASSERT_TRUE(race && kind) << at;
        for (CComboBox* box : {kind, race}) {
            ASSERT_NE(box->List(), nullptr) << at << ": box " << box->GetId() << " has no list";
            ASSERT_NE(box->Button(), nullptr) << at;
            click(box->Button());
            EXPECT_TRUE(box->IsListOpen()) << at << ": box " << box->GetId() << " did not open";
            const UiRect r = box->List()->GetRect();
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height)
                << at << ": box " << box->GetId() << "'s list at (" << r.left << ", " << r.top << ")-(" << r.right
                << ", " << r.bottom << ") off the screen";
            EXPECT_GE(box->List()->Rows().size(), 2u) << at << ": box " << box->GetId() << " shows too few rows";
            click(box->Button());
            EXPECT_FALSE(box->IsListOpen()) << at;
        }
        // The kind box's open list lies over the race box; a click there picks a kind and lets the press go.
        click(kind->Button());
        ASSERT_TRUE(kind->IsListOpen()) << at;
        click(race->Button());
        EXPECT_FALSE(kind->IsListOpen()) << at;
        EXPECT_FALSE(race->IsListOpen()) << at;
        // The neutral entry, picked with the mouse, offers the starting points first.
        click(race->Button());
        ASSERT_TRUE(race->IsListOpen()) << at << ": the race box did not open after a pick in the kind box";
        const auto& rows = race->List()->Rows();
        ASSERT_GE(rows.size(), 4u) << at << ": the neutral entry is not in view";
        click(rows[3]);
        EXPECT_FALSE(race->IsListOpen()) << at;
        EXPECT_STREQ(race->GetText(), Translate("translateRaceNeutral")) << at;
        EXPECT_EQ(view->objectCategory, 0) << at;
        EXPECT_STREQ(kind->GetText(), Translate("translateEditorStartingPoints")) << at;
        // And back to a race by keys: the open box steps with Up.
        click(race->Button());
        ASSERT_TRUE(race->IsListOpen()) << at;
        DispatchKeyDown(VirtualKeyCode(kVkUp), 0);
        DispatchKeyUp(VirtualKeyCode(kVkUp), 0);
        EXPECT_STREQ(race->GetText(), Translate("translateRaceSEL")) << at;
        EXPECT_EQ(view->objectCategory, 3) << at;
        ClosePanel();
    }
}

} // namespace tool_panel_fit_test
