/*
 * Keeps the process-wide program stamp and setup serial, and turns a MultiplayerGameInfo into a
 * stream record and back. Write and Read must keep the same field order, since the record has no
 * field tags: stamp, serial, flags, slots, races, sized script data, computer count, counted
 * guids. Both return 1 on success and 0 on failure. Write sends whatever ProgramStamp holds, so
 * InitProgramStamp has to run first for the record to carry the program file's guid.
 */
#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "net/net_setup.h"

plat::Guid ProgramStamp;
int32_t SetupSerial = 0;

plat::Guid LookUpProgramStamp()
{
    CFileEntry entry;
    if (!CFileSystem::Global().FindFile(kProgramFileName, entry) || !entry.guid)
        return plat::Guid{};
    return *entry.guid;
}

void InitProgramStamp()
{
    ProgramStamp = LookUpProgramStamp();
}

namespace {

void WriteGuid(CStream& stream, const plat::Guid& guid)
{
    uint8_t bytes[16];
    guid.ToBytes(bytes);
    stream.Write(bytes, 16);
}

bool ReadGuid(CStream& stream, plat::Guid& guid)
{
    // Zeroed so that a read that comes up short still builds the guid from defined bytes; the
    // stream state then reports the failure.
    uint8_t bytes[16] = {};
    stream.Read(bytes, 16);
    guid = plat::Guid::FromBytes(bytes);
    return stream.GetState() == kStreamOk;
}

bool InDirection(CStream& stream)
{
    return (stream.GetMode() & (kStreamRead | kStreamWrite)) != 0 && stream.GetState() == kStreamOk;
}

} // namespace

int32_t MultiplayerGameInfo::Write(CStream& stream) const
{
    WriteGuid(stream, ProgramStamp);
    stream.WriteI32(SetupSerial);
    stream.WriteI32(flags);
    for (int32_t value : slots)
        stream.WriteI32(value);
    stream.Write(races, kSetupSlots);
    stream.WriteI32(int32_t(scriptData.size()));
    if (!scriptData.empty())
        stream.Write(scriptData.data(), int32_t(scriptData.size()));
    stream.WriteI32(computerCount);
    stream.WriteI32(int32_t(guids.size()));
    for (const plat::Guid& guid : guids)
        WriteGuid(stream, guid);
    return InDirection(stream) ? 1 : 0;
}

int32_t MultiplayerGameInfo::Read(CStream& stream)
{
    // Everything goes into a copy first: a record that breaks off or lies about its sizes leaves the old one.
    plat::Guid stamp;
    int32_t serial = 0;
    MultiplayerGameInfo read;
    if (!ReadGuid(stream, stamp))
        return 0;
    stream.ReadI32(serial).ReadI32(read.flags);
    for (int32_t& value : read.slots)
        stream.ReadI32(value);
    stream.Read(read.races, kSetupSlots);
    int32_t length = 0;
    stream.ReadI32(length);
    // The length is checked before the resize, so a bad one cannot cause a huge allocation.
    if (stream.GetState() != kStreamOk || length < 0 ||
        !stream.CheckReadCount(uint64_t(length), 1, kSetupMaxScriptData))
        return 0;
    for (uint8_t race : read.races)
        if (race > 6 && race != kSetupNoRace)
            return 0;
    read.scriptData.resize(size_t(length));
    if (length > 0)
        stream.Read(read.scriptData.data(), length);
    int32_t count = 0;
    stream.ReadI32(read.computerCount).ReadI32(count);
    if (stream.GetState() != kStreamOk || count < 0 || !stream.CheckReadCount(uint64_t(count), 16, kSetupMaxGuids))
        return 0;
    // Computer players need three guids besides their own: with 5 guids, computerCount may be at
    // most 2.
    if (read.computerCount < 0 || (read.computerCount > 0 && read.computerCount > count - 3))
        return 0;
    read.guids.resize(size_t(count));
    for (plat::Guid& guid : read.guids)
        if (!ReadGuid(stream, guid))
            return 0;
    if (!InDirection(stream))
        return 0;
    // The globals change only here, after the last check, together with the object.
    ProgramStamp = stamp;
    SetupSerial = serial;
    *this = std::move(read);
    return 1;
}
