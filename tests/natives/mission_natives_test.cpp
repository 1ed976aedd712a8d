// The mission natives called as a script calls them, through the registered table, on the mission of a
// 64 by 64 world with two sides: timers, areas, bounds, points, resources, artefacts and the game-wide settings.
#include "fixtures/building_fixture.h"
#include "fixtures/effect_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/script_fixture.h"
#include "gameview/game_view.h"
#include "objectclasses/artefact.h"
#include "objects/tech_record.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/text_console.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "shell/campaign_services.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "shell/saved_game.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mission_natives_test {

// The record's name goes in quotes on its own line, ahead of its words. The tests ask for "quest"
// in lower case and expect this "Quest" record to be found, so the lookup has to ignore case.
std::string ArtefactType(const char* name)
{
    return std::string("record \"") + name + "\"\n" +
           ParTypeWords(0x1020201, 27, "Meshes\\Crate", {{24, "32768"}, {25, "0"}, {26, "-1"}});
}

// Writes a handle as the console's error lines do: eight upper-case digits with leading zeros, so
// 0 becomes 00000000. The expected lines are compared whole, so the width and case matter.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Every test calls natives by number through a freshly filled table and reads the outcome from the
// world, the answer word or the last console line. The native table, campaign state and game-wide
// settings outlive a test, so both SetUp and TearDown put them in order.
class MissionNatives : public BuildingTest
{
protected:
    std::string ExtraClasses() const override { return "class 0 6\n" + ArtefactType("Quest"); }
    void SetUp() override
    {
        BuildingTest::SetUp();
        GetSessionTables().currentWorld = world;
        // Natives left over from an earlier test are dropped first, so registration starts from an
        // empty table. If it fails, the assertion ends SetUp and the test body does not run, while
        // TearDown still does.
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        ClearTextConsole();
        // Natives take 32-bit handles, not pointers. This one stands for the fixture world's
        // mission script, so it can be taken only after the base SetUp has made the world.
        mission = ScriptHandles().FromObject(world->missionScript);
        ResourcesPerContainer() = 8;
        MoneyPerContainer() = 250;
        ResearchCostDivisor = 1;
        ResearchTimeDivisor = 1;
    }
    void TearDown() override
    {
        // Put gathers its units here so that they are released before the base class takes its
        // fixture down.
        for (CTestUnit* unit : units)
            unit->Release();
        units.clear();
        // The mission test requests a switch and sets the available worlds. A fresh state keeps
        // that from reaching the next test.
        GetCampaignState() = CampaignState{};
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ResourcesPerContainer() = 8;
        MoneyPerContainer() = 250;
        ResearchCostDivisor = 1;
        ResearchTimeDivisor = 1;
        BuildingTest::TearDown();
    }
    // Looks the native up by index, checks it and runs it on the given words. Signed arguments are
    // cast to words by the caller, so -1 travels as 0xFFFFFFFF, and the answer comes back as a raw
    // word too.
    static uint32_t Call(uint32_t index, std::vector<uint32_t> args)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_TRUE(entry && entry->function) << index;
        // EXPECT_TRUE records a failure but does not return, so this guard keeps a missing entry
        // from being called. No test here expects 0xBAD as an answer.
        if (!entry || !entry->function)
            return 0xBAD;
        EXPECT_EQ(entry->argWords, args.size()) << entry->name;
        // The call only points at the words. They live in the by-value parameter, which lasts
        // until the native has returned.
        const SScriptNativeCall call{ScriptCpu(), index, args.data(), uint32_t(args.size())};
        return entry->function(call);
    }
    static uint32_t Text(const char* text) { return ScriptHandles().FromText(text); }
    // A unit of the part (none: no owner) on a cell of the layer, in its sector's list and presence.
    CTestUnit* Put(CWorldPlayer* part, int x, int y, int layer = 0, uint32_t classId = 0xC00101, int16_t hp = 80)
    {
        auto* unit = new CTestUnit(classId);
        // The unit is put together by hand, so it gets the flags of a live unit on the map here.
        // Alive later reads the in-play flag.
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        if (part)
            unit->SetPlayer(part);
        // A cell is 256 units wide and the 128 puts the unit in its middle: cell 20 gives 20 * 256
        // + 128 = 5248. The layer starts at bit 13 of the height, so layer 1 is 8192.
        unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(layer << 13)};
        unit->SetHitPoints(hp);
        SectorGridAdd(unit, -1, -1);
        // A sector spans four by four cells, so cell (20, 20) falls in sector (5, 5). The side's
        // bit is or-ed in, which keeps the bits of other sides in the same sector.
        if (part)
            SectorMaskGrid.At(x >> 2, y >> 2) |= part->sideMask;
        units.push_back(unit);
        return unit;
    }
    // A killed unit can still be asked, because the fixture holds its reference until TearDown.
    static bool Alive(const CGameObject* unit) { return (unit->flags & kGameObjectInPlay) != 0; }
    CMissionScript& Mission() { return *world->missionScript; }

    uint32_t mission = 0;
    std::vector<CTestUnit*> units;
};

