/*
 * Runs particle emitters such as trails, dust and attached effects. InitFromType prepares an
 * emitter from its type record; each tick then follows the target, advances the phase and emission
 * countdowns, and ages the particles, in that order. Phases ramp up, stay steady and ramp down,
 * then repeat, hold or finish. The emitter owns its particles as a linked list, and leaves the map
 * once it has finished and the last one has died. Handlers installed during static initialization
 * let other objects make, move and stop emitters without knowing the class.
 */
#include "objectclasses/object_80401.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/connector.h"
#include "objectclasses/effect.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "vehicles/trail_emitter_services.h"
#include "world/world.h"

#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr int kFollowUpWord = 9;
constexpr int kStartEffectWord = 11;
constexpr int kMeshNameWord0 = 21;
constexpr int kLifeWord0 = 24;
constexpr int kIntervalWord = 27;
constexpr int kPhaseDurationWord0 = 28;
constexpr int kRiseWord = 31;
constexpr int kDropDistanceWord = 32;

// Large enough that neither countdown comes due soon after the emitter has finished.
constexpr int32_t kStoppedTimer = 100000;
// A timer at this floor can still count down about a billion ticks before a 32-bit value
// overflows.
constexpr int32_t kLowestLoadedTimer = -(1 << 30);

// Without a current world the air is still.
void WindOfCurrentWorld(int32_t& x, int32_t& y)
{
    const CWorld* world = GetSessionTables().currentWorld;
    x = world ? world->wind[3] : 0;
    y = world ? world->wind[4] : 0;
}

// Each particle holds its own mesh reference, which must go before the particle does.
void FreeParticle(Particle* particle)
{
    if (particle->mesh)
        particle->mesh->Release();
    delete particle;
}

// The attached effects and trails other objects ask for are emitters.
void MakeAttachedEmitter(const AttachedEffectRequest& request)
{
    CObject80401* emitter = MakeEmitter(request.typeId, request.visibilityMask, request.position, request.orientation);
    if (!emitter)
        return;
    // SetTarget reads the emitter flags to decide whether to record the target's point and the
    // offset, so they are set first.
    if (request.follow) {
        emitter->SetFlagBits3And5();
        emitter->SetTarget(request.follow);
    }
    // The emitter is already placed, so the map keeps it and the creation reference can go.
    emitter->Release();
}

// The caller receives the creation reference, or null if the type gives no emitter.
CGameObject* MakeTrailEmitter(int32_t typeId, uint16_t mask, const CPoint3& position, const uint8_t orientation[3])
{
    CObject80401* emitter = MakeEmitter(typeId, mask, position, orientation);
    if (emitter)
        emitter->SetFlagBit2();
    return emitter;
}

} // namespace

void InstallEmitterMakers()
{
    SetAttachedEffectMaker(MakeAttachedEmitter);
    TrailHandlers handlers;
    handlers.make = MakeTrailEmitter;
    // Passing 0 lets each move drop a particle once the trail has travelled far enough.
    handlers.follow = [](CGameObject& trail, const CPoint3& point) {
        if (auto* emitter = dynamic_cast<CObject80401*>(&trail))
            emitter->MoveTo(point, 0);
    };
    handlers.stop = [](CGameObject& trail) {
        if (auto* emitter = dynamic_cast<CObject80401*>(&trail))
            emitter->Stop();
    };
    SetTrailHandlers(handlers);

    // Vehicles' engine, dust and wake emitters.
    TrailEmitterOps vehicleTrails;
    // Unlike MakeEmitter, this only initializes the emitter: mask, position, flags and target are
    // left to the caller, who also owns the reference.
    vehicleTrails.create = [](int32_t typeId) -> CGameObject* {
        auto* emitter = new CObject80401;
        if (!emitter->InitFromType(typeId)) {
            emitter->Release();
            return nullptr;
        }
        return emitter;
    };
    // Bits are added to those already set; this handler cannot clear one.
    vehicleTrails.setFlags = [](CGameObject& trail, uint8_t bits) {
        if (auto* emitter = dynamic_cast<CObject80401*>(&trail))
            emitter->emitterFlags |= bits;
    };
    vehicleTrails.setTarget = [](CGameObject& trail, CGameObject* target) {
        if (auto* emitter = dynamic_cast<CObject80401*>(&trail))
            emitter->SetTarget(target);
    };
    vehicleTrails.stop = [](CGameObject& trail) {
        if (auto* emitter = dynamic_cast<CObject80401*>(&trail))
            emitter->Stop();
    };
    SetTrailEmitterOps(vehicleTrails);
}

