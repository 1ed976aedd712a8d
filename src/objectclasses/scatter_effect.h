// A piece of debris thrown on a ballistic path with a random spread (class id 0x40401). Where it lands it leaves
// an effect and up to four further pieces. Its spread comes from the effect generator, so every machine of a
// network game throws the same pieces.
//
// Scatter type record words: 9 the trail's type, 11 the effect left where it lands, 23/26/29/32 child piece
// types with the heading offsets in the low bytes of 24/27/30/33, 34 the lifetime, 35 the spread divisor, 36
// (low 24 bits x 64) the spread speed, 37 the launch pitch (1 to 62).
#pragma once
#include "foundation/block_pool.h"
#include "objectclasses/flying_object.h"

#include <cstdint>

class CScatterEffect : public CFlyingObject
{
    DECLARE_BLOCK_POOL(CScatterEffect, true)

public:
    static constexpr uint32_t kClassId = 0x40401;

    ~CScatterEffect() override;
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the flying object's: stepX, stepY, speed, pitch16, pitchStep, groundTicks (4 bytes
    // each), trail (object reference).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The flying object's, then the lifetime of word 34.
    bool InitFromType(int32_t typeId) override;
    int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) override { return 0; }
    void Detach() override;
    // Stops and releases the trail first.
    void RemoveFromMap(int32_t mode) override;
    int32_t Tick(int32_t flags) override;
    int32_t IsTargetable() override { return 0; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }

    // Places the piece and starts its flight with one draw of the effect generator.
    void Launch(const CPoint3& point, const uint8_t angles[3]);

    int32_t stepX = 0; // low 16 bits used
    int32_t stepY = 0;
    int32_t speed = 0;
    int32_t pitch16 = 0; // 16.16 byte angle
    int32_t pitchStep = 0;
    int32_t groundTicks = 0;      // while above 0 only the terrain stops the flight
    CGameObject* trail = nullptr; // counted

private:
    // The landing effect and the child pieces at the piece's position, then off the map.
    void Land();
};

// Places a scatter piece and starts its flight; any other object is only set down at the point.
void SpawnEffectScattered(CGameObject& piece, const CPoint3& point, const uint8_t angles[3]);