TEST_F(MissionNatives, TimersAreSetSwitchedOffOrRefused)
{
    struct SCase
    {
        int32_t timer, period;
        bool refused;
        uint32_t expected; // the timer's period afterwards (timer 0 when refused)
    };
    // Timers 2, 3 and 7 are taken while 8 and -1 are refused. A period of 0 is a valid call that
    // switches the timer off; a negative one is an error.
    const SCase cases[] = {
        {3, 0, false, CMissionScript::kTimerOff}, {2, 20, false, 20}, {7, 1, false, 1},
        {8, 10, true, 0},                         {0, -1, true, 0},   {-1, 5, true, 0},
    };
    for (const SCase& c : cases) {
        ClearTextConsole();
        // Timer 0 is cleared before each row, so a refused call that wrote to it anyway would
        // show.
        Mission().timerPeriods[0] = 0;
        Call(897, {mission, uint32_t(c.timer), uint32_t(c.period)});
        if (c.refused) {
            EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->SetTimer(" +
                                             std::to_string(c.timer) + "," + std::to_string(c.period) + ")");
            EXPECT_EQ(Mission().timerPeriods[0], 0u) << c.timer;
        } else {
            EXPECT_EQ(LastConsoleLine(), "") << c.timer;
            EXPECT_EQ(Mission().timerPeriods[c.timer], c.expected) << c.timer;
        }
    }
    // Handle 0 stands for no mission. The last row left a different line, so the console need not
    // be cleared to tell the two apart.
    Call(897, {0, 1, 20});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->SetTimer(1,20)");
}

TEST_F(MissionNatives, TheMissionsWorldItsTimeBoundsAndPlayers)
{
    world->tickCounter = 777;
    EXPECT_EQ(Call(899, {mission}), 0u) << "the first world of the session";
    EXPECT_EQ(Call(895, {mission}), 777u);
    EXPECT_EQ(Call(877, {mission}), 0u);
    EXPECT_EQ(Call(876, {mission}), 64u);

    // This world does not start at cell 0, so its bounds differ from its size: it is 128 cells
    // wide, yet its right bound must be 256.
    CWorld* other = MakeWorld(128, 128, 256, 256);
    ASSERT_EQ(AddWorld(other, 1, -1), 1);
    const uint32_t second = ScriptHandles().FromObject(other->missionScript);
    EXPECT_EQ(Call(899, {second}), 1u);
    EXPECT_EQ(Call(877, {second}), 128u) << "left";
    EXPECT_EQ(Call(876, {second}), 256u) << "right, one past the last cell";
    EXPECT_EQ(Call(875, {second}), 128u) << "top";
    EXPECT_EQ(Call(874, {second}), 256u) << "bottom";

    const uint32_t player = Call(894, {mission, 0});
    EXPECT_EQ(ScriptHandles().ToObject(player), Mission().playerParts[0]);
    // Both numbers lie outside the player slots. The expected line carries handle 00000000
    // although a valid mission is passed, unlike SetTimer's line, which carries the handle it was
    // given.
    for (int32_t number : {16, -1}) {
        ClearTextConsole();
        EXPECT_EQ(Call(894, {mission, uint32_t(number)}), 0u);
        EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->GetPlayer(" + std::to_string(number) + ")");
    }
    for (uint32_t index : {899u, 895u, 877u, 876u, 875u, 874u}) {
        ClearTextConsole();
        EXPECT_EQ(Call(index, {0}), 0u) << index;
        EXPECT_NE(LastConsoleLine(), "") << "a missing mission object is reported " << index;
    }
}

