// The editor's map dialogs on an editor started as the front end starts it: the new-map dialog's sizes,
// surfaces, land kinds and names; the open dialog's list (single-player maps, broken missions, no double
// entries, sorting that keeps the selection); the properties dialog's sea level and land kind; save-as with its
// name rules; and a map saved, opened again and saved again to the same bytes.
#include "editor/editor.h"
#include "fixtures/building_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "gameview/campaign_interface.h"
#include "gameview/front_end.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "gameview/interface_mode.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace map_dialogs_test {

std::string CatalogueTypes()
{
    std::string s = "class 0 2\n";
    s += "record \"StartMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
    s += "record \"PointMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "1"}});
    return s;
}

class MapDialogs : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        InstallBuildingTestDatabase({}, CatalogueTypes());
        CVfsFile file;
        ASSERT_TRUE(file.Open("Parameters\\objdef.txt", kStreamWrite));
        const std::string catalogue = "Plant\r\nStartMark\r\nPointMark\r\n";
        file.Write(catalogue.data(), int32_t(catalogue.size()));
        ASSERT_TRUE(file.Close());
        WriteTestTerrainFile("teren2", MakeTestTerrain(3), TestGuid(0x7E, 2));
        WriteTestTerrainFile("teren4", MakeTestTerrain(3), TestGuid(0x7E, 4));
        EmptySession();
        SetGameMode(kModeNoGame);
        EditorResetState();
        InputFlags = 0;
        std::memset(KeyState, 0, sizeof KeyState);
        SetGameViewCursorCell(20, 20);
        ASSERT_EQ(FrontEndMenuResult(kFrontEndResultEditor), 1);
        view = GetEditorView();
        ASSERT_NE(view, nullptr);
        GameStep(0);
        world = GetSessionTables().worlds[0];
        ASSERT_NE(world, nullptr);
        GetSessionTables().currentWorld = world;
        ASSERT_TRUE(LoadPanelLookSet());
    }
    void TearDown() override
    {
        std::memset(KeyState, 0, sizeof KeyState);
        InputFlags = 0;
        EmptySession();
        RemoveAllTopLevelWindows();
        EditorResetState();
        ReleaseInterfaceData();
        SetGameViewCursorCell(-1, -1);
        SavedGameTest::TearDown();
    }

    // The dialog of the resource, run with the procedure as the menu runs it; held by the window list.
    static CDialog* Open(int32_t resource, DialogProc procedure)
    {
        auto* dialog = new CDialog(TemplateName{resource}, nullptr);
        EXPECT_TRUE(dialog->IsOpen()) << "dialog " << resource;
        EXPECT_EQ(dialog->Run(procedure, 0, 1, 0), 1);
        dialog->Release();
        return dialog;
    }
    static CButton* Button(CDialog* dialog, int32_t id) { return dynamic_cast<CButton*>(dialog->GetItem(id)); }
    static bool Checked(CDialog* dialog, int32_t id)
    {
        CButton* button = Button(dialog, id);
        return button && button->IsChecked();
    }
    static void Click(CDialog* dialog, int32_t id) { dialog->SendMessage(0, id, 0); }
    // Checks one radio of a group and unchecks the others.
    static void Choose(CDialog* dialog, std::initializer_list<int32_t> group, int32_t id)
    {
        for (int32_t other : group)
            if (CButton* button = Button(dialog, other))
                button->SetCheck(other == id);
    }
    static std::string Text(CDialog* dialog, int32_t id)
    {
        CString text;
        dialog->GetItemText(id, text);
        return text.c_str();
    }
    static bool IsShown(CDialog* dialog)
    {
        for (CWindow* window : TopLevelWindows())
            if (window == dialog)
                return true;
        return false;
    }
    // The queued commands' codes, in order.
    static std::vector<int32_t> QueuedCodes()
    {
        std::vector<int32_t> codes;
        for (const EditorCommandSlot& slot : EditorCommandQueue)
            if (slot.order)
                codes.push_back(slot.order->code);
        return codes;
    }
    static NewMapRequest QueuedNewMap()
    {
        NewMapRequest request;
        const EditorCommandSlot& slot = EditorCommandQueue[0];
        EXPECT_TRUE(slot.order && slot.order->code == kEditorNewMap);
        if (slot.block.size() == sizeof request)
            std::memcpy(&request, slot.block.data(), sizeof request);
        return request;
    }

    CEditorView* view = nullptr;
    CWorld* world = nullptr;
};

