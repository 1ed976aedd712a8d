// A timed visual effect at a point (class id 0x20401): an explosion, smoke, fire or a muzzle flash. It runs its
// mesh's action animation once, may start a following object, a further object and a successor effect, and may
// hold its cell's layer bit in EffectGrid so that only one such effect burns in a cell and layer.
//
// Effect type record words: 9 a following object's type, 11 the successor effect, 13 an object made at the
// start (each -1 for none), 21 the lifetime in ticks, 22 the grade (bits 0-3) and the cell bits (0x10 holds the
// layer bit and makes the successor at the end, 0x20 sets the layer-free mark 4).
#pragma once
#include "foundation/block_pool.h"
#include "objectclasses/flying_object.h"

#include <cstdint>

class CEffect : public CFlyingObject
{
    DECLARE_BLOCK_POOL(CEffect, true)

public:
    static constexpr uint32_t kClassId = 0x20401;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the flying object's: animFrame.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // An entry number beyond its section's entries is taken as entry 0 of that section.
    bool InitFromType(int32_t typeId) override;
    // Effects are not moved by cell.
    int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) override { return 0; }
    int32_t Tick(int32_t flags) override;
    void RegisterOnMap() override;
    int32_t IsTargetable() override { return 0; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }
    int32_t GetEffectGrade() override;

    // Sets, respectively clears, the cell bit the type asks for (word 22: 0x10 the layer bit, else 0x20 the
    // layer-free mark).
    void FlagCell();
    void ClearCell();

    int32_t animFrame = -1; // next frame of the action animation to show, -1 none

protected:
    // The successor of word 11, at the effect's place, when its cell allows it.
    void MakeSuccessor();
    // What the first tick starts: the following object, the object of word 13, an early successor.
    void StartFirstTick();
};

// The common way of making an effect: a CEffect of the type at the point with the angles, seen by `mask`,
// registered on the map with its cell bit. The map holds it; the pointer is valid while it stays there. None when
// the type cannot be made.
CEffect* MakeEffect(int32_t typeId, const CPoint3& point, const uint8_t angles[3], uint16_t mask);
// out = the type, or for a type whose word 22 has 0x10 a random entry of its section (one draw of the effect
// generator). 0 when that type holds cells (0x10) and the point's cell already has its layer bit, else 1.
int32_t PickEffectType(int32_t typeId, const CPoint3& point, int32_t& out);
// The layer bit (z / 8192) of the point's cell in EffectGrid.
int32_t IsCellFlagged(const CPoint3& point);
