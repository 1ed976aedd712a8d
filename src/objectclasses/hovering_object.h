// CActive40101: the common base of the service aircraft (unit transporter, resource transporter, building
// carrier). They are not moved by vehicle locomotion: each flies itself straight up and down between a cruising
// height and a landing point, and horizontally at cruising height. The base keeps the flight target, the height
// change per tick, the flight flags of the type, the rotor angle the renderer reads, and bit 15 of the air level
// mask that says a hovering object stands over a cell. Disabling such an object destroys it.
//
// Type record (132 bytes): the active object's 124, then the climb step (byte 124) and the flight flags (low byte
// of the word at byte 128).
#pragma once
#include "objects/active.h"
#include "world/point3.h"

#include <cstdint>

class CModeTable;

enum : uint8_t {
    kFlightRotor = 0x01,        // a spinning rotor: animation channel 1 and the rotor angle
    kFlightClimbForward = 0x02, // climbs forward along its heading; gear animation on channel 2
    kFlightHatch = 0x04,        // a hatch that opens after landing (channel 2)
};

// Bit of the air level mask: a hovering object stands over the cell.
constexpr uint16_t kHoveringObjectMark = 0x8000;
// Cruising height: this much above the landing point, never above the ceiling.
constexpr int32_t kCruiseRise = 4096;
constexpr int32_t kCruiseCeiling = 7936;

// The kind test of the family (the three subclasses pass it too).
inline bool IsHoveringObjectClass(uint32_t classId)
{
    return (classId & 0x40101u) == 0x40101u;
}

// The frame count of animation channel 0 to 3 of an object's mesh as stored (0 when it has no mesh).
int32_t MeshChannelFrames(const CGameObject& object, int32_t channel);
// The same where a count of 0 counts as 1.
int32_t MeshChannelFrameCount(const CGameObject& object, int32_t channel);

class CActive40101 : public CActive
{
public:
    static constexpr uint32_t kClassId = 0x40101;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    // Bit 15 of the cell is cleared while the object stands on the grid; then the active object's removal.
    void RemoveFromMap(int32_t mode) override;
    int32_t IsAirborne() override { return 1; }
    void RegisterObjectId() override;
    // Applies 32767 points of damage to itself: disabled means destroyed.
    void Suspend() override;

    virtual uint8_t GetRotorAngle() const { return rotorAngle; }
    virtual void FillModeTable(CModeTable& table);
    // Moves bit 15 when the point lies in another cell, then SetPosition (flags 3). Every flight step moves the
    // object only through here, so subclasses may hang things onto the motion.
    virtual void MoveHovering(const CPoint3& point, const uint8_t direction[3]);

    // Registers the object at the point, marks the cell, gives it an id and takes the climb step of its type.
    void PlaceAt(const CPoint3& point, const uint8_t direction[3]);
    void SetFlightTarget(const CPoint3& point, const uint8_t direction[3]);
    // The flight target becomes the point straight above it at cruising height.
    void SetCruiseHeight();
    // 1 while descending, 0 on arrival at the target height.
    int32_t DescendStep();
    // 1 while rising, 0 at the end (the target height, or the world's border for a forward climb).
    int32_t AscendStep();
    // level -1 or 0: hovering low, gear half out; 1: flying, gear fully out.
    void StepAnimation(int32_t level);
    // The weather coating falls by 10 with every flight step.
    void LowerCoating();

    // The type record's climb step (byte 124) and flight flags (byte 128).
    int32_t RecordClimbStep() const;
    uint8_t RecordFlightFlags() const;

    // Fields, in order after those of the active object.
    CPoint3 flightTarget;
    uint8_t flightTargetDirection[3] = {};
    int32_t climbStep = 0;
    uint8_t flightFlags = 0;
    uint8_t rotorAngle = 0;
};
