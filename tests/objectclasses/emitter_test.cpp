/*
 * Drives emitters tick by tick and compares their phases, particle drops, movement and saved bytes
 * with numbers worked out from the type's words. The tests call Tick on the emitter itself and not
 * on the map, so other objects stand still unless a test moves them. Emitters run through ramp-up,
 * steady and ramp-down to finished, or to held when paused; particles come from a shared pool and
 * hang on the emitter in a list, newest first. An emitter made with Make is held by the map and by
 * the test, which has to release it even after it has left the map.
 */
#include "fixtures/effect_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/object_fixture.h"
#include "foundation/math_tables.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/object_80401.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace emitter_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Emitter words: 8 the follow-up (its id in 9), 10 the start effect (11), 21-23 particle meshes, 24-26 lives,
// 27 interval, 28-30 phase durations, 31 rise, 32 drop distance.
std::string Emitter(const char* name, std::map<int, std::string> words)
{
    // These defaults hold for a type unless the caller's words replace them, and the timings in
    // the tests are reckoned from them.
    std::map<int, std::string> all = {{21, "\"Meshes\\P0\""},
                                      {22, "\"Meshes\\P1\""},
                                      {23, "\"Meshes\\P2\""},
                                      {24, "5"},
                                      {25, "5"},
                                      {26, "5"},
                                      {27, "4"},
                                      {28, "10"},
                                      {29, "20"},
                                      {30, "10"},
                                      {31, "3"},
                                      {32, "300"}};
    for (const auto& [word, value] : words)
        all[word] = value;
    return std::string("record \"") + name + "\"\n" + ParTypeWords(0x80401, 33, "Meshes\\Emitter", all);
}

std::string EmitterTypes()
{
    std::string s = "class 0 3\n";
    s += Emitter("Puff", {{8, "\"Wisp\""}});
    s += Emitter("Wisp", {{24, "3"}, {25, "3"}, {26, "3"}, {27, "50"}, {28, "5"}, {29, "5"}, {30, "5"}});
    s += Emitter("Glow", {{10, "\"Flash\""}, {24, "50"}, {25, "50"}, {26, "50"}});
    // Particles of 50 ticks outlast the 13 or 14 ticks that the tests with Glow and Long run, so
    // none dies while they are counted.
    s += Emitter("Long", {{24, "50"}, {25, "50"}, {26, "50"}});
    s += "class 0 6\n";
    s += std::string("record \"Flash\"\n") + ParTypeWords(0x20401, 23, "Meshes\\Effect", {{21, "3"}});
    s += "record \"Pole\"\n" + ParTypeWords(0x1, 21, "Meshes\\Pole", {{14, "10"}});
    return s;
}

CPoint3 CellCentre(int x, int y, int z = 2048)
{
    return CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(z)};
}

int32_t ParticleCount(const CObject80401& emitter)
{
    int32_t count = 0;
    for (const Particle* p = emitter.particles; p; p = p->next)
        ++count;
    return count;
}

class EmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestWorld(EmitterTypes());
        world.reset(MakeCurrentWorld(0, 0, 64, 64));
        // The attached-effect maker and the trail handlers are global; this points them at
        // emitters, and TearDown takes both out again.
        InstallEmitterMakers();
    }
    void TearDown() override
    {
        SetAttachedEffectMaker(nullptr);
        SetTrailHandlers(TrailHandlers());
    }

    CObject80401* Make(const char* type, const CPoint3& at)
    {
        CObject80401* emitter = MakeEmitter(Id(type), 0x0003, at, still);
        // EXPECT is used because a failing ASSERT returns without a value and so fits only void
        // functions.
        EXPECT_NE(emitter, nullptr) << type;
        return emitter;
    }
    // A map object placed on the map, held by the caller.
    CMapObject* Pole(const CPoint3& at, uint8_t direction = 0)
    {
        auto* pole = new CMapObject;
        EXPECT_TRUE(pole->InitFromType(Id("Pole")));
        const uint8_t angles[3] = {direction, 0, 0};
        pole->SetPosition(at, angles, 1);
        return pole;
    }

    ScopedMapSpace map;
    std::unique_ptr<CWorld> world;
    const uint8_t still[3] = {0, 0, 0};
};

