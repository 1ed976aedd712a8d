// The editor view on a session without a window: its defaults, the start from the front end with the map-ready
// command, the command queue run by the tick, the brush rectangle, the queued player deletion, surface and map
// commands, and the reset that every later game start runs.
#include "editor/deposits.h"
#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/object_check.h"
#include "fixtures/building_fixture.h"
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/editor_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/vector_stream.h"
#include "foundation/vfs_file.h"
#include "gameview/front_end.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "gameview/interface_calls.h"
#include "gameview/placement_view.h"
#include "objects/game_object.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "platform/temp_folder.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "shell/campaign_services.h"
#include "shell/mission_file.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/menu.h"
#include "vehicles/order.h"
#include "world/level_file.h"
#include "world/level_info.h"
#include "world/placement_marks.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace editor_view_test {

// The markers, a tree and units of two races, each in a section of its race.
std::string CatalogueTypes()
{
    std::string s = "class 0 6\n";
    // The two markers share their type word and mesh. Besides the name only word 31 differs, 0 for
    // the start point and 1 for the mark point, and the catalogue must tell them apart.
    s += "record \"StartMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
    s += "record \"PointMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "1"}});
    s += "record \"Palm\"\n" + ParTypeWords(0x201, 24, "Meshes\\Box", {{14, "20"}, {21, "8"}});
    s += "class 2 1\n";
    s += "record \"Rover2\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Box", {{14, "100"}});
    // Vehicles by their movement bits (word 38): afloat only, ground or liquid, ground only, and steep ground.
    for (const auto& [name, move] :
         {std::pair<const char*, const char*>{"Boat", "16"}, {"Hover", "8"}, {"Truck", "0"}, {"Crawler", "24"}}) {
        // Word 38 is read as one choice and not as separate flags: 24 is 8 + 16, yet it means
        // steep ground and not a mix of Hover and Boat.
        std::map<int, std::string> words = {{14, "100"}, {38, move}};
        for (int w = 31; w <= 37; ++w)
            words[w] = "40"; // a speed on every terrain, so the vehicle may stand anywhere it is put
        s += std::string("record \"") + name + "\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Box", words);
    }
    return s;
}

// A failed ASSERT leaves only this helper and not the calling test, which runs on with the failure
// recorded. The helper returns void because ASSERT needs that.
void WriteOutputFile(const char* name, const std::string& text)
{
    CVfsFile file;
    ASSERT_TRUE(file.Open(name, kStreamWrite));
    file.Write(text.data(), int32_t(text.size()));
    ASSERT_TRUE(file.Close());
}

// Tests share the globals of the session, the editor and the input, so the fixture clears them on
// both sides of a test. The base class is set up first and torn down last, because the files and
// types written here rest on it.
class EditorView : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        InstallBuildingTestDatabase({}, CatalogueTypes());
        // These names must match records of the type database, since the editor's catalogue is
        // checked against both. Plant is not among the records of CatalogueTypes; it has to come
        // from the building database installed above.
        WriteOutputFile("Parameters\\objdef.txt", "Plant\r\n  Palm 20\r\nRover2\r\nStartMark\r\nPointMark\r\n");
        // A surface index is the number in the file name minus one: teren2 is surface 1 and teren5
        // is surface 4.
        WriteTestTerrainFile("teren2", MakeTestTerrain(3), TestGuid(0x7E, 2));
        teren5 = WriteTestTerrainFile("teren5", MakeTestTerrain(3), TestGuid(0x7E, 5));
        // The session is emptied before the editor state is reset, so anything that closing an
        // earlier session leaves in the editor's globals is wiped as well.
        EmptySession();
        SetGameMode(kModeNoGame);
        EditorResetState();
        InputFlags = 0;
        std::memset(KeyState, 0, sizeof KeyState);
        // The brush and deposit tests count on this cell: their expected rectangles and sums are
        // worked out around (20, 20).
        SetGameViewCursorCell(20, 20);
    }
    void TearDown() override
    {
        EmptySession();
        EditorResetState();
        SetGameViewCursorCell(-1, -1);
        SavedGameTest::TearDown();
    }

    // The editor started as the front end starts it, its map-ready command run.
    CEditorView* Start()
    {
        // This function returns a value, so it can only use EXPECT. The caller has to ASSERT that
        // the pointer is not null before using it. After the tick the queue is empty and all five
        // slots are free.
        EXPECT_EQ(FrontEndMenuResult(kFrontEndResultEditor), 1);
        CEditorView* view = GetEditorView();
        EXPECT_NE(view, nullptr);
        if (view)
            GameStep(0);
        return view;
    }

    // Levels name their terrain by this identifier and not by a file name, so tests pass it on
    // when they write a level.
    plat::Guid teren5;
};

