// CMissile (class 0x10401): every shot of the battlefield, made from an ammunition type. This is the least
// form the weapons and the weather need: it is launched with its damage and range, placed, aimed at an object
// or a point, follows a beam's muzzle and target, is armed, and answers its damage type and shooter. It does
// not fly or strike yet: a placed missile leaves the map at its first tick.
#pragma once
#include "objects/map_object.h"

#include <cstdint>

class CMissile : public CMapObject
{
public:
    static constexpr uint32_t kClassId = 0x10401;

    ~CMissile() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Uninit() override;
    bool InitFromType(int32_t typeId) override;
    void Detach() override;
    int32_t Tick(int32_t argument) override;
    int32_t IsSolid() override { return 0; }
    int32_t IsTargetable() override { return 0; }

    // damage = damage bonus + record word 33; range = range bonus + word 29 (one and a half times that for
    // kinds 6, 9 and 10). The shooter is kept counted.
    void Launch(int32_t damageBonus, int32_t rangeBonus, CGameObject* shooter, int32_t weaponNumber,
                int32_t shotNumber);
    // Aims at an object; the state becomes 2 with the shield flag, else 1.
    void SetTarget(CGameObject* object, int32_t aimPointIndex, int32_t aimValue, int32_t shieldFlag);
    // Aims at a point and drops any target object.
    void SetTargetPoint(const CPoint3& point);
    // A beam's end: the object it hits (or none), its end point and aim point index.
    void SetBeamTarget(CGameObject* object, const CPoint3& endPoint, int32_t aimPointIndex, int32_t flag);
    // Moves the beam's start to a muzzle (only while on the map).
    void MoveStart(const CPoint3& point, const uint8_t angles[3]);
    // Once launched, enters its flight.
    void Arm();
    // 1 laser heat, 3 and 12 the electronics kinds, others plain.
    int32_t GetDamageType() const { return kind; }
    CGameObject* GetShooter() const { return shooter; }
    CGameObject* GetTarget() const { return target; }

    int32_t kind = 0;
    int32_t damage = 0;
    int32_t range = 0;
    CGameObject* shooter = nullptr; // counted
    int32_t weaponNumber = 0;
    int32_t shotNumber = 0;
    int32_t state = 0; // 0 made, 1 aimed, 2 aimed at a shield, 3 armed
    int32_t launched = 0;
    CGameObject* target = nullptr; // counted
    int32_t aimPointIndex = 0;
    int32_t aimValue = 0;
    CPoint3 targetPoint;
};