// Durations 10, 20, 10 and interval 4: particles on ticks 1, 9, 13, ..., 33 and 38; the steady phase from tick
// 10, the ramp-down from 30, finished at 40 with the follow-up left behind; gone when the last particle dies.
TEST_F(EmitterTest, PhasesAndEmissionFollowTheirTimers)
{
    CObject80401* puff = Make("Puff", CellCentre(5, 5));
    EXPECT_EQ(puff->emitterPhase, kEmitterRampUp);
    EXPECT_EQ(puff->phaseTimer, 10);
    EXPECT_EQ(puff->emitTimer, 0);
    EXPECT_EQ(puff->lifetimeStart, 2);
    std::vector<int> drops;
    std::map<int, int32_t> phaseStarts;
    // The pool is shared by the emitters, so the count is taken before the first drop and compared
    // after the end; a difference would be particles not given back.
    const uint16_t particlesBefore = Particle::GetPool().GetBlocksInUse();
    int32_t lastPhase = puff->emitterPhase;
    int tick = 1;
    for (; tick <= 60; ++tick) {
        const Particle* head = puff->particles;
        const int32_t answer = puff->Tick(0);
        // A drop is recognised by a new list head whose life is already 4: the tick that drops a
        // particle of 5 ticks also ages it once. The life check leaves out ticks in which the list
        // merely lost its old head.
        if (puff->particles && puff->particles != head && puff->particles->life == 4)
            drops.push_back(tick);
        if (puff->emitterPhase != lastPhase)
            phaseStarts[puff->emitterPhase] = tick;
        lastPhase = puff->emitterPhase;
        if (tick == 40) {
            EXPECT_EQ(ObjectsOnMap(0x80401).size(), 2u) << "the follow-up emitter stands beside it";
        }
        if (answer == 0)
            break;
    }
    // During the ramp-up the gap after a drop is the phase time left / 2 + 4. Tick 1 leaves 9, so
    // 9 / 2 + 4 = 8 and the next drop falls on tick 9; there 1 is left, and 0 + 4 = 4 leads to
    // tick 13. The steady phase keeps the interval of 4, and the ramp-down stretches it again, to
    // 5 ticks from 33 to 38.
    EXPECT_EQ(drops, (std::vector<int>{1, 9, 13, 17, 21, 25, 29, 33, 38}));
    EXPECT_EQ(phaseStarts, (std::map<int, int32_t>{{1, 10}, {2, 30}, {3, 40}}));
    // Its life reads 4 after tick 38 and runs out on tick 42. A finished emitter stays on the map
    // until its last particle is gone, and then answers 0.
    EXPECT_EQ(tick, 42) << "the particle of tick 38 lives 5 ticks";
    EXPECT_EQ(puff->flags & kGameObjectOnMap, 0u);
    EXPECT_EQ(Particle::GetPool().GetBlocksInUse(), particlesBefore);
    puff->Release();
    std::vector<CGameObject*> left = ObjectsOnMap(0x80401);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->GetTypeId(), Id("Wisp"));
    EXPECT_EQ(left[0]->position, CellCentre(5, 5));
    EXPECT_EQ(dynamic_cast<CMapObject*>(left[0])->GetVisibilityMask(), 0x0003);
}