TEST_F(EditorView, AFreshViewHasTheDefaultsOfItsTable)
{
    // Both globals get wrong values first. The checks then show that the constructor writes them
    // itself, and that it replaces the flags instead of adding to them: 0x10 is gone afterwards.
    EditorBrushSizeIndex = 0;
    EditorToolFlags = 0x10;
    CEditorView view;
    EXPECT_EQ(EditorToolFlags, 0x800100u) << "textures mode with range level 2";
    EXPECT_EQ(EditorBrushSizeIndex, 2);
    EXPECT_EQ(ResourcesPerContainer(), 8);
    EXPECT_EQ(MoneyPerContainer(), 250);
    struct Field
    {
        const char* name;
        int32_t value;
        int32_t expected;
    };
    // The value -1 stands for no choice in fields where 0 is a real one. For example, secondEntry
    // 0 picks the first unit of a list.
    const Field fields[] = {
        {"redraw request", view.redrawRequest, 1},
        {"line placement", view.linePlacementActive, 0},
        {"brush index", view.brushIndex, 4},
        {"brush size", view.brushSize, 3},
        {"range far", view.rangeFar, 15},
        {"range near", view.rangeNear, 10},
        {"altitude brush", view.altitudeBrush, 0},
        {"altitude size", view.altitudeSize, 8},
        {"brush force", view.brushForce, 0},
        {"altitude size index", view.altitudeSizeIndex, 0},
        {"texture class", view.textureClass, 4},
        {"paint size", view.paintSize, 3},
        {"texture size index", view.textureSizeIndex, 2}, // the constructor's brush-size refresh keeps index 2
        {"object size index", view.objectSizeIndex, 0},
        {"object category", view.objectCategory, 0},
        {"rotation", view.rotation, 0},
        {"palette entry", view.paletteEntry, -1},
        {"second entry", view.secondEntry, -1},
        {"placement restart", view.placementRestart, 1},
        {"start-point player", view.startPointPlayer, 0},
        {"hit points", view.hitPoints, 0},
        {"disabled", view.disabled, 0},
        {"current page", view.currentPage, 0},
        {"object check answer", view.objectCheckAnswer, -1},
        {"cursor cell x", view.cursorCellX, 0},
        {"buttons", view.buttons, 0},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every wrong field.
    for (const Field& f : fields)
        EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(view.heldObject, nullptr);
    EXPECT_EQ(view.GetMenuBar(), nullptr);
    EXPECT_EQ(view.OnKeyUp(0x1E), 0) << "key-up events never reach the tools";
    EXPECT_EQ(EditorQueuedCommands(), 0);
}

TEST_F(EditorView, TheResetPutsEveryGlobalBack)
{
    // Each global gets a value other than its reset value, so one that the reset forgets shows up
    // below. Not all go back to zero: the brush size index returns to 2 and the texture hold
    // entries to 1.
    EditorToolFlags = 0x800100;
    EditorQueueCommand(kEditorTrashOnOff, 0);
    EditorBrushSizeIndex = 4;
    EditorTextureHold[3] = 0;
    EditorAutoTexture = EditorCursorOffMap = EditorCurrentPlayerSlot = EditorSingleTileTexturing = 1;
    EditorSingleplayer = 1;
    EditorSurfaceIndex = 5;
    EditorFileName = "Map";
    EditorLevelName = "A map";
    EditorDirtyRect[0] = 1000;
    EditorResetState();
    EXPECT_EQ(EditorToolFlags, 0u);
    EXPECT_EQ(EditorQueuedCommands(), 0);
    EXPECT_EQ(EditorBrushSizeIndex, 2);
    EXPECT_EQ(EditorTextureHold[3], 1);
    // One sum can stand for four checks because each of these was set to 1: any that is left over
    // makes the sum positive.
    EXPECT_EQ(EditorAutoTexture + EditorCursorOffMap + EditorCurrentPlayerSlot + EditorSingleTileTexturing, 0);
    EXPECT_EQ(EditorSingleplayer + EditorSurfaceIndex + EditorDirtyRect[0], 0);
    EXPECT_TRUE(EditorFileName.empty());
    EXPECT_TRUE(EditorLevelName.empty());
}

TEST_F(EditorView, TheFrontEndStartsA96By96MapWithPlayer0AndItsStartPointAtTheCentre)
{
    // The Start helper is not used here because it also runs a tick, and the state between the map
    // start and the map-ready command has to be seen first.
    ASSERT_EQ(FrontEndMenuResult(kFrontEndResultEditor), 1);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeEditor);
    CEditorView* view = GetEditorView();
    ASSERT_NE(view, nullptr);
    CWorld* world = session.worlds[0];
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Width(), 96);
    EXPECT_EQ(world->Height(), 96);

    // The map start.
    ASSERT_NE(session.players[0], nullptr);
    EXPECT_EQ(session.players[0]->race, 1);
    EXPECT_EQ(view->GetCurrentPlayer(), session.players[0]->GetWorldPlayer(0));
    EXPECT_EQ(EditorCurrentPlayerSlot, 0);
    // Exactly one command waits, in slot 0, and that leaves four slots until the next tick.
    EXPECT_EQ(EditorQueuedCommands(), 1);
    EXPECT_EQ(EditorCommandQueue[0].order->code, kEditorMapReady);
    EXPECT_EQ(view->brushForce, 10);
    EXPECT_EQ(view->hitPoints, 100);
    EXPECT_EQ(view->altitudeSizeIndex, 2);
    EXPECT_EQ(view->objectSizeIndex, 2);
    EXPECT_EQ(EditorSurfaceIndex, 3);
    // The first two sides lie beyond any cell of the 96 by 96 map and the third is 0, so the
    // rectangle begins inverted and covers nothing.
    EXPECT_EQ(EditorDirtyRect[0], 1000);
    EXPECT_EQ(EditorDirtyRect[1], 1000);
    EXPECT_EQ(EditorDirtyRect[2], 0);

    // The menu of resource 126.
    CMenuBar* bar = view->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The bar holds a single popup, and the commands are inside it. Separators carry no command of
    // interest and are left out, but the order of the others is checked.
    ASSERT_EQ(bar->Items().size(), 1u);
    auto* popup = dynamic_cast<CMenuBar*>(bar->Items()[0]);
    ASSERT_NE(popup, nullptr);
    std::vector<int32_t> commands;
    for (CMenuItem* item : popup->Items())
        if (!(item->state & kMenuSeparator))
            commands.push_back(item->commandId);
    EXPECT_EQ(commands, (std::vector<int32_t>{40352, 40353, 40324, 40359, 40355, 8201, 8202}));

    // The catalogue read from objdef.txt.
    EXPECT_EQ(view->catalogue.lists[kListBuildings1], (std::vector<std::string>{"Plant"}));
    // The unit lists follow one another by race, so kListUnits1 + 1 is the list of race 2, where
    // the Rover2 record has its section.
    EXPECT_EQ(view->catalogue.lists[kListUnits1 + 1], (std::vector<std::string>{"Rover2"}));
    // The tree entry keeps the number after its name, unlike the buildings and units, which are
    // listed by name alone.
    EXPECT_EQ(view->catalogue.trees[1].names[0], "Palm 20");
    EXPECT_EQ(view->catalogue.startPointType, ParDatabase().FindId("StartMark"));
    EXPECT_EQ(view->catalogue.markPointType, ParDatabase().FindId("PointMark"));

    // The next tick runs the map-ready command.
    GameStep(0);
    EXPECT_EQ(EditorQueuedCommands(), 0);
    EXPECT_EQ(EditorToolFlags & kModeBits, kModeTextures);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    // The start point is half of each side: 96 / 2 = 48.
    EXPECT_EQ(x, 48);
    EXPECT_EQ(y, 48);
    CGameObject* marker = view->GetStartMarker(0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetTypeId(), ParDatabase().FindId("StartMark"));
    // Positions have 256 units to a cell, so shifting right by 8 gives the cell. Any x from 12288
    // to 12543 is cell 48.
    EXPECT_EQ(marker->position.x >> 8, 48);
    EXPECT_EQ(marker->position.y >> 8, 48);
    EXPECT_EQ(world->descriptor.liquidKind, 1);
    EXPECT_EQ(EditorUndoGrid.Get(10, 10), HeightGrid.Get(10, 10));
}

