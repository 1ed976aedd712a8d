// CMissile (class 0x10401): every projectile of the battlefield. Its type record chooses its kind, and the kind
// decides how it is launched, how it moves once a tick (missile_flight.cpp), how it meets the ground and other
// objects (missile_contact.h) and how it strikes (missile_strikes.cpp, area_wave.cpp).
//
// Kinds: 1, 3, 15 beams; 2 delayed hit; 4, 5 strike at launch; 6 rocket (guidance 1 unguided, else guided);
// 7, 14 ballistic rockets; 8 burst; 9 tracking rocket; 10 arc; 12, 13 straight; 16 ground-skimming; 17 a
// tracking rocket that lost its target; 18 an area wave in progress; every other kind drops straight down.
//
// Missile type record (byte offsets, 32-bit words): 36 trail type, 84 kind, 88 guidance, 104 warn target,
// 108 speed, 112 duration, 116 range bonus, 120 area wave, 124 wave radius (cells), 128 damage flags,
// 132 damage bonus, 140 impact effects (any entry of the section holding entries 0 to 4).
#pragma once
#include "foundation/block_pool.h"
#include "objectclasses/flying_object.h"
#include "objectclasses/sorted_object_key_array.h"

#include <cstdint>

class CObject80401;

class CMissile : public CFlyingObject
{
    DECLARE_BLOCK_POOL(CMissile, true)

public:
    static constexpr uint32_t kClassId = 0x10401;

    // The per-tick routines; chosen from kind and guidance, never saved.
    enum class Routine : uint8_t {
        Beam,
        DelayedHit,
        UnguidedRocket,
        GuidedRocket,
        TrackingRocket,
        LostRocket,
        Arc,
        Ballistic,
        Straight,
        Skim,
        Burst,
        Drop,
        Wave,
    };

