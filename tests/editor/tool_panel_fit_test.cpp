// The tool panel's pages in the side panel the game builds for the editor, on the sample look set and language:
// at the screen sizes a player meets, every control a page holds is placed inside the page and none covers another.
#include "editor/editor.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/map_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/placement_view.h"
#include "panels/side_panel.h"
#include "scene/camera/camera_view.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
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

TEST_F(ToolPanelFit, EveryPagePlacesItsControlsInsideItsAreaWithoutOverlaps)
{
    // Every id a page is made with (labels without ids are counted by number).
    // The sample look set's button captions (a bold face) are wider than a 60-pixel page of these widths holds
    // in its two rows of buttons: the groups listed as missing find no room at that size. They are listed so that
    // a change that makes room shows here.
    struct Page
    {
        int32_t index;
        std::vector<int32_t> ids;
        size_t labels;
        std::set<int32_t> missingAt640 = {}, missingAt800 = {};
        size_t labelsShortAt640 = 0, labelsShortAt800 = 0;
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
         3,
         {1250, 1252, 1253, 1254, 1251, 1249, 1256, 1255, 1052, 1053, 1168, 1056},
         {1250, 1252, 1253, 1254, 1251, 1249, 1256, 1255},
         2,
         1},
        {kPageAltitudes, altitudes, 2, {1236, 1097, 1057}, {}, 2, 0},
        {kPageObjects, {1373, 1280, 1281, 1282, 1327, 1323, 1322, 1320, 1111, 1110, 1109, 1108}, 1},
        {kPageSpecial,
         {1262, 1263, 1264, 1265, 1266, 1257, 1258, 1259, 1260, 1261, 1286, 1287,
          1288, 1311, 1312, 1313, 1314, 1248, 1267, 1238, 1389, 1166, 1325, 1326},
         7,
         {1248, 1267, 1238, 1389}},
        {kPageTunnels, tunnels, 0, {1239, 1316, 1324}},
        {kPageGenerator, {1305, 1307, 1304, 1306, 1318, 1317, 1303, 1302, 1321}, 2},
        {kPageView, {1308, 1309, 1310}, 0},
    };
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}}) {
        CGameInterface::SetScreenSize(width, height);
        CGameInterface::Reset(kModeEditor, 0);
        ASSERT_EQ(CGameInterface::Create(width, height, "Game", 0), 1);
        CTabCtrl* tabs = SidePanelTabs();
        ASSERT_NE(tabs, nullptr);
        while (tabs->GetCount() > 0)
            tabs->RemovePage(tabs->GetCount() - 1);
        ASSERT_EQ(EditorBuildToolPanel(*view, tabs), 1);
        const UiRect area = tabs->GetRect();
        for (const Page& page : pages) {
            const std::string at =
                std::to_string(width) + "x" + std::to_string(height) + " page " + std::to_string(page.index);
            CDialog* dialog = view->panelPages[size_t(page.index)];
            ASSERT_NE(dialog, nullptr) << at;
            const std::set<int32_t>& short_ = width == 640 ? page.missingAt640 : page.missingAt800;
            for (int32_t id : page.ids)
                EXPECT_EQ(dialog->GetItem(id) != nullptr, short_.count(id) == 0)
                    << at << ": item " << id << (short_.count(id) ? " now fits: take it off the list" : " is missing");
            size_t labels = 0;
            for (CControl* item : dialog->Items())
                labels += item->GetId() == -1;
            EXPECT_EQ(labels, page.labels - (width == 640 ? page.labelsShortAt640 : page.labelsShortAt800))
                << at << ": labels";
            const std::vector<CControl*>& items = dialog->Items();
            for (size_t i = 0; i < items.size(); ++i) {
                const UiRect r = Footprint(items[i]);
                EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right &&
                            r.bottom <= area.bottom && r.Width() > 0 && r.Height() > 0)
                    << at << ": item " << items[i]->GetId() << " '" << items[i]->GetText() << "' at (" << r.left << ", "
                    << r.top << ")-(" << r.right << ", " << r.bottom << ") outside the page";
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(Overlap(r, Footprint(items[j])))
                        << at << ": items " << items[j]->GetId() << " '" << items[j]->GetText() << "' and "
                        << items[i]->GetId() << " '" << items[i]->GetText() << "' overlap";
            }
        }
        while (tabs->GetCount() > 0)
            tabs->RemovePage(tabs->GetCount() - 1);
        CGameInterface::CloseWindows(0);
    }
}

TEST_F(ToolPanelFit, ChoosingTheResourcesToolShowsTheOreFiguresAtOnce)
{
    CGameInterface::SetScreenSize(640, 480);
    CGameInterface::Reset(kModeEditor, 0);
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    ASSERT_EQ(EditorBuildToolPanel(*view, SidePanelTabs()), 1);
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
    while (SidePanelTabs()->GetCount() > 0)
        SidePanelTabs()->RemovePage(SidePanelTabs()->GetCount() - 1);
    CGameInterface::CloseWindows(0);
}

} // namespace tool_panel_fit_test