constexpr std::initializer_list<int32_t> kSizes = {1133, 1048, 1134, 1135, 1145};
constexpr std::initializer_list<int32_t> kSurfaces = {1137, 1138, 1139, 1140, 1141, 1142, 1143, 1144};

TEST_F(MapDialogs, TheNewMapDialogQueuesTheChosenSizeSurfaceLandKindAndNames)
{
    struct Case
    {
        const char* what;
        int32_t size;    // 0: no size radio checked
        int32_t surface; // radio
        bool lava, shipyards;
        const char* levelName;
        const char* fileName;
        int32_t width, height, landKind;
        const char* terrain;
        const char* expectedLevelName;
    } cases[] = {
        {"large is 192 wide and 256 high", 1134, 1138, false, true, "Big", "big", 192, 256, 1, "teren2", "Big"},
        {"base is 64 by 80; an empty level name takes the file name", 1145, 1140, false, false, "", "base", 64, 80, 0,
         "teren4", "base"},
        {"small, lava", 1133, 1137, true, false, "Hot", "hot", 96, 96, 2, "teren1", "Hot"},
        {"medium", 1048, 1137, false, true, "M", "m", 160, 160, 1, "teren1", "M"},
        {"extra large", 1135, 1137, false, true, "X", "x", 256, 256, 1, "teren1", "X"},
        {"no size checked", 0, 1137, false, true, "D", "d", 64, 64, 1, "teren1", "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorClearCommandQueue();
        CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
        EXPECT_TRUE(Checked(dialog, 1133)) << "small is the default";
        EXPECT_TRUE(Checked(dialog, 1371));
        EXPECT_EQ(QueuedCodes().size(), 0u) << "nothing is queued before the dialog closes";
        Choose(dialog, kSizes, c.size);
        Choose(dialog, kSurfaces, c.surface);
        Choose(dialog, {1149, 1147}, c.lava ? 1147 : 1149);
        Button(dialog, 1371)->SetCheck(c.shipyards);
        dialog->SetItemText(1131, c.levelName);
        dialog->SetItemText(1150, c.fileName);
        Click(dialog, 1);
        EXPECT_FALSE(IsShown(dialog));
        ASSERT_EQ(QueuedCodes(), std::vector<int32_t>{kEditorNewMap});
        const NewMapRequest request = QueuedNewMap();
        EXPECT_EQ(request.width, c.width);
        EXPECT_EQ(request.height, c.height);
        EXPECT_EQ(request.landKind, c.landKind);
        EXPECT_EQ(request.seaLevel, 2048);
        EXPECT_STREQ(request.terrainName, c.terrain);
        EXPECT_EQ(EditorFileName, c.fileName);
        EXPECT_EQ(EditorLevelName, c.expectedLevelName);
    }
    // Cancel queues nothing.
    EditorClearCommandQueue();
    CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
    Click(dialog, 2);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(MapDialogs, ShipyardsGoOnlyWithNormalLandAndTheEighthSurfaceNeedsItsFile)
{
    for (auto [resource, procedure] : {std::pair{kNewMapDialogId, &EditorNewMapDialog},
                                       std::pair{kPropertiesDialogId, &EditorPropertiesDialog}}) {
        SCOPED_TRACE(resource);
        CDialog* dialog = Open(resource, procedure);
        ASSERT_NE(Button(dialog, 1144), nullptr);
        EXPECT_TRUE(Button(dialog, 1144)->GetState() & kControlDisabled) << "no teren8";
        Button(dialog, 1371)->SetCheck(1);
        Choose(dialog, {1149, 1147}, 1147);
        Click(dialog, 1147);
        EXPECT_FALSE(Checked(dialog, 1371)) << "lava clicked";
        Button(dialog, 1371)->SetCheck(1);
        Click(dialog, 1371);
        EXPECT_FALSE(Checked(dialog, 1371)) << "shipyards clicked while lava is checked";
        Choose(dialog, {1149, 1147}, 1149);
        Button(dialog, 1371)->SetCheck(1);
        Click(dialog, 1371);
        EXPECT_TRUE(Checked(dialog, 1371)) << "with normal land the box stays";
        Click(dialog, 2);
    }
    WriteTestTerrainFile("teren8", MakeTestTerrain(3), TestGuid(0x7E, 8));
    CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
    EXPECT_FALSE(Button(dialog, 1144)->GetState() & kControlDisabled);
    Click(dialog, 2);
}

TEST_F(MapDialogs, FileNamesThatCannotBeMapNamesAreRefusedInTheDialogs)
{
    const std::string tooLong(64, 'a');
    for (const std::string& name : {tooLong, std::string("..\\up"), std::string("a/b"), std::string("c:x")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(EditorMapNameUsable(name));
        EditorClearCommandQueue();
        CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
        dialog->SetItemText(1150, name.c_str());
        Click(dialog, 1);
        EXPECT_TRUE(IsShown(dialog)) << "the dialog stays open";
        EXPECT_EQ(Text(dialog, 1150)[0], '!') << "the box shows the refusal";
        EXPECT_TRUE(QueuedCodes().empty());
        Click(dialog, 2);
    }
    EXPECT_TRUE(EditorMapNameUsable(std::string(63, 'a')));
}

TEST_F(MapDialogs, ThePropertiesSliderMovesTheSeaAtOnceAndOkSetsLandKindNamesAndSurface)
{
    world->waterLevel = 1000;
    world->descriptor.liquidKind = 0;
    EditorLevelName = "Old";
    EditorFileName = "old";
    CDialog* dialog = Open(kPropertiesDialogId, EditorPropertiesDialog);
    EXPECT_EQ(Text(dialog, 1131), "Old");
    EXPECT_EQ(Text(dialog, 1132), "old");
    EXPECT_TRUE(Checked(dialog, 1149));
    EXPECT_FALSE(Checked(dialog, 1371));
    auto* slider = dynamic_cast<CSlider*>(dialog->GetItem(1170));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 1000);
    EXPECT_EQ(dialog->SendMessage(276, 1170, 3000), 1);
    EXPECT_EQ(world->waterLevel, 3000);
    EditorClearCommandQueue();
    Click(dialog, 2);
    EXPECT_EQ(world->waterLevel, 3000) << "kept after Cancel";
    EXPECT_TRUE(QueuedCodes().empty());

    dialog = Open(kPropertiesDialogId, EditorPropertiesDialog);
    Choose(dialog, {1149, 1147}, 1147);
    Choose(dialog, kSurfaces, 1140);
    dialog->SetItemText(1131, "");
    dialog->SetItemText(1132, "renamed");
    Click(dialog, 1);
    EXPECT_EQ(world->descriptor.liquidKind, 2);
    EXPECT_EQ(EditorFileName, "renamed");
    EXPECT_EQ(EditorLevelName, "renamed") << "an empty level name takes the file name";
    EXPECT_STREQ(world->name.c_str(), "renamed");
    ASSERT_EQ(QueuedCodes(), std::vector<int32_t>{kEditorSetSurface});
    EXPECT_EQ(EditorCommandQueue[0].order->value, 3);
}

} // namespace map_dialogs_test