    CMissile();
    ~CMissile() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    // A missile is never moved by cell.
    int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) override { return 0; }
    void Detach() override;
    void RemoveFromMap(int32_t mode) override;
    // Every part of a missile is its position.
    void GetPointPosition(int32_t, CPoint3& out) override { out = position; }
    int32_t GetPointPositionA(int32_t, CPoint3& out) override
    {
        out = position;
        return 0;
    }
    // Runs the kind's routine; the flying object's own countdown is not used.
    int32_t Tick(int32_t flags) override;
    // Struck by another missile: leaves the map.
    int32_t Hit(CGameObject* missile, const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t hitFlags,
                int32_t* out, int32_t notify) override;
    // No status bar, no objects-by-id entry, never found by contact tests and waves.
    int32_t IsTargetable() override { return 0; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }
    void GetAimPosition(CPoint3& out) override { out = aimPoint; }

    // Launch operations, in the order the firing code uses them: Launch, placement (SetPosition or PlaceAt),
    // then one of LaunchAtPoint, LaunchAtObject, AimAtObject, AimAt.
    void Launch(int32_t damage, int32_t range, CGameObject* owner, uint8_t weaponSlot, uint8_t salvoIndex);
    void PlaceAt(const CPoint3& point, const uint8_t direction[3]);
    void LaunchAtPoint(const CPoint3& point);
    void LaunchAtObject(CGameObject* object, uint8_t part);
    void AimAtObject(CGameObject* object, const CPoint3& reference, uint8_t part, int32_t track);
    void AimAt(CGameObject* object, const CPoint3& point, uint8_t part, int32_t track);
    // Weapons keep a beam's start at the barrel and its end on the target every tick.
    void MoveStart(const CPoint3& point, const uint8_t direction[3]);
    void UpdateAim();
    // Ends a beam on its next tick without a further pulse; a delayed hit strikes then.
    void FinishNextTick();
    void SetHold() { held = 1; }
    void ClearHold() { held = 0; }
    // 1 heats, 12 disables only, 3 disables and harms; other kinds harm.
    int32_t GetDamageType() const { return kind; }
    CGameObject* GetOwner() const { return owner; }
    CGameObject* GetTarget() const { return target; }
    Routine GetRoutine() const { return routine; }

    // Flight set-ups (missile_flight.cpp).
    void ComputeFlightPath();
    void BeginGuidedFlight();
    void BeginUnguidedFlight();
    void BeginArc();
    void BeginStraightFlight();
    void BeginSkim();
    void BeginVerticalLaunch();

    // Strikes (missile_strikes.cpp, area_wave.cpp).
    int32_t HitObject(CGameObject* object, const CPoint3& point);
    int32_t HitTarget(int32_t amount);
    int32_t ExplodeAt(const CPoint3& point);
    int32_t StartAreaWave(const CPoint3& point);
    void SpawnImpactEffect(CGameObject* struck, CPoint3 point, int32_t shieldFlag);
    void SpawnShieldFlash(CGameObject* struck, CPoint3 point, const uint8_t direction[3]);
    void AttachTrail();
    void WarnDefences();

    // Record values.
    int32_t RecordWord(int32_t byteOffset) const;
    // The record speed; 0 counts as 1 where it divides.
    int32_t SpeedDivisor() const;

    // Fields, in stream order.
    int32_t kind = 0;
    int32_t guidance = 0;
    int32_t reaimCountdown = 0;
    uint8_t salvoIndex = 0;
    uint8_t pulseCountdown = 0;
    int32_t damageDealt = 0;
    int32_t damagePerPulse = 0;
    CSortedObjectKeyArray waveTargets;
    int32_t waveRadius = 0;
    CPoint3 aimPoint;
    CGameObject* target = nullptr; // counted
    uint8_t targetPart = 255;
    CGameObject* owner = nullptr; // counted
    int32_t reserved = 0;
    uint8_t weaponSlot = 255;
    int32_t heading16 = 0;
    int32_t pitch16 = 0;
    int32_t turnRate = 0;
    int32_t pitchRateLimit = 0;
    int32_t fixedX = 0, fixedY = 0, fixedZ = 0;
    int32_t velX = 0, velY = 0, velZ = 0;
    int32_t groundSpeed = 0;
    int32_t pathSpeed = 0;
    int32_t straightClimb = 0;
    int32_t pitchRate = 0;
    int32_t turnStep = 0;
    int32_t mode = 0;
    int32_t distance = 0;
    int32_t distanceTotal = 0;
    int32_t damage = 0;
    int32_t range = 0;
    int32_t courseFlag = 0;
    CPoint3 dropPoint;
    int32_t dropDelay = 0;
    int16_t ceiling = 0;
    int32_t held = 0;
    int32_t inContact = 0;
    CObject80401* trail = nullptr; // counted

private:
    void ChooseRoutine();
    void ReleaseReferences();
    void Hold(CGameObject*& slot, CGameObject* object);

    // Per-tick routines (missile_flight.cpp; UpdateWave in area_wave.cpp).
    void UpdateBeam();
    void UpdateDelayedHit();
    void UpdateUnguidedRocket();
    void UpdateGuidedRocket();
    void UpdateTrackingRocket();
    void UpdateLostRocket();
    void UpdateArc();
    void UpdateBallistic();
    void UpdateStraight();
    void UpdateSkim();
    void UpdateBurst();
    void UpdateDrop();
    void UpdateWave();
    void StrikeWave(int32_t index);

    // Shared steps of the routines (missile_flight.cpp). Each answers true when the missile struck or left.
    bool LifetimeCheck();
    bool StrikeHere();
    void TurnToward(int32_t desired);
    void ChooseTurnStep(int32_t desired);
    void MovingStep(uint8_t direction[3]);
    void FallStep(int32_t floorPitch, uint8_t direction[3]);
    CPoint3 FixedPosition() const;
    void MoveTo(const CPoint3& point, const uint8_t direction[3]);
    enum class Contact : uint8_t { Plain, WithTarget };
    bool ContactStep(const CPoint3& point, const uint8_t direction[3], Contact test);

    Routine routine = Routine::Drop;
};
