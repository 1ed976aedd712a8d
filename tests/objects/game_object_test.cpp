/*
 * Exercises the root game object: binding to a type, sharing meshes and sound sets, ticking, state
 * flags, position through a holder, and destruction. Tests that need types install a small world
 * from text first and then look the ids up by name. Objects are reference counted and start with
 * one reference, so a test ends by releasing what it created. The session tables are global, so
 * tests that change the tick counter or the current world set them back.
 */
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "foundation/class_registry.h"
#include "objectclasses/object_spawner.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "sound/sound_handle.h"

#include <gtest/gtest.h>

namespace game_object_test {

int32_t Id(const char* name)
{
    // Looks in the database that is installed at the moment, so it has to be called after
    // InstallTestWorld.
    return ParDatabase().FindId(name);
}

TEST(GameObject, StartsUnboundAndBindsToItsType)
{
    InstallTestWorld();
    CGameObject* object = new CGameObject;
    EXPECT_EQ(object->typeId, -1);
    EXPECT_EQ(object->scale, 1.0f);
    EXPECT_EQ(object->alpha, 255);
    EXPECT_EQ(object->holder, nullptr);
    EXPECT_EQ(object->flags, 0u);
    EXPECT_EQ(object->refCount, 1);

    // Binding to no type still succeeds and sets both low flags, but brings no mesh. The same
    // object can be bound to a real type afterwards, as happens below.
    EXPECT_TRUE(object->InitFromType(-1));
    EXPECT_EQ(object->flags, 3u);
    EXPECT_EQ(object->GetMesh(), nullptr);

    // As a saved game makes it: by class id, unbound until its saved form is read.
    CGameObject* byId = dynamic_cast<CGameObject*>(CreateObjectByClassId(0x0));
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->GetClassId(), 0x0u);
    EXPECT_EQ(byId->typeId, -1);
    EXPECT_EQ(byId->GetTypeRecord(), nullptr);
    EXPECT_EQ(byId->scale, 1.0f);
    EXPECT_EQ(byId->alpha, 255);
    EXPECT_EQ(byId->flags, 0u);
    byId->Release();

    EXPECT_TRUE(object->InitFromType(Id("Tank")));
    ASSERT_NE(object->GetMesh(), nullptr);
    EXPECT_EQ(object->GetMesh()->Name(), "Meshes\\Tank");
    EXPECT_EQ(object->GetSoundSet(), nullptr) << "the tank names no sound set";
    object->Release();
    // Meshes are cached and counted by their users, unlike sound sets, which the game itself holds
    // on to.
    EXPECT_EQ(CMesh::CachedCount(), 0u) << "the last object gave its mesh back";
}

TEST(GameObject, SoundSetIsSharedPerType)
{
    // The record names "TankSounds", so objects of this type share one loaded sound set.
    InstallTestWorld("class 1 5\nrecord \"Loud\"\nword 0 \"Meshes\\Loud\" 0 0 0 0 \"TankSounds\" -1 none -1 none -1 "
                     "none -1\n");
    CGameObject* a = CreateObjectByType(Id("Loud"));
    CGameObject* b = CreateObjectByType(Id("Loud"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetSoundSet(), nullptr);
    EXPECT_EQ(a->GetSoundSet(), b->GetSoundSet());
    EXPECT_EQ(a->GetSoundSet()->Id(), Id("TankSounds"));
    EXPECT_EQ(a->GetSoundSet()->RefCount(), 3) << "two objects and the game's own hold";
    CSoundHandle* set = a->GetSoundSet();
    a->Release();
    b->Release();
    // The set outlives its objects for the rest of the game: the next object of the type finds it loaded.
    ASSERT_EQ(CSoundHandle::LiveCount(), 1);
    // 3 falls to 1 when both objects go: the last hold is the game's own, and only the end of the
    // session gives it up.
    EXPECT_EQ(set->RefCount(), 1);
    CGameObject* c = CreateObjectByType(Id("Loud"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSoundSet(), set);
    EXPECT_EQ(set->RefCount(), 2);
    c->Release();
    EmptySession();
    EXPECT_EQ(CSoundHandle::LiveCount(), 0) << "the game's end lets the set go";
}

TEST(GameObject, TickStepsTheFrameThroughTheMeshFrames)
{
    InstallTestWorld();
    CGameObject* object = CreateObjectByType(Id("Wreck"));
    ASSERT_NE(object, nullptr);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        // The wreck's mesh has three frames. The frame is stepped before it is recorded, so the
        // list starts at 1 and wraps after 2.
        EXPECT_EQ(object->Tick(0), 1);
        frames.push_back(object->animation[0]);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1}));
    object->GetMesh()->word5 = 0; // a frame count of 0 counts as 1
    object->Tick(0);
    EXPECT_EQ(object->animation[0], 0);
    object->Release();
}

