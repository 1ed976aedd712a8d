// An effect attached to another object and carried along with it (class id 0x1020401): it follows the anchor's
// movement, or, when it turns with the anchor, keeps its bearing and distance as the anchor turns.
#pragma once
#include "objectclasses/effect.h"

#include <cstdint>

class CEffectVariant : public CEffect
{
    DECLARE_BLOCK_POOL(CEffectVariant, true)

public:
    static constexpr uint32_t kClassId = 0x1020401;

    ~CEffectVariant() override;
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the effect's: anchor (object reference), lastAnchorPos (three 16-bit values),
    // turnsWithAnchor (4), lastAnchorHeading (1), bearingOffset (1), anchorDistance (2), heightOffset (2).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    // The effect's tick, then the anchor's movement; an anchor out of play ends the effect. A variant that has
    // no anchor (never attached) lives as a plain effect.
    int32_t Tick(int32_t flags) override;

    // Follows the object (counted); turnWith keeps the bearing and distance from it as it turns.
    void AttachTo(CGameObject* object, int32_t turnWith);

    CGameObject* anchor = nullptr; // counted
    CPoint3 lastAnchorPos;
    int32_t turnsWithAnchor = 0;
    uint8_t lastAnchorHeading = 0;
    int8_t bearingOffset = 0;
    int16_t anchorDistance = 0;
    int16_t heightOffset = 0;
};
