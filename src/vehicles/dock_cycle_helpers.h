#pragma once
// Helpers the docking cycle vehicles (container carrier, harvester) share: their saved points,
// type-record words and the rule for commands that arrive during a cycle.

#include "objects/game_object.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "vehicles/scripted_active.h"

#include <cstdint>
#include <optional>

namespace dock_cycle {

inline void WritePoint(CStream& stream, const CPoint3& p)
{
    for (uint16_t v : {p.x, p.y, p.z}) {
        WriteUInt8(stream, uint8_t(v));
        WriteUInt8(stream, uint8_t(v >> 8));
    }
}

inline bool ReadU16(CStream& stream, uint16_t& v)
{
    uint8_t low = 0, high = 0;
    if (!ReadUInt8(stream, low) || !ReadUInt8(stream, high))
        return false;
    v = uint16_t(low | (high << 8));
    return true;
}

inline void ReadPoint(CStream& stream, uint16_t& x, uint16_t& y, uint16_t& z)
{
    if (!ReadU16(stream, x) || !ReadU16(stream, y) || !ReadU16(stream, z))
        FailStream(stream);
}

inline void ReadPoint(CStream& stream, CPoint3& p)
{
    ReadPoint(stream, p.x, p.y, p.z);
}

inline bool InGame(const CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay);
}

inline int32_t RecordWord(const CGameObject& object, int n)
{
    const CRecordField* record = object.GetTypeRecord();
    return record && n < record->FieldCount() ? record->Word(n) : 0;
}

// A command that is not the vehicle's own waits until the cycle has wound down to state 0 (a real
// one aborts the cycle first). Returns what ProcessCommand answers when the vehicle does not take
// the command itself; nothing when it starts its own cycle command.
template <class Vehicle>
std::optional<int32_t> DeferredCommandResult(Vehicle& vehicle, uint16_t code, bool ours, bool inCycle)
{
    if (!ours) {
        if (inCycle) {
            if (code != 0)
                vehicle.Abort();
            return vehicle.commandState;
        }
        return vehicle.CVehicle::ProcessCommand();
    }
    if (vehicle.commandState != kCommandStateIdle && !inCycle)
        return vehicle.CVehicle::ProcessCommand();
    return std::nullopt;
}

} // namespace dock_cycle