TEST_F(EmitterTest, ParticleKindsTakeTurnsAndTheStartEffectComesWithTheSteadyPhase)
{
    CObject80401* glow = Make("Glow", CellCentre(6, 6));
    for (int tick = 1; tick <= 13; ++tick) {
        glow->Tick(0);
        // Flash lasts 3 ticks but is still counted on tick 13, since the test ticks the emitter
        // and not the map.
        EXPECT_EQ(ObjectsOnMap(0x20401).size(), tick < 10 ? 0u : 1u) << tick;
    }
    // Three particles, kinds 1, 2, 0 from the oldest; each holds its kind's mesh.
    std::vector<int> kinds;
    for (const Particle* p = glow->particles; p; p = p->next) {
        kinds.push_back(p->meshIndex);
        EXPECT_EQ(p->mesh, glow->particleMeshes[p->meshIndex]);
    }
    // The ring is advanced before a particle takes its kind, so the drops on ticks 1, 9 and 13 get
    // 1, 2 and 0. The list runs from the newest, which reverses them, and the ring stands at the
    // last kind given.
    EXPECT_EQ(kinds, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(glow->meshRing, 0);
    glow->Stop();
    glow->Release();
}

TEST_F(EmitterTest, LoopNeverEndsByItselfAndStopEndsIt)
{
    CObject80401* puff = Make("Puff", CellCentre(5, 5));
    puff->SetFlagBit0();
    // Without the loop flag Puff would finish on tick 40; 200 ticks go well past that.
    for (int tick = 1; tick <= 200; ++tick)
        ASSERT_EQ(puff->Tick(0), 1) << tick;
    EXPECT_EQ(ObjectsOnMap(0x80401).size(), 1u) << "no follow-up while looping";
    puff->Stop();
    EXPECT_EQ(puff->emitterPhase, kEmitterFinished);
    EXPECT_EQ(puff->emitterFlags & (kEmitterLoop | kEmitterHold), 0);
    // The long timer keeps new particles from coming while the old ones, with at most 5 ticks to
    // live, die out. That is why no more than 5 further ticks may answer 1.
    EXPECT_EQ(puff->emitTimer, 100000);
    int ticks = 0;
    while (puff->Tick(0) == 1 && ticks < 10)
        ++ticks;
    EXPECT_LE(ticks, 5);
    EXPECT_EQ(puff->particles, nullptr);
    EXPECT_EQ(puff->flags & kGameObjectOnMap, 0u);
    puff->Release();
}

// Pause in the steady phase ramps down for the full duration, then holds with both timers standing (this
// settles that the emit timer does not count while held); Resume ramps up again.
TEST_F(EmitterTest, PauseRampsDownThenHoldsAndResumeStartsAgain)
{
    CObject80401* puff = Make("Puff", CellCentre(5, 5));
    for (int tick = 1; tick <= 15; ++tick)
        puff->Tick(0);
    ASSERT_EQ(puff->emitterPhase, kEmitterSteady);
    puff->Pause();
    EXPECT_EQ(puff->emitterPhase, kEmitterRampDown);
    EXPECT_EQ(puff->phaseTimer, 10);
    EXPECT_NE(puff->emitterFlags & kEmitterHold, 0);
    // The hold flag decides where the ramp-down leads: the same 10 ticks end in held here and in
    // finished without it.
    for (int tick = 1; tick <= 10; ++tick)
        puff->Tick(0);
    EXPECT_EQ(puff->emitterPhase, kEmitterHeld);
    EXPECT_GE(puff->emitTimer, 1);
    const int32_t standing = puff->emitTimer;
    // A held emitter stays on the map although it has no particles left, unlike a finished one, so
    // the answer must be 1 throughout.
    for (int tick = 1; tick <= 30; ++tick)
        EXPECT_EQ(puff->Tick(0), 1);
    EXPECT_EQ(puff->emitTimer, standing);
    EXPECT_EQ(puff->phaseTimer, 0);
    EXPECT_EQ(puff->particles, nullptr) << "particles age on while held";
    EXPECT_EQ(ObjectsOnMap(0x80401).size(), 1u);
    puff->Resume();
    EXPECT_EQ(puff->emitterPhase, kEmitterRampUp);
    EXPECT_EQ(puff->emitterFlags & kEmitterHold, 0);
    EXPECT_EQ(puff->phaseTimer, 10);
    // Resuming starts with the ramp-up's widest gap, half of 10 plus the interval of 4, so the
    // first new particle takes 9 ticks and does not come at once as with a fresh emitter.
    EXPECT_EQ(puff->emitTimer, 10 / 2 + 4);
    // Paused during the ramp-up it holds at once.
    puff->Pause();
    EXPECT_EQ(puff->emitterPhase, kEmitterHeld);
    EXPECT_EQ(puff->phaseTimer, 10);
    puff->ResetEmitTimer();
    EXPECT_EQ(puff->emitTimer, 2147483647);
    puff->Stop();
    puff->Release();
}

TEST_F(EmitterTest, ATargetLeavingTheMapStopsTheEmitter)
{
    CMapObject* pole = Pole(CellCentre(8, 8));
    CObject80401* puff = Make("Puff", CellCentre(8, 8));
    puff->SetFlagBits3And5();
    puff->SetTarget(pole);
    puff->Tick(0);
    puff->Tick(0);
    pole->RemoveFromMap(0);
    // Read after the pole has left the map, so the map's reference is no longer in it and the drop
    // of 1 below is the emitter's own.
    const int32_t held = pole->refCount;
    puff->Tick(0);
    EXPECT_EQ(puff->followTarget, nullptr);
    EXPECT_EQ(pole->refCount, held - 1);
    // Losing the target finishes the emitter at once, without a ramp-down, although its ramp-up
    // has barely begun.
    EXPECT_EQ(puff->emitterPhase, kEmitterFinished);
    int ticks = 0;
    while (puff->Tick(0) == 1 && ticks < 10)
        ++ticks;
    EXPECT_EQ(puff->particles, nullptr);
    EXPECT_EQ(puff->flags & kGameObjectOnMap, 0u);
    puff->Release();
    pole->Release();
}

TEST_F(EmitterTest, FollowersMoveWithTheirTarget)
{
    CMapObject* pole = Pole(CellCentre(8, 8));
    // Plain following keeps the displacement.
    CObject80401* trail = Make("Puff", CPoint3{uint16_t(pole->position.x + 30), pole->position.y, 2100});
    trail->SetFlagBits3And5();
    trail->SetTarget(pole);
    // With the offset kept, the emitter turns around the target with it: 100 east of it, then 100 south.
    CObject80401* side = Make("Puff", CPoint3{uint16_t(pole->position.x + 100), pole->position.y, 2148});
    side->SetFlagBits3To5();
    side->SetTarget(pole);
    // East of a target facing north is 0x40, a quarter of 256, and the height is 2148 - 2048 =
    // 100.
    EXPECT_EQ(side->offsetAngle, 0x40);
    EXPECT_EQ(side->offsetDistance, 100);
    EXPECT_EQ(side->offsetHeight, 100);

    CPoint3 moved = pole->position;
    moved.x = uint16_t(moved.x + 256);
    moved.y = uint16_t(moved.y - 50);
    pole->SetPosition(moved, pole->orientation, 3);
    trail->Tick(0);
    EXPECT_EQ(trail->position, (CPoint3{uint16_t(moved.x + 30), moved.y, 2100}));
    EXPECT_EQ(trail->lastTargetPoint, moved);

    const uint8_t turned[3] = {0x40, 0, 0};
    pole->SetPosition(pole->position, turned, 3);
    // This is the first tick of side since the pole moved, so it takes in the move and the turn
    // together. The kept angle 0x40 plus the target's 0x40 is 0x80, south, which is 100 towards
    // larger y.
    side->Tick(0);
    EXPECT_EQ(side->position, (CPoint3{moved.x, uint16_t(moved.y + 100), 2148}));
    EXPECT_EQ(side->orientation[kDirection], 0x40);
    EXPECT_EQ(ObjectsOnMap(0x80401).size(), 2u) << "both still registered after moving";
    // The player mask follows the target's with flag 0x20.
    pole->SetVisibilityMask(0x0100);
    side->UpdateVisibility(0);
    EXPECT_EQ(side->GetVisibilityMask(), 0x0100);
    for (CObject80401* emitter : {trail, side}) {
        emitter->Stop();
        emitter->Release();
    }
    pole->Release();
}

TEST_F(EmitterTest, ParticlesRiseAndDriftWithTheWindUnlessTheyStayPut)
{
    world->wind[3] = 5;
    world->wind[4] = -3;
    CObject80401* drifting = Make("Puff", CPoint3{1000, 2000, 2048});
    CObject80401* still = Make("Puff", CPoint3{1000, 2000, 2048});
    still->SetFlagBit2();
    drifting->Tick(0);
    still->Tick(0);
    ASSERT_NE(drifting->particles, nullptr);
    // The scatter comes from a table read at the low byte of the coordinates, so it repeats for a
    // given place. The bit of value 4 in an entry gives -2 or +2; x takes the entry found from y,
    // and y the one found from x. Wind and the rise of 3 come on top.
    const int32_t r = RandomByteTable[1000 & 0xFF];
    const int32_t s = RandomByteTable[2000 & 0xFF];
    EXPECT_EQ(drifting->particles->position,
              (CPoint3{uint16_t(1000 + (s & 4) - 2 + 5), uint16_t(2000 + (r & 4) - 2 - 3), 2048 + 3}));
    EXPECT_EQ(still->particles->position, (CPoint3{1000, 2000, 2048}));
    for (CObject80401* emitter : {drifting, still}) {
        emitter->Stop();
        emitter->Release();
    }
}

TEST_F(EmitterTest, MovesFartherThanTheDropDistanceDropAParticle)
{
    CObject80401* puff = Make("Puff", CellCentre(5, 5));
    puff->Tick(0); // the first particle, at the start point
    ASSERT_EQ(ParticleCount(*puff), 1);
    CPoint3 to = puff->position;
    to.x = uint16_t(to.x + 200); // 200 + 200 / 2 = 300: not beyond
    to.y = uint16_t(to.y + 200);
    puff->MoveTo(to, 0);
    EXPECT_EQ(ParticleCount(*puff), 1);
    // One unit more gives 201 + 200 / 2 = 301, beyond the type's drop distance of 300.
    to.x = uint16_t(to.x + 1);
    puff->MoveTo(to, 1);
    EXPECT_EQ(ParticleCount(*puff), 1) << "no drop when asked not to";
    // The emitter already stands at this point, yet the call drops a particle: the distance is
    // measured from the last drop point and not from the present position. Such a drop also
    // restarts the emit timer.
    puff->MoveTo(to, 0);
    EXPECT_EQ(ParticleCount(*puff), 2);
    EXPECT_EQ(puff->lastEmitPoint, to);
    EXPECT_EQ(puff->emitTimer, puff->phaseTimer / 2 + 4);
    EXPECT_EQ(ObjectsOnMap(0x80401).size(), 1u);
    puff->Stop();
    puff->Release();
}

TEST_F(EmitterTest, AttachedEffectsAndTrailsAreEmitters)
{
    CMapObject* pole = Pole(CellCentre(3, 3));
    AttachedEffectRequest request{};
    request.typeId = Id("Puff");
    request.visibilityMask = 0x0010;
    request.position = CellCentre(3, 3);
    request.follow = pole;
    SpawnAttachedEffect(request);
    std::vector<CGameObject*> made = ObjectsOnMap(0x80401);
    ASSERT_EQ(made.size(), 1u);
    auto* attached = dynamic_cast<CObject80401*>(made[0]);
    ASSERT_NE(attached, nullptr);
    // 0x28 is bits 3 and 5, those of a follower; the trail below gets bit 2 instead, so its
    // particles stay where they are dropped.
    EXPECT_EQ(attached->emitterFlags, 0x28);
    EXPECT_EQ(attached->followTarget, pole);
    EXPECT_EQ(attached->refCount, 1) << "the map holds it alone";

    CGameObject* trail = MakeTrail(Id("Puff"), 0x0010, CellCentre(4, 4), still);
    auto* emitter = dynamic_cast<CObject80401*>(trail);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->emitterFlags, 0x04);
    TrailFollow(trail, CellCentre(6, 4));
    EXPECT_EQ(emitter->position, CellCentre(6, 4));
    EXPECT_EQ(ParticleCount(*emitter), 1) << "the first follow step is far from the (never set) last drop";
    TrailStop(trail);
    EXPECT_EQ(emitter->emitterPhase, kEmitterFinished);
    // The caller of MakeTrail holds the trail and releases it; the attached emitter is held by the
    // map alone, so the test stops it and must not release it.
    trail->Release();
    attached->Stop();
    pole->Release();
}

