// A running game with a supply transporter handing a missile to a silo and three building carriers lowering a
// building, saved halfway and loaded back, plays on to the state the uninterrupted game reached.
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "objectclasses/building_carrier.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/supply_transporter.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>
#include <string>

namespace service_save_test {

std::string ServiceTypes()
{
    std::map<int, std::string> hauler = {{14, "200"}, {38, "0"}, {49, "40"}, {51, "3"}, {52, "3"}, {53, "0"}};
    for (int w = 31; w <= 37; ++w)
        hauler[w] = "40";
    std::string s = "class 1 1\nrecord \"Hauler\"\n" + ParTypeWords(0x1C00101, 54, "Meshes\\Hauler", hauler);
    s += "class 0 5\nrecord \"Rope\"\n" + ParTypeWords(0x2100401, 21, "Meshes\\Rope", {});
    s += "class 1 4\nrecord \"Crane\"\n" +
         ParTypeWords(0x1040101, 35, "Meshes\\Crane", {{14, "100"}, {31, "48"}, {33, "\"Rope\""}});
    s += "record \"Hall\"\n" + ParTypeWords(0x10101, 82, "Meshes\\BigHall", {{14, "500"}, {31, "18"}});
    return s;
}

// Meshes named "Big..." stand on two by two cells, the others on one.
CMesh* LoadMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    const bool big = std::strncmp(name, "Meshes\\Big", 10) == 0;
    for (uint32_t& footprint : mesh->footprint)
        footprint = big ? 0x0033 : 0x8000;
    return mesh;
}

// What the game shows of every object on world 0's map and of the sides: class, place, flags, hit points, the
// work states of the transporter and the carrier, the silo's product and the money. A load registers every
// object again and so rebuilds some bookkeeping that the saved form carries as well (a standing unit's route
// is marked as made by itself, an unnamed unit takes its type's name), so whole saved states differ there by
// design while the game plays on the same.
uint64_t ShownState()
{
    uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 0x100000001B3ull; };
    const CWorld* world = GetSessionTables().worlds[0];
    for (int32_t sy = world->top / kSectorSize; sy < (world->bottom + kSectorSize - 1) / kSectorSize; ++sy)
        for (int32_t sx = world->left / kSectorSize; sx < (world->right + kSectorSize - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&mix](CGameObject* object) {
                mix(object->GetClassId());
                mix(uint64_t(object->position.x) << 32 | uint64_t(object->position.y) << 16 | object->position.z);
                mix(object->flags);
                if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                    mix(uint16_t(mapObject->GetHP()));
                if (auto* hauler = dynamic_cast<CVehicle1C00101*>(object))
                    mix(uint32_t(hauler->commandState));
                if (auto* crane = dynamic_cast<CActive1040101*>(object))
                    mix(uint32_t(crane->deliveryState));
                if (auto* building = dynamic_cast<CBuilding*>(object))
                    mix(building->productType);
                return true;
            });
    for (CPlayer* player : GetSessionTables().players)
        if (player && player->GetWorldPlayer(0))
            mix(uint32_t(player->GetWorldPlayer(0)->GetMoney()));
    return hash;
}

class ServiceSave : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        InstallBuildingTestDatabase({}, ServiceTypes());
        CMesh::SetLoader(&LoadMesh);
    }

    // The transporter beside a silo with the silo's missile to hand over, and a large building on its way down.
    void StartScenario()
    {
        StartSession();
        CWorldPlayer* part = first->GetWorldPlayer(0);
        CBuilding* silo = Place("Silo", first, 14, 30);
        auto* hauler = dynamic_cast<CVehicle1C00101*>(CreateObjectOfType(ParDatabase().FindId("Hauler"), part, true));
        ASSERT_NE(hauler, nullptr);
        SupplyEntry entry;
        entry.target = silo;
        entry.records.items = {{-1, ParDatabase().FindId("Missile"), 1}};
        int32_t room = 0;
        ASSERT_EQ(hauler->AddDelivery(entry, 5, room), 1);
        hauler->StartRoute();
        // It stands where it serves the silo from.
        const int32_t x = hauler->GetTargetPointX();
        ASSERT_EQ(hauler->MoveToCell(x, CVehicle1C00101::GetTargetPointY(), 0, 64, 1), 1);
        ASSERT_EQ(hauler->IsAtCurrentTarget(hauler->deliveryHeight), 1);
        hauler->DeliverToTarget();
        ASSERT_EQ(hauler->commandState, kSupplyStateFacing);
        // The map and the side hold them now.
        hauler->Release();
        this->hauler = hauler;
        this->silo = silo;

        auto* crane = dynamic_cast<CActive1040101*>(CreateObjectOfType(ParDatabase().FindId("Crane"), part, true));
        ASSERT_NE(crane, nullptr);
        const int32_t extra[4] = {-1, -1, -1, -1};
        ASSERT_EQ(crane->StartDelivery(30, 14, 64, ParDatabase().FindId("Hall"), nullptr, extra), 3);
        crane->Release();
        this->crane = crane;
        first->sitesInProgress = 3;
    }

    CVehicle1C00101* hauler = nullptr;
    CActive1040101* crane = nullptr;
    CBuilding* silo = nullptr;
};

TEST_F(ServiceSave, ASaveHalfwayPlaysOnToTheUninterruptedState)
{
    StartScenario();
    for (int i = 0; i < 30; ++i)
        GameStep(0);
    EXPECT_EQ(hauler->commandState, kSupplyStateHandingOver) << "saved with the arm down";
    EXPECT_EQ(crane->deliveryState, kCarrierLowering) << "saved on the way down";
    const uint32_t seed = GameRandomSeed();
    ASSERT_EQ(SaveGame(MakeSaveFileName(21).c_str(), "Halfway", 0), 1);
    // The state every 5 ticks from the save on.
    auto playOn = [] {
        std::vector<uint64_t> hashes;
        for (int i = 0; i < 110; ++i) {
            GameStep(0);
            if (i % 5 == 4)
                hashes.push_back(ShownState());
        }
        return hashes;
    };
    const std::vector<uint64_t> uninterrupted = playOn();
    EXPECT_EQ(silo->productType, uint32_t(ParDatabase().FindId("Missile"))) << "the silo has its missile";

    ASSERT_EQ(LoadGame(MakeSaveFileName(21).c_str(), 0), 1);
    // Saves do not keep the shared random generator.
    GameRandomSeed() = seed;
    EXPECT_EQ(playOn(), uninterrupted);
    CPlayer* side = GetSessionTables().players[0];
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->sitesInProgress, 0) << "the carriers are done";
}

} // namespace