TEST_F(EditorView, SixKeysInOneTickQueueFiveThatRunOnFiveTicksInOrder)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    // Start has left the queue empty, so exactly five commands fit. The mode goes first because
    // the brush and range commands after it are expected to act on the altitude brush.
    EXPECT_TRUE(EditorQueueCommand(kEditorSetToolMode, int32_t(kModeAltitudes)));
    EXPECT_TRUE(EditorQueueCommand(kEditorSelectAltitudeBrush, 3));
    EXPECT_TRUE(EditorQueueCommand(kEditorRangeUp, 0));
    EXPECT_TRUE(EditorQueueCommand(kEditorRangeUp, 0));
    EXPECT_TRUE(EditorQueueCommand(kEditorTrashOnOff, 0));
    EXPECT_FALSE(EditorQueueCommand(kEditorRangeDown, 0)) << "the sixth is dropped";
    EXPECT_EQ(EditorQueuedCommands(), 5);

    // Each tick runs one command, the oldest. The brush size therefore goes from 8 to 12 to 24
    // over the third and fourth ticks, and trash, still off after the fourth, comes on only with
    // the fifth.
    GameStep(0);
    EXPECT_EQ(EditorToolFlags & kModeBits, kModeAltitudes);
    EXPECT_EQ(view->brushIndex, 0);
    GameStep(0);
    EXPECT_EQ(view->altitudeBrush, 3);
    EXPECT_EQ(view->brushSize, 8);
    GameStep(0);
    EXPECT_EQ(view->brushSize, 12);
    GameStep(0);
    EXPECT_EQ(view->brushSize, 24);
    EXPECT_EQ(EditorToolFlags & kToolTrash, 0u);
    GameStep(0);
    EXPECT_EQ(EditorToolFlags & kToolTrash, kToolTrash);
    EXPECT_EQ(EditorQueuedCommands(), 0);
    // Had the sixth command been kept, this extra tick would step the range down from 24.
    GameStep(0);
    EXPECT_EQ(view->brushSize, 24) << "the dropped key never runs";
}

struct BrushCase
{
    const char* name;
    uint32_t mode;
    // Left, top, right and bottom in cells. The right and bottom sides are exclusive, so right
    // minus left is the brush size.
    int32_t expected[4];
    uint32_t cursorImage;
    int32_t cornerMark; // of cell (17, 17)
    int32_t innerMark;  // of cell (21, 21)
};

TEST_F(EditorView, TheBrushRectangleFollowsTheCursorByMode)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    // With the cursor on 20, the low side is 20 - (size - 1) / 2 in whole numbers: size 8 gives 17
    // to 25 and size 3 gives 19 to 22. Without a mode both sides are 20, so the rectangle is empty
    // and marks no cell.
    const BrushCase cases[] = {
        {"altitude, size 8", kModeAltitudes, {17, 17, 25, 25}, 37, 0, 1}, // the round mask leaves the corner
        {"texture, size 3", kModeTextures, {19, 19, 22, 22}, 32, 0, 1},
        {"no mode", 0, {20, 20, 20, 20}, 32, 0, 0},
    };
    for (const BrushCase& c : cases) {
        EditorQueueCommand(kEditorSetToolMode, int32_t(c.mode));
        GameStep(0);
        GameStep(0); // the marks move at the tick after the mode changed
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(view->cursorMarkRect[i], c.expected[i]) << c.name << " side " << i;
        EXPECT_EQ(MarkFrameTable[0], c.cursorImage) << c.name;
        // Cell (17, 17) is unmarked in every case but for different reasons: the round mask cuts
        // it from the altitude square, and it lies outside the other two rectangles. Cell (21, 21)
        // lies inside both brushes.
        EXPECT_EQ(GetCellMarkAt(17, 17, 0), c.cornerMark) << c.name;
        EXPECT_EQ(GetCellMarkAt(21, 21, 0), c.innerMark) << c.name;
    }
    EXPECT_EQ(view->cursorCellX, 20);

    // One negative coordinate is enough to put the cursor off the map. The valid 7 is not kept:
    // both stored coordinates become -10.
    SetGameViewCursorCell(-1, 7);
    GameStep(0);
    EXPECT_EQ(EditorCursorOffMap, 1);
    EXPECT_EQ(view->cursorCellX, -10);
    EXPECT_EQ(view->cursorCellY, -10);
}

TEST_F(EditorView, TheTickTakesTheButtonsWithShiftAndTheRightButtonCancelling)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    struct Case
    {
        uint8_t flags;
        uint8_t shift;
        int32_t buttons;
    } cases[] = {{0x01, 0, 1}, {0x01, 0x80, 2}, {0x03, 0x80, 0}, {0x00, 0x80, 0}};
    for (const Case& c : cases) {
        // Flag 0x01 alone gives 1, and with Shift it gives 2. Adding 0x02, the right button, gives
        // 0 even with Shift down, and Shift without a button is 0 too. KeyState is indexed by key
        // code, 0x2A being the left Shift.
        InputFlags = c.flags;
        KeyState[0x2A] = c.shift;
        GameStep(0);
        EXPECT_EQ(view->buttons, c.buttons) << int(c.flags) << " " << int(c.shift);
    }
}

