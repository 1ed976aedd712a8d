/*
 * Reads and writes the level descriptor as a flat run of fields. Both stored versions differ only
 * in how they identify the level; the reader turns either into a GUID, and the writer stores that
 * GUID.
 */
#include "world/level_info.h"

#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"

CStream& CLevelInfo::Read(CStream& stream, uint32_t versionWord)
{
    ReadString(stream, name);
    if ((versionWord >> 24) == 6) {
        CString fileName;
        ReadString(stream, fileName);
        // Cleared first, so that a failed lookup can't leave the GUID of an earlier read.
        levelGuid = plat::Guid{};
        CFileEntry entry;
        CString path = MakeFileName("Levels", "%s.lnd", fileName.c_str());
        if (stream.IsUsable() && CFileSystem::Global().FindFile(path.c_str(), entry) != nullptr && entry.guid)
            levelGuid = *entry.guid;
    } else {
        uint8_t bytes[16] = {};
        stream.Read(bytes, 16);
        levelGuid = plat::Guid::FromBytes(bytes);
    }
    stream.ReadU8(liquidKind);
    stream.ReadU32(totalResources);
    stream.ReadU16(width);
    stream.ReadU16(height);
    stream.ReadU32(flags);
    // All 16 slots are stored, used or not, at 6 bytes each, which keeps the block's length fixed
    // at 96 bytes.
    for (LevelSlot& slot : slots) {
        stream.ReadU32(slot.word);
        stream.ReadU8(slot.x);
        stream.ReadU8(slot.y);
    }
    return stream;
}

CStream& CLevelInfo::Write(CStream& stream) const
{
    WriteString(stream, name);
    uint8_t bytes[16];
    levelGuid.ToBytes(bytes);
    stream.Write(bytes, 16);
    stream.WriteU8(liquidKind);
    stream.WriteU32(totalResources);
    stream.WriteU16(width);
    stream.WriteU16(height);
    stream.WriteU32(flags);
    for (const LevelSlot& slot : slots) {
        stream.WriteU32(slot.word);
        stream.WriteU8(slot.x);
        stream.WriteU8(slot.y);
    }
    return stream;
}