namespace {
// The variable exists for its initializer, which runs the installation before the handlers are
// needed.
[[maybe_unused]] const bool emitterMakersInstalled = (InstallEmitterMakers(), true);
} // namespace

CObject80401::~CObject80401()
{
    FreeParticles();
    ReleaseMeshes();
    ReleaseRef(std::exchange(followTarget, nullptr));
}

int32_t CObject80401::RecordWord(int word) const
{
    return typeRecord ? typeRecord->Word(word) : 0;
}

// Loads the three particle meshes named by consecutive record texts. Each new mesh is fetched
// before the old one is released, so a mesh that stays the same is not dropped in between.
void CObject80401::FetchMeshes()
{
    for (int k = 0; k < 3; ++k) {
        CMesh* fetched = typeRecord ? CMesh::Get(typeRecord->GetText(kMeshNameWord0 + k)) : nullptr;
        if (CMesh* old = std::exchange(particleMeshes[k], fetched))
            old->Release();
    }
}

void CObject80401::ReleaseMeshes()
{
    for (CMesh*& held : particleMeshes)
        if (CMesh* old = std::exchange(held, nullptr))
            old->Release();
}

void CObject80401::FreeParticles()
{
    while (Particle* particle = particles) {
        // The head moves on first, because the link is gone once the particle is deleted.
        particles = particle->next;
        FreeParticle(particle);
    }
}

// Clears the emitter flags, so callers must set theirs after this call, not before.
bool CObject80401::InitFromType(int32_t typeId)
{
    if (!CFlyingObject::InitFromType(typeId))
        return false;
    emitterFlags = 0;
    emitterPhase = kEmitterRampUp;
    phaseTimer = RecordWord(kPhaseDurationWord0);
    emitTimer = 0; // the first particle comes with the first tick
    lifetimeStart = 2;
    FetchMeshes();
    return true;
}

// Lets go of the target only; phase, timers and particles carry on.
void CObject80401::Detach()
{
    ReleaseRef(std::exchange(followTarget, nullptr));
}

void CObject80401::UpdateVisibility(int32_t)
{
    if ((emitterFlags & kEmitterTargetMask) && followTarget)
        SetVisibilityMask(followTarget->GetVisibilityMask());
}

// Takes a reference to the new target and, for a following emitter, records where the target
// stands. With the keep-offset flag it also stores the emitter's place relative to the target, so
// position must be set beforehand.
void CObject80401::SetTarget(CGameObject* object)
{
    // Taken before the old reference is released, so setting the same object again cannot destroy
    // it.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(followTarget, object));
    // Without the follow flag the target is still held: its loss stops the emitter, and its
    // visibility can be copied.
    if (!object || !(emitterFlags & kEmitterFollow))
        return;
    lastTargetPoint = object->position;
    if (emitterFlags & kEmitterKeepOffset) {
        const int32_t dx = int32_t(position.x) - int32_t(object->position.x);
        const int32_t dy = int32_t(position.y) - int32_t(object->position.y);
        // The bearing is stored relative to the target's facing. Facing 64 with the emitter at
        // bearing 96 stores 32; when the target turns to 128, FollowStep places it at bearing 160.
        offsetAngle = uint8_t(DirectionByte(dx, dy) - object->orientation[kDirection]);
        offsetDistance = uint16_t(ApproxDistance2(dx, dy));
        offsetHeight = int16_t(position.z - object->position.z);
    }
}

// Moves the emitter and, unless noDrop is set, drops a particle when it is far enough from the
// last one. This keeps a fast trail from showing gaps between timed emissions.
void CObject80401::MoveTo(const CPoint3& point, int32_t noDrop)
{
    SetPosition(point, orientation, 3);
    if (noDrop)
        return;
    // Measured from the last emission, not the last move, so several short moves can add up to a
    // drop.
    const int32_t distance = ApproxDistance3(int32_t(point.x) - lastEmitPoint.x, int32_t(point.y) - lastEmitPoint.y,
                                             int32_t(point.z) - lastEmitPoint.z);
    if (distance > RecordWord(kDropDistanceWord)) {
        Emit();
        ResetEmitTimer();
    }
}

