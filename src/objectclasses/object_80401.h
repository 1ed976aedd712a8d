// The particle emitter (class 0x80401): smoke and exhaust trails, dust and fumes. It stands at a point or
// follows an object and every few ticks drops a particle there, a small mesh that lives a fixed number of ticks,
// rises and drifts with the world's wind. Emission ramps up, holds steady and ramps down (phases 0, 1, 2); then
// the emitter loops, holds (phase 4) or finishes (phase 3) and takes itself off the map once its last particle
// has gone. It may start an effect when the steady phase begins and leave a follow-up emitter when it ends.
//
// Type record words (besides the root's): 9 the follow-up emitter, 11 the start effect (-1 none each), 21-23
// the mesh names of particle kinds 0-2, 24-26 their lives in ticks, 27 the base emission interval, 28-30 the
// phase durations, 31 the rise per tick, 32 the distance a move may cover before it drops a particle.
#pragma once
#include "foundation/block_pool.h"
#include "objectclasses/flying_object.h"

#include <cstdint>

class CMesh;

// One dropped particle. Particles come from a pool of their own: emitters make and drop them by the thousand.
struct Particle
{
    DECLARE_BLOCK_POOL(Particle, true)

public:
    CPoint3 position;
    uint8_t direction = 0; // the emitter's direction at the drop when it keeps an offset (flag 0x10), else 0
    uint8_t meshIndex = 0; // 0-2
    CMesh* mesh = nullptr; // counted
    uint16_t life = 0;     // ticks left
    uint16_t initialLife = 0;
    Particle* next = nullptr;
};

// Emitter flags.
enum : uint8_t {
    kEmitterLoop = 0x01,       // start again after the ramp-down
    kEmitterHold = 0x02,       // wait in phase 4 after the ramp-down
    kEmitterStill = 0x04,      // particles stay where they were dropped
    kEmitterFollow = 0x08,     // move with the target
    kEmitterKeepOffset = 0x10, // with kEmitterFollow: keep a fixed place in the target's frame
    kEmitterTargetMask = 0x20, // take the target's player mask
};

// Emitter phases.
enum : int32_t {
    kEmitterRampUp = 0,
    kEmitterSteady = 1,
    kEmitterRampDown = 2,
    kEmitterFinished = 3,
    kEmitterHeld = 4,
};

class CObject80401 : public CFlyingObject
{
    DECLARE_BLOCK_POOL(CObject80401, true)

public:
    static constexpr uint32_t kClassId = 0x80401;

    ~CObject80401() override;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the flying object's: the particle chain (a u32 before each particle and after the last,
    // non-zero while one follows), the flags, phase and timers, the last drop point, the target, the mesh ring,
    // the target's last point and the offset.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    // Not placed by cell.
    int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) override { return 0; }
    void Detach() override;
    // 0 once the emitter has taken itself off the map.
    int32_t Tick(int32_t flags) override;
    int32_t IsTargetable() override { return 0; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }
    // With kEmitterTargetMask the player mask follows the target's.
    void UpdateVisibility(int32_t force) override;

    // Follows `object` (counted; none stops following). With kEmitterFollow the target's point is noted, with
    // kEmitterKeepOffset too the emitter's bearing, distance and height from the target in its frame.
    void SetTarget(CGameObject* object);
    void SetFlagBit0() { emitterFlags |= 0x01; }
    void SetFlagBit2() { emitterFlags |= 0x04; }
    void SetFlagBit5() { emitterFlags |= 0x20; }
    void SetFlagBits3And5() { emitterFlags |= 0x28; }
    void SetFlagBits3To5() { emitterFlags |= 0x38; }
    // Moves the emitter (its grid entry with it); unless noDrop, a move farther than the type's emission
    // distance from the last drop drops a particle.
    void MoveTo(const CPoint3& point, int32_t noDrop);
    // Ramps down and holds (at once from the ramp-up).
    void Pause();
    // Starts a new ramp-up from any phase.
    void Resume();
    // No more particles; the emitter goes once its particles have died. Owners call it before letting go.
    void Stop();
    // Drops a particle at the emitter. A particle the pool cannot give is skipped.
    void Emit();
    // The ticks to the next particle by phase.
    void ResetEmitTimer();

    // Fields, in order after the flying object's.
    Particle* particles = nullptr; // newest first
    uint8_t emitterFlags = 0;
    int32_t emitterPhase = kEmitterRampUp;
    int32_t phaseTimer = 0; // ticks left in the phase
    int32_t emitTimer = 0;  // ticks to the next particle
    CPoint3 lastEmitPoint;
    CGameObject* followTarget = nullptr; // counted
    int32_t meshRing = 0;                // the kind of the last particle dropped
    CPoint3 lastTargetPoint;
    uint8_t offsetAngle = 0; // bearing from the target, relative to its direction
    uint16_t offsetDistance = 0;
    int16_t offsetHeight = 0;
    CMesh* particleMeshes[3] = {}; // counted

private:
    int32_t RecordWord(int word) const;
    void FetchMeshes();
    void ReleaseMeshes();
    void FreeParticles();
    void FollowStep();
    void PhaseStep();
    void AgeParticles();
    void StartEffect();
    void LeaveFollowUp();
};

// Makes an emitter of a type seen by `mask`, placed at the point with the angles (registered on the map), and
// hands the caller a reference; none when the type cannot be made.
CObject80401* MakeEmitter(int32_t typeId, uint16_t mask, const CPoint3& point, const uint8_t angles[3]);
// Makes the attached effects and the trails that other objects ask for (attached_effect_services.h) emitters;
// done at start-up.
void InstallEmitterMakers();
