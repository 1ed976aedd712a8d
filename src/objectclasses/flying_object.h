// The base of the short-lived map objects (class id 0x401): missiles and followers, connectors and links, and
// the effects. It adds a countdown after which the object takes itself off the map.
#pragma once
#include "objects/map_object.h"

#include <cstdint>

class CFlyingObject : public CMapObject
{
public:
    static constexpr uint32_t kClassId = 0x401;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the map object's: lifetime, lifetimeStart.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    // Counts a running lifetime down; at 0 the object leaves the map (RemoveFromMap (0)) and answers 0.
    int32_t Tick(int32_t flags) override;

    // Operations a flying object adds after the map object's, in order.
    virtual int32_t SetLifetime(int32_t ticks);
    // The effect grade the scene renderer takes the largest of among what it draws.
    virtual int32_t GetEffectGrade() { return 0; }

    int32_t lifetime = 0; // ticks left; 0 endless (subclasses may use the pair as a general countdown)
    int32_t lifetimeStart = 0;
};