TEST_F(EditorView, AFirstUnitOfAFreeSlotMakesItsPlayerWithAStartPointThere)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    SessionTables& session = GetSessionTables();
    ASSERT_EQ(session.players[3], nullptr);
    session.currentWorld = session.worlds[0]; // as the view's camera makes it
    SetCurrentViewLayer(0);
    // The tool mode and the fields below stand in for choices made in the interface. They must all
    // be set before ApplyToolAt, which reads the unit, the player slot and the hit points from the
    // view.
    view->SetToolMode(kModeUnits);
    view->objectCategory = 2; // race 2: the list holds Rover2
    view->secondEntry = 0;
    view->startPointPlayer = 3;
    view->hitPoints = 100;
    view->brushSize = 1;
    // The flag is raised again before each later ApplyToolAt, so every call starts from the same
    // state and the results differ only by slot and cell.
    view->placementRestart = 1;
    view->pressedButtons = 1;
    view->ApplyToolAt(30, 31);
    // Slot 3 was seen empty above, so this player can only come from the placement. Its start
    // point and marker take the unit's cell.
    ASSERT_NE(session.players[3], nullptr);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(session.worlds[0]->GetStartPoint(3, x, y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 31);
    ASSERT_NE(view->GetStartMarker(3), nullptr);
    EXPECT_EQ(view->GetStartMarker(3)->GetCellX(), 30);

    // The next unit of that slot makes no second player and leaves the start point; a slot outside the sixteen
    // makes no player at all.
    view->placementRestart = 1;
    view->ApplyToolAt(34, 31);
    EXPECT_TRUE(session.worlds[0]->GetStartPoint(3, x, y));
    EXPECT_EQ(x, 30);
    // The slots run from 0 to 15, so 16 is the first value past the end.
    view->startPointPlayer = 16;
    view->placementRestart = 1;
    view->ApplyToolAt(40, 40);
    // Counting all slots, and not looking at one, also catches a player made in a wrong place. The
    // two expected are player 0 and player 3.
    int players = 0;
    for (CPlayer* player : session.players)
        players += player ? 1 : 0;
    EXPECT_EQ(players, 2);
    // The view layer is a global that this fixture's own TearDown does not put back, so the test
    // does it.
    SetCurrentViewLayer(-1);
}

TEST_F(EditorView, DeletingPlayersNeverDeletesTheLast)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    SessionTables& session = GetSessionTables();
    ASSERT_NE(CreatePlayer(1, 2, 0, 0, 0, "Two"), nullptr);
    // The value is a bit set with one bit for each player slot, so 0x3 names slots 0 and 1. Both
    // are asked for, but the current player in slot 0 has nobody to hand over to and stays.
    EditorQueueCommand(kEditorDeletePlayers, 0x3);
    GameStep(0);
    EXPECT_NE(session.players[0], nullptr) << "no side outside the set can become current: the current one stays";
    EXPECT_EQ(session.players[1], nullptr) << "deleting both of two deletes one";

    ASSERT_NE(CreatePlayer(1, 2, 0, 0, 0, "Two"), nullptr);
    // Only slot 0 is named now, so slot 1 is free to become current. The deleted player's start
    // marker and start point must go with it.
    EditorQueueCommand(kEditorDeletePlayers, 0x1);
    GameStep(0);
    EXPECT_EQ(session.players[0], nullptr) << "the current player goes";
    ASSERT_NE(session.players[1], nullptr);
    EXPECT_EQ(EditorCurrentPlayerSlot, 1);
    EXPECT_EQ(view->GetCurrentPlayer(), session.players[1]->GetWorldPlayer(0));
    EXPECT_EQ(view->GetStartMarker(0), nullptr);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(session.worlds[0]->GetStartPoint(0, x, y));

    // Bit 1 names slot 1, the only player left, so the command runs without deleting anyone.
    EditorQueueCommand(kEditorDeletePlayers, 0x2);
    GameStep(0);
    EXPECT_NE(session.players[1], nullptr) << "a single player is never deleted";
}

TEST_F(EditorView, SurfaceTypesComeFromTheirTerrainFiles)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    EditorQueueCommand(kEditorSetSurface, 6); // "teren7" is missing
    GameStep(0);
    EXPECT_EQ(EditorSurfaceIndex, 3);
    EditorQueueCommand(kEditorSetSurface, 1);
    GameStep(0);
    EXPECT_EQ(EditorSurfaceIndex, 1);
    EXPECT_EQ(LoadedTerrainGuid(), TestGuid(0x7E, 2));
    EXPECT_EQ(EditorToolFlags & kModeBits, kModeTextures) << "the mode is set again";
    // An index without a surface is refused as well. The index stays at 1, the last surface that
    // loaded, and does not fall back to the 3 of the map start.
    EditorQueueCommand(kEditorSetSurface, 9);
    GameStep(0);
    EXPECT_EQ(EditorSurfaceIndex, 1);

    struct NameCase
    {
        const char* name;
        // The expected index is the file number minus one. Both names ending in 1 give 0, a number
        // beyond the known surfaces gives -1, and so do names without a digit, including those too
        // short to hold one.
        int32_t index;
    } names[] = {{"Terrains\\teren5.dat", 4},
                 {"Terrains\\teren1.dat", 0},
                 {"Terrains\\Zezoz1.dat", 0},
                 {"Terrains\\teren9.dat", -1},
                 {"Terrains\\terenX.dat", -1},
                 {"", -1},
                 {".dat", -1}};
    for (const NameCase& c : names)
        EXPECT_EQ(EditorSurfaceIndexOf(c.name), c.index) << c.name;
}

TEST_F(EditorView, OpeningAMapOnTeren5GivesSurfaceIndex4)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    // The level carries only the identifier of teren5, so the expected surface index 4 shows that
    // the editor finds its way from the identifier back to the terrain file.
    LevelFileData level = MakeTestLevel(64, 64, 4, teren5);
    WriteTestLevelFile("Fifth", level, TestGuid(0x4C, 55));
    // With its closing zero this name needs 65 bytes, one more than the block holds; 63 characters
    // are the most that fit. The refusal happens at queueing, so no slot is taken.
    EXPECT_FALSE(EditorQueueOpenMap(std::string(64, 'a').c_str())) << "a name must fit its 64-byte block";
    EXPECT_EQ(EditorQueuedCommands(), 0);
    ASSERT_TRUE(EditorQueueOpenMap("Fifth"));
    GameStep(0);
    EXPECT_EQ(EditorSurfaceIndex, 4);
    EXPECT_EQ(EditorFileName, "Fifth");
    ASSERT_NE(GetSessionTables().worlds[0], nullptr);
    EXPECT_EQ(GetSessionTables().worlds[0]->Width(), 64);
}

