// CEquipment (class 0x2): the base of everything mounted on another object instead of standing on the map
// (weapons, the lifting arm, support equipment). It has no cell of its own: it takes its place from its holder,
// turns and pitches relative to it in byte angles, and may carry one sub-equipment and up to four held objects.
// Its carrier is the first active object up the holder chain; turning limits, owner, visibility and the remains
// position come from the holder or the carrier.
#pragma once
#include "objects/game_object.h"

#include <cstdint>

class CEquipment : public CGameObject
{
public:
    static constexpr uint32_t kClassId = 0x2;

    CEquipment();
    ~CEquipment() override;

    // Operations of the root that equipment replaces, in the root's order.
    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Uninit() override;
    bool InitFromType(int32_t typeId) override;
    // Finds the carrier, takes the mount from the holder and turns to rest; the argument is not used here.
    void InitForPlayer(int32_t slot) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void PassToEquipment(int32_t value) override;
    void UpdateEquipment() override;
    void SetAlpha(uint8_t value) override;
    CGameObject* GetEquipment(int32_t) override { return subEquipment; }
    int32_t SetEquipment(CGameObject* object, int32_t slot, int32_t onto) override;
    int32_t RemoveEquipment(int32_t slot) override;
    int32_t RemoveEquipmentObject(CGameObject* object, int32_t slot) override;
    void GetEquipmentPosition(CGameObject* equipment, CPoint3& out) override;
    void GetEquipmentAngles(CGameObject* equipment, uint8_t& centre, uint8_t& range) override;
    CGameObject* GetHeldObject(int32_t slot) override;
    int32_t SetHeldObject(CGameObject* object, int32_t slot) override;
    int32_t RemoveHeldObject(int32_t slot) override;
    int32_t RemoveHeldObjectRef(CGameObject* object, int32_t slot) override;
    int32_t GetSightRange() override;
    int32_t Tick(int32_t argument) override;
    uint16_t GetVisibilityMask() override;
    int16_t GetAmmo() override { return subEquipment ? subEquipment->GetAmmo() : 0; }
    int16_t GetMaxAmmo() override { return subEquipment ? subEquipment->GetMaxAmmo() : 0; }
    void OnDestroy() override;
    void SpawnRemains() override;
    CGameObject* SpawnWreck(int32_t damage, int32_t flags) override;

    // Operations equipment adds.
    virtual CWorldPlayer* GetCarrierPlayer();
    // One turning step from the current total heading toward the wanted one; 1 when it arrived.
    virtual int32_t TurnTowards(uint8_t current, uint8_t wanted);
    // One turning step toward the rest direction; 1 when the direction is the rest direction.
    virtual int32_t TurnToRest();
    // What a service device may do; plain equipment can do none of it.
    virtual int32_t CanRepairUnits() { return 0; }
    virtual int32_t CanRepairBuildings() { return 0; }
    virtual int32_t CanCaptureUnits() { return 0; }
    virtual int32_t CanCaptureBuildings() { return 0; }
    virtual int32_t CanRepaint() { return 0; }

    // Non-virtual helpers.
    // Takes the mount point, turning sector and rest direction from the holder.
    void UpdateMount();
    uint8_t GetHoldersDirection();
    // The holders' directions summed, the last holder of the chain counting `value` instead of its own.
    uint8_t GetHoldersDirectionWith(uint8_t value);
    uint8_t GetDirectionOnCarrier();

    // Fields, in order after those of the root.
    CGameObject* subEquipment = nullptr; // counted
    CGameObject* heldObjects[4] = {};    // counted
    CGameObject* carrier = nullptr;      // not counted
    uint8_t turnSpeed = 0;
    uint8_t pitchSpeed = 0;
    int8_t centreAngle = 0;
    int8_t restAngle = 0;
    uint8_t turnRange = 0;
    int32_t turnsFully = 0;
    int8_t maxPitch = 0;
    int8_t minPitch = 0;
    CPoint3 mountPoint;

protected:
    // One step of the turning rule. tolerance >= 0 makes a step that is pulled back to the sector's edge answer
    // whether the wanted heading lies within turnRange + tolerance of the centre (the weapon's form).
    int32_t TurnStep(uint8_t current, uint8_t wanted, int32_t tolerance, bool pullBack);
    // Brings the direction back into the turning sector, to the nearer edge.
    void PullIntoSector();
};
