/*
 * Writes type ids, owners and positions in forms that do not depend on the running session's ids,
 * and reads them back. Type ids pass through the parameter database as names. Owners and positions
 * take a second form while `InMissionFile()` holds, resolved against the mission's world, so that
 * state must be the same for a write and its later read.
 */
#include "objects/type_names.h"

#include "foundation/stream.h"
#include "objects/par_database.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <string>

bool WriteTypeName(CStream& stream, int32_t typeId)
{
    const char* name = nullptr;
    size_t length = 0;
    if (typeId != -1) {
        const auto& classes = ParDatabase().RecordClasses();
        // The upper 16 bits pick the record class and the lower 16 the record: 0x00030005 is
        // record 5 of class 3. An id that finds no named record keeps length 0 and reads back as
        // -1.
        size_t section = size_t(uint32_t(typeId) >> 16);
        size_t index = size_t(typeId & 0xFFFF);
        if (typeId >= 0 && section < classes.size() && !classes[section].records.empty()) {
            const auto& records = classes[section].records;
            const CRecordField& record = index < records.size() ? records[index] : records[0];
            if (record.HasName()) {
                name = record.GetName();
                length = record.Name().size();
            }
        }
    }
    WriteInt32(stream, int32_t(length));
    if (length)
        WriteBytes(stream, name, int32_t(length));
    return stream.IsUsable();
}

// The result tells about the bytes, not the name: a length of 0 or a name with a zero inside
// returns true with `typeId` at -1, while a short read or a bad length returns false.
bool ReadTypeName(CStream& stream, int32_t& typeId)
{
    typeId = -1;
    int32_t length = 0;
    if (!ReadInt32(stream, length))
        return false;
    if (length == 0)
        return true;
    // Checked before the string is sized, so a broken length cannot cause a huge allocation; 4096
    // itself still passes.
    if (length < 0 || length > kMaxTypeNameLength) {
        FailStream(stream);
        return false;
    }
    std::string name(size_t(length), '\0');
    if (!ReadBytes(stream, name.data(), length))
        return false;
    // A zero inside would let the name stand for the type named by its first part.
    if (name.find('\0') != std::string::npos)
        return true;
    typeId = ParDatabase().FindId(name.c_str());
    return true;
}

bool WriteTypeIdArray(CStream& stream, const CDwordArray& typeIds)
{
    WriteInt32(stream, typeIds.GetSize());
    for (int32_t i = 0; i < typeIds.GetSize(); ++i)
        WriteTypeName(stream, int32_t(typeIds[i]));
    return stream.IsUsable();
}

bool ReadTypeIdArray(CStream& stream, CDwordArray& typeIds)
{
    int32_t count = 0;
    if (!ReadInt32(stream, count))
        return false;
    // Every name takes at least its four length bytes.
    if (count < 0 || !stream.CheckReadCount(uint64_t(count), 4, kMaxLoadedArraySize)) {
        FailStream(stream);
        return false;
    }
    typeIds.SetSize(count);
    for (int32_t i = 0; i < count; ++i) {
        // A name that cannot be read stores -1 in its element. The loop runs on, and the stream's
        // sticky state reports the failure at the end.
        int32_t id = -1;
        ReadTypeName(stream, id);
        typeIds[i] = uint32_t(id);
    }
    return stream.IsUsable();
}

bool GetMissionOrigin(int32_t& x, int32_t& y)
{
    int index = GetMissionWorld();
    // An index outside 0 to 3 or an empty slot counts as no world, and `x` and `y` stay untouched.
    CWorld* world = index >= 0 && index < 4 ? GetSessionTables().worlds[index] : nullptr;
    if (!world)
        return false;
    // World edges are scaled by 256: a left edge of 3 gives an `x` of 768.
    x = world->left * 256;
    y = world->top * 256;
    return true;
}

bool WritePlayerRef(CStream& stream, CWorldPlayer* player)
{
    if (InMissionFile()) {
        WriteInt32(stream, player ? player->index : -1);
        return player != nullptr;
    }
    WriteObjectRef(stream, player);
    return true;
}

// Returns true on each path, even after a failed read, so errors show only in the stream's state.
bool ReadPlayerRef(CStream& stream, CWorldPlayer*& player)
{
    if (InMissionFile()) {
        int32_t number = -1;
        if (!ReadInt32(stream, number) || number == -1)
            return true;
        // The number comes from a file: only the sixteen player slots exist.
        if (number < 0 || number >= 16)
            return true;
        CPlayer* owner = GetSessionTables().players[number];
        CWorldPlayer* part = owner ? owner->GetWorldPlayer(GetMissionWorld()) : nullptr;
        if (part)
            player = part;
        return true;
    }
    CStreamable* object = nullptr;
    ReadObjectRefUncounted(stream, object, 0x204);
    // The cast confirms the class behind the pointer; an object that is not a `CWorldPlayer` fails
    // the stream and leaves `player` null.
    player = dynamic_cast<CWorldPlayer*>(object);
    if (object && !player)
        FailStream(stream);
    return true;
}

bool WriteMissionPosition(CStream& stream, const CPoint3& position)
{
    CPoint3 p = position;
    bool ok = true;
    if (InMissionFile()) {
        int32_t x = 0, y = 0;
        if (GetMissionOrigin(x, y)) {
            // The 16-bit wrap is undone on reading: with an origin of 768, a position of 700 is
            // stored as 65468, and adding 768 gives 700 again.
            p.x = uint16_t(p.x - x);
            p.y = uint16_t(p.y - y);
        } else {
            ok = false;
        }
    }
    stream.WriteU16(p.x).WriteU16(p.y).WriteU16(p.z);
    if (!stream.IsUsable())
        FailStream(stream);
    return ok && stream.IsUsable();
}

bool ReadMissionPosition(CStream& stream, CPoint3& position)
{
    // Read into a local first, so a failed read leaves `position` as it was.
    CPoint3 read;
    if (!stream.ReadU16(read.x).ReadU16(read.y).ReadU16(read.z).IsUsable()) {
        FailStream(stream);
        return false;
    }
    position = read;
    if (InMissionFile()) {
        int32_t x = 0, y = 0;
        if (!GetMissionOrigin(x, y))
            return false;
        position.x = uint16_t(position.x + x);
        position.y = uint16_t(position.y + y);
    }
    return true;
}
