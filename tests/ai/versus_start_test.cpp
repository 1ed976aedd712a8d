// A game of the network game type on the sample four-side level, whose map carries no start objects, with every
// side on a slot of another race than the map's. Each side must start with its own race's start vehicles (the
// first race's builder and harvester were refused, so such a side had nothing), nobody may be beaten at the
// start, and each side must be able to raise its headquarters: the first two races with their builder, the third
// by an order by air.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace versus_start_test {

// The map's races of the four-side level's slots are 1, 2, 3, 1; each side here takes another.
struct SideSpec
{
    int32_t slot;
    int32_t race;
    bool computer;
};
const SideSpec kSides[] = {{0, 2, false}, {1, 3, false}, {2, 1, false}, {3, 2, true}};

class VersusStart : public SampleWorldTest
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,game setup,unit scripts,computer-player scripts,meshes,race models,fliers";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Field.lnd", "Levels/Square.mis",
                                          "Scripts/GameTypes/Versus.eco"};
        AddScriptAndMeshFiles(data, names);
        return names;
    }

    // As the network set-up screen starts the game type: the person on this machine in slot 0, the other people's
    // sides played elsewhere, a computer side.
    static void Start()
    {
        CScriptModule* module = CScriptModule::Load("Scripts\\GameTypes\\Versus.eco");
        ASSERT_NE(module, nullptr);
        CScriptObject* script = CScriptObject::Create(module, nullptr);
        module->Release();
        ASSERT_NE(script, nullptr);
        script->CallEvent(2);
        const int32_t f9 = int32_t(script->CallFunction(9)), f8 = int32_t(script->CallFunction(8));
        EXPECT_EQ(f8, 0) << "the level is loaded whole";
        EXPECT_EQ(f9, 1) << "races may be chosen";
        const uint8_t missionBytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14};
        GameStartSettings settings;
        SetGameStartMission(settings, plat::Guid::FromBytes(missionBytes), 15, f8 == 0 ? 15 : 0, f9 != 0, false);
        for (int slot = 0; slot < 16; ++slot)
            SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
        for (const SideSpec& side : kSides)
            SetGameStartSlot(settings, side.slot, side.computer ? kSlotComputer : side.slot, side.race,
                             side.slot == 0 ? 1 : 0, side.computer ? "Computer" : "Person", nullptr);
        settings.gameType = script;
        ASSERT_EQ(StartMultiplayerGame(settings), 1);
    }

    static CWorldPlayer* Part(int32_t slot) { return GetSessionTables().players[slot]->GetWorldPlayer(0); }

    static bool InGame(CWorldPlayer* part) { return (part->GetController()->features & CAIPlayer::kFeatureOn) != 0; }

    // A finished building of the type on the side's list.
    static CBuilding* Finished(CWorldPlayer* part, int32_t type)
    {
        for (CGameObject* object : Live(part->GetBuildingList()))
            if (auto* building = dynamic_cast<CBuilding*>(object);
                building && building->GetTypeId() == type && building->GetWorkState() != 19)
                return building;
        return nullptr;
    }
};

TEST_F(VersusStart, EverySideStartsWithItsRacesVehiclesAndStaysInTheGame)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Step(3);
    for (const SideSpec& side : kSides) {
        SCOPED_TRACE("slot " + std::to_string(side.slot) + ", race " + std::to_string(side.race));
        CWorldPlayer* part = Part(side.slot);
        const std::vector<CGameObject*> units = Live(part->GetUnitList());
        EXPECT_GE(units.size(), 2u) << "its race's start vehicles";
        for (CGameObject* unit : units)
            EXPECT_EQ(SampleTypeRace(unit), side.race) << SampleTypeName(unit);
        EXPECT_GT(part->GetMoney(), 0) << "the start money";
    }
    // The first two races' sides each have a construction vehicle.
    for (const SideSpec& side : kSides) {
        if (side.race == 3)
            continue;
        bool builder = false;
        for (CGameObject* unit : Live(Part(side.slot)->GetUnitList()))
            builder |= (uint32_t(ParDatabase().GetRecordWord(unit->GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u;
        EXPECT_TRUE(builder) << "slot " << side.slot;
    }

    CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
    ASSERT_NE(mission, nullptr);
    mission->result = -1;
    Step(300);
    EXPECT_EQ(mission->result, -1) << "no end for the person while its vehicles stand";
    for (const SideSpec& side : kSides)
        EXPECT_TRUE(InGame(Part(side.slot))) << "slot " << side.slot << " was beaten at the start";
}

// The people's sides raise their headquarters: the first two races' builders on a site near their start cells, the
// third race by its side's order by air (its flying builder brings the building).
TEST_F(VersusStart, EachRaceRaisesItsHeadquarters)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Step(3);
    struct Raising
    {
        int32_t slot;
        int32_t type;
    };
    std::vector<Raising> raisings;
    for (const SideSpec& side : kSides) {
        if (side.computer)
            continue;
        SCOPED_TRACE("slot " + std::to_string(side.slot));
        CWorldPlayer* part = Part(side.slot);
        const char* name = side.race == 1 ? "AURBHQ" : side.race == 2 ? "KORBHQ" : "SELBHQ";
        const int32_t type = ParDatabase().FindId(name);
        ASSERT_NE(type, -1) << name;
        int32_t x = -1, y = -1;
        ASSERT_TRUE(FreeSiteNearStart(part, type, 4, 16, x, y)) << "no site for " << name;
        COrder* build = COrder::COrderWithCode(side.race == 3 ? 292 : 28);
        build->args[0] = uint8_t(x);
        build->args[1] = uint8_t(y);
        build->typeId = type;
        if (side.race == 3) {
            part->ExecuteCommand(build);
        } else {
            CActive* builder = nullptr;
            for (CGameObject* unit : Live(part->GetUnitList()))
                if ((uint32_t(ParDatabase().GetRecordWord(unit->GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u)
                    builder = dynamic_cast<CActive*>(unit);
            ASSERT_NE(builder, nullptr);
            builder->ExecuteOrder(build);
        }
        build->Release();
        raisings.push_back({side.slot, type});
    }
    const bool raised = StepUntil(6000, [&] {
        for (const Raising& r : raisings)
            if (!Finished(Part(r.slot), r.type))
                return false;
        return true;
    });
    EXPECT_TRUE(raised);
    for (const Raising& r : raisings)
        EXPECT_NE(Finished(Part(r.slot), r.type), nullptr) << "slot " << r.slot << " has no headquarters";
    for (const SideSpec& side : kSides)
        EXPECT_TRUE(InGame(Part(side.slot))) << "slot " << side.slot;
}

} // namespace versus_start_test

#endif