TEST_F(MissionNatives, AreasRefuseBadMasksCellsLayersAndPercents)
{
    // This unit stands at the centre of the valid areas and belongs to side mask 2, so a kill or
    // damage call that ran despite its bad argument would change it.
    CTestUnit* unit = Put(secondPart, 20, 20);
    struct SCase
    {
        uint32_t index;
        std::vector<int32_t> args;
        const char* line;
    };
    // The values after the mission are mask, column, row, layer and range, then the percent for
    // DamageArea. Each row breaks just one: a mask beyond 16 bits or negative, a cell off the 64
    // by 64 world, a layer above 1, or a percent of 101 or -1.
    const SCase refused[] = {
        {883, {0x10000, 20, 20, 0, 4}, "KillArea(65536,20,20,0,4)"},
        {883, {-1, 20, 20, 0, 4}, "KillArea(-1,20,20,0,4)"},
        {883, {2, 20, 20, 2, 4}, "KillArea(2,20,20,2,4)"},
        {883, {2, 64, 20, 0, 4}, "KillArea(2,64,20,0,4)"},
        {883, {2, 20, -1, 0, 4}, "KillArea(2,20,-1,0,4)"},
        {882, {2, 20, 20, 0, 4, 101}, "DamageArea(2,20,20,0,4,101)"},
        {882, {2, 20, 20, 0, 4, -1}, "DamageArea(2,20,20,0,4,-1)"},
        {881, {2, 20, 64, 0, 4}, "ShowArea(2,20,64,0,4)"},
        {880, {2, 20, 20, 3, 4}, "HideArea(2,20,20,3,4)"},
    };
    for (const SCase& c : refused) {
        ClearTextConsole();
        std::vector<uint32_t> args{mission};
        for (int32_t a : c.args)
            args.push_back(uint32_t(a));
        Call(c.index, args);
        EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->" + c.line);
        EXPECT_TRUE(Alive(unit)) << c.line;
        EXPECT_EQ(unit->GetHP(), 80) << c.line;
    }
}

TEST_F(MissionNatives, KillAreaTakesTheMaskedSidesAndSceneryAndDamageAreaAShare)
{
    // The masks below are written as plain numbers, so the test first makes sure that 2 really is
    // the second side.
    ASSERT_EQ(secondPart->sideMask, 2u);
    CTestUnit* enemy = Put(secondPart, 20, 20);
    CTestUnit* scenery = Put(nullptr, 21, 20, 0, 0x201);
    CTestUnit* own = Put(firstPart, 20, 21);
    CTestUnit* far = Put(secondPart, 30, 20);
    CTestUnit* below = Put(secondPart, 20, 20, 1);
    // The mask joins bit 15 with side 2, around (20, 20) on layer 0 with range 3. The second
    // side's far unit is ten cells off, and the own unit is only one cell off but has a side bit
    // outside the mask.
    Call(883, {mission, 0x8000 | 2, 20, 20, 0, 3});
    EXPECT_FALSE(Alive(enemy));
    EXPECT_FALSE(Alive(scenery)) << "bit 15 takes passive objects";
    EXPECT_TRUE(Alive(own)) << "another side";
    EXPECT_TRUE(Alive(far)) << "beyond the range";
    EXPECT_TRUE(Alive(below)) << "the other layer";

    // With range 0 only the centre cell counts. Half of 301 is 150.5, so 150 is taken and 151
    // remain.
    CTestUnit* strong = Put(firstPart, 40, 40, 0, 0xC00101, 301);
    Call(882, {mission, 1, 40, 40, 0, 0, 50});
    EXPECT_EQ(strong->GetHP(), 301 - 150) << "half of 301, rounded down";
}

TEST_F(MissionNatives, GetUnitFindsTheUnitOnACellAndRefusesCellsOffTheWorld)
{
    // An answer of 0 also comes back for an empty cell, so only the console tells that from an
    // error. The three-word form takes no layer; the four-word form ends with one.
    ClearTextConsole();
    EXPECT_EQ(Call(879, {mission, 10, 10}), 0u);
    EXPECT_EQ(Call(878, {mission, 10, 10, 1}), 0u);
    EXPECT_EQ(LastConsoleLine(), "") << "an empty cell is no error";

    Call(879, {mission, 64, 10});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->GetUnit(64,10)");
    Call(878, {mission, 10, 10, 2});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->GetUnit(10,10,2)");
}

