// Long drives on the Outpost skirmish of the sample data, as a person orders them from the minimap: a unit sent
// across the map gets there, or as near as the map allows; a harvester at work drives off when it is told to.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "fixtures/saved_game_fixture.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace outpost_route_test {

const std::string& OutpostRouteData()
{
    static const std::string folder = [] {
        const std::string path = testing::TempDir() + "vantrel_outpost_route_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_DATAKIT, "--only",
                            "parameters,levels,skirmish mission,game types,unit scripts,computer-player scripts,meshes,"
                            "race models",
                            path},
                           {}, path + ".log") ||
            datakit.Wait(300000) != 0)
            return std::string();
        return path;
    }();
    return folder;
}

class OutpostRoute : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        const std::string& data = OutpostRouteData();
        ASSERT_FALSE(data.empty()) << "datakit failed";
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(data + "/Parameters/VANTREL.par", bytes));
        CParDatabase& db = ParDatabase();
        db.Clear();
        std::string error;
        ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
        ASSERT_TRUE(db.BuildNameIndex());
        CMesh::SetLoader(&CMesh::LoadMeshFile);
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Scripts/GameTypes/Single/Outposts.eco"};
        for (const char* folder : {"Scripts/Units", "Scripts/AIPlayers", "Meshes"})
            for (const auto& entry : std::filesystem::directory_iterator(data + "/" + folder))
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
        for (std::string name : names) {
            for (char& c : name)
                if (c == '/')
                    c = '\\';
            MountCopyOf(data, name);
        }
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        CScriptModule::SetLoader(nullptr);
        BuildOrderDescriptors();
    }
    void TearDown() override
    {
        EmptySession();
        SavedGameTest::TearDown();
        CMesh::ClearMeshCache();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
    }

    // The person alone against one computer side, as the set-up screen starts the first game type.
    static void Start()
    {
        const uint8_t missionBytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        GameStartSettings settings;
        SetGameStartMission(settings, plat::Guid::FromBytes(missionBytes), 15, 0, false, false);
        for (int slot = 0; slot < 16; ++slot)
            SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
        SetGameStartSlot(settings, 0, 0, 1, 1, "Person", nullptr);
        CScriptModule* module = CScriptModule::Load("Scripts\\GameTypes\\Single\\Outposts.eco");
        ASSERT_NE(module, nullptr);
        settings.gameType = CScriptObject::Create(module, nullptr);
        module->Release();
        ASSERT_NE(settings.gameType, nullptr);
        settings.gameType->CallEvent(2);
        ASSERT_EQ(StartMultiplayerGame(settings), 1);
    }

    static bool StepUntil(int32_t ticks, const std::function<bool()>& done)
    {
        for (int32_t t = 0; t < ticks; ++t) {
            if (done())
                return true;
            GameStep(0);
        }
        return done();
    }

    template <class T, class F> static T* Find(CObjectArray** list, F&& test)
    {
        if (!list || !*list)
            return nullptr;
        for (int32_t i = 0; i < (*list)->GetSize(); ++i)
            if (auto* object = dynamic_cast<T*>((**list)[i]); object && test(*object))
                return object;
        return nullptr;
    }

    // The move a click on the minimap gives the selection.
    static void OrderMove(CActive& unit, int32_t x, int32_t y)
    {
        COrder* move = COrder::COrderWithCode(7);
        move->args[0] = uint8_t(x);
        move->args[1] = uint8_t(y);
        move->args[2] = 0;
        unit.ExecuteOrder(move);
        move->Release();
    }
};

// The cell with a route region nearest the goal (the first of equal ones): where a unit sent there ends up when
// the map goes no nearer.
void NearestPassableCell(const CWorld& world, int32_t gx, int32_t gy, int32_t& outX, int32_t& outY)
{
    int32_t best = -1;
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x) {
            if (!GetCellRegion(x, y, 0, 0))
                continue;
            const int32_t dx = std::abs(x - gx), dy = std::abs(y - gy);
            const int32_t metric = std::max(dx, dy) + std::min(dx, dy) / 2;
            if (best < 0 || metric < best) {
                best = metric;
                outX = x;
                outY = y;
            }
        }
}

