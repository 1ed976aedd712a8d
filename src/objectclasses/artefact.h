// A pickup lying on the map (class id 0x1020201). An active object that touches it receives its effect and it
// disappears, to come back later in the same place when the respawn setting allows; a mission artefact asks the
// mission instead. Its visibility can follow one player's sight.
//
// Artefact record words: 24 the effect bits (0x01 hit points, 0x02 temperature, 0x04 electronics, 0x08 shield,
// 0x10 supplied ammunition, 0x20 self-made ammunition, 0x40 a shield generator up to entry word 25, 0x80 word 25
// as money, 0x100 the owner's sector bits of world word 25 cleared, 0x8000 a mission artefact), 25 the amount,
// 26 the respawn time (-1 never, 0 the artefact stays when taken).
#pragma once
#include "objectclasses/passive.h"

#include <cstdint>

class CArtefact : public CPassive20201
{
public:
    static constexpr uint32_t kClassId = 0x1020201;
    static constexpr uint8_t kMaskPeriod = 30;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the touch part: artefactValue, artefactParam, visibilityPlayer (4 bytes each),
    // previousMask (2), maskCountdown (1). Saved games before version 0.10 hold only the first two.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The animation frame, then the touch check.
    int32_t Tick(int32_t flags) override;
    uint16_t GetVisibilityMask() override;
    int32_t IsDestructible() override { return 0; }
    void UpdateVisibility(int32_t force) override;
    uint16_t IsVisibleTo(uint16_t mask) override { return uint16_t(mask & GetVisibilityMask()); }
    int32_t IsVisibleToAll(uint16_t mask) override { return (visibilityMask & mask) == mask ? 1 : 0; }
    void AddVisibleTo(uint16_t mask) override;
    // Gives the artefact's effect to an active object; 0 when the artefact left the map.
    int32_t OnTouched(CGameObject* object) override;

    int32_t artefactValue = -1;    // the number given to the mission's artefact event
    int32_t artefactParam = -1;    // 1 or 2: which talk follows an accepted mission pickup
    int32_t visibilityPlayer = -1; // player number 0 to 15 whose sight it follows, -1 none
    uint16_t previousMask = 0;
    uint8_t maskCountdown = kMaskPeriod;

private:
    // Whether the effect bits changed something on the toucher.
    bool ApplyEffects(class CActive& toucher);
};

// Makes an artefact of a type (by name for the first; 0 when there is no such type) on a cell and layer with its
// two values, following a player's sight when `player` names an existing player (-1 none). 1 when made.
int32_t SpawnArtefactByName(const char* name, int32_t x, int32_t y, int32_t layer, int32_t value, int32_t param,
                            int32_t player);
int32_t SpawnArtefact(int32_t typeId, int32_t x, int32_t y, int32_t layer, int32_t value, int32_t param,
                      int32_t player);
