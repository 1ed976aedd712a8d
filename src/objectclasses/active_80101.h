// The editor's placeholder for a start point or a numbered point (class id 0x80101): an active object that never
// moves or acts, stands fitted to the ground of its cell and shows as a minimap dot of kind 80. Placeholders are
// no map content: mission files leave them out and they do not count among a player's objects on a world.
//
// Its type record (128 bytes) ends with the placeholder kind at byte 124 (0 a start point, 1 a numbered point),
// which only the editor reads.
#pragma once
#include "objects/active.h"

#include <cstdint>

class CActive80101 : public CActive
{
public:
    static constexpr uint32_t kClassId = 0x80101;
    static constexpr int32_t kMinimapKind = 80;

    uint32_t GetClassId() const override { return kClassId; }
    // The map object's placement, the dot entered, the height of the ground taken; answers 1.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    // The dot erased, then the active object's removal.
    void RemoveFromMap(int32_t mode) override;
    int32_t Tick(int32_t) override { return 0; }
    void ShowOnMinimap(int32_t add) override;
    // It shows no status bars.
    int16_t GetMaxShield() override { return 0; }
    int16_t GetMaxExperienceLevel() override { return 0; }
    int16_t GetMaxTemperature() override { return 0; }
    int16_t GetMaxElectronics() override { return 0; }
    int16_t GetMaxAmmo() override { return 0; }
};
