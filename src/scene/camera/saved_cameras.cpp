/*
 * Writes the camera states to a saved game and puts them back on load. Loading first reads all
 * records into a list and checks them, and only then matches each to a live state and passes it
 * through ApplyCamera. The count on a followed object travels from the archive to the record to
 * the state, and is released wherever a record is dropped.
 */
#include "scene/camera/saved_cameras.h"

#include "foundation/archive.h"
#include "foundation/stream.h"
#include "objects/game_object.h"
#include "platform/log.h"
#include "scene/camera/camera_state.h"
#include "shell/session_services.h"

#include <bit>
#include <utility>
#include <vector>

namespace {

struct SavedCamera
{
    int32_t worldIndex = -1;
    int32_t ordinal = -1;
    int32_t tunnelView = 0;
    float x = 0, y = 0, heading = 0, zoom = 0, tilt = 0;
    CGameObject* follow = nullptr; // the archive's count already holds it
};

void WriteFloat(CStream& stream, float value)
{
    stream.WriteU32(std::bit_cast<uint32_t>(value));
}

float ReadFloat(CStream& stream)
{
    uint32_t bits = 0;
    stream.ReadU32(bits);
    return std::bit_cast<float>(bits);
}

CGameObject* ReadFollow(CStream& stream)
{
    auto* archive = stream.AsArchive();
    // Object references need an archive; on any other stream the misuse state makes LoadCameras
    // give up.
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return nullptr;
    }
    CGameObject* object = nullptr;
    archive->ReadObjectAs(object);
    return object;
}

bool NamesSessionWorld(int32_t worldIndex)
{
    // A camera without a world (-1) passes, while -2 or 4 does not; the range test also guards the
    // table lookup.
    return worldIndex == -1 || (worldIndex >= 0 && worldIndex <= 3 && GetSessionTables().worlds[worldIndex]);
}

// The ordinal-th state that shows the world, or none.
CameraState* StateOf(int32_t worldIndex, int32_t ordinal)
{
    if (worldIndex < 0 || ordinal < 0)
        return nullptr;
    int32_t seen = 0;
    // The counter moves only on states of the wanted world: with worlds 0, 1, 0 a request for
    // world 0, ordinal 1 passes over the first state and returns the third.
    for (int32_t i = 0; i < CameraStateTable.GetSize(); ++i)
        if (CameraStateTable[i].worldIndex == worldIndex && seen++ == ordinal)
            return &CameraStateTable[i];
    return nullptr;
}

void ReleaseAll(std::vector<SavedCamera>& records)
{
    for (SavedCamera& record : records)
        ReleaseRef(std::exchange(record.follow, nullptr));
}

} // namespace

int32_t SaveCameras(CStream& stream)
{
    const int32_t count = CameraStateTable.GetSize();
    stream.WriteI32(count);
    for (int32_t i = 0; i < count; ++i) {
        const CameraState& state = CameraStateTable[i];
        int32_t ordinal = -1;
        if (state.worldIndex >= 0) {
            ordinal = 0;
            // Counts the earlier states of the same world: worlds 0, 1, 0 get the ordinals 0, 0,
            // 1.
            for (int32_t j = 0; j < i; ++j)
                ordinal += CameraStateTable[j].worldIndex == state.worldIndex ? 1 : 0;
        }
        stream.WriteI32(state.worldIndex).WriteI32(ordinal).WriteI32(state.tunnelView);
        WriteFloat(stream, state.x);
        WriteFloat(stream, state.y);
        WriteFloat(stream, state.heading);
        WriteFloat(stream, state.zoom);
        // The requested tilt is kept, not the one in effect, because ApplyCamera derives that
        // again on loading.
        WriteFloat(stream, state.requestedTilt);
        WriteObjectReference(stream, state.follow);
    }
    return stream.GetState() == kStreamOk ? 1 : 0;
}

int32_t LoadCameras(CStream& stream)
{
    int32_t count = 0;
    stream.ReadI32(count);
    if (stream.GetState() != kStreamOk)
        return 0;
    if (count < 0) {
        plat::Log("Saved cameras refused: a count of %d\n", count);
        return 0;
    }
    // Everything is read and checked before any camera changes.
    std::vector<SavedCamera> records;
    int32_t refused = -1;
    // The list grows only with what is read, so a count larger than the stream's contents ends at
    // the first failed read.
    for (int32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i) {
        SavedCamera r;
        stream.ReadI32(r.worldIndex).ReadI32(r.ordinal).ReadI32(r.tunnelView);
        r.x = ReadFloat(stream);
        r.y = ReadFloat(stream);
        r.heading = ReadFloat(stream);
        r.zoom = ReadFloat(stream);
        r.tilt = ReadFloat(stream);
        r.follow = ReadFollow(stream);
        // Added even if the stream has just failed, so that ReleaseAll also reaches this record's
        // object.
        records.push_back(r);
        if (refused < 0 && stream.GetState() == kStreamOk && !NamesSessionWorld(r.worldIndex))
            refused = i;
    }
    if (stream.GetState() != kStreamOk) {
        ReleaseAll(records);
        return 0;
    }
    if (refused >= 0) {
        plat::Log("Saved cameras refused: camera %d shows world %d, which the game does not have\n", refused,
                  records[size_t(refused)].worldIndex);
        ReleaseAll(records);
        return 0;
    }
    for (SavedCamera& r : records) {
        CameraState* state = StateOf(r.worldIndex, r.ordinal);
        if (!state) {
            ReleaseRef(std::exchange(r.follow, nullptr));
            continue;
        }
        state->tunnelView = r.tunnelView;
        state->resetLevel = 1;
        // The record's count passes to the state, and the object it followed before is released.
        // This and resetLevel come before ApplyCamera, which uses both.
        ReleaseRef(std::exchange(state->follow, std::exchange(r.follow, nullptr)));
        ApplyCamera(*state, r.x, r.y, r.zoom, r.heading, r.tilt);
    }
    return 1;
}
