/*
 * Runs spawners built from test types tick by tick and checks which effects appear, where, with
 * which visibility mask, and when a spawner leaves the world's list. Made() ties the tests
 * together: it names the effects now on the map, notes their points and masks, and removes them,
 * so what it returns next was made by later ticks. Starting a spawner makes nothing by itself; the
 * first Tick() runs it with its count at 0. The later tests send a half-run spawner through an
 * archive, refuse a bad saved stage, and start spawners by a missile's impact and by a spawn
 * request.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/missile_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/object_spawner.h"
#include "objectclasses/spawn_services.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace object_spawner_test {

class ObjectSpawner : public MissileTest
{
protected:
    // The names of the effects made since the last call (the map's effects are then cleared).
    std::vector<std::string> Made()
    {
        std::vector<std::string> names;
        for (CGameObject* effect : Effects()) {
            for (const char* name : {"Hit0", "Hit1", "Hit2", "Hit3", "Hit4"})
                if (effect->GetTypeId() == Id(name))
                    names.push_back(name);
            // Points and masks pile up across calls and are noted even for an effect whose name is
            // not in the list above. A test that counts them or reads index 0 must clear them
            // first.
            lastPoints.push_back(effect->position);
            lastMasks.push_back(effect->GetVisibilityMask());
            effect->RemoveFromMap(0);
        }
        return names;
    }
    const uint8_t north[3] = {0, 0, 0};
    std::vector<CPoint3> lastPoints;
    std::vector<uint16_t> lastMasks;
};

TEST_F(ObjectSpawner, StagesFireOnTheirTicksAtTheirPointsAndTheSpawnerEnds)
{
    StartObjectSpawner(Id("Sparks"), world, Centre(20, 20), north, 0x0005);
    ASSERT_EQ(world->spawners.GetSize(), 1);
    EXPECT_TRUE(Made().empty());
    Tick(1);
    EXPECT_EQ(Made(), (std::vector<std::string>{"Hit0", "Hit1"})) << "two stages of fire tick 0 on the first tick";
    EXPECT_EQ(lastPoints[0], Centre(20, 20));
    EXPECT_EQ(lastMasks[0], 0x0005);
    lastPoints.clear();
    // The count is compared before it goes up, so these two ticks run with counts 1 and 2. Hit2
    // waits for 3, which is the fourth tick since the start.
    Tick(2);
    EXPECT_TRUE(Made().empty());
    Tick(1);
    EXPECT_EQ(Made(), (std::vector<std::string>{"Hit2"}));
    ASSERT_EQ(lastPoints.size(), 1u);
    EXPECT_EQ(lastPoints[0], Centre(21, 20)) << "four quarter cells toward heading 0 + 64 (east)";
    EXPECT_EQ(world->spawners.GetSize(), 0) << "the stage after the last is empty";
}

TEST_F(ObjectSpawner, AStagePointOutsideTheWorldFallsBackToTheSpawner)
{
    // The bytes are the same as in north: the heading is 0, and the stage's own turn of 64 is what
    // leads east, out of column 63.
    const uint8_t east[3] = {0, 0, 0};
    StartObjectSpawner(Id("Sparks"), world, Centre(63, 10), east, 0xFFFF);
    Tick(4);
    // Called for the points it notes; the names don't matter here.
    Made();
    ASSERT_FALSE(lastPoints.empty());
    EXPECT_EQ(lastPoints.back(), Centre(63, 10)) << "a cell east of it lies outside the world";
}

TEST_F(ObjectSpawner, EmptyBackwardAndNestedSequences)
{
    StartObjectSpawner(Id("Empty"), world, Centre(20, 20), north, 0xFFFF);
    EXPECT_EQ(world->spawners.GetSize(), 0) << "no stage 0: never listed";
    StartObjectSpawner(Id("Hit0"), world, Centre(20, 20), north, 0xFFFF);
    EXPECT_EQ(world->spawners.GetSize(), 0) << "not a spawner type";

    // Stage 1 fires at a lower tick than stage 0: the count has passed it, so the spawner ends.
    StartObjectSpawner(Id("Backward"), world, Centre(20, 20), north, 0xFFFF);
    // Stage 0 waits for count 5, so five ticks (counts 0 to 4) make nothing and the sixth fires
    // it.
    Tick(5);
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(world->spawners.GetSize(), 1);
    Tick(1);
    EXPECT_EQ(Made(), (std::vector<std::string>{"Hit0"}));
    EXPECT_EQ(world->spawners.GetSize(), 0);

    // A spawner stage starts another spawner in the same world, from the next tick on.
    StartObjectSpawner(Id("Nested"), world, Centre(30, 30), north, 0x0002);
    // Within two ticks the outer spawner has fired its stage and left the list, so entry 0 is the
    // inner one, not yet run. It inherits the mask 0x0002.
    Tick(2);
    EXPECT_TRUE(Made().empty());
    ASSERT_EQ(world->spawners.GetSize(), 1);
    auto* inner = dynamic_cast<CObjectSpawner*>(world->spawners[0]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->spawnerType, Id("Sparks"));
    EXPECT_EQ(inner->spawnMask, 0x0002);
    Tick(1);
    EXPECT_EQ(Made(), (std::vector<std::string>{"Hit0", "Hit1"}));
}

TEST_F(ObjectSpawner, ASavedSpawnerGoesOnWithoutItsMask)
{
    StartObjectSpawner(Id("Sparks"), world, Centre(20, 20), north, 0x0005);
    Tick(2);
    Made();
    auto* spawner = dynamic_cast<CObjectSpawner*>(world->spawners[0]);
    MemoryArchive archive;
    // Written while the world's list still holds it: the pointer is borrowed from the list, which
    // is emptied next so that the original can't fire beside its copy.
    archive.Writer().WriteObject(spawner);
    world->spawners.SetSize(0);

    CStreamable* loaded = nullptr;
    archive.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CObjectSpawner*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ticksRun, 2);
    EXPECT_EQ(copy->stage, 2);
    EXPECT_EQ(copy->nextStageTick, 3);
    EXPECT_EQ(copy->spawnMask, 0);
    MemoryArchive again;
    again.Writer().WriteObject(copy);
    again.Reader(); // closes the writer
    // The original carries mask 0x0005 and the copy 0, yet both give the same bytes, so the mask
    // has no place in the saved form.
    ASSERT_EQ(again.Size(), archive.Size());
    EXPECT_EQ(0, std::memcmp(again.Bytes(), archive.Bytes(), size_t(archive.Size())));
    EXPECT_EQ(copy->refCount, 1) << "the test's reference; the saved count (the world list's) is not taken";
    // Listed before the release, because until then the test holds the copy's one reference.
    world->AddSpawner(copy);
    copy->Release();
    // The copy goes on at count 2, which fires nothing, and then at 3, which fires Hit2.
    Tick(2);
    EXPECT_EQ(Made(), (std::vector<std::string>{"Hit2"}));
    EXPECT_EQ(lastMasks.back(), 0) << "objects made after a load carry no mask";
    EXPECT_EQ(world->spawners.GetSize(), 0);
}

TEST_F(ObjectSpawner, ASavedStageOutsideTheSequenceIsRefused)
{
    auto* spawner = new CObjectSpawner;
    spawner->SetInitialized();
    spawner->Start(Id("Sparks"), world, Centre(20, 20), north, 1);
    // Far past the three stages of Sparks; the reader must give null instead of an object that
    // would index outside the sequence.
    spawner->stage = 9;
    MemoryArchive archive;
    archive.Writer().WriteObject(spawner);
    spawner->Release();
    world->spawners.SetSize(0);
    CStreamable* loaded = nullptr;
    archive.Reader().ReadObject(loaded);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(ObjectSpawner, ImpactsAndRemainsOfSpawnerTypesStartOne)
{
    CMissile* missile = Make("Spawned", Centre(10, 10, 2600));
    missile->ExplodeAt(Centre(12, 10));
    ASSERT_EQ(world->spawners.GetSize(), 1);
    // Emptied so that the next count of 1 can come only from the request.
    world->spawners.SetSize(0);

    SpawnRequest request{};
    request.effect = false;
    request.typeId = Id("Sparks");
    request.world = nullptr;
    request.position = Centre(5, 5);
    request.visibilityMask = 3;
    RequestSpawn(request);
    EXPECT_EQ(world->spawners.GetSize(), 1) << "on the current world without an owner's";
}

} // namespace
