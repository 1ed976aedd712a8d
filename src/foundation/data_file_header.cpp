/*
 * Builds the optional-field header at the start of a data file and recognises it again when
 * reading. The flags byte decides which fields follow the magic, so encoding, decoding and
 * HeaderLength all branch on it. ProbeDataFileHeader tries the compressed form first, then the
 * plain one, and reports where the data begins.
 */
#include "foundation/data_file_header.h"

#include "foundation/byte_reader.h"
#include "foundation/guid_text.h"
#include "foundation/zlib_block.h"

#include <zlib.h>

// An empty title and a tag of 0 count as absent; they are left out of the header and decode back
// to the same values. kFileLink is not set here.
uint8_t MakeHeaderFlags(bool compressed, bool text, const std::string& title, uint32_t tag, bool hasGuid)
{
    uint8_t flags = 0;
    if (compressed)
        flags |= kFileCompressed;
    if (text)
        flags |= kFileText;
    if (!title.empty())
        flags |= kFileTitle;
    if (tag != 0)
        flags |= kFileTag;
    if (hasGuid)
        flags |= kFileGuid;
    return flags;
}

std::vector<uint8_t> EncodeDataFileHeader(const DataFileHeader& h)
{
    CByteWriter out;
    out.WriteU32(kDataFileMagic + (uint32_t(h.flags) << 24));
    if (h.flags & kFileTitle)
        out.WriteShortString(h.title);
    if (h.flags & kFileTag)
        out.WriteU32(h.tag);
    if (h.flags & kFileGuid) {
        // A set flag promises 16 bytes, so a missing GUID is written as zeros to keep later fields
        // in place.
        uint8_t b[16] = {};
        if (h.guid)
            GuidToBytes(*h.guid, b);
        out.WriteBytes(b, 16);
    }
    if (h.flags & kFileLink)
        out.WriteShortString(h.link);
    return std::move(out.bytes());
}

// Expects h.flags to be set already and reads the fields in the order EncodeDataFileHeader writes
// them.
bool DecodeHeaderFields(CByteReader& in, DataFileHeader& h)
{
    h.title.clear();
    h.tag = 0;
    h.guid.reset();
    h.link.clear();
    if (h.flags & kFileTitle)
        h.title = in.ReadShortString();
    if (h.flags & kFileTag)
        h.tag = in.ReadU32();
    if (h.flags & kFileGuid) {
        uint8_t b[16];
        if (in.ReadBytes(b, 16))
            h.guid = GuidFromBytes(b);
    }
    if (h.flags & kFileLink)
        h.link = in.ReadShortString();
    return in.ok();
}

int32_t HeaderLength(const DataFileHeader& h)
{
    // Four bytes for magic and flags; a 3-character title adds 1 + 3 and a tag 4, giving 12.
    int32_t n = 4;
    if (h.flags & kFileTitle)
        n += 1 + int32_t(h.title.size() & 0xFF);
    if (h.flags & kFileTag)
        n += 4;
    if (h.flags & kFileGuid)
        n += 16;
    return n;
}

namespace {

bool HasMagic(const uint8_t* p, size_t n)
{
    return n >= 4 && p[0] == 0xFF && p[1] == 0xA1 && p[2] == 0xD0;
}

} // namespace

HeaderProbe ProbeDataFileHeader(const uint8_t* data, size_t size, DataFileHeader& h, int32_t& dataOffset)
{
    h = DataFileHeader{};
    dataOffset = 0;
    if (!data || size < 4)
        return HeaderProbe::None;

    // A compressed header is a complete zlib stream of its own; its largest form expands to 536 bytes.
    std::vector<uint8_t> expanded;
    size_t consumed = 0;
    z_stream z{};
    if (inflateInit(&z) == Z_OK) {
        uint8_t first[4];
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size < kHeaderProbeBytes ? size : kHeaderProbeBytes);
        z.next_out = first;
        z.avail_out = 4;
        int rc = Z_OK;
        // Only four bytes are expanded to test for the magic. The loop also ends when inflate
        // reports anything but Z_OK, as it does when the input runs out.
        while (z.avail_out > 0 && rc == Z_OK)
            rc = inflate(&z, Z_NO_FLUSH);
        bool magic = z.avail_out == 0 && HasMagic(first, 4);
        inflateEnd(&z);
        if (magic) {
            size_t window = size < kHeaderProbeBytes ? size : kHeaderProbeBytes;
            if (!ZlibExpandBlock(data, window, expanded, 1024, &consumed))
                return HeaderProbe::Refused;
            h.flags = expanded[3];
            // The flag must agree with the form the header was found in; the plain branch below
            // refuses a header that sets it.
            if (!(h.flags & kFileCompressed))
                return HeaderProbe::Refused;
            CByteReader in(expanded.data() + 4, expanded.size() - 4);
            if (!DecodeHeaderFields(in, h))
                return HeaderProbe::Refused;
            // The data begins after the compressed bytes used, not after the expanded length.
            dataOffset = int32_t(consumed);
            return HeaderProbe::Found;
        }
    }

    if (!HasMagic(data, size))
        return HeaderProbe::None;
    h.flags = data[3];
    if (h.flags & kFileCompressed)
        return HeaderProbe::Refused;
    CByteReader in(data + 4, size - 4);
    if (!DecodeHeaderFields(in, h))
        return HeaderProbe::Refused;
    dataOffset = HeaderLength(h);
    return HeaderProbe::Found;
}
