// CWeapon (class 0x102): a weapon mounted on a unit or a building. It keeps its own ammunition (made by itself
// over time or supplied from outside), reloads, holds one target (an object or a map point), turns and pitches
// its barrel toward it within the limits of its mount, tests range and line of fire, and fires missiles of its
// ammunition type from its barrels; beams keep their shots alive while the beam lasts. With automatic fire it
// looks for targets by itself; buildings switch that on.
//
// weapon.cpp holds the set-up, the operations carriers call and the state machine; weapon_fire.cpp the aiming,
// the fire tests, the line-of-fire traces and the firing; weapon_io.cpp the saved form.
#pragma once
#include "foundation/array.h"
#include "objectclasses/equipment.h"

#include <cstdint>

class CActive;
class CPlayerTechnology;

// Fire test codes.
enum : int32_t {
    kFireNotInRange = 0,
    kFireBadAngleAlpha = 1, // outside the turning sector beyond tolerance
    kFireBadAngleBeta = 2,  // outside the pitch limits beyond tolerance
    kFireBadHit = 3,        // line of fire blocked
    kFireGoodHit = 4,
};

// Reasons told to the carrier when firing ends.
enum : int32_t {
    kEndFireNoTarget = 0,
    kEndFireNotInRange = 1,
    kEndFireNoAmmo = 2,
};

// Weapon states.
enum : uint8_t {
    kWeaponIdle = 0,
    kWeaponOutOfAmmo = 1,
    kWeaponSearching = 2,
    kWeaponEngaging = 3,
    kWeaponAiming = 4,
    kWeaponBeam = 5,
    kWeaponFinishing = 6,
    kWeaponReturning = 7,
};

// weaponFlags bits.
enum : uint8_t {
    kWeaponSupplied = 0x01,
    kWeaponAntiAir = 0x02,
    kWeaponOnAirborne = 0x04,
    kWeaponOnBuilding = 0x08,
    kWeaponShowsRounds = 0x10,
    kWeaponTurns = 0x20,
    kWeaponPitches = 0x40,
    kWeaponDefensive = 0x80,
};

class CWeapon : public CEquipment
{
public:
    static constexpr uint32_t kClassId = 0x102;

    CWeapon();
    ~CWeapon() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    // weaponNumber: the number on the carrier, or -1 to ask the carrier.
    void InitForPlayer(int32_t weaponNumber) override;
    void Detach() override;
    // Lets go of what the weapon holds (its targets and shots) besides what every piece of equipment holds: a
    // weapon taken down holds nothing, so a cycle through it (a damaged save's) ends.
    void Uninit() override;
    void ForgetObject(CWorld* world) override;
    void PassToEquipment(int32_t value) override;
    // A missile the carrier reports: a kind 9 weapon without a live target turns on it. The root's form carries
    // a number, not an object, so carriers hand missiles over through this one.
    void PassToEquipment(CGameObject* object);
    void ReleaseTarget(CGameObject* object, CGameObject* newHolder) override;
    int32_t Tick(int32_t argument) override;
    int16_t GetAmmo() override;
    int16_t GetMaxAmmo() override;
    void OnDestroy() override;
    int32_t TurnToRest() override;
    // In position units: (carrier modifier 5 + word 28 + ammunition word 29) x 256, x 192 for kind 8.
    virtual int32_t GetRange();

    // Operations called by carriers, natives and the interface.
    void SetTarget(CGameObject* object, int32_t salvos, int32_t weaponNumber);
    void AttackPoint(int32_t x, int32_t y, int32_t layer, int32_t salvos, int32_t weaponNumber);
    void AttackTarget(CGameObject* object, int32_t salvos);
    void AttackAt(const CPoint3& point, int32_t salvos);
    void DropTarget();
    void StopAttack();
    void SetAutoFire(int32_t on);
    void AddAmmunition(int32_t type, int32_t count);
    void SetAmmunition(int32_t count);
    int32_t TestTarget(CGameObject* object);
    int32_t TestPoint(int32_t x, int32_t y, int32_t layer);
    uint8_t GetTargetSector(CGameObject* object);
    uint8_t GetPointSector(int32_t x, int32_t y);
    void TargetIfIdle(CGameObject* object);
    int32_t GetSearchRange();
    int32_t GetFirepower();
    int32_t GetWeaponClass() const;
    int32_t IsLaserSdi() const { return Kind() == 2; }
    // Firepower without modifiers, range in cells, airborne flag and capacity of a weapon type for a side.
    static void DescribeWeaponType(const CRecordField* weaponType, const CPlayerTechnology* technology,
                                   int32_t& firepower, int32_t& rangeInCells, int32_t& antiAir, int32_t& capacity);

