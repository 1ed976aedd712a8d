// CEquipment1002 (class 0x1002): stands in an equipment slot while the slot's equipment is exchanged over
// time. It holds the old equipment, plays its opening animation, waits the build time of the new types,
// makes them, plays the closing animation and then leaves the slot to the result. Meanwhile designs read
// from it the types that the slot will hold.
#pragma once
#include "objectclasses/equipment.h"

#include <cstdint>

class CEquipment1002 : public CEquipment
{
public:
    static constexpr uint32_t kClassId = 0x1002;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The holder's mount point and angles for this object, without offsets of its own.
    void GetEquipmentPosition(CGameObject* equipment, CPoint3& out) override;
    void GetEquipmentAngles(CGameObject* equipment, uint8_t& centre, uint8_t& range) override;
    int32_t Tick(int32_t argument) override;
    // What the holder sums over its equipment: nothing while the exchange runs.
    int16_t GetAmmo() override { return 0; }
    int16_t GetMaxAmmo() override { return 0; }

    void Start(CGameObject* holderObject, int32_t changeFlags, int32_t slotIndex, int32_t a, int32_t b);
    int32_t GetLinkedId() const;
    int32_t GetLinkedValue() const;

    int32_t stage = -1;
    int32_t slot = 0;
    int32_t changeFlags = 0;
    int32_t typeA = -1;
    int32_t typeB = -1;
    int32_t countdown = 0;

private:
    int32_t FrameCount() const;
    void Exchange();
    void Finish();
    // The old equipment's piece when it fits type A.
    int32_t KeptPieceType() const;
};