TEST_F(MissionNatives, ButtonsCameraAndEndOfTheMission)
{
    // A result other than 0 is set beforehand, so the 0 checked below can only come from the call.
    Mission().result = 1;
    Call(872, {mission, 1, 0});
    EXPECT_EQ(Mission().missionFlags & CMissionScript::kEndMissionButton, CMissionScript::kEndMissionButton);
    EXPECT_EQ(Mission().result, 0) << "the two-value form sets the result";
    Call(873, {mission, 0});
    EXPECT_EQ(Mission().missionFlags & CMissionScript::kEndMissionButton, 0u);
    Call(871, {mission, 1});
    EXPECT_EQ(Mission().missionFlags, CMissionScript::kGoalsButton);
    Call(871, {mission, 0});
    EXPECT_EQ(Mission().missionFlags, 0u);

    Call(896, {mission, 3});
    EXPECT_EQ(Mission().result, 3);
    EXPECT_EQ(GetCampaignState().switchRequested, 1) << "the campaign ends the mission at its next step";
    ClearTextConsole();
    Call(896, {0, 3});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->EndMission(3)");

    CWorld* other = MakeWorld(128, 128, 256, 256);
    ASSERT_EQ(AddWorld(other, 1, -1), 1);
    GetCampaignState().availableWorlds = 3;
    Call(869, {ScriptHandles().FromObject(other->missionScript)});
    int32_t shown = -1;
    EXPECT_FALSE(GetViewPaneWorldIndex(0, shown)) << "without a current view nothing happens";
    // Pane 0 is made active and shows world 0 first, so the 1 read afterwards proves that the call
    // switched it.
    SetActiveViewPane(0);
    SetViewPaneWorldIndex(0, 0);
    Call(869, {ScriptHandles().FromObject(other->missionScript)});
    ASSERT_TRUE(GetViewPaneWorldIndex(0, shown));
    EXPECT_EQ(shown, 1);
}

TEST_F(MissionNatives, GameWideSettingsRefuseValuesOfZeroAndBelow)
{
    // These natives take no mission handle. Refused values must leave the settings as SetUp made
    // them: 8, 1 and 1.
    for (int32_t value : {0, -4}) {
        Call(868, {uint32_t(value)});
        Call(1224, {uint32_t(value)});
        Call(1225, {uint32_t(value)});
    }
    EXPECT_EQ(ResourcesPerContainer(), 8);
    EXPECT_EQ(ResearchTimeDivisor, 1);
    EXPECT_EQ(ResearchCostDivisor, 1);
    // Three different values, so that a native writing to the wrong setting would be noticed.
    Call(868, {16});
    Call(1224, {3});
    Call(1225, {2});
    EXPECT_EQ(ResourcesPerContainer(), 16);
    EXPECT_EQ(ResearchTimeDivisor, 3);
    EXPECT_EQ(ResearchCostDivisor, 2);
}

TEST_F(MissionNatives, NumberedPointsAnswerTheirCellsOrTheMiddleOfTheWorld)
{
    ClearTextConsole();
    EXPECT_EQ(Call(867, {mission, 5}), 0u);
    EXPECT_EQ(LastConsoleLine(), "") << "a missing point is no error for PointExist";

    CWorld* other = MakeWorld(128, 128, 256, 256);
    ASSERT_EQ(AddWorld(other, 1, -1), 1);
    const uint32_t second = ScriptHandles().FromObject(other->missionScript);
    // Points are kept in the session's cell numbers, not counted from the world's own corner: 128
    // + 5 = 133 comes back as it was stored.
    other->SetNamedPoint(5, 128 + 5, 128 + 7, 1, 0);
    EXPECT_EQ(Call(867, {second, 5}), 1u);
    EXPECT_EQ(Call(866, {second, 5}), 133u);
    EXPECT_EQ(Call(865, {second, 5}), 135u);
    EXPECT_EQ(Call(864, {second, 5}), 1u);

    struct SCase
    {
        uint32_t index;
        const char* name;
        uint32_t object;
        uint32_t expected;
    };
    // Point 9 is never set, so the middle of the bounds is answered along with an error line: (0 +
    // 64) / 2 = 32 for the first world, (128 + 256) / 2 = 192 for the second. The layer falls back
    // to 0, and so does a column asked without a mission.
    const SCase missing[] = {
        {866, "GetPointX", mission, 32}, {865, "GetPointY", second, 192}, {864, "GetPointZ", second, 0},
        {866, "GetPointX", 0, 0},
    };
    for (const SCase& c : missing) {
        ClearTextConsole();
        EXPECT_EQ(Call(c.index, {c.object, 9}), c.expected) << c.name;
        EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(c.object) + ")->" + c.name + "(9)");
    }

    // The halving drops the remainder: columns 0 to 128 have their middle at 64.
    std::unique_ptr<CWorld> odd(MakeWorld(0, 0, 129, 128));
    // This world is never added to the session, so the test's own pointer frees it.
    EXPECT_EQ(Call(866, {ScriptHandles().FromObject(odd->missionScript), 9}), 64u);
}

