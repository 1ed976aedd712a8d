// The blocks that host and clients set as their player data during the setup: the host's publication and a
// client's request, each one zlib stream. Both come from peers, so every count, length and kind is checked
// before it is used, and a block that breaks any rule is dropped whole.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "net/net_services.h"
#include "net/net_setup.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

constexpr uint32_t kSetupZlibLevel = 6u << kStreamLevelShift;

// Runs the given writer over a compressing memory stream and returns the finished block as a
// vector. The stream reports its buffer through the block and size variables, and the buffer is
// released here with free once it has been copied.
template <class Write> std::vector<uint8_t> WriteZlibBlock(Write write)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive archive(new CMemoryStream(&block, &size, kStreamWrite | kSetupZlibLevel));
        write(archive);
        // The compressed stream has to be finished before block and size are used, hence the close
        // and the inner scope around the archive.
        archive.Close();
    }
    std::vector<uint8_t> bytes;
    if (block)
        bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return bytes;
}

void SetupExchangeWriteGuid(CStream& out, const plat::Guid& guid)
{
    uint8_t bytes[16];
    guid.ToBytes(bytes);
    out.Write(bytes, 16);
}

// A name longer than a reader takes is cut, so that our own long profile names still reach the peers.
void WriteName(CStream& out, const std::string& name)
{
    const int32_t length = int32_t(std::min(name.size(), size_t(kSetupMaxNameBytes)));
    out.WriteI32(length);
    if (length)
        out.Write(name.data(), length);
}

// Gives a zero guid when fewer than 16 bytes are left. That value alone does not show the failure,
// so callers go on to test the reader's state.
plat::Guid ReadGuid(NetReader& in)
{
    const uint8_t* bytes = in.Bytes(16);
    return bytes ? plat::Guid::FromBytes(bytes) : plat::Guid{};
}

// The length is checked against the same limit that WriteName cuts to, before any bytes are taken.
// A false return makes the caller drop the whole block.
bool ReadName(NetReader& in, std::string& name)
{
    const int32_t length = in.I32();
    if (!in.Ok() || length < 0 || length > kSetupMaxNameBytes)
        return false;
    const uint8_t* bytes = in.Bytes(size_t(length));
    if (!bytes)
        return false;
    name.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    return true;
}

bool ValidRace(uint8_t race)
{
    return race <= 6 || race == kSetupNoRace;
}

// Reads what follows the player id, which the caller has already taken, in the field order of
// WriteSetupPublication. An unknown operation is refused because its length is unknown too, so the
// start of the next one could not be found.
bool ReadOperation(NetReader& in, SetupOperation& op)
{
    op.op = in.I32();
    switch (op.op) {
    case kSetupOpSendFile:
        op.transferId = in.I32();
        op.kind = in.I32();
        return ReadName(in, op.name);
    case kSetupOpWantBanner:
        op.guid = ReadGuid(in);
        break;
    case kSetupOpSendData:
        op.transferId = in.I32();
        break;
    case kSetupOpSendAgain:
        op.transferId = in.I32();
        op.kind = in.I32();
        op.guid = ReadGuid(in);
        return ReadName(in, op.name);
    case kSetupOpBannerList:
        break;
    default:
        return false;
    }
    return in.Ok();
}

} // namespace

// Inflates one complete zlib stream of at most limit bytes; out is left empty on failure. The
// INT32_MAX test on size also makes the later cast to zlib's uInt lossless.
bool InflateSetupBlock(const uint8_t* data, size_t size, int32_t limit, std::vector<uint8_t>& out)
{
    // zlib itself rather than a read stream: only it tells a stream that ended from one that was cut short.
    out.clear();
    if (!data || size == 0 || size > size_t(INT32_MAX) || limit < 0)
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    // One byte past the bound is room enough to see that a block goes past it.
    out.resize(size_t(limit) + 1);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // A single call has to finish the stream. With a limit of 100 the buffer holds 101 bytes: a
    // block of exactly 101 ends but fails the total_out test, and a longer one never reaches
    // Z_STREAM_END. Input left over after the stream's end is refused as well.
    const int result = inflate(&z, Z_FINISH);
    const bool ok = result == Z_STREAM_END && z.avail_in == 0 && z.total_out <= uLong(limit);
    out.resize(ok ? size_t(z.total_out) : 0);
    inflateEnd(&z);
    return ok;
}