// "Levels\<name>.mis" on a 64 by 64 level: no grid changes, no points, the object lines, the end mark; only the
// first keep bytes after the file header stay when keep is not negative. Slot 2 of its sides may be given.
void WriteTestMission(const char* name, const plat::Guid& level, const std::vector<std::string>& lines,
                      int64_t keep = -1, const LevelSlot* slot2 = nullptr)
{
    CLevelInfo descriptor;
    descriptor.name = name;
    descriptor.levelGuid = level;
    descriptor.width = descriptor.height = 64;
    descriptor.flags = 1;
    if (slot2)
        descriptor.slots[2] = *slot2;
    // The body is built in memory first so that it can be cut to any length before it goes into
    // the file. The inner block ends the stream before the bytes are resized and written.
    std::vector<uint8_t> bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        descriptor.Write(out);
        // The two zero counts stand for no grid changes and no points. The object lines follow
        // directly, and the empty string after them ends the list.
        out.WriteU16(0);
        out.WriteU16(0);
        for (const std::string& line : lines)
            WriteString(out, CString(line.c_str()));
        WriteString(out, CString());
    }
    // The value of keep must not exceed the length of the body: resize would then fill up with
    // zero bytes instead of cutting.
    if (keep >= 0)
        bytes.resize(size_t(keep));
    // The identifier depends on the first letter of the name alone, so missions used together need
    // different first letters.
    const plat::Guid guid = TestGuid(0x5D, uint8_t(name[0]));
    CVfsFile file;
    ASSERT_TRUE(file.Open((std::string("Levels\\") + name + ".mis").c_str(), kStreamWrite));
    // The file header is written whole in every case. Only what follows it can be cut short.
    WriteFileHeader(file, &guid, name, kMissionTag, false);
    file.Write(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(file.Close());
}

// A level cut after half of its body, a mission on it, and a mission file cut inside its header.
void WriteDamagedMaps(const plat::Guid& terrain)
{
    LevelFileData level = MakeTestLevel(64, 64, 4, terrain);
    std::vector<uint8_t> body;
    {
        CVectorStream out(body, kStreamWrite);
        WriteLevelBody(out, level);
    }
    // The header written below stays intact and names the level properly, so the file is found and
    // opened, and the damage shows only when the body is read.
    body.resize(body.size() / 2);
    // The same identifier goes into the level's header and into both missions, which is how OnCut
    // leads to the cut level.
    const plat::Guid cutLevel = TestGuid(0x4C, 60);
    {
        CVfsFile file;
        ASSERT_TRUE(file.Open("Levels\\Cut.lnd", 0x6000 | kStreamWrite));
        WriteFileHeader(file, &cutLevel, "Cut", kLevelChunk, true);
        file.Write(body.data(), int32_t(body.size()));
        ASSERT_TRUE(file.Close());
    }
    WriteTestMission("OnCut", cutLevel, {});
    // Six bytes end inside the descriptor, so this mission breaks off before any object line is
    // reached.
    WriteTestMission("Torn", cutLevel, {}, 6);
}

TEST_F(EditorView, ADamagedMapIsRefusedAndTheEditedMapStaysWithItsName)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    WriteDamagedMaps(teren5);
    SessionTables& session = GetSessionTables();
    CWorld* edited = session.worlds[0];
    ASSERT_NE(edited, nullptr);
    // A height unlike its surroundings and a file name serve as witnesses: if the edited map were
    // reloaded or replaced, they would be lost.
    HeightGrid.Set(30, 30, 1234);
    EditorFileName = "Mine";
    // The cut level alone, a mission whose level is cut, a mission cut in its header (and no level of its
    // name), and a name with no file at all.
    for (const char* name : {"Cut", "OnCut", "Torn", "Nowhere"}) {
        // The list is emptied for every name, so the count of one below means one message for each
        // refused map.
        InterfacePrintedMessages().clear();
        // Queueing succeeds even for a name without a file, since only the length is checked
        // there. The refusal comes on the tick that runs the command.
        ASSERT_TRUE(EditorQueueOpenMap(name));
        GameStep(0);
        EXPECT_EQ(session.gameMode, kModeEditor) << name;
        EXPECT_EQ(GetEditorView(), view) << name;
        EXPECT_EQ(session.worlds[0], edited) << name;
        EXPECT_EQ(edited->Width(), 96) << name;
        EXPECT_EQ(HeightGrid.Get(30, 30), 1234) << name;
        EXPECT_EQ(EditorFileName, "Mine") << name << ": a save must not go over the damaged file";
        ASSERT_EQ(InterfacePrintedMessages().size(), 1u) << name;
        EXPECT_NE(InterfacePrintedMessages()[0].find(name), std::string::npos);
    }
}

TEST_F(EditorView, ANewMapOfASizeTheMapCannotTakeIsRefused)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    CWorld* edited = GetSessionTables().worlds[0];
    // The height and the terrain are valid, so the width alone causes the refusal. 100 is no
    // multiple of 16, unlike the widths 64 and 96 used elsewhere, 0 and -16 are not positive, and
    // 512 is too large.
    for (int32_t width : {100, 0, -16, 512}) {
        NewMapRequest request;
        request.width = width;
        request.height = 64;
        std::strcpy(request.terrainName, "teren2");
        ASSERT_TRUE(EditorQueueNewMap(request));
        GameStep(0);
        EXPECT_EQ(GetSessionTables().gameMode, kModeEditor) << width;
        EXPECT_EQ(GetEditorView(), view) << width;
        EXPECT_EQ(GetSessionTables().worlds[0], edited) << width;
    }
}

// A new object of the type for player 0 on a cell of the surface; the test keeps one reference.
CGameObject* PlaceFor(CEditorView& view, const char* type, int32_t x, int32_t y)
{
    // The returned reference belongs to the test, which must release it. It keeps the object alive
    // after the editor takes it off the map. If creation fails, the cast of the null pointer gives
    // null and nothing is moved.
    CGameObject* object = CreateObjectOfType(ParDatabase().FindId(type), view.GetCurrentPlayer(), true);
    EXPECT_NE(object, nullptr) << type;
    if (auto* placed = dynamic_cast<CMapObject*>(object))
        placed->MoveToCell(x, y, 0, 0, 1);
    return object;
}

// Whether the object stands in the sector list of its cell.
bool OnMap(const CGameObject* object)
{
    // Membership in the sector list is what counts, not whether the object exists: a removed
    // object that a test still holds gives false. A null pointer gives false too.
    const auto* placed = dynamic_cast<const CMapObject*>(object);
    if (!placed)
        return false;
    bool found = false;
    const int32_t sx = (placed->position.x >> 8) / kSectorSize, sy = (placed->position.y >> 8) / kSectorSize;
    // The callback returns false once the object is found, which ends the walk early.
    ForEachInSector(sx, sy, [&](CGameObject* entry) {
        found = found || entry == object;
        return !found;
    });
    return found;
}