TEST_F(MissionNatives, ResourcesAreWorthTheirShareOfContainers)
{
    struct SCase
    {
        uint32_t resources;
        int32_t perContainer, moneyPerContainer;
        uint32_t expected;
    };
    // The money is multiplied in before the division: 3 * 250 / 8 = 93.75 gives 93, where dividing
    // first would give 0. The product can exceed 32 bits, hence the rows that must clamp at either
    // end.
    const SCase cases[] = {
        {800, 8, 250, 25000},
        {3, 8, 250, 93},
        {800, 8, 500, 50000},
        {0x7FFFFFFF, 1, 250, 0x7FFFFFFF},         // clamped, not wrapped
        {uint32_t(-100000000), 1, 250, 0x80000000}, // a negative count clamps below
        {800, 0, 250, 200000},                    // a count that slipped past the guards counts as 1
    };
    for (const SCase& c : cases) {
        world->descriptor.totalResources = c.resources;
        // Written directly rather than through native 868, which refuses 0, so that the last row
        // can be tried at all.
        ResourcesPerContainer() = c.perContainer;
        MoneyPerContainer() = c.moneyPerContainer;
        EXPECT_EQ(Call(863, {mission}), c.expected) << c.resources << " / " << c.perContainer;
    }
    ClearTextConsole();
    EXPECT_EQ(Call(863, {0}), 0u);
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->ResourcesLeftInMoney()");
}

TEST_F(MissionNatives, ArtefactsAreMadeOnTheMapOnlyOnAWorldCellAndLayer)
{
    struct SCase
    {
        uint32_t index;
        int32_t x, y, layer, player;
        bool made;
        const char* line;
    };
    // The refused rows come first because the check searches by cell: once an artefact stands on
    // (5, 6), a refused row for that cell would find it. The rows that succeed each use a cell of
    // their own.
    const SCase cases[] = {
        {861, 5, 6, 2, -1, false, "CreateArtefact('quest',5,6,2,7,1)"},
        {861, 64, 6, 0, -1, false, "CreateArtefact('quest',64,6,0,7,1)"},
        {861, -3, 6, 0, -1, false, "CreateArtefact('quest',-3,6,0,7,1)"},
        {1235, 5, 6, 5, 0, false, "CreateArtefact2('quest',5,6,5,7,1)"},
        {861, 5, 6, 0, -1, true, ""},
        {1235, 7, 6, 1, 0, true, ""},
        {1235, 9, 6, 0, 16, true, ""},
        {1235, 11, 6, 0, 9, true, ""}, // an empty player slot
    };
    for (const SCase& c : cases) {
        ClearTextConsole();
        std::vector<uint32_t> args{mission, Text("quest"), uint32_t(c.x), uint32_t(c.y), uint32_t(c.layer), 7, 1};
        // Only native 1235 takes the player as an eighth word; for 861 the row's -1 is not passed.
        // The error lines of both leave the player out.
        if (c.index == 1235)
            args.push_back(uint32_t(c.player));
        Call(c.index, args);
        CArtefact* made = nullptr;
        // The artefact is looked for among the objects on the map, which also proves that it was
        // placed on the requested cell.
        for (CGameObject* object : ObjectsOnMap(CArtefact::kClassId))
            if (object->GetCellX() == c.x && object->GetCellY() == c.y)
                made = dynamic_cast<CArtefact*>(object);
        ASSERT_EQ(made != nullptr, c.made) << c.x;
        if (!c.made) {
            EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->" + c.line);
            continue;
        }
        EXPECT_EQ(made->artefactValue, 7);
        EXPECT_EQ(made->artefactParam, 1);
        // Only player 0 exists among the numbers tried. Number 16 is out of range and slot 9 is
        // empty, and both end as -1, the same as a call that names no player.
        EXPECT_EQ(made->visibilityPlayer, c.player == 0 ? 0 : -1) << c.x;
    }
    Call(861, {mission, Text("Nothing"), 20, 20, 0, 1, 1});
    EXPECT_EQ(LastConsoleLine(), "") << "an unknown type makes nothing, silently";
}

} // namespace