// Sender and kind come first, then only the fields that this kind uses. ReadSetupRequest takes
// them in the same order, so the two switches have to change together.
std::vector<uint8_t> WriteSetupRequest(const SetupRequest& request)
{
    return WriteZlibBlock([&](CStream& out) {
        out.WriteI32(request.sender);
        out.WriteI32(request.kind);
        switch (request.kind) {
        case kSetupRequestSlot:
            out.WriteU8(request.slot);
            out.WriteU8(request.race);
            break;
        case kSetupRequestFile:
            SetupExchangeWriteGuid(out, request.guid);
            out.WriteI32(request.fileKind);
            break;
        case kSetupRequestReceive:
        case kSetupRequestBannerSend:
        case kSetupRequestReady:
            out.WriteI32(request.value);
            break;
        case kSetupRequestBanners: {
            // Cut to the reader's limit, since a longer list would make it refuse the whole
            // request.
            const size_t count = std::min(request.guids.size(), size_t(kSetupMaxBannerGuids));
            out.WriteI32(int32_t(count));
            for (size_t i = 0; i < count; ++i)
                SetupExchangeWriteGuid(out, request.guids[i]);
            break;
        }
        default:
            break;
        }
    });
}

// Bounds the compressed size first and the inflated size second, then parses into a local, so out
// changes only on success. The race is checked here; the slot and the other values are handed on
// as read.
bool ReadSetupRequest(const uint8_t* data, size_t size, SetupRequest& out)
{
    std::vector<uint8_t> bytes;
    if (size > kSetupMaxRequestBlock || !InflateSetupBlock(data, size, kSetupMaxRequest, bytes))
        return false;
    NetReader in(bytes.data(), bytes.size());
    SetupRequest read;
    read.sender = in.I32();
    read.kind = in.I32();
    switch (read.kind) {
    case kSetupRequestSlot:
        read.slot = in.U8();
        read.race = in.U8();
        if (!ValidRace(read.race))
            return false;
        break;
    case kSetupRequestFile:
        read.guid = ReadGuid(in);
        read.fileKind = in.I32();
        break;
    case kSetupRequestReceive:
    case kSetupRequestBannerSend:
    case kSetupRequestReady:
        read.value = in.I32();
        break;
    case kSetupRequestStopDownloads:
        break;
    case kSetupRequestBanners: {
        const int32_t count = in.I32();
        // The list must fill the rest of the block exactly: a count of 3 needs 48 bytes left. This
        // is settled before the resize, so a false count cannot cause a large allocation.
        if (!in.Ok() || count < 0 || count > kSetupMaxBannerGuids || size_t(count) * 16 != in.Left())
            return false;
        read.guids.resize(size_t(count));
        for (plat::Guid& guid : read.guids)
            guid = ReadGuid(in);
        break;
    }
    default:
        return false;
    }
    if (!in.Ok() || in.Left() != 0)
        return false;
    out = std::move(read);
    return true;
}

// Lays out the game record, the names, the operations and, for a start command only, three timing
// values. Neither list has a count; an id or player of 0 closes it, so no entry may use 0 there.
std::vector<uint8_t> WriteSetupPublication(const SetupPublication& publication)
{
    return WriteZlibBlock([&](CStream& out) {
        publication.info.Write(out);
        for (const SetupNameEntry& entry : publication.names) {
            out.WriteI32(entry.id);
            WriteName(out, entry.name);
        }
        out.WriteI32(0);
        for (const SetupOperation& op : publication.operations) {
            out.WriteI32(op.player);
            out.WriteI32(op.op);
            switch (op.op) {
            case kSetupOpSendFile:
                out.WriteI32(op.transferId);
                out.WriteI32(op.kind);
                WriteName(out, op.name);
                break;
            case kSetupOpWantBanner:
                SetupExchangeWriteGuid(out, op.guid);
                break;
            case kSetupOpSendData:
                out.WriteI32(op.transferId);
                break;
            case kSetupOpSendAgain:
                out.WriteI32(op.transferId);
                out.WriteI32(op.kind);
                SetupExchangeWriteGuid(out, op.guid);
                WriteName(out, op.name);
                break;
            default:
                break;
            }
        }
        out.WriteI32(0);
        // The random positions bit shares the flags with the command and is masked off before
        // comparing. The reader makes the same test on the flags it has read to know whether the
        // three values follow.
        if ((publication.info.flags & ~kSetupRandomPositions) == kSetupCommandStart) {
            out.WriteI32(publication.sendCountdownReload);
            out.WriteI32(publication.ticksPerTurn);
            out.WriteI32(publication.tickRate);
        }
    });
}