TEST_F(EditorView, TheWrongObjectsAnswerRemovesWhatCannotStayAndNothingElse)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    struct Case
    {
        const char* type;
        int32_t x, y;
        bool stays;
    } cases[] = {
        {"Plant", 30, 30, false},  // a building in water
        {"Yard", 34, 30, true},    // a shipyard may stand in water
        {"Truck", 38, 30, false},  // a land vehicle in water
        {"Truck", 40, 40, false},  // a land vehicle on a steep cell
        {"Crawler", 42, 40, true}, // climbs steep ground
        {"Truck", 50, 50, true},   // dry and flat
        {"Boat", 36, 30, true},    // afloat (placed once the water is there)
        {"Hover", 37, 30, true},   // ground or liquid
    };
    std::vector<CGameObject*> objects;
    for (const Case& c : cases) {
        // The six objects before Boat are placed on dry, flat ground, and the water and steep
        // cells come only then, so some of them end up standing wrong. Boat and Hover are placed
        // afterwards. The order of the table therefore matters.
        if (std::string(c.type) == "Boat") {
            // Water far over the ground around row 30; steep cells at (40, 40) and (42, 40).
            for (int32_t x = 28; x < 40; ++x)
                for (int32_t y = 28; y < 33; ++y) {
                    LiquidGrid.At(x, y) = 5000;
                    // Only the kind bits of the cell are replaced, and its other bits stay. Kind 9
                    // marks the water cells here and kind 11 the steep ones below.
                    CellGrid.At(x, y) = (CellGrid.Get(x, y) & ~uint32_t(kCellKindMask)) | 9u;
                }
            for (int32_t x : {40, 42})
                CellGrid.At(x, 40) = (CellGrid.Get(x, 40) & ~uint32_t(kCellKindMask)) | 11u;
        }
        objects.push_back(PlaceFor(*view, c.type, c.x, c.y));
    }
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_TRUE(OnMap(objects[i])) << cases[i].type << " at " << cases[i].x;

    // A result of 0 means that the map did not pass. The check only raises the question flag, and
    // removal waits for an answer, which stays -1 until one is given.
    EXPECT_EQ(EditorCheckObjects(*view, 0), 0) << "wrong objects are reported";
    EXPECT_EQ(EditorToolFlags & kToolObjectsQuestion, kToolObjectsQuestion);
    EXPECT_EQ(view->objectCheckAnswer, -1);
    EXPECT_EQ(EditorCheckObjects(*view, 0), 0) << "a second check while the question is open does nothing";
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(OnMap(objects[i])) << "the report alone removes nothing: " << cases[i].type;

    // Cancel: the question closes, everything stays.
    view->objectCheckAnswer = 2;
    GameStep(0);
    EXPECT_EQ(EditorToolFlags & kToolObjectsQuestion, 0u);
    EXPECT_EQ(view->objectCheckAnswer, -1);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(OnMap(objects[i])) << cases[i].type;

    // OK: the next tick removes the wrong ones.
    EXPECT_EQ(EditorCheckObjects(*view, 0), 0);
    view->objectCheckAnswer = 1;
    GameStep(0);
    EXPECT_EQ(EditorToolFlags & kToolObjectsQuestion, 0u);
    EXPECT_EQ(view->objectCheckAnswer, -1);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(OnMap(objects[i]), cases[i].stays) << cases[i].type << " at " << cases[i].x << "," << cases[i].y;
    // With the wrong objects gone the result turns to 1 and no question opens.
    EXPECT_EQ(EditorCheckObjects(*view, 0), 1) << "nothing stands wrong any more";
    EXPECT_EQ(EditorToolFlags & kToolObjectsQuestion, 0u);
    // The removed objects are still alive up to here through the test's own references.
    for (CGameObject* object : objects)
        ReleaseRef(object);
}

TEST_F(EditorView, ADepositIsSummedSideBySideInsideTheMapButNeverOverItsBorder)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    // A plus of five cells at (20, 20), a diagonal neighbour that does not join, and a strip down from the top
    // border row.
    for (const auto& [x, y] : {std::pair{20, 20}, {19, 20}, {21, 20}, {20, 19}, {20, 21}})
        DetailGrid.At(x, y) = 10;
    DetailGrid.At(22, 22) = 7;
    // The strip holds 1, 2 and 3 from the border inwards. Started from inside, the sum is 3 + 2 =
    // 5, because the fill does not step onto the border row. Started on the border cell, it is 1 +
    // 2 + 3 = 6.
    for (int32_t y = 0; y < 3; ++y)
        DetailGrid.At(5, y) = uint8_t(1 + y); // 1 on the border row, then 2 and 3
    const int32_t world[4] = {0, 0, 96, 96};
    struct Case
    {
        const char* name;
        int32_t x, y;
        uint32_t sum;
    } cases[] = {
        {"the plus from its centre", 20, 20, 50},
        {"the plus from an arm", 21, 20, 50},
        {"a corner cell alone", 22, 22, 7},
        {"the strip from inside leaves the border row", 5, 2, 5},
        {"the strip from the border row counts its start", 5, 0, 6},
        {"outside the rectangle", 100, 20, 0},
        {"left of it", -1, 20, 0},
    };
    // The five cells of the plus hold 10 each, so 50 must come out from the centre and from an arm
    // alike. A start outside the rectangle gives 0 without reading a cell.
    for (const Case& c : cases)
        EXPECT_EQ(SumResourceDeposit(c.x, c.y, world), c.sum) << c.name;

    // The tick shows the deposit under the cursor in the resources mode, and keeps the water tool's undo copy.
    EditorUndoGrid.At(60, 60) = 4321;
    EditorQueueCommand(kEditorSetToolMode, int32_t(kModeResources));
    // Cell (20, 19) is an arm of the plus. The first tick below runs the mode command, and the
    // second is sure to run with the resources mode set.
    SetGameViewCursorCell(20, 19);
    GameStep(0);
    GameStep(0);
    EXPECT_EQ(view->depositAmount, 50);
    SetGameViewCursorCell(30, 30);
    GameStep(0);
    EXPECT_EQ(view->depositAmount, 0) << "no resources under the cursor";
    SetGameViewCursorCell(20, 20);
    GameStep(0);
    EXPECT_EQ(view->depositAmount, 50);
    SetGameViewCursorCell(-1, -1);
    GameStep(0);
    EXPECT_EQ(view->depositAmount, 0) << "the cursor off the map";
    EXPECT_EQ(EditorUndoGrid.Get(60, 60), 4321);
    EditorQueueCommand(kEditorSetToolMode, int32_t(kModeTextures));
    SetGameViewCursorCell(20, 20);
    GameStep(0);
    // The 9 is planted once the textures mode is on. The cursor is over the plus, so a tick that
    // still counted would overwrite it with 50.
    view->depositAmount = 9;
    GameStep(0);
    EXPECT_EQ(view->depositAmount, 9) << "other modes leave it";
}