// Ramp-up stops at once. From the steady phase the emitter first ramps down, and PhaseStep then
// holds it because of the flag. Particles already in the air go on ageing.
void CObject80401::Pause()
{
    emitterFlags |= kEmitterHold;
    if (emitterPhase == kEmitterRampUp) {
        emitterPhase = kEmitterHeld;
    } else {
        emitterPhase = kEmitterRampDown;
        phaseTimer = RecordWord(kPhaseDurationWord0 + 2);
    }
}

// Starts again from a full ramp-up. The phase and its timer are set first because ResetEmitTimer
// computes from both.
void CObject80401::Resume()
{
    emitterPhase = kEmitterRampUp;
    emitterFlags &= uint8_t(~kEmitterHold);
    phaseTimer = RecordWord(kPhaseDurationWord0);
    ResetEmitTimer();
}

// Ends emission at once, with no ramp-down and no follow-up emitter. Existing particles live out
// their time, after which Tick removes the emitter.
void CObject80401::Stop()
{
    emitterPhase = kEmitterFinished;
    emitterFlags &= uint8_t(~(kEmitterLoop | kEmitterHold));
    phaseTimer = emitTimer = kStoppedTimer;
}

void CObject80401::Emit()
{
    auto* particle = new Particle;
    if (!particle)
        return;
    // A ring value from a damaged save still names one of the three kinds.
    const int32_t kind = int32_t((uint32_t(meshRing) + 1u) % 3u);
    // The ring runs 0, 1, 2, 0, so successive particles take turns through the three meshes and
    // their life values.
    meshRing = kind;
    particle->mesh = particleMeshes[kind];
    if (particle->mesh)
        particle->mesh->AddRef();
    particle->meshIndex = uint8_t(kind);
    particle->life = particle->initialLife = uint16_t(RecordWord(kLifeWord0 + kind));
    particle->position = position;
    particle->direction = (emitterFlags & kEmitterKeepOffset) ? orientation[kDirection] : 0;
    // New particles go to the head, so the list runs from newest to oldest.
    particle->next = particles;
    particles = particle;
    lastEmitPoint = position;
}

// Sets the wait until the next particle. With interval 5, a ramp-up with 40 ticks left waits 25
// and one with 10 left waits 10, so particles come ever faster. In a ramp-down of 40 with 30 left
// the wait is 5 + (10 >> 1) = 10, and it lengthens from there.
void CObject80401::ResetEmitTimer()
{
    const int32_t interval = RecordWord(kIntervalWord);
    switch (emitterPhase) {
    case kEmitterRampUp:
        emitTimer = phaseTimer / 2 + interval;
        break;
    case kEmitterSteady:
        emitTimer = interval;
        break;
    case kEmitterRampDown:
        emitTimer = interval + ((RecordWord(kPhaseDurationWord0 + 2) - phaseTimer) >> 1);
        break;
    default:
        // Held and finished emitters have no next particle.
        emitTimer = INT_MAX;
        break;
    }
}

void CObject80401::FollowStep()
{
    if (!followTarget)
        return;
    constexpr uint32_t kPlaced = kGameObjectInPlay | kGameObjectOnMap;
    // A target out of play or off the map ends the emitter. This comes before the follow flag is
    // tested, so emitters that merely hold a target stop as well.
    if ((followTarget->flags & kPlaced) != kPlaced) {
        ReleaseRef(std::exchange(followTarget, nullptr));
        Stop();
        return;
    }
    if (!(emitterFlags & kEmitterFollow))
        return;
    const CPoint3 target = followTarget->position;
    const uint8_t targetDirection = followTarget->orientation[kDirection];
    const bool keepOffset = (emitterFlags & kEmitterKeepOffset) != 0;
    // With a kept offset, a target that turns on the spot also moves the emitter.
    if (target == lastTargetPoint && !(keepOffset && targetDirection != orientation[kDirection]))
        return;
    // Without a kept offset the emitter copies the target's movement: a target going from x 1000
    // to 1010 shifts it by 10, whatever the distance between them.
    if (!keepOffset) {
        CPoint3 moved;
        moved.x = uint16_t(position.x + target.x - lastTargetPoint.x);
        moved.y = uint16_t(position.y + target.y - lastTargetPoint.y);
        moved.z = uint16_t(position.z + target.z - lastTargetPoint.z);
        SetPosition(moved, orientation, 3);
    } else {
        // The place is rebuilt from the stored bearing and distance each time, so rounding errors
        // do not build up as the target moves.
        const uint8_t angle = uint8_t(offsetAngle + targetDirection);
        CPoint3 moved;
        moved.x = uint16_t(target.x + std::lrintf(SinTable[angle] * float(offsetDistance)));
        moved.y = uint16_t(target.y - std::lrintf(CosTable[angle] * float(offsetDistance)));
        moved.z = uint16_t(target.z + offsetHeight);
        const uint8_t angles[3] = {targetDirection, orientation[1], 0};
        SetPosition(moved, angles, 3);
    }
    lastTargetPoint = target;
}

