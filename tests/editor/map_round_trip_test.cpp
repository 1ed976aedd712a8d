// The editor as the player drives it, inside the interface the game builds for it (the sample look set and
// language): a map of three sides of three races, a shielded unit, start points and mark points made with the
// objects page and clicks on the map, saved with the menu and opened again; the players dialog deleting sides of
// the opened map; and the preview window, the tunnel marks and the liquid captions following the interface.
#include "editor/editor.h"
#include "fixtures/building_fixture.h"
#include "fixtures/editor_fixture.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/console.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/input.h"
#include "gameview/interface_mode.h"
#include "gameview/placement_view.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/camera/camera_view.h"
#include "script/script_module.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"
#include "world/placement_marks.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace map_round_trip_test {

// Three vehicles, one of each race, that drive on every ground (the first takes shield generators 0 to 2); the
// markers; the shield generators.
std::string Rover(const char* name, std::map<int, std::string> words)
{
    words[14] = "100";
    for (int w = 31; w <= 36; ++w)
        words[w] = "40";
    return std::string("record \"") + name + "\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover", words);
}

std::string CatalogueTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"StartMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
    s += "record \"PointMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "1"}});
    s += "class 1 1\n" + Rover("RoverA", {{24, "\"Shield0\""}, {26, "2"}});
    s += "class 2 1\n" + Rover("RoverK", {});
    s += "class 3 1\n" + Rover("RoverS", {});
    s += "class 0 7\n";
    s += "record \"Shield0\"\nword 100 50 5 0 0\n";
    s += "record \"Shield1\"\nword 300 60 5 0 0\n";
    s += "record \"Shield2\"\nword 400 70 5 0 0\n";
    return s;
}

// The units' default scripts, as the unit script files would give them: the rovers carry nothing, so each is
// driven by an unarmed vehicle's script.
CScriptModule* LoadUnitScript(const uint8_t identity[16])
{
    return new CScriptModule(identity, kScriptKindUnarmedVehicle);
}

constexpr int32_t kIdNext = 1282, kIdList = 1320, kIdRace = 1322, kIdKind = 1323, kIdPlayers = 1327;
constexpr int32_t kIdTabs = 8461;
constexpr int32_t kRaceNeutral = 3, kKindStartPoints = 0, kKindMarkers = 3, kKindUnits = 1;

