/*
 * Types cheat and debug lines into the game console and checks both the console's answer and what
 * changed in the world, the players, the selection and the view. The fixture sets up the globals
 * these commands read (session tables, game view, current player, layer, cheat state) and puts
 * them back afterwards, because they are shared by the whole process. A line goes through Run to
 * the console, whose text comes back through a callback into the fixture's string, where the
 * answer is read. Cheat mode is off after set-up, so a test has to send Q_gotta_blink before it
 * can expect a gated command to work.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "foundation/console.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/placement_view.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/weapon.h"
#include "objects/map_cells.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/object_list.h"
#include "objects/tech_record.h"
#include "vehicles/platoon.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "scene/terrain/terrain_state.h"
#include "shell/cheat_switches.h"
#include "shell/session_console.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>

namespace cheat_console_test {

// The output callback captures nothing, so it reaches the running fixture's text through this
// pointer. It is meaningful only from SetUp, which aims it at output, until that fixture's
// TearDown.
std::string* sink = nullptr;

// A running single-player game on the building suites' world, seen by the first side, cheat mode off.
class CheatConsole : public BuildingTest
{
protected:
    // "Shielded": an object with hit points whose shield family is "ShieldA" to "ShieldC", at most entry 1.
    std::string ExtraClasses() const override
    {
        std::string s = "class 1 1\n";
        s += "record \"Shielded\"\n" +
             ParTypeWords(0x101, 31, "Meshes\\Shielded", {{14, "200"}, {24, "\"ShieldA\""}, {26, "1"}});
        s += "class 0 7\n";
        s += "record \"ShieldA\"\nword 100 50 5 0 0\n";
        // The second number is the strength the refill test reads back. Counting from 0, the limit
        // of 1 picks this record and a shield of 60; a result of 70 would mean the family's last
        // entry was taken and the type's limit ignored.
        s += "record \"ShieldB\"\nword 300 60 5 0 0\n";
        s += "record \"ShieldC\"\nword 400 70 5 0 0\n";
        return s;
    }
    void SetUp() override
    {
        // The base comes first: it provides the world, the side and the player that the lines
        // below hand to the session tables and the view.
        BuildingTest::SetUp();
        GetSessionTables().currentWorld = world;
        GetSessionTables().gameMode = kModeSkirmish;
        CreateGameView(first, 0);
        SetGameViewCurrentPlayer(firstPart);
        SetActiveViewPane(0);
        SetViewPaneWorldIndex(0, 0);
        SetCurrentViewLayer(0);
        ResetCheatState();
        sink = &output;
        TheConsole().SetOutput([](const char* text) { *sink += text; });
    }
    void TearDown() override
    {
        // The selection, cameras and view settings are put back while the game view still exists.
        // The base goes last, the reverse of SetUp.
        SelectObjects(CObjectArray());
        SetGameViewCells(0, 0, 255, 255);
        ResetCameras();
        SetGameViewCurrentPlayer(nullptr);
        SetViewPaneWorldIndex(0, -1);
        SetActiveViewPane(-1);
        SetCurrentViewLayer(-1);
        ResetCheatState();
        DestroyGameView();
        // The console outlives the test: it must not keep writing into this fixture's text.
        TheConsole().SetOutput([](const char*) {});
        BuildingTest::TearDown();
    }

    // The command's answer as the console reports it; -1 when it reported none (a refusal by the console).
    int Run(const std::string& line)
    {
        // Run reads the last arrow in the text, so an answer left over from an earlier line would
        // be taken for this one's if the command reported nothing.
        output.clear();
        TheConsole().Execute(line.c_str());
        // Searching from the end skips any arrow printed before the answer. The 3 is the length of
        // the arrow with its space, so a text ending in "-> 1" yields 1.
        const size_t arrow = output.rfind("-> ");
        return arrow == std::string::npos ? -1 : std::atoi(output.c_str() + arrow + 3);
    }

    // The object standing with its position on the cell, from its sector's list.
    static CMapObject* ObjectAt(int x, int y)
    {
        CMapObject* found = nullptr;
        // A sector is 4 by 4 cells, so cell (20, 21) is looked up in sector (5, 5), and the list
        // also holds objects of the 15 other cells.
        ForEachInSector(x / 4, y / 4, [&](CGameObject* entry) {
            // The list holds plain game objects, so those without a map position are filtered out
            // by the cast. Positions have 8 fraction bits: 20 * 256 + 128 = 5248, and 5248 >> 8 is
            // cell 20 again.
            auto* object = dynamic_cast<CMapObject*>(entry);
            if (object && (object->position.x >> 8) == x && (object->position.y >> 8) == y)
                found = object;
            // True asks the walk to go on, so it is asked to continue only until the first match.
            // With no match the result stays null.
            return !found;
        });
        return found;
    }

    // The current view's camera looks at the middle of the cell.
    static void LookAt(int x, int y)
    {
        // Both tables need their one entry before index 0 is made current and written. Until a
        // test calls this there is no camera, which the mine test uses for its refusal.
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        CurrentCameraIndex = 0;
        CameraStateTable[0].x = float(x) + 0.5f;
        CameraStateTable[0].y = float(y) + 0.5f;
    }

    // Everything the console wrote since Run last cleared it. It stays after Run returns, so a
    // test can search it or print it with a failure.
    std::string output;
};

TEST_F(CheatConsole, GateRefusesWithoutCheatModeInNetworkGamesAndWithoutAView)
{
    // Q_gotta_blink is left out because it is the switch itself: it answers 1 even in a network
    // game.
    const char* gated[] = {"Wind_as_constant", "Ya_all_seeks", "U_dig_those_maps 100", "MoneyIFF 100 0",
                           "world.SetWind 3, 4", "Dorfmann 1", "SwitchToPlayer 1"};
    for (const char* line : gated)
        EXPECT_EQ(Run(line), 0) << line << ": cheat mode is off";

    // Switched on in a network game, the others still refuse.
    GetSessionTables().gameMode = kModeNetwork;
    EXPECT_EQ(Run("Q_gotta_blink"), 1);
    EXPECT_EQ(CheatMode, 1);
    for (const char* line : gated)
        EXPECT_EQ(Run(line), 0) << line << ": a network game";
    // Cheat mode is on by now, so these show that a refused command changes nothing besides
    // answering 0.
    EXPECT_EQ(ResearchTimeDivisor, 1);
    EXPECT_EQ(ShowAllObjects, 0);

    GetSessionTables().gameMode = kModeSkirmish;
    // The view is only set aside, not destroyed, and must go back before the next command and
    // before TearDown destroys it.
    CGameView* view = std::exchange(GetSessionTables().gameView, nullptr);
    EXPECT_EQ(Run("Wind_as_constant"), 0) << "no game view";
    GetSessionTables().gameView = view;

    // Read after all the refused lines, so the sum below measures the single accepted payment of
    // 100.
    const int32_t money = firstPart->money;
    EXPECT_EQ(Run("Wind_as_constant"), 1);
    EXPECT_EQ(ResearchTimeDivisor, 10);
    EXPECT_EQ(Run("Gold_spare_pantries"), 1);
    EXPECT_EQ(ResearchCostDivisor, 10);
    EXPECT_EQ(Run("U_dig_those_maps 100"), 1);
    EXPECT_EQ(firstPart->money, money + 100);
    EXPECT_EQ(Run("O_miss_bounds 700"), 1);
    EXPECT_EQ(first->unitsLimit, 700);
    EXPECT_EQ(Run("O_miss_bounds many"), 0) << "a text that does not parse";
}

TEST_F(CheatConsole, GameStartClearsTheCheatState)
{
    Run("Q_gotta_blink");
    EXPECT_EQ(Run("Ya_all_seeks"), 1);
    EXPECT_EQ(Run("Dorfmann 1"), 1);
    EXPECT_EQ(Run("Save_us_quickly?? 1"), 1);
    EXPECT_EQ(ShowAllObjects, 1);
    EXPECT_EQ(InstantResearchAll, 1);
    EXPECT_EQ(InstantResearchHuman, 1);
    // The reset turns off cheat mode itself along with what it unlocked, so a new game needs the
    // switch again.
    ResetCheatState();
    EXPECT_EQ(CheatMode, 0);
    EXPECT_EQ(ShowAllObjects, 0);
    EXPECT_EQ(InstantResearchAll, 0);
    EXPECT_EQ(InstantResearchHuman, 0);
}

TEST_F(CheatConsole, DebugCommandsParseTheirTexts)
{
    Run("Q_gotta_blink");
    // An answer of 0 is a refusal by the command; -1 means the console gave no answer, having
    // stopped the line before the command ran.
    struct Case
    {
        const char* line;
        int answer;
    };
    const Case cases[] = {
        {"world.CreateMeteor 10, 12 3", 1},
        {"world.CreateMeteor 10, 12, 3", 0}, // a comma after the second number: two numbers only
        {"MoneyIFF 100 16", 0},
        {"MoneyIFF 100 5", 0}, // an empty slot
        {"MoneyIFF 100", 0},
        {"MoneyIFF 250 1", 1},
        {"world.SetWind 3, 4", 1},
        {"world.AddWind 1, 1", 1},
        {"world.AddWind 1", 0},
        {"enableUnitsLimit 0", 1},
        {"enableUnitsLimit", -1}, // "Not enough arguments"
        {"GraphRate 161", -1},    // "Value not in range"
    };
    // Of the four MoneyIFF lines in the table only "250 1" is accepted, so exactly 250 must arrive
    // and the refused ones must leave no trace here.
    const int32_t money = secondPart->money;
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.line), c.answer) << c.line << "\n" << output;
    EXPECT_EQ(secondPart->money, money + 250);
    EXPECT_EQ(first->unitsLimitEnabled, 0);
    // The wind and its target both from SetWind; AddWind moves only the target.
    EXPECT_EQ(world->wind[0], 3);
    // The length of the wind (3, 4): the root of 9 + 16 is 5. AddWind leaves it alone.
    EXPECT_EQ(world->wind[2], 5);
    // The target starts at (3, 4) and the one accepted AddWind adds (1, 1), giving (4, 5). Its
    // length is the root of 16 + 25, about 6.4, stored as 6. The line with a single number adds
    // nothing.
    EXPECT_EQ(world->wind[3], 4);
    EXPECT_EQ(world->wind[4], 5);
    EXPECT_EQ(world->wind[5], 6) << "sqrt(41) truncated";

    EXPECT_EQ(Run("artefactRespawnDivide 0"), 0);
    EXPECT_EQ(ArtefactRespawnDivide(), 1) << "never 0";
    Run("artefactRespawnDivide 6");
    EXPECT_EQ(ArtefactRespawnDivide(), 6);
    // The setting is a global that outlives the test, so 4 is put back by hand.
    ArtefactRespawnDivide() = 4;
}

TEST_F(CheatConsole, CreateCommandsReadBoundedLines)
{
    Run("Q_gotta_blink");
    // Three numbers before the type: the second format, facing 0; four: the fourth is the facing.
    EXPECT_EQ(Run("CreateIFF 20, 21, 1 Factory"), 1) << output;
    EXPECT_EQ(Run("CreateIFF 30, 31, 1, 64 Factory"), 1) << output;
    CMapObject* made = ObjectAt(20, 21);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPlayer(), secondPart);
    EXPECT_EQ(made->orientation[kDirection], 0);
    made = ObjectAt(30, 31);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->orientation[kDirection], 64);

    // One character more than the longest name a line may carry, the smallest length that has to
    // be refused.
    const std::string longName(kMaxLineName + 1, 'A');
    // Compared with the accepted lines, these change the player number (16, or the empty slot 5),
    // the column (70) or the type's name, or leave the type out.
    const char* refused[] = {"CreateIFF 20, 21, 16 Factory", "CreateIFF 70, 21, 1 Factory", "CreateIFF 20, 21, 1 Nothing",
                             "CreateIFF 20, 21, 5 Factory", "CreateIFF 20, 21"};
    for (const char* line : refused)
        EXPECT_EQ(Run(line), 0) << line;
    // An overlong name is refused, not overrun (the console's echo is cut before the answer: look at the map).
    Run("CreateIFF 50, 51, 1 " + longName);
    EXPECT_EQ(ObjectAt(50, 51), nullptr);
    Run("Create 40, 41 " + longName);
    EXPECT_EQ(ObjectAt(40, 41), nullptr);
    EXPECT_EQ(Run("Two_less_thanks 40, 41 Factory"), 1);
}

TEST_F(CheatConsole, SwitchToPlayerAndCheckSubBuildings)
{
    Run("Q_gotta_blink");
    EXPECT_EQ(Run("SwitchToPlayer 1"), 1);
    EXPECT_EQ(GetGameViewCurrentPlayer(), secondPart);
    EXPECT_EQ(GetSessionTables().gameView->currentPlayer, secondPart);
    EXPECT_EQ(Run("AI.local 4"), 0) << "an empty slot";
    EXPECT_EQ(Run("SwitchToPlayer 16"), -1) << "outside the console range";

    CBuilding* control = Place("Ballistic", firstPart, 10, 10);
    CBuilding* silo = Place("Silo", firstPart, 12, 10);
    // The host pointer is written directly below, so the reference that goes with it is taken by
    // hand first.
    control->AddRef();
    silo->hostBuilding = control;
    // The link is made in both directions: the silo names its host, and the host lists the silo as
    // an add-on. With both in place the check finds nothing to report.
    control->AttachAddOn(*silo);
    EXPECT_EQ(Run("Editor.CheckSubBuildings"), 1);
    EXPECT_NE(output.find("OK... no bad buildings"), std::string::npos);

    // This silo has no host at all. The check still answers 1, so the finding shows only in the
    // text, in the selection and in where the view looks.
    CBuilding* stray = Place("Silo", firstPart, 20, 30);
    EXPECT_EQ(Run("Editor.CheckSubBuildings"), 1);
    EXPECT_EQ(output.find("OK... no bad buildings"), std::string::npos);
    ASSERT_EQ(GetCurrentSelection().GetSize(), 1);
    EXPECT_EQ(GetCurrentSelection()[0], stray);
    int32_t x, y, layer;
    GetLookAtCell(x, y, layer);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
}

TEST_F(CheatConsole, MinesStayInsideTheWorldAndOffMinedCells)
{
    Run("Q_gotta_blink");
    EXPECT_EQ(Run("Gullwinds"), 0) << "no camera";
    // At the world's corner only the quarter inside the world is mined, and a mined cell is skipped.
    LookAt(0, 0);
    // Bit 8 marks a mined cell. It is set without laying a mine, and the OR keeps the cell's other
    // bits.
    EffectGrid.At(3, 3) = uint8_t(EffectGrid.At(3, 3) | 8);
    EXPECT_EQ(Run("Gullwinds"), 1);
    int mined = 0;
    // The scan reaches past column and row 12, so a mine laid too far out is caught as well.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (EffectGrid.At(x, y) & 8) {
                ++mined;
                EXPECT_TRUE(x <= 12 && y <= 12) << x << ", " << y;
            }
    // Columns and rows 0 to 12 make 169 cells. The cell marked by hand is among them, so the
    // command itself laid 168 mines.
    EXPECT_EQ(mined, 13 * 13);
    CGameObject* mine = nullptr;
    EXPECT_EQ(FindCellWatcher(3, 3, 0, mine), 0) << "no mine laid on the mined cell";
    ASSERT_EQ(FindCellWatcher(12, 12, 0, mine), 1);
    EXPECT_EQ(mine->GetPlayer(), firstPart);
    // The successful search handed over a reference along with the mine, and it is given back
    // here.
    mine->Release();
}

TEST_F(CheatConsole, AreaKillsSpareFriendsAndScenery)
{
    Run("Q_gotta_blink");
    // Measured from (30, 30), the own building is 1 cell away, the enemy 3 and 2, and the far one
    // 15, well beyond the radius of 8.
    LookAt(30, 30);
    CBuilding* own = Place("Factory", firstPart, 31, 30);
    CBuilding* enemy = Place("Factory", secondPart, 33, 32);
    CBuilding* far = Place("Factory", secondPart, 45, 30);
    // The view is moved off the surface on purpose: a command that took its layer from the view
    // would miss the enemy building.
    SetCurrentViewLayer(1);
    EXPECT_EQ(Run("Our_sickle_at_Vrem"), 1);
    EXPECT_TRUE(own->flags & kGameObjectInPlay);
    EXPECT_FALSE(enemy->flags & kGameObjectInPlay) << "the surface, whatever the view shows";
    EXPECT_TRUE(far->flags & kGameObjectInPlay) << "outside the radius of 8";

    EXPECT_EQ(Run("Cobbling"), 1);
    EXPECT_FALSE(own->flags & kGameObjectInPlay) << "everything";

    // Selected objects are destroyed and the selection emptied.
    CObjectArray selection;
    AppendObject(selection, far);
    SelectObjects(selection);
    EXPECT_EQ(Run("ask_her_last_week"), 1);
    EXPECT_FALSE(far->flags & kGameObjectInPlay);
    EXPECT_EQ(GetCurrentSelection().GetSize(), 0);
}

TEST_F(CheatConsole, VisibleEnemiesOnTheScreenAreDestroyed)
{
    Run("Q_gotta_blink");
    // All four buildings lie within these view cells, so the vertex marks below decide which of
    // them count as shown.
    SetGameViewCells(0, 0, 63, 63);
    CBuilding* shown = Place("Factory", secondPart, 20, 20);
    CBuilding* unseen = Place("Factory", secondPart, 24, 20);
    CBuilding* dark = Place("Factory", secondPart, 40, 40);
    CBuilding* own = Place("Factory", firstPart, 21, 21);
    // Each survivor fails one condition only: unseen is missing from this list, dark has no mark
    // near it, and own belongs to the viewer. The building called shown meets all three and is
    // destroyed.
    for (CBuilding* building : {shown, dark, own})
        building->AddVisibleToQuiet(first->sideMask);
    VertexMark(21, 21) = 2; // below-right of the shown one, and the own building's cell
    VertexMark(24, 20) = 4;
    EXPECT_EQ(Run("Guten_ta_morgen_bruds"), 1);
    EXPECT_FALSE(shown->flags & kGameObjectInPlay);
    EXPECT_TRUE(unseen->flags & kGameObjectInPlay) << "no side of ours sees it";
    EXPECT_TRUE(dark->flags & kGameObjectInPlay) << "not on a shown cell";
    EXPECT_TRUE(own->flags & kGameObjectInPlay) << "not an enemy";
    // The marks are not part of what TearDown puts back, so the test clears them itself.
    VertexMark(21, 21) = 0;
    VertexMark(24, 20) = 0;
}

// The refill fills every weapon of the selection and the weapon mounted on it, and ends the repair.
TEST_F(CheatConsole, RefillFillsWeaponsAndTheirMountedWeapons)
{
    Run("Q_gotta_blink");
    CBuilding* armed = Make("Factory", firstPart);
    // The qualified call runs the base class's own move and bypasses any override in the building
    // class.
    armed->CMapObject::MoveToCell(12, 12, 0, 0, 1);
    auto* weapon = new CWeapon;
    weapon->flags |= kGameObjectInitialized;
    ASSERT_TRUE(weapon->InitFromType(ParDatabase().FindId("Charger")));
    armed->SetEquipment(weapon, 1, 0);
    // This gives up the test's reference from new. The building holds the weapon from here on,
    // which is why the pointer can still be used below.
    weapon->Release();
    ASSERT_EQ(armed->GetEquipment(1), weapon);
    auto* mounted = new CWeapon;
    mounted->flags |= kGameObjectInitialized;
    ASSERT_TRUE(mounted->InitFromType(ParDatabase().FindId("Charger")));
    weapon->SetEquipment(mounted, 0, 0);
    mounted->Release();
    ASSERT_EQ(weapon->GetEquipment(0), mounted);
    // With a maximum of 0, an empty weapon would equal a full one and the checks below would pass
    // without any refill.
    ASSERT_GT(mounted->GetMaxAmmo(), 0);
    weapon->SetAmmunition(0);
    mounted->SetAmmunition(0);
    armed->hitPoints = 3;
    CObjectArray selection;
    AppendObject(selection, armed);
    SelectObjects(selection);
    EXPECT_EQ(Run("Y-fog_tank"), 1);
    EXPECT_EQ(weapon->GetAmmo(), weapon->GetMaxAmmo());
    EXPECT_EQ(mounted->GetAmmo(), mounted->GetMaxAmmo()) << "the mounted weapon too";
    EXPECT_EQ(armed->hitPoints, armed->GetMaxHP());
    CObjectArray none;
    SelectObjects(none);
    armed->RemoveFromMap(1);
}

// The refill also gives the highest experience level, with the kills that keep it, and the best shield generator
// the type may carry; a second refill finds nothing more to give.
TEST_F(CheatConsole, RefillGivesTheHighestLevelAndTheBestShield)
{
    Run("Q_gotta_blink");
    // The caller owns the reference from new and must release the unit. A failed type lookup is
    // only an EXPECT because ASSERT cannot be used in a function that returns a value.
    auto make = [&](const char* type, int x) {
        auto* unit = new CActive;
        unit->flags |= kGameObjectInitialized;
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId(type))) << type;
        unit->SetPlayer(firstPart);
        unit->CMapObject::MoveToCell(x, 10, 0, 0, 1);
        return unit;
    };
    CActive* shielded = make("Shielded", 10);
    CActive* plain = make("Gun", 11);
    // Starts on entry 0 with a worn shield and few kills, so generator, shield strength, kills and
    // level all have something to gain.
    shielded->SetShieldGenerator(0);
    shielded->shield = 3;
    shielded->kills = 5;
    // 900 is above the 508 kills of the highest level, so the refill must raise the level without
    // lowering the count.
    plain->kills = 900;
    plain->experienceLevel = 7;
    CObjectArray selection;
    AppendObject(selection, shielded);
    AppendObject(selection, plain);
    SelectObjects(selection);
    EXPECT_EQ(Run("Y-fog_tank"), 1);

    EXPECT_EQ(shielded->experienceLevel, kMaxExperienceLevel);
    EXPECT_EQ(shielded->kills, 508) << "the kills of the highest level: the next kill keeps it";
    EXPECT_EQ(shielded->shieldGenerator, 1) << "the type's best generator, not the family's";
    EXPECT_EQ(shielded->shield, 60);
    EXPECT_EQ(shielded->hitPoints, shielded->GetMaxHP());
    EXPECT_EQ(plain->experienceLevel, kMaxExperienceLevel);
    EXPECT_EQ(plain->kills, 900) << "more kills stay";
    EXPECT_EQ(plain->hasShield, 0) << "no shield family";

    // Both calls return 0 when they change nothing, which shows that the refill already reached
    // the limits.
    EXPECT_EQ(shielded->ApplyLevelBonus(), 0) << "nothing more to give";
    EXPECT_EQ(shielded->UpgradeShieldTo(1), 0);
    SelectObjects(CObjectArray());
    for (CActive* unit : {shielded, plain}) {
        unit->RemoveFromMap(1);
        unit->Release();
    }
}

TEST_F(CheatConsole, SelectedPlatoonLosesAllItsUnitsAndSelectedUnitsAreRefilled)
{
    Run("Q_gotta_blink");
    auto* platoon = new CPlatoon;
    platoon->flags |= kGameObjectInitialized;
    CActive* units[2];
    for (int i = 0; i < 2; ++i) {
        units[i] = new CActive;
        units[i]->flags |= kGameObjectInitialized;
        ASSERT_TRUE(units[i]->InitFromType(ParDatabase().FindId("Gun")));
        units[i]->SetPlayer(firstPart);
        units[i]->CMapObject::MoveToCell(10 + i, 10, 0, 0, 1);
        // From here the platoon counts the unit as its own, while the test keeps its reference
        // from new.
        ASSERT_EQ(units[i]->SetPlatoon(platoon, 0), 1);
    }

    // Refilling gives back the hit points.
    units[0]->hitPoints = 1;
    CObjectArray selection;
    AppendObject(selection, units[0]);
    SelectObjects(selection);
    EXPECT_EQ(Run("Y-fog_tank"), 1);
    EXPECT_EQ(units[0]->hitPoints, units[0]->GetMaxHP());

    CObjectArray group;
    // Only the platoon is selected, not its units, so their loss below shows that the command
    // works through the group.
    AppendObject(group, platoon);
    SelectObjects(group);
    EXPECT_EQ(Run("ask_her_last_week"), 1);
    EXPECT_EQ(platoon->GetUnitCount(), 0);
    for (CActive* unit : units) {
        EXPECT_FALSE(unit->flags & kGameObjectInPlay);
        // The test's own reference keeps a destroyed unit readable for the flag check above, so it
        // is released only afterwards.
        unit->Release();
    }
    EXPECT_EQ(GetCurrentSelection().GetSize(), 0);
    platoon->Release();
}

} // namespace