TEST_F(EditorView, ANewMapComesUpFlatOnItsTerrainWithPlayer0AtItsCentre)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    // What the old map leaves in the grids.
    HeightGrid.Set(10, 10, 3000);
    DetailGrid.Set(11, 11, 40);
    LiquidGrid.Set(12, 12, 4000);
    TerrainGrid.Set(13, 13, 6);
    CGameObject* oldMarker = view->GetStartMarker(0);
    ASSERT_NE(oldMarker, nullptr);
    // The extra reference keeps the old marker's memory in use. Without it the new marker could be
    // created at the same address, and comparing the pointers would prove nothing.
    oldMarker->AddRef();

    NewMapRequest request;
    // The two sides differ so that swapped axes would show up, both in the size and in the start
    // point at (32, 40).
    request.width = 64;
    request.height = 80;
    request.seaLevel = 1500;
    request.landKind = 1;
    std::strcpy(request.terrainName, "teren2");
    ASSERT_TRUE(EditorQueueNewMap(request));
    GameStep(0);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeEditor);
    CWorld* world = session.worlds[0];
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Width(), 64);
    EXPECT_EQ(world->Height(), 80);
    EXPECT_EQ(world->waterLevel, 1500);
    EXPECT_EQ(LoadedTerrainGuid(), TestGuid(0x7E, 2));
    // The flat ground of 2048 is higher than the sea level of 1500, so the new map is dry and its
    // liquid grid holds 0.
    EXPECT_EQ(HeightGrid.Get(10, 10), 2048);
    EXPECT_EQ(DetailGrid.Get(11, 11), 0);
    EXPECT_EQ(LiquidGrid.Get(12, 12), 0);
    // The cell is compared with a distant one, so the test does not depend on which class the new
    // map is filled with.
    EXPECT_EQ(TerrainGrid.Get(13, 13), TerrainGrid.Get(50, 50)) << "the old class is gone";
    EXPECT_EQ(EditorUndoGrid.Get(10, 10), 2048);

    ASSERT_NE(session.players[0], nullptr);
    EXPECT_EQ(view->GetCurrentPlayer(), session.players[0]->GetWorldPlayer(0));
    EXPECT_EQ(EditorCurrentPlayerSlot, 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 40);
    CGameObject* marker = view->GetStartMarker(0);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker, oldMarker) << "the old map's marker went with it";
    EXPECT_TRUE(OnMap(marker));
    EXPECT_EQ(marker->position.x >> 8, 32);
    EXPECT_EQ(marker->position.y >> 8, 40);
    oldMarker->Release();
}

// A mission on a sound level whose object line is cut short, and the same mission whole.
void WriteMissionsOnASoundLevel(const plat::Guid& terrain)
{
    const plat::Guid level = WriteTestLevelFile("Sound", MakeTestLevel(64, 64, 4, terrain), TestGuid(0x4C, 61));
    const std::vector<std::string> lines = {"Truck # 0 20 20 0"};
    // Bit 0 marks the slot as having a start point and the race begins at bit 2, so the value is 1
    // + 8 = 9. The cell is (10, 12).
    const LevelSlot second{1u | 2u << 2, 10, 12}; // a start point of a side of race 2
    WriteTestMission("Whole", level, lines, -1, &second);
    // This descriptor is written only to measure its length. The name must be the mission's own,
    // as its length counts. The cut then keeps the descriptor, 4 bytes for the two counts and 8
    // more, too few for an object line of 17 characters.
    CLevelInfo descriptor;
    descriptor.name = "Loose";
    descriptor.width = descriptor.height = 64;
    std::vector<uint8_t> head;
    {
        CVectorStream out(head, kStreamWrite);
        descriptor.Write(out);
    }
    // The header, the two counts and a few bytes of the line.
    WriteTestMission("Loose", level, lines, int64_t(head.size()) + 4 + 8);
}

TEST_F(EditorView, AMissionCutAmongItsObjectsIsRefusedBeforeTheEditedMapGoes)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    WriteMissionsOnASoundLevel(teren5);
    SessionTables& session = GetSessionTables();
    CWorld* edited = session.worlds[0];
    ASSERT_NE(edited, nullptr);
    CPlayer* player = session.players[0];
    ASSERT_NE(player, nullptr);
    HeightGrid.Set(30, 30, 1234);
    EditorFileName = "Mine";
    InterfacePrintedMessages().clear();
    // The level and the descriptor of this mission are sound, and the damage comes only among the
    // object lines. It can be refused without loss only if those lines are read before the old
    // world and its players are dropped.
    ASSERT_TRUE(EditorQueueOpenMap("Loose"));
    GameStep(0);
    EXPECT_EQ(session.gameMode, kModeEditor);
    EXPECT_EQ(session.worlds[0], edited);
    EXPECT_EQ(edited->Width(), 96);
    EXPECT_EQ(HeightGrid.Get(30, 30), 1234);
    // The pointer is compared, so a player deleted and made anew would normally fail here as well.
    EXPECT_EQ(session.players[0], player) << "the sides stay too";
    EXPECT_NE(view->GetStartMarker(0), nullptr);
    EXPECT_EQ(EditorFileName, "Mine");
    EXPECT_EQ(InterfacePrintedMessages().size(), 1u);

    // The whole mission opens.
    ASSERT_TRUE(EditorQueueOpenMap("Whole"));
    GameStep(0);
    ASSERT_NE(session.worlds[0], nullptr);
    EXPECT_EQ(session.worlds[0]->Width(), 64);
    EXPECT_EQ(EditorFileName, "Whole");
    EXPECT_EQ(EditorSurfaceIndex, 4);
    // Its start point brings its side, which becomes the current one.
    EXPECT_EQ(session.players[0], nullptr);
    // The mission gives a start point to slot 2 alone, so slot 0 of the old map is empty and the
    // current player moves to 2. Race 2 comes from the slot value: 9 >> 2 = 2.
    ASSERT_NE(session.players[2], nullptr);
    EXPECT_EQ(session.players[2]->race, 2);
    EXPECT_EQ(view->GetCurrentPlayer(), session.players[2]->GetWorldPlayer(0));
    EXPECT_EQ(EditorCurrentPlayerSlot, 2);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(session.worlds[0]->GetStartPoint(2, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 12);
    CGameObject* marker = view->GetStartMarker(2);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->position.x >> 8, 10);
    EXPECT_EQ(marker->position.y >> 8, 12);
}

