// A map object that spans from its own position to a second point, its far end (class id 0x100401): the base
// of the links between objects. The renderer draws it from its position to the far end. It does not count
// down, cannot be targeted, is not solid and cannot be destroyed.
#pragma once
#include "objectclasses/flying_object.h"

#include <cstdint>

class CConnector : public CFlyingObject
{
public:
    static constexpr uint32_t kClassId = 0x100401;

    CConnector();
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the map object's (no lifetime words): farEnd as three 16-bit values.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    int32_t Tick(int32_t) override { return 1; }
    int32_t IsTargetable() override { return 0; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }
    void GetAimPosition(CPoint3& out) override { out = farEnd; }

    CPoint3 farEnd;
};

// The three 16-bit values of a point, in x, y, z order; a failed read marks the stream (state 2).
void WritePoint3(CStream& stream, const CPoint3& point);
void ReadPoint3(CStream& stream, CPoint3& point);