class MapRoundTrip : public SavedGameTest
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_map_round_trip_" + std::to_string(::getpid());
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
        SavedGameTest::SetUp();
        for (const char* name : {"Levels\\rivals.mis", "Levels\\rivals.lnd"})
            CFileSystem::Global().DeleteFile(name);
        ASSERT_TRUE(LoadLanguages());
        InstallBuildingTestDatabase({}, CatalogueTypes());
        CScriptModule::SetLoader(&LoadUnitScript);
        ASSERT_TRUE(WriteEditorCatalogue("RoverA\r\nRoverK\r\nRoverS\r\nStartMark\r\nPointMark\r\n"));
        WriteTestTerrainFile("teren2", MakeTestTerrain(3), TestGuid(0x7E, 2));
        savedFlags = InterfaceFlags;
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
        // The editor's start resets the interface to the editor's mode, which builds the side panel and in it the
        // tool panel.
        view = StartEditorFromFrontEnd();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_NE(view->panelPages[kPageObjects], nullptr) << "the tool panel is in the side panel";
        world = EditorEditedWorld();
        ASSERT_NE(world, nullptr);
        SetCurrentViewLayer(0);
    }
    void TearDown() override
    {
        SetCurrentViewLayer(-1);
        gameInterface.reset();
        EndEditorSession();
        CScriptModule::SetLoader(nullptr);
        ResetCameras();
        InterfaceFlags = savedFlags;
        TheTranslationMap().Clear();
        SavedGameTest::TearDown();
    }

    static CDialog* Panel() { return CGameInterface::GetWindow(2); }
    // A message of the side panel's pages, through the panel's procedure as the controls send them.
    static void Send(uint32_t message, int32_t id, int32_t value) { Panel()->SendMessage(message, id, value); }
    void Tab(int32_t tab) { Send(uint32_t(-552), kIdTabs, tab); }
    // A choice in one of the objects page's boxes.
    void Choose(int32_t box, int32_t entry)
    {
        auto* combo = dynamic_cast<CComboBox*>(EditorPanelItem(*view, kPageObjects, box));
        ASSERT_NE(combo, nullptr) << box;
        combo->SetCurSel(entry);
        Send(5, box, 0);
    }
    // The next button pressed until the page's number (start-point player or mark point) is the one wanted.
    void StepTo(int32_t number)
    {
        const bool marks = (EditorToolFlags & kToolMarkPoints) != 0;
        int32_t& shown = marks ? view->pointIndex : view->startPointPlayer;
        ASSERT_LE(shown, number);
        while (shown < number)
            Send(0, kIdNext, 0);
    }
    // A left click on the map at the cell, with the tick between moving there and the click.
    void Click(int32_t x, int32_t y)
    {
        SetGameViewCursorCell(x, y);
        GameStep(0);
        InputFlags = 0x01;
        view->OnLButtonDown(0, 0);
        InputFlags = 0;
        view->OnLButtonUp(0, 0);
    }
    std::vector<std::string> ListRows()
    {
        std::vector<std::string> rows;
        auto* list = dynamic_cast<CListBox*>(EditorPanelItem(*view, kPageObjects, kIdList));
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            CString text;
            list->GetItemText(i, text);
            rows.emplace_back(text.c_str());
        }
        return rows;
    }
    static std::string StartRow(int32_t slot)
    {
        return std::string(Translate("translateEditorStartPointPlayer")) + " " + std::to_string(slot);
    }
    // The objects of a type standing on the cell.
    std::vector<CGameObject*> At(int32_t type, int32_t x, int32_t y)
    {
        std::vector<CGameObject*> found;
        ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
            if (object->GetTypeId() == type && object->GetCellX() == x && object->GetCellY() == y)
                found.push_back(object);
            return true;
        });
        return found;
    }
    // Sectors of the world, on either level, that hide anything from the side.
    int32_t FoggedSectors(int32_t slot)
    {
        int32_t fogged = 0;
        for (int32_t layer = 0; layer < 2; ++layer)
            for (int32_t row = world->top / 4; row < world->bottom / 4; ++row)
                for (int32_t column = world->left / 4; column < world->right / 4; ++column)
                    fogged += (SectorFogMask(layer, row, column) >> slot) & 1;
        return fogged;
    }

    static inline std::string folder;
    static inline std::string made;
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    CEditorView* view = nullptr;
    CWorld* world = nullptr;
    uint32_t savedFlags = 0;
};