void CObject80401::StartEffect()
{
    const int32_t type = RecordWord(kStartEffectWord);
    if (type == -1)
        return;
    int32_t chosen = type;
    // The pick may replace the type according to the position, or refuse, in which case no effect
    // is made.
    if (PickEffectType(type, position, chosen))
        MakeEffect(chosen, position, orientation, GetVisibilityMask());
}

void CObject80401::LeaveFollowUp()
{
    const int32_t type = RecordWord(kFollowUpWord);
    if (type == -1)
        return;
    // The new emitter is on the map already, so only the creation reference is dropped.
    if (CObject80401* next = MakeEmitter(type, GetVisibilityMask(), position, orientation))
        next->Release();
}

// Counts down the phase and then the emission timer. At most one phase change happens per tick, so
// a phase with a duration of 0 still lasts one tick.
void CObject80401::PhaseStep()
{
    // Held, nothing counts: neither timer moves until Resume.
    if (emitterPhase == kEmitterHeld)
        return;
    if (--phaseTimer < 1) {
        switch (emitterPhase) {
        case kEmitterRampUp:
            emitterPhase = kEmitterSteady;
            phaseTimer = RecordWord(kPhaseDurationWord0 + 1);
            // Runs on every entry to the steady phase, so a looping emitter repeats its start
            // effect each round.
            StartEffect();
            break;
        case kEmitterSteady:
            emitterPhase = kEmitterRampDown;
            phaseTimer = RecordWord(kPhaseDurationWord0 + 2);
            break;
        case kEmitterRampDown:
            // Hold is tested before loop, so a paused looping emitter rests here until Resume.
            if (emitterFlags & kEmitterHold) {
                emitterPhase = kEmitterHeld;
                // The countdown below still runs in this tick; at least 2 leaves 1 after it, so no
                // particle slips out as the hold begins.
                if (emitTimer < 2)
                    emitTimer = 2;
            } else if (emitterFlags & kEmitterLoop) {
                emitterPhase = kEmitterRampUp;
                phaseTimer = RecordWord(kPhaseDurationWord0);
            } else {
                // Reached only when the last ramp-down runs out by itself; neither Stop nor
                // looping leaves a follow-up.
                LeaveFollowUp();
                emitterPhase = kEmitterFinished;
                phaseTimer = emitTimer = kStoppedTimer;
            }
            break;
        default:
            break;
        }
    }
    // A finished emitter drops nothing more, however long its particles live.
    if (--emitTimer < 1 && emitterPhase != kEmitterFinished) {
        Emit();
        ResetEmitTimer();
    }
}

// Shortens each particle's life, removes the expired ones and drifts the rest with wind and rise,
// unless the emitter is flagged still.
void CObject80401::AgeParticles()
{
    const bool still = (emitterFlags & kEmitterStill) != 0;
    int32_t windX = 0, windY = 0;
    if (!still)
        WindOfCurrentWorld(windX, windY);
    const int32_t rise = RecordWord(kRiseWord);
    // Pointing at the link rather than the particle lets the head and later entries be unlinked
    // the same way.
    Particle** link = &particles;
    while (Particle* particle = *link) {
        if (--particle->life == 0) {
            *link = particle->next;
            FreeParticle(particle);
            continue;
        }
        if (!still) {
            // Both table values are read before the position changes. Each adds -2 or +2 to the
            // drift on the other axis, with no call to the game's random generator.
            const int32_t r = RandomByteTable[particle->position.x & 0xFF];
            const int32_t s = RandomByteTable[particle->position.y & 0xFF];
            particle->position.x = uint16_t(particle->position.x + (s & 4) - 2 + windX);
            particle->position.z = uint16_t(particle->position.z + rise);
            particle->position.y = uint16_t(particle->position.y + (r & 4) - 2 + windY);
        }
        link = &particle->next;
    }
}

int32_t CObject80401::Tick(int32_t)
{
    // Following comes first so that a new particle starts at the emitter's current place. Ageing
    // comes last, so a particle loses its first unit of life in the tick that made it.
    FollowStep();
    PhaseStep();
    AgeParticles();
    if (!particles && emitterPhase == kEmitterFinished) {
        RemoveFromMap(0);
        // Returning 0 reports the end; nothing of the object is touched after its removal from the
        // map.
        return 0;
    }
    return 1;
}