std::vector<uint8_t> Bytes(MemoryArchive& archive)
{
    archive.Reader(); // closes the writer
    return std::vector<uint8_t>(archive.Bytes(), archive.Bytes() + archive.Size());
}

TEST_F(EmitterTest, SavedParticlesKeepTheirKindsAndTheBytesRepeat)
{
    CMapObject* pole = Pole(CellCentre(8, 8));
    CObject80401* puff = Make("Long", CellCentre(8, 9));
    puff->SetFlagBits3To5();
    puff->SetTarget(pole);
    EXPECT_EQ(puff->offsetAngle, 0x80);
    for (int tick = 1; tick <= 14; ++tick)
        puff->Tick(0);
    ASSERT_EQ(ParticleCount(*puff), 3);
    MemoryArchive first;
    first.Writer().WriteObject(puff);
    CArchive& reader = first.Reader();
    CStreamable* loaded = nullptr;
    reader.ReadObject(loaded);
    auto* copy = dynamic_cast<CObject80401*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reader.GetState(), 0);
    ASSERT_EQ(ParticleCount(*copy), 3);
    // The lists have equal length by the check above, so walking them together reaches each
    // particle. The mesh is checked against the copy's own table, as it has to be found again from
    // the saved kind.
    for (const Particle *a = puff->particles, *b = copy->particles; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(b->meshIndex, a->meshIndex);
        EXPECT_EQ(b->mesh, copy->particleMeshes[b->meshIndex]);
        EXPECT_NE(b->mesh, nullptr);
        EXPECT_EQ(b->position, a->position);
        EXPECT_EQ(b->life, a->life);
    }
    EXPECT_EQ(copy->emitterPhase, puff->emitterPhase);
    EXPECT_EQ(copy->emitTimer, puff->emitTimer);
    EXPECT_EQ(copy->offsetAngle, puff->offsetAngle);
    EXPECT_EQ(copy->offsetHeight, puff->offsetHeight);
    ASSERT_NE(copy->followTarget, nullptr);
    EXPECT_EQ(copy->followTarget->position, pole->position);
    // The saved counts are not taken: only the test holds the copy, and only the copy holds its target. The
    // test takes what the originals' other holders had (the grid's, and the test's own), so the counts saved
    // match.
    EXPECT_EQ(copy->followTarget->refCount, 1);
    EXPECT_EQ(copy->refCount, 1);
    // Reference counts are part of the saved bytes, so the copy needs as many as the originals had
    // before the two archives can match byte for byte.
    const int32_t extra[2] = {puff->refCount - 1, pole->refCount - 1};
    for (int32_t i = 0; i < extra[0]; ++i)
        copy->AddRef();
    for (int32_t i = 0; i < extra[1]; ++i)
        copy->followTarget->AddRef();
    MemoryArchive second;
    second.Writer().WriteObject(copy);
    EXPECT_EQ(Bytes(second), Bytes(first));
    // The target's extra references go first, because the test reaches the target through the
    // copy, which may be gone after its own releases.
    for (int32_t i = 0; i < extra[1]; ++i)
        copy->followTarget->Release();
    for (int32_t i = 0; i < extra[0]; ++i)
        copy->Release();
    copy->Release();
    puff->Stop();
    puff->Release();
    pole->Release();
}