TEST_F(MapRoundTrip, ASavedMapOpensWithItsSidesRacesShieldsStartPointsAndMarkPoints)
{
    CParDatabase& db = ParDatabase();
    const int32_t roverA = db.FindId("RoverA"), roverK = db.FindId("RoverK"), roverS = db.FindId("RoverS");
    ASSERT_TRUE(roverA != -1 && roverK != -1 && roverS != -1);
    ASSERT_EQ(db.GetRecordWord(roverA, 25), db.FindId("Shield0")) << "the rover takes shield generators";
    const int32_t l = world->left, t = world->top;
    struct Side
    {
        int32_t slot, raceEntry, x, y, type;
    } sides[] = {{0, 0, l + 30, t + 30, roverA}, {1, 1, l + 60, t + 34, roverK}, {2, 2, l + 40, t + 64, roverS}};

    // A unit of each race, each for its own side: a free slot becomes a side of that race with its start point
    // under the unit; slot 0, the editor's first side, keeps the one it has.
    Tab(kPageObjects);
    for (const Side& side : sides) {
        Choose(kIdRace, side.raceEntry);
        Choose(kIdKind, kKindUnits);
        ASSERT_EQ(EditorToolFlags & kModeBits, uint32_t(kModeUnits));
        Send(17, kIdList, 0);
        StepTo(side.slot);
        Click(side.x, side.y);
        ASSERT_EQ(At(side.type, side.x, side.y).size(), 1u) << side.slot;
    }
    SessionTables& session = GetSessionTables();
    for (const Side& side : sides) {
        ASSERT_NE(session.players[size_t(side.slot)], nullptr);
        EXPECT_EQ(session.players[size_t(side.slot)]->race, side.raceEntry + 1);
    }
    // The map's first unit carries a shield generator (the editor places units without one).
    CGameObject* shielded = At(roverA, sides[0].x, sides[0].y)[0];
    shielded->SetShieldGenerator(1);
    ASSERT_EQ(shielded->GetShieldGenerator(), 1);

    // Two mark points, then side 0's start point moved with the start-point tool, which stays chosen.
    Choose(kIdRace, kRaceNeutral);
    Choose(kIdKind, kKindMarkers);
    ASSERT_TRUE(EditorToolFlags & kToolMarkPoints);
    const int32_t markType = view->catalogue.markPointType;
    StepTo(2);
    Click(l + 20, t + 24);
    StepTo(5);
    Click(l + 70, t + 70);
    Choose(kIdKind, kKindStartPoints);
    ASSERT_TRUE(EditorToolFlags & kToolStartPoints);
    Send(17, kIdList, 0); // the first row: side 0
    ASSERT_EQ(view->startPointPlayer, 0);
    Click(l + 26, t + 30);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    ASSERT_EQ(x, l + 26);

    EditorFileName = "rivals";
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    CFileEntry entry;
    ASSERT_NE(CFileSystem::Global().FindFile("Levels\\rivals.mis", entry), nullptr) << "the save went through";

    // The cover a game played before leaves on the map space: every side's bit on every sector. The sides of the
    // opened map must not inherit it.
    for (int32_t layer = 0; layer < 2; ++layer)
        for (int32_t row = 0; row < 64; ++row)
            for (int32_t column = 0; column < 64; ++column)
                SectorFogMask(layer, row, column) = 0xFFFF;
    ASSERT_TRUE(EditorQueueOpenMap("rivals"));
    GameStep(0);
    world = EditorEditedWorld();
    ASSERT_NE(world, nullptr);
    for (const Side& side : sides) {
        SCOPED_TRACE(side.slot);
        CPlayer* player = session.players[size_t(side.slot)];
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->race, side.raceEntry + 1) << "the side's race came back";
        const std::vector<CGameObject*> units = At(side.type, side.x, side.y);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0]->GetShieldGenerator(), side.slot == 0 ? 1 : -1);
        ASSERT_TRUE(world->GetStartPoint(side.slot, x, y));
        EXPECT_EQ(x, side.slot == 0 ? l + 26 : side.x);
        EXPECT_EQ(y, side.y);
        ASSERT_NE(view->GetStartMarker(side.slot), nullptr);
        EXPECT_EQ(view->GetStartMarker(side.slot)->GetCellX(), x);
        EXPECT_EQ(FoggedSectors(side.slot), 0) << "each side sees the whole map, its start among it";
    }
    EXPECT_EQ(At(markType, l + 20, t + 24).size(), 1u) << "mark point 2 has its marker";
    EXPECT_EQ(At(markType, l + 70, t + 70).size(), 1u) << "mark point 5 has its marker";
    EXPECT_EQ(ListRows(), (std::vector<std::string>{StartRow(0), StartRow(1), StartRow(2)}));

    // The players dialog deletes the current side and side 2: side 1 becomes current, the mark points keep their
    // markers, and the start-point list drops both rows.
    ASSERT_EQ(EditorCurrentPlayerSlot, 0);
    Send(0, kIdPlayers, 0);
    auto* dialog = dynamic_cast<CDialog*>(TopLevelWindows().back());
    ASSERT_NE(dialog, nullptr);
    for (int32_t slot : {0, 2}) {
        auto* box = dynamic_cast<CButton*>(dialog->GetItem(kPlayersFirstDelete + slot));
        ASSERT_NE(box, nullptr) << slot;
        box->SetCheck(1);
    }
    dialog->SendMessage(0, 1, 0);
    GameStep(0);
    EXPECT_EQ(session.players[0], nullptr);
    EXPECT_EQ(session.players[2], nullptr);
    ASSERT_NE(session.players[1], nullptr);
    EXPECT_EQ(EditorCurrentPlayerSlot, 1);
    EXPECT_EQ(At(markType, l + 20, t + 24).size(), 1u);
    EXPECT_EQ(At(markType, l + 70, t + 70).size(), 1u);
    EXPECT_EQ(ListRows(), std::vector<std::string>{StartRow(1)});
}