bool StandsAt(const CVehicle& unit, int32_t x, int32_t y)
{
    return (unit.position.x >> 8) == x && (unit.position.y >> 8) == y && unit.GetState() == 0 &&
           !(unit.flags & kVehicleMoving);
}

// The builder, sent from corner to corner of the map as a click on the minimap sends it, drives the whole way:
// first to beyond the far corner (it stops on the last cell the map lets it reach), then along the edges. Its
// script once took the turn on the spot and the first cell of a long drive, which take this slow vehicle longer
// than its watch for vehicles stuck head-on allowed, for a stall: it stopped the builder after a cell or two and
// dropped the order.
TEST_F(OutpostRoute, ABuilderSentAcrossTheMapGetsThereOrAsNearAsTheMapAllows)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    CVehicle* builder = Find<CVehicle>(part->GetUnitList(), [](CGameObject& unit) {
        return (uint32_t(ParDatabase().GetRecordWord(unit.GetTypeId(), 0)) & 0x2C00101u) == 0x2C00101u;
    });
    ASSERT_NE(builder, nullptr) << "the side starts with a builder";
    const CWorld& world = *GetSessionTables().worlds[0];
    const struct
    {
        int32_t x, y;
    } goals[] = {{world.right - 6, world.bottom - 6}, {10, world.bottom - 12}, {10, 10}, {world.right - 11, 11}};
    for (const auto& goal : goals) {
        int32_t x = -1, y = -1;
        NearestPassableCell(world, goal.x, goal.y, x, y);
        SCOPED_TRACE("sent to " + std::to_string(goal.x) + "," + std::to_string(goal.y) + ", reachable " +
                     std::to_string(x) + "," + std::to_string(y));
        OrderMove(*builder, goal.x, goal.y);
        // About 40 ticks a cell straight and 55 across: some 45 cells in 3,000 ticks leaves room for the turns.
        EXPECT_TRUE(StepUntil(3000, [&] { return StandsAt(*builder, x, y); }))
            << "it stands at " << (builder->position.x >> 8) << "," << (builder->position.y >> 8);
    }
}

// A harvester digging on its field drives off when it is sent away, and gets there: its work ends and the move
// takes over, whether the way starts straight ahead or with a turn round on the spot (which its script's watch
// for stuck vehicles took for a stall, so that it stopped the harvester a cell away and dropped the order).
TEST_F(OutpostRoute, AHarvesterAtWorkDrivesWhereItIsSent)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    CVehicle4C00101* harvester = Find<CVehicle4C00101>(part->GetUnitList(), [](CGameObject&) { return true; });
    ASSERT_NE(harvester, nullptr) << "the side starts with a harvester";
    // The side has seen its field once the first ticks have run.
    StepUntil(300, [] { return false; });
    int32_t fieldX = -1, fieldY = -1, fieldLayer = 0;
    ASSERT_TRUE(harvester->FindResource(fieldX, fieldY, fieldLayer)) << "no field in sight";
    const struct
    {
        int32_t x, y;
    } goals[] = {{fieldX, 12}, {20, 50}};
    for (const auto& goal : goals) {
        SCOPED_TRACE("sent to " + std::to_string(goal.x) + "," + std::to_string(goal.y));
        COrder* point = COrder::COrderWithCode(13);
        point->args[0] = uint8_t(fieldX);
        point->args[1] = uint8_t(fieldY);
        point->args[2] = 0;
        harvester->ExecuteOrder(point);
        point->Release();
        ASSERT_TRUE(StepUntil(3000, [&] { return harvester->IsHarvesting() && harvester->GetState() == 16; }))
            << "it does not dig";
        OrderMove(*harvester, goal.x, goal.y);
        EXPECT_TRUE(StepUntil(3000, [&] { return StandsAt(*harvester, goal.x, goal.y); }))
            << "it stands at " << (harvester->position.x >> 8) << "," << (harvester->position.y >> 8);
    }
}

} // namespace outpost_route_test

#endif