// Each particle is preceded by a 1 and the list ends with a 0. Meshes are stored as indexes, not
// pointers. Load must read the fields in this same order.
bool CObject80401::Save(CStream& stream)
{
    if (!CFlyingObject::Save(stream))
        return false;
    stream.WriteU32(particles ? 1 : 0);
    for (const Particle* particle = particles; particle; particle = particle->next) {
        WritePoint3(stream, particle->position);
        stream.WriteU8(particle->direction).WriteU8(particle->meshIndex);
        stream.WriteU16(particle->life).WriteU16(particle->initialLife);
        stream.WriteU32(particle->next ? 1 : 0);
    }
    stream.WriteU8(emitterFlags).WriteI32(emitterPhase).WriteI32(phaseTimer).WriteI32(emitTimer);
    WritePoint3(stream, lastEmitPoint);
    WriteObjectRef(stream, followTarget);
    stream.WriteI32(meshRing);
    WritePoint3(stream, lastTargetPoint);
    stream.WriteU8(offsetAngle).WriteU16(offsetDistance).WriteU16(uint16_t(offsetHeight));
    return StreamOk(stream);
}

bool CObject80401::Load(CStream& stream)
{
    if (!CFlyingObject::Load(stream))
        return false;
    // The meshes must be in place before the particles are read, since each particle takes its
    // mesh from them by index.
    FetchMeshes();
    FreeParticles();
    uint32_t follows = 0;
    stream.ReadU32(follows);
    // Appending at the tail keeps the saved order, newest first.
    Particle** tail = &particles;
    while (follows && StreamOk(stream)) {
        Particle read;
        ReadPoint3(stream, read.position);
        stream.ReadU8(read.direction).ReadU8(read.meshIndex).ReadU16(read.life).ReadU16(read.initialLife);
        follows = 0;
        stream.ReadU32(follows);
        if (!StreamOk(stream))
            break;
        // The index selects one of three meshes, so a larger value fails the load before it is
        // used.
        if (read.meshIndex > 2) {
            FailStream(stream);
            break;
        }
        auto* particle = new Particle;
        if (!particle)
            continue; // the pool gave none: this particle is lost, the rest still load
        *particle = read;
        // The pointer is not in the stream; the particle takes its own reference here, matching
        // the one FreeParticle drops.
        particle->mesh = particleMeshes[read.meshIndex];
        if (particle->mesh)
            particle->mesh->AddRef();
        particle->next = nullptr;
        *tail = particle;
        tail = &particle->next;
    }
    stream.ReadU8(emitterFlags).ReadI32(emitterPhase).ReadI32(phaseTimer).ReadI32(emitTimer);
    ReadPoint3(stream, lastEmitPoint);
    // The old target is released first, because the read overwrites the pointer.
    ReleaseRef(std::exchange(followTarget, nullptr));
    ReadObjectRefAs(stream, followTarget);
    stream.ReadI32(meshRing);
    ReadPoint3(stream, lastTargetPoint);
    uint16_t height = 0;
    stream.ReadU8(offsetAngle).ReadU16(offsetDistance).ReadU16(height);
    // The signed height travels as 16 unsigned bits: -100 is saved as 65436 and becomes -100 again
    // here.
    offsetHeight = int16_t(height);
    // A phase the class does not have would never end the emitter.
    if (emitterPhase < kEmitterRampUp || emitterPhase > kEmitterHeld)
        FailStream(stream);
    // The timers count down every tick; one saved near the bottom of its range would overflow.
    if (phaseTimer < kLowestLoadedTimer || emitTimer < kLowestLoadedTimer)
        FailStream(stream);
    return StreamOk(stream);
}

// Returns a masked and placed emitter whose creation reference belongs to the caller, or null for
// type -1 or a failed initialization.
CObject80401* MakeEmitter(int32_t typeId, uint16_t mask, const CPoint3& point, const uint8_t angles[3])
{
    if (typeId == -1)
        return nullptr;
    auto* emitter = new CObject80401;
    if (!emitter)
        return nullptr;
    if (!emitter->InitFromType(typeId)) {
        emitter->Release();
        return nullptr;
    }
    emitter->SetVisibilityMask(mask);
    emitter->SetPosition(point, angles, 1);
    return emitter;
}

REGISTER_CLASS(CObject80401, CObject80401::kClassId);