TEST_F(MapRoundTrip, ThePreviewWindowFollowsTheSidePanelAndARebuiltInterface)
{
    auto shown = [] { return EditorPreviewWindow && EditorPreviewWindow->GetVisualState() >= 0; };
    // The objects page's preview stands on the side panel's top edge at the screen's right edge.
    auto onPanelEdge = [] {
        const UiRect preview = EditorPreviewWindow->GetRect(), panel = Panel()->GetRect();
        return preview.bottom == panel.top && preview.right == CGameInterface::GetLayoutWidth();
    };
    Tab(kPageObjects);
    Choose(kIdRace, 1);
    Choose(kIdKind, kKindUnits);
    Send(17, kIdList, 0);
    ASSERT_TRUE(shown());

    TheConsole().Execute("GameInterface.Panel 0");
    EXPECT_FALSE(shown()) << "the panel went and its preview with it";
    TheConsole().Execute("GameInterface.Panel 1");
    EXPECT_TRUE(shown());

    // A layout with the bar at the top moves the panel down; the rebuilt interface has the preview on it at once.
    const UiRect before = Panel()->GetRect();
    TheConsole().Execute("GameInterface.Scheme 1");
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(Panel()->GetRect().top, before.top) << "the panel moved";
    ASSERT_TRUE(shown());
    EXPECT_TRUE(onPanelEdge());

    // Another page has no preview: a rebuild there leaves none, and its panel's showing makes none.
    Tab(kPageTextures);
    TheConsole().Execute("GameInterface.Scheme 9");
    EXPECT_EQ(EditorPreviewWindow, nullptr);
    TheConsole().Execute("GameInterface.Panel 0");
    TheConsole().Execute("GameInterface.Panel 1");
    EXPECT_EQ(EditorPreviewWindow, nullptr);
}

TEST_F(MapRoundTrip, TheSwitchToTheTunnelsClearsTheBrushMarksAndTheMapCommandsSetTheirButtons)
{
    // The texture brush's marks around the cursor, a tunnel cell among them.
    Tab(kPageTextures);
    const int32_t l = world->left, t = world->top;
    SetGameViewCursorCell(l + 40, t + 40);
    GameStep(0);
    GameStep(0);
    const int32_t* r = view->cursorMarkRect;
    ASSERT_LT(r[0], r[2]);
    ASSERT_EQ(GetCellMarkAt(r[0], r[1], 0), 1);
    CellGrid.At(r[0] + 1, r[1]) |= kCellTunnelLevel;
    view->tunnelsShown = 1;
    // The switch between surface and tunnels, as the interface's button or the console makes it.
    TheConsole().Execute("GameInterface.Ground 0");
    EXPECT_EQ(GetCellMarkAt(r[0], r[1], 0), 0) << "the brush marks go before the layer changes";
    EXPECT_EQ(GetCellMarkAt(r[0] + 1, r[1], 0), 3) << "a tunnel cell shows as one from above";
    TheConsole().Execute("GameInterface.Ground 1");

    // The trash key's command checks the textures page's trash button with the switch.
    EditorQueueCommand(kEditorTrashOnOff, 0);
    GameStep(0);
    EXPECT_TRUE(EditorToolFlags & kToolTrash);
    EXPECT_TRUE(EditorIsChecked(*view, kPageTextures, 1268));
    EditorQueueCommand(kEditorTrashOnOff, 0);
    GameStep(0);
    EXPECT_FALSE(EditorIsChecked(*view, kPageTextures, 1268));

    // The surface command names the liquid of the map on the special page's buttons, even when the surface stays.
    auto caption = [&](int32_t id) {
        CString text;
        view->panelPages[kPageSpecial]->GetItemText(id, text);
        return std::string(text.c_str());
    };
    world->descriptor.liquidKind = 2;
    EditorQueueCommand(kEditorSetSurface, EditorSurfaceIndex);
    GameStep(0);
    EXPECT_EQ(caption(1267), Translate("translateEditorLava"));
    EXPECT_EQ(caption(1238), Translate("translateEditorUndoLava"));
    EXPECT_EQ(caption(1389), Translate("translateEditorRemoveLava"));
    world->descriptor.liquidKind = 1;
    EditorQueueCommand(kEditorSetSurface, EditorSurfaceIndex);
    GameStep(0);
    EXPECT_EQ(caption(1267), Translate("translateEditorWater"));
}

} // namespace map_round_trip_test