// The emitter's own part of the saved form, field by field, and the values a damaged save may not carry.
TEST_F(EmitterTest, SavedFormAfterTheFlyingObjectAndDamagedSaves)
{
    // The six bytes of the position differ, so the saved form shows that the low byte comes first.
    // Bit 2 keeps the particle at that point, and the same bytes come up again as its position and
    // as the last drop point.
    CObject80401* puff = Make("Puff", CPoint3{0x0102, 0x0304, 0x0506});
    puff->SetFlagBit2();
    puff->Tick(0);
    MemoryArchive whole;
    whole.Writer().WriteObject(puff);
    const std::vector<uint8_t> bytes = Bytes(whole);
    const std::vector<uint8_t> expected = {
        1,    0,    0,    0,                      // a particle follows
        0x02, 0x01, 0x04, 0x03, 0x06, 0x05,       // where it was dropped
        0,    1,                                  // direction, kind 1
        4,    0,    5,    0,                      // life 4 of 5
        0,    0,    0,    0,                      // no further particle
        0x04,                                     // flags
        0,    0,    0,    0,    9,    0,    0, 0, // phase 0, 9 ticks left
        8,    0,    0,    0,                      // next particle in 8 ticks
        0x02, 0x01, 0x04, 0x03, 0x06, 0x05,       // last drop point
        0,    0,    0,    0,                      // no target
        1,    0,    0,    0,                      // ring
        0,    0,    0,    0,    0,    0,          // target point
        0,    0,    0,    0,    0,                // offset angle, distance, height
    };
    ASSERT_GT(bytes.size(), expected.size());
    // The emitter's own fields are the last ones written, so they are compared from the end, and
    // the length of what the base classes write does not matter.
    const size_t start = bytes.size() - expected.size();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(start), bytes.end()), expected);

    // A particle kind beyond 2 and a phase beyond 4 are refused, and so are timers near the bottom of their
    // range, which counting down would overflow; a timer at the lowest bound still loads.
    struct Damage
    {
        size_t at;
        int32_t value;
        bool loads;
    };
    // Offsets are counted in the expected bytes: 11 is the particle's kind, 21 the phase, 25 the
    // phase timer and 29 the emit timer. The lowest timer value that loads is -(1 << 30); one less
    // is refused.
    const Damage damages[] = {
        {start + 11, 7, false},         {start + 21, 7, false},           {start + 25, INT32_MIN, false},
        {start + 29, INT32_MIN, false}, {start + 25, -(1 << 30) - 1, false}, {start + 29, -(1 << 30), true},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> damaged = bytes;
        // The kind is saved as one byte, the other three fields as 32-bit values.
        if (d.at == start + 11)
            damaged[d.at] = uint8_t(d.value);
        else
            std::memcpy(&damaged[d.at], &d.value, 4);
        MemoryArchive in;
        in.Writer().Write(damaged.data(), int32_t(damaged.size()));
        CStreamable* loaded = nullptr;
        CArchive& reader = in.Reader();
        reader.ReadObject(loaded);
        EXPECT_EQ(reader.GetState() == 0, d.loads) << d.at << " " << d.value;
        auto* object = dynamic_cast<CObject80401*>(loaded);
        EXPECT_EQ(object != nullptr, d.loads) << d.at << " " << d.value;
        // The saved count (the test's and the grid's) is not taken: the test's reference is the only one.
        if (object) {
            EXPECT_EQ(object->refCount, 1);
            object->Release();
        }
    }
    puff->Stop();
    puff->Release();
}

} // namespace
