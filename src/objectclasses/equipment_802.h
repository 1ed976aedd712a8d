// CEquipment802 (class 0x802): an equipment that turns all the time and, every 21 ticks, spreads the effects
// of its type over the objects in a disc of sectors around its carrier: level, self-repair and recovery
// bonuses and hiding for friends, uncovering of other sides, and blocked orders for enemies.
#pragma once
#include "objectclasses/equipment.h"

#include <cstdint>

// The largest effect radius, in sectors, that a type may give.
constexpr int32_t kAreaEffectMaxRadius = 31;

class CEquipment802 : public CEquipment
{
public:
    static constexpr uint32_t kClassId = 0x802;
    static constexpr int32_t kSpreadInterval = 21;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    int32_t Tick(int32_t argument) override;

    void Spread();

    int32_t countdown = kSpreadInterval;
    int32_t effects = 0;
    int32_t spinSpeed = 0;
};