bool ReadSetupPublication(const uint8_t* data, size_t size, SetupPublication& out)
{
    std::vector<uint8_t> bytes;
    if (!InflateSetupBlock(data, size, kSetupMaxPublication, bytes) || bytes.empty())
        return false;
    // The record goes first through its own reader, which sets the stamp and the serial; they go back when the
    // rest of the block turns out bad.
    const plat::Guid oldStamp = ProgramStamp;
    const int32_t oldSerial = SetupSerial;
    SetupPublication read;
    int32_t position = 0;
    {
        void* block = bytes.data();
        int32_t length = int32_t(bytes.size());
        CMemoryStream in(&block, &length, kStreamRead);
        if (!read.info.Read(in))
            return false;
        position = in.GetPosition();
    }
    // Used for each refusal after the record has been read, when the stamp and serial already hold
    // the block's values.
    auto refuse = [&] {
        ProgramStamp = oldStamp;
        SetupSerial = oldSerial;
        return false;
    };
    if (position < 0 || size_t(position) > bytes.size())
        return refuse();
    // The remaining data is read straight from the inflated bytes, starting where the record's
    // stream stopped.
    NetReader in(bytes.data() + position, bytes.size() - size_t(position));
    for (;;) {
        SetupNameEntry entry;
        entry.id = in.I32();
        // Tested before the id is compared with 0, so that data running out is not taken for the
        // end of the list. Each entry uses up input, which bounds the loop by the block's size.
        if (!in.Ok())
            return refuse();
        if (entry.id == 0)
            break;
        if (!ReadName(in, entry.name))
            return refuse();
        read.names.push_back(std::move(entry));
    }
    for (;;) {
        SetupOperation op;
        op.player = in.I32();
        if (!in.Ok())
            return refuse();
        if (op.player == 0)
            break;
        if (!ReadOperation(in, op))
            return refuse();
        read.operations.push_back(std::move(op));
    }
    if ((read.info.flags & ~kSetupRandomPositions) == kSetupCommandStart) {
        read.sendCountdownReload = in.I32();
        read.ticksPerTurn = in.I32();
        read.tickRate = in.I32();
    }
    // Bytes left after the last expected field also make the block bad.
    if (!in.Ok() || in.Left() != 0)
        return refuse();
    out = std::move(read);
    return true;
}

// Fetches and parses the request that the player at this index of the session's table has set.
// False covers a missing session, a bad index, no data and a bad block alike, and out is then
// untouched.
bool ReadPlayerRequest(int32_t tableIndex, SetupRequest& out)
{
    CNetSession* s = NetSession();
    if (!s || tableIndex < 0 || size_t(tableIndex) >= s->players.size())
        return false;
    // A banner list outgrows the 260 bytes a short request needs: take what the layer says it holds, up to the
    // largest block a request can be.
    std::vector<uint8_t> block(260);
    uint32_t size = NetGetPlayerData(tableIndex, block.data(), uint32_t(block.size()));
    if (size > block.size()) {
        if (size > kSetupMaxRequestBlock)
            return false;
        block.resize(size);
        size = NetGetPlayerData(tableIndex, block.data(), uint32_t(block.size()));
        // The data may have grown between the two calls; a block that still does not fit is given
        // up for this time.
        if (size > block.size())
            return false;
    }
    SetupRequest read;
    if (size == 0 || !ReadSetupRequest(block.data(), size, read))
        return false;
    // The id from the session's table replaces the sender written in the block, so a request
    // counts for the player whose data held it, whatever it claims.
    read.sender = int32_t(s->players[size_t(tableIndex)].id);
    out = std::move(read);
    return true;
}