TEST(GameObject, StateFlagsForgetOneShotEventsAfterTwentyTicks)
{
    CGameObject object;
    SessionTables& session = GetSessionTables();
    session.tickCounter = 1000;
    object.SetFlagsAndStamp(0x13);
    // Exactly 20 ticks after the stamp the one-shot bits 0x03 are still delivered, but taking them
    // clears them and only 0x10 stays stored.
    session.tickCounter = 1020;
    EXPECT_EQ(object.TakeStateFlags(), 0x13);
    EXPECT_EQ(object.stateFlags, 0x10);
    object.SetFlagsAndStamp(0x02);
    // Bit 0x02 was stamped at 1020, so 21 ticks have passed and it is dropped without being
    // reported. The lasting bit 0x10 has no such limit.
    session.tickCounter = 1041;
    EXPECT_EQ(object.TakeStateFlags(), 0x10);
    EXPECT_EQ(object.stateFlags, 0x10);
    object.SetFlagsAndStamp2(0x40);
    EXPECT_EQ(object.stamp2, 1041u);
    object.ClearStateFlags(0x10);
    EXPECT_EQ(object.stateFlags, 0x40);
    // The session tables outlive this test, so the clock goes back to 0 for the tests that follow.
    session.tickCounter = 0;
}

TEST(GameObject, HeldObjectsAddTheirHoldersPlaceAndDirection)
{
    CFakeObject unit(0xC00101);
    CGameObject gun;
    unit.position = CPoint3{1000, 2000, 2048};
    unit.orientation[0] = 200;
    // Coordinates are unsigned 16-bit values, so -3 is stored as 65533 and the sum wraps to the
    // right place: 2000 + 65533 - 65536 = 1997.
    unit.mountOffset = CPoint3{5, uint16_t(-3), 40};
    gun.holder = &unit;
    gun.orientation[0] = 100;
    CPoint3 where;
    gun.GetWorldPosition(where);
    EXPECT_EQ(where, (CPoint3{1005, 1997, 2088}));
    // Directions add up modulo 256: 200 + 100 = 300, which is 44.
    EXPECT_EQ(gun.GetWorldDirection(), 44);
}

TEST(GameObject, RootAnswersNeutralValues)
{
    CGameObject object;
    object.position = CPoint3{0x1234, 0x5678, 0x2100};
    object.orientation[0] = 77;
    // A cell is 256 units wide, so the high byte of a coordinate is its cell. A layer is 8192
    // high, so z 0x2100 lies on layer 1.
    EXPECT_EQ(object.GetCellX(), 0x12);
    EXPECT_EQ(object.GetCellY(), 0x56);
    EXPECT_EQ(object.GetLayer(), 1);
    EXPECT_EQ(object.GetDirection(), 77);
    EXPECT_EQ(object.GetVisibilityMask(), 0xFFFF);
    EXPECT_EQ(object.GetDesignNumber(), -1);
    EXPECT_EQ(object.GetHP(), 0);
    EXPECT_EQ(object.GetEquipment(0), nullptr);
    EXPECT_EQ(object.GetPlayer(), nullptr);
    EXPECT_EQ(object.IsServingSupplyCentreAt(0, 0, 0), 0);
    EXPECT_EQ(object.BuilderVehicleCall20(), 0);
    // Offsets are added to the position and the turn to the direction: 0x1234 - 0x34 = 0x1200, and
    // 77 + 200 wraps to 21.
    EXPECT_EQ(object.MoveBy(-0x34, 2, 200), 1);
    EXPECT_EQ(object.position.x, 0x1200);
    EXPECT_EQ(object.orientation[0], 21);
    CPoint3 out;
    EXPECT_EQ(&object.GetTopPosition(out), &out);
    EXPECT_EQ(out, object.position);
}

TEST(GameObject, DestroySpawnsRemainsAtMeshPointAndAWreck)
{
    // The remains "Embers" are a spawner type: its first stage makes a wreck at once.
    InstallTestWorld("class 1 5\nrecord \"Hut\"\nword 0 \"Meshes\\Hut\" 0 0 0 0 none -1 none -1 \"Embers\" -1 "
                     "\"Wreck\" -1\nclass 0 6\nrecord \"Embers\"\n" +
                     ParTypeWords(0x10004, 57, "Meshes\\None", {{17, "\"Wreck\""}, {19, "0"}}));
    // Without an owner the remains go to the current world.
    auto* world = new CWorld;
    GetSessionTables().currentWorld = world;
    CGameObject* hut = CreateObjectByType(Id("Hut"));
    ASSERT_NE(hut, nullptr);
    hut->position = CPoint3{5000, 6000, 2048};
    hut->orientation[0] = 64; // east: the point 10 ahead of the mesh lies 10 to the east
    // Counted after the hut exists, so the comparison below shows whether the spawned wreck was
    // freed again.
    int32_t before = CGameObject::InstanceCount();
    hut->Kill(0, 0);
    ASSERT_EQ(world->spawners.GetSize(), 1);
    auto* remains = dynamic_cast<CObjectSpawner*>(world->spawners[0]);
    ASSERT_NE(remains, nullptr);
    EXPECT_EQ(remains->spawnerType, Id("Embers"));
    EXPECT_EQ(remains->origin, (CPoint3{5010, 6000, 2048}));
    EXPECT_EQ(remains->originDirection[0], 64);
    EXPECT_EQ(hut->flags & 2u, 0u) << "destroyed objects leave play";
    // The wreck was created, placed and handed on; nothing holds it here, so it is gone again.
    EXPECT_EQ(CGameObject::InstanceCount(), before);
    hut->Release();
    // Empties the list, then takes the world out of the session before deleting it, so that the
    // session is not left pointing at freed memory.
    world->spawners.SetSize(0);
    GetSessionTables().currentWorld = nullptr;
    delete world;
}

} // namespace
