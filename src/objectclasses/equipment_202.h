// CEquipment202 (class 0x202): the service device of a repairer vehicle. It knows which services its type
// allows, plays the opening, work and closing animations of each service, turns towards the object served and
// swings back to rest when put idle.
#pragma once
#include "objectclasses/equipment.h"

#include <cstdint>

class CEquipment202 : public CEquipment
{
public:
    static constexpr uint32_t kClassId = 0x202;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    int32_t CanRepairUnits() override { return Abilities() & 0x01 ? 1 : 0; }
    int32_t CanRepairBuildings() override { return Abilities() & 0x02 ? 1 : 0; }
    int32_t CanCaptureUnits() override { return Abilities() & 0x04 ? 1 : 0; }
    int32_t CanCaptureBuildings() override { return Abilities() & 0x08 ? 1 : 0; }
    int32_t CanRepaint() override { return Abilities() & 0x10 ? 1 : 0; }
    int32_t Tick(int32_t argument) override;

    // Ability bits of the type (word 19); 0x20 upgrade is only read by the vehicle.
    int32_t Abilities() const;

    // Repair and upgrade share one set of phases.
    void OpenRepair() { StartPhase(26, false); }
    void WorkRepair() { StartPhase(28, false); }
    void CloseRepair() { StartPhase(30, true); }
    void OpenCapture() { StartPhase(32, false); }
    void WorkCapture() { StartPhase(34, false); }
    void CloseCapture() { StartPhase(36, true); }
    void OpenRepaint() { StartPhase(38, false); }
    void WorkRepaint() { StartPhase(40, false); }
    void CloseRepaint() { StartPhase(42, true); }

    // One animation step of the running phase; 0 once it has ended.
    int32_t AdvancePhase();
    int32_t CanFace(uint8_t direction);
    // One turning step towards an absolute direction; 1 when reached.
    using CEquipment::TurnTowards;
    int32_t TurnTowards(uint8_t direction);
    void SetIdle() { flagBits |= 1; }
    bool IsIdle() const { return (flagBits & 1) != 0; }

    int32_t stepsLeft = 0;
    int8_t frameStep = 1;
    uint8_t flagBits = 0;

private:
    // firstWord names the phase's first frame; the last frame is the next word.
    void StartPhase(int firstWord, bool eitherDirection);
    int32_t FrameCount() const;
    int32_t Word(int n) const;
};