    // Aiming and firing.
    void GetMuzzle(int32_t barrel, CPoint3& out, uint8_t angles[3], bool useBarrel);
    void GetFiringOrigin(CPoint3& out, uint8_t& heading);
    int32_t Aim(const CPoint3& point);
    int32_t TurnTowardsTarget(uint8_t current, uint8_t wanted);
    int32_t Fire();

    int32_t Kind() const;
    int32_t Word(int n) const;
    // The barrels its type gives it, at least one.
    int32_t TypeBarrelCount() const;
    int32_t AmmunitionWord(int n) const;
    CActive* CarrierActive() const;

    // Fields, in order after those of the equipment.
    uint8_t state = kWeaponIdle;
    int32_t stateTimer = 0;
    uint8_t autoFire = 0;
    uint8_t weaponFlags = 0;
    uint8_t fireAnimation = 0;
    int32_t engageTime = 0;
    int32_t ammunitionType = -1;
    int32_t ammunition = 0;
    int32_t reloadTimer = 0;
    int32_t productionTimer = 0;
    int32_t barrelCount = 0;
    int32_t roundsPerSalvo = 0;
    int32_t barrelIndex = 0;
    uint8_t weaponIndex = 0;
    int32_t salvosLeft = 0;
    int32_t targetIsPoint = 0;
    uint8_t trajectory = 1;
    CGameObject* target = nullptr; // counted
    uint8_t aimPointIndex = 0;
    CPoint3 targetPoint;
    CPoint3 hitPoint;
    int32_t lineClear = 0;
    uint8_t lastHeading = 255;
    CPoint3 lastCarrierPos;
    CPoint3 lastTargetPos;
    int32_t inRange = 0;
    int32_t aimed = 0;
    int32_t recheckRange = 1;
    CObjectArray* shots = nullptr;    // owned
    CGameObject* hitObject = nullptr; // counted
    int32_t hitsObject = 0;
    int32_t hitsObjectNow = 0;
    int16_t barrelHeight = 0;
    CGameObject* testTarget = nullptr; // counted
    CPoint3 testAimPoint;
    CPoint3 testMuzzle;
    uint8_t testHeading = 0;
    uint8_t testResult = 0;

private:
    // weapon.cpp
    bool OnBuilding() const { return (weaponFlags & kWeaponOnBuilding) != 0; }
    int32_t SearchInterval() const { return OnBuilding() ? 30 : 40; }
    int32_t ReloadTime();
    bool MayTargetAirborne(CGameObject* object) const;
    bool HasSalvo() const;
    bool TargetLiveOnMap() const;
    void StopBeam();
    void ClearTargetFields();
    void ToFinishing();
    void EndFire(int32_t reason);
    void SearchTarget();
    void AfterSalvo();
    // Ends an engagement that ran past timeLimit ticks or whose target is gone; true when it ended.
    bool GiveUpEngagement(int32_t timeLimit);
    void StepAiming();
    void StepEngaging();
    void StepBeam();
    void StepFinishing();
    void StepReturning();
    void Engage(int32_t salvos);
    void CreateShownRounds(int32_t count);
    bool AddShownRound();
    void RemoveShownRounds(int32_t count);
    void TellFiringEnded(int32_t reason);
    void TellAmmunition(bool justFired, int32_t before);
    bool IsEnemyActive(CGameObject* object) const;
    bool IsSuspendedForIon(CGameObject* object) const;
    int32_t RangeDistance(const CPoint3& a, const CPoint3& b) const;

    // weapon_fire.cpp
    int32_t RunFireTest(CGameObject* object, const CPoint3& aim, const CPoint3& origin, uint8_t heading);
    int32_t RunPointTest(const CPoint3& point, const CPoint3& origin, uint8_t heading);
    int32_t CheckAngles(const CPoint3& origin, const CPoint3& aim, uint8_t heading);
    int32_t PathTest(const CPoint3& origin, const CPoint3& end, CGameObject* object);
    // The straight trace; answers the object met (counted) or none, with the end point.
    CGameObject* StraightTrace(const CPoint3& from, const CPoint3& to, CPoint3& end, bool& stopped);
    int32_t BentTrace(const CPoint3& origin, const CPoint3& end, CGameObject* object, int32_t launchPitch,
                      bool withStraight);
    void LaunchShot(int32_t shot, const CPoint3& from, const uint8_t angles[3], CGameObject* aimObject,
                    const CPoint3& aimPoint, bool keep);
    void MakeMuzzleEffect(const CPoint3& point, const uint8_t angles[3]);
    uint16_t ShotVisibility();
    int32_t FireBeam();
    int32_t FireHeldBeam();
    int32_t FireProjectilesAfterTrace();
    int32_t FireProjectiles();
    int32_t Elevation(const CPoint3& from, const CPoint3& to) const;
    int32_t Modifier2();
};

// Advances an index over an array of object references, dropping entries whose object is no longer live: 0 at
// the end (or without an array), else 1 with the index of the next live entry.
int32_t NextAlive(CObjectArray* array, int32_t& index);