#ifdef VANTREL_DATAKIT
TEST_F(EditorView, ASampleMapOpensWithItsNameSizeAndUndoCopy)
{
    // The mount returns an error text, and an empty one means success. Asserting on it puts the
    // reason into the test output.
    const std::string error = MountDatakitLevels(VANTREL_DATAKIT);
    ASSERT_TRUE(error.empty()) << error;
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(EditorQueueOpenMap("Field"));
    GameStep(0);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeEditor);
    ASSERT_NE(session.worlds[0], nullptr);
    const CWorld& world = *session.worlds[0];
    EXPECT_NE(world.Width(), 96) << "the sample level replaced the empty map";
    EXPECT_EQ(EditorFileName, "Field");
    EXPECT_EQ(EditorLevelName, world.name.c_str());
    // Every seventh cell in both directions is enough of a sample. ASSERT stops at the first
    // difference, so a wrong copy does not print a line for each cell.
    for (int32_t y = world.top; y < world.bottom; y += 7)
        for (int32_t x = world.left; x < world.right; x += 7)
            ASSERT_EQ(EditorUndoGrid.Get(x, y), HeightGrid.Get(x, y)) << x << "," << y;
}

TEST_F(EditorView, TheSampleLavaMapOpensAsALavaWorld)
{
    // The folder is declared before the child process, so it is destroyed after it, and the
    // process object is gone before its files are.
    TempFolder scratch;
    const std::string folder = scratch / "data";
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels,lava map", folder}, {}, scratch / "log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    MountDatakitFiles(folder, {"Terrains\\Zezoz1.dat", "Levels\\Lava.lnd", "Levels\\Lava.mis"});

    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(EditorQueueOpenMap("Lava"));
    GameStep(0);
    ASSERT_NE(GetSessionTables().worlds[0], nullptr);
    const CWorld& world = *GetSessionTables().worlds[0];
    EXPECT_EQ(world.Width(), 64);
    EXPECT_EQ(world.descriptor.liquidKind, 2) << "the mission makes it a lava map";
    EXPECT_EQ(EditorFileName, "Lava");
    // The low 13 bits of a liquid cell hold its level. The mask 0x1FFF drops the bits above them,
    // which would otherwise spoil the comparison with the ground.
    EXPECT_GT(LiquidGrid.Get(32, 30) & 0x1FFF, HeightGrid.Get(32, 30)) << "the basin holds lava";
    EXPECT_EQ(LiquidGrid.Get(2, 2) & 0x1FFF, 0) << "the plateau is dry";
}
#endif

TEST_F(EditorView, ACampaignStartAfterTheEditorClearsTheQueueFlagsAndNames)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    // No tick follows, so this command is still waiting when the campaign starts, and an empty
    // queue afterwards shows that the start dropped it.
    EditorQueueCommand(kEditorTrashOnOff, 0);
    EditorFileName = "Mine";
    // Any value other than 16 would do: the check at the end needs the zoom limit to have been
    // changed while the editor was open.
    CameraSettings.zoomMax = 30.0f;
    ASSERT_EQ(StartCampaign("Test\\Nowhere"), 1);
    EXPECT_EQ(EditorQueuedCommands(), 0);
    EXPECT_EQ(EditorToolFlags, 0u);
    EXPECT_TRUE(EditorFileName.empty());
    EXPECT_EQ(GetEditorView(), nullptr);
    EXPECT_EQ(CameraSettings.zoomMax, 16.0f) << "the closed editor gives the camera its zoom back";
}

TEST_F(EditorView, AHeightFieldIsCentredInTheBandAndAnOverWideOneClamps)
{
    CEditorView* view = Start();
    ASSERT_NE(view, nullptr);
    CWorld& world = *GetSessionTables().worlds[0];
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 96; ++x)
            HeightGrid.Set(x, y, 500);
    HeightGrid.Set(10, 10, 1500);
    // The floor is read before the fit, because the check below needs its old value.
    const int32_t floor = FloorGrid.Get(0, 10, 10);
    EXPECT_EQ(EditorFitHeightRange(world, 0), 1);
    // The span is 1000, from 500 to 1500, so the shift is 2475 - 500 + 768 = 2743. The ground
    // lands on 3243 and the peak on 4243, and the water level is put midway between them at 3743.
    const int32_t shift = (5951 - 1000) / 2 - 500 + 768;
    EXPECT_EQ(HeightGrid.Get(0, 0), 500 + shift);
    EXPECT_EQ(HeightGrid.Get(10, 10), 1500 + shift);
    EXPECT_EQ(FloorGrid.Get(0, 10, 10), floor + shift) << "the surface follows";
    EXPECT_EQ(world.waterLevel, 1000 / 2 + shift + 500);
    EXPECT_EQ(EditorFitHeightRange(world, 0), 0) << "inside the band nothing changes";

    // The heights now span 7400, more than the 5951 of the band, so no shift can fit them all.
    // Both ends are cut to the limits instead, and the flag stays set.
    HeightGrid.Set(20, 20, 7500);
    HeightGrid.Set(21, 20, 100);
    EXPECT_EQ(EditorFitHeightRange(world, 1), 1);
    EXPECT_EQ(EditorToolFlags & kToolClampHeights, kToolClampHeights)
        << "a span wider than the band clamps from now on";
    EXPECT_EQ(HeightGrid.Get(20, 20), kEditorHighestHeight);
    EXPECT_EQ(HeightGrid.Get(21, 20), kEditorLowestHeight);
}

} // namespace editor_view_test
