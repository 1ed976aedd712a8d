// Writes the seed corpus of the carrier fuzz target. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_objectclasses --gtest_also_run_disabled_tests
//   --gtest_filter='CarrierFuzzSeeds.*'
#include "fixtures/memory_archive.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "objectclasses/building_carrier.h"
#include "objectclasses/object_link.h"
#include "players/world_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace carrier_fuzz_seeds_test {

// Writes one object, with all that it refers to, as a seed file under carrier_load, creating the
// folder if needed.
void Save(const std::string& name, CStreamable* object)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    MemoryArchive archive;
    archive.Writer().WriteObject(object);
    // Called for its side effect: asking for the reader closes the writer, so the bytes and size
    // taken below are complete.
    archive.Reader();
    auto folder = std::filesystem::path(root) / "carrier_load";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.Bytes()), archive.Size());
}

// Builds a leader, then the same leader with a linked side carrier, then a side carrier with an
// owner. The objects are reused, so each seed depends on the state left by the one before.
TEST(CarrierFuzzSeeds, DISABLED_Carriers)
{
    ASSERT_TRUE(InstallVehicleFuzzWorld());
    const int32_t truck = ParDatabase().FindId("Truck");
    auto* leader = new CActive1040101();
    ASSERT_TRUE(leader->InitFromType(truck));
    leader->deliveryState = kCarrierFlyingAway;
    leader->deliveryActive = 1;
    leader->placementHeight = 900;
    leader->targetCellX = 12;
    leader->targetCellY = 13;
    leader->targetDirection = 64;
    Save("leader.bin", leader);

    auto* side = new CActive1040101();
    ASSERT_TRUE(side->InitFromType(truck));
    side->deliveryState = kCarrierSide;
    auto* link = new CObjectLink;
    ASSERT_TRUE(link->InitFromType(truck));
    link->Link(side, leader);
    side->carrierLink = link;
    leader->sideCarriers[0] = side;
    Save("leader_with_side.bin", leader);
    // The link is undone before the side is saved alone, so that seed does not bring the leader in
    // through it.
    link->Unlink();

    // Read alone, a carrier of a side names a part that no player holds.
    auto* part = new CWorldPlayer;
    part->SetInitialized();
    side->SetPlayer(part);
    Save("refused_carrier_of_a_side_no_player_holds.bin", side);
    // The side must let go of the part before the part is deleted, or it would keep a dangling
    // owner.
    side->SetPlayer(nullptr);
    delete part;
    leader->Detach();
    leader->Release();
}

} // namespace
