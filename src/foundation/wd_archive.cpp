/*
 * Reads and builds archive images laid out as header, member bytes, directory and a four-byte
 * trailer. Reading goes backwards: the trailer gives the directory's offset, the block from there
 * is expanded if needed, and its records are decoded. `CWdArchiveBuilder` collects members through
 * its add methods, then `Build` assigns their offsets and writes everything in file order. Encoder
 * and decoder must keep the same field order, because the optional fields are marked only by the
 * record's flags.
 */
#include "foundation/wd_archive.h"

#include "foundation/byte_reader.h"
#include "foundation/guid_text.h"
#include "foundation/zlib_block.h"
#include "platform/file.h"

#include <algorithm>

#include <cstring>

// The output is cleared first; after a failure it may still hold the records read up to that
// point. Bytes left over after the last record are not an error, which lets callers pass a block
// that includes the trailer.
bool ReadWdDirectory(const uint8_t* data, size_t size, WdDirectory& out)
{
    out = WdDirectory{};
    CByteReader in(data, size);
    out.time = in.ReadU64();
    uint16_t count = in.ReadU16();
    if (!in.ok())
        return false;
    // Each record takes at least 14 bytes, so a count that cannot fit is refused before any allocation.
    if (size_t(count) * 14 > in.remaining())
        return false;
    out.members.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        // Filled in place: an archive directory holds thousands of records, each of several strings.
        WdMemberRecord& r = out.members.emplace_back();
        r.name = in.ReadShortString();
        r.flags = in.ReadU8();
        r.offset = in.ReadU32();
        r.length = in.ReadU32();
        r.spare = in.ReadU32();
        DataFileHeader fields;
        fields.flags = r.flags;
        // The flags just read decide which of title, tag, GUID and link follow, so they must be
        // set before this call.
        if (!DecodeHeaderFields(in, fields)) {
            out.members.pop_back();
            return false;
        }
        r.title = std::move(fields.title);
        r.tag = fields.tag;
        r.guid = fields.guid;
        r.link = std::move(fields.link);
    }
    return in.ok();
}

// The count is stored in 16 bits, so the directory must hold no more than 65535 records. Names,
// titles and links are written as short strings.
std::vector<uint8_t> EncodeWdDirectory(const WdDirectory& dir)
{
    CByteWriter out;
    out.WriteU64(dir.time);
    out.WriteU16(uint16_t(dir.members.size()));
    for (const WdMemberRecord& r : dir.members) {
        out.WriteShortString(r.name);
        out.WriteU8(r.flags);
        out.WriteU32(r.offset);
        out.WriteU32(r.length);
        out.WriteU32(r.spare);
        if (r.flags & kFileTitle)
            out.WriteShortString(r.title);
        if (r.flags & kFileTag)
            out.WriteU32(r.tag);
        if (r.flags & kFileGuid) {
            // A record flagged as having a GUID but holding none still writes 16 zero bytes, since
            // the reader expects them there.
            uint8_t b[16] = {};
            if (r.guid)
                GuidToBytes(*r.guid, b);
            out.WriteBytes(b, 16);
        }
        if (r.flags & kFileLink)
            out.WriteShortString(r.link);
    }
    return std::move(out.bytes());
}

bool ReadWdDirectoryBlock(const uint8_t* data, size_t size, bool compressed, WdDirectory& out)
{
    if (!compressed)
        return ReadWdDirectory(data, size, out);
    std::vector<uint8_t> expanded;
    // The consumed length is not compared with `size`, as the trailer lies behind the zlib stream.
    size_t consumed = 0;
    if (!ZlibExpandBlock(data, size, expanded, kWdMaxDirectoryBytes, &consumed))
        return false;
    return ReadWdDirectory(expanded.data(), expanded.size(), out);
}

bool ExtractWdDirectory(const uint8_t* file, size_t size, bool compressed, WdDirectory& out, uint32_t* dataEnd)
{
    // Also keeps `size - 4` from wrapping around.
    if (size < 4)
        return false;
    CByteReader trailer(file + size - 4, 4);
    uint32_t d = trailer.ReadU32();
    // In a 100-byte image the trailer starts at 96, so the offset may be at most 96. An offset of
    // 80 gives a block of 20 bytes, the last four being the trailer.
    if (d > size - 4)
        return false;
    // Set before the directory is decoded, so it can hold a value even when the result is false.
    if (dataEnd)
        *dataEnd = d;
    // The directory stream runs from its offset to the end of the file, the trailer included.
    return ReadWdDirectoryBlock(file + d, size - d, compressed, out);
}

bool ReadWdDirectoryFile(const std::string& diskPath, bool compressed, WdDirectory& out, uint32_t& dataEnd)
{
    plat::File file;
    if (!file.Open(diskPath, plat::OpenMode::Read))
        return false;
    int64_t size = file.Size();
    uint8_t trailer[4];
    // Short reads and failed seeks are refused too, so the offset is never taken from a partly
    // filled trailer.
    if (size < 4 || file.Seek(size - 4, plat::SeekFrom::Begin) != size - 4 || file.Read(trailer, 4) != 4)
        return false;
    CByteReader in(trailer, 4);
    uint32_t d = in.ReadU32();
    if (int64_t(d) > size - 4)
        return false;
    // Only the directory is read; no directory that the reader accepts is longer than the cap, packed or not.
    size_t length = size_t(std::min<int64_t>(size - d, int64_t(kWdMaxDirectoryBytes)));
    std::vector<uint8_t> bytes(length);
    if (file.Seek(d, plat::SeekFrom::Begin) != int64_t(d) || file.Read(bytes.data(), length) != int64_t(length))
        return false;
    dataEnd = d;
    return ReadWdDirectoryBlock(bytes.data(), bytes.size(), compressed, out);
}

// Second 0 gives 116444736000000000; second 1 with 250 nanoseconds gives 116444736010000002, as
// parts of a step are dropped. The two range checks must come before the arithmetic, because they
// keep the sum and the product from overflowing.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    // FILETIME counts 100 ns steps from 1601-01-01; earlier moments clamp to 0, later than it can hold to its
    // greatest value.
    if (seconds < -kUnixToFileTimeSeconds)
        return 0;
    if (seconds > kMaxUnixFileTimeSeconds)
        return UINT64_MAX;
    uint64_t steps = uint64_t(seconds + kUnixToFileTimeSeconds) * 10000000ull;
    uint64_t extra = uint64_t(std::clamp<int64_t>(nanoseconds, 0, 999999999)) / 100;
    // In the last permitted second only 9551615 steps remain below the limit, so a larger fraction
    // gives the greatest value.
    return steps > UINT64_MAX - extra ? UINT64_MAX : steps + extra;
}

// Shared by `AddFile` and `AddLink`, and run before either changes anything. Names compare without
// regard to case, so "a.TXT" is refused after "A.txt".
bool CWdArchiveBuilder::CheckName(const std::string& name, std::string* error) const
{
    auto fail = [&](const char* why) {
        if (error)
            *error = "\"" + name + "\": " + why;
        return false;
    };
    if (name.empty())
        return fail("empty member name");
    if (name.size() > 255)
        return fail("member name longer than 255 bytes");
    if (members_.size() >= 65535)
        return fail("an archive holds at most 65535 members");
    if (names_.count(name))
        return fail("member name given twice");
    return true;
}

// Every failure returns before the name and member are stored, so a refused file leaves the
// builder as it was.
bool CWdArchiveBuilder::AddFile(const std::string& name, const std::vector<uint8_t>& bytes,
                                const MemberOptions& options, std::string* error)
{
    if (!CheckName(name, error))
        return false;
    Member m;
    m.record.name = name;
    DataFileHeader header;
    int32_t offset = 0;
    HeaderProbe probe = ProbeDataFileHeader(bytes.data(), bytes.size(), header, offset);
    if (probe == HeaderProbe::Refused) {
        if (error)
            *error = "\"" + name + "\": damaged data-file header";
        return false;
    }
    if (probe == HeaderProbe::Found) {
        // Refused because a link's target belongs in the record, where `AddLink` puts it, not in
        // stored bytes.
        if (header.flags & kFileLink) {
            if (error)
                *error = "\"" + name + "\": is a link file; add it as a link";
            return false;
        }
        m.record.flags = header.flags;
        m.record.title = header.title;
        m.record.tag = header.tag;
        m.record.guid = header.guid;
        // The header's content now lives in the record, so only the bytes behind it are stored.
        // They are kept as they are, and `options.compress` has no effect on such a file.
        m.stored.assign(bytes.begin() + offset, bytes.end());
    } else if (options.compress) {
        m.record.flags = kFileCompressed;
        if (!ZlibCompressBlock(bytes.data(), bytes.size(), m.stored)) {
            if (error)
                *error = "\"" + name + "\": compression failed";
            return false;
        }
    } else {
        m.stored = bytes;
    }
    // These options only add flags; they never clear one taken from the file's header.
    if (options.copyCompressed)
        m.record.flags |= kFileCopyCompressed;
    if (options.text)
        m.record.flags |= kFileText;
    names_.insert(name);
    members_.push_back(std::move(m));
    return true;
}

bool CWdArchiveBuilder::AddLink(const std::string& name, const std::string& target, std::string* error)
{
    if (!CheckName(name, error))
        return false;
    if (target.empty() || target.size() > 255) {
        if (error)
            *error = "\"" + name + "\": link target must be 1 to 255 bytes";
        return false;
    }
    Member m;
    m.record.name = name;
    m.record.flags = kFileLink;
    m.record.link = target;
    names_.insert(name);
    members_.push_back(std::move(m));
    return true;
}

// Skips `CheckName` and does not enter the name in `names_`, so repeated names are possible and
// the caller must keep within the member limit.
void CWdArchiveBuilder::AddRecord(const WdMemberRecord& record, const std::vector<uint8_t>& stored)
{
    members_.push_back(Member{record, stored});
}

// Works on copies of the records, so it can be called repeatedly. Offsets and lengths are 32-bit,
// so the image must stay within that range. With a 20-byte header and members of 5 and 7 bytes,
// the members start at 20 and 25 and the directory at 32.
std::vector<uint8_t> CWdArchiveBuilder::Build() const
{
    DataFileHeader header;
    header.flags = MakeHeaderFlags(compressed_, false, title_, kTagArchive, guid_.has_value());
    header.title = title_;
    header.tag = kTagArchive;
    header.guid = guid_;
    std::vector<uint8_t> out = EncodeDataFileHeader(header);
    // The header becomes a zlib stream of its own. It must be packed before any member is placed,
    // because its packed size sets the first offset.
    if (compressed_) {
        std::vector<uint8_t> packed;
        if (!ZlibCompressBlock(out.data(), out.size(), packed))
            return {};
        out = std::move(packed);
    }
    WdDirectory dir;
    dir.time = time_;
    for (const Member& m : members_) {
        WdMemberRecord r = m.record;
        // A link without bytes takes no space and keeps the offset and length of its record, both
        // 0 when it came from `AddLink`. A link given bytes through `AddRecord` is laid out like a
        // file.
        if (!(r.flags & kFileLink) || !m.stored.empty()) {
            r.offset = uint32_t(out.size());
            r.length = uint32_t(m.stored.size());
            out.insert(out.end(), m.stored.begin(), m.stored.end());
        }
        dir.members.push_back(std::move(r));
    }
    // Taken before the directory is appended, so it marks both the directory's start and the end
    // of the member data.
    uint32_t d = uint32_t(out.size());
    std::vector<uint8_t> dirBytes = EncodeWdDirectory(dir);
    if (compressed_) {
        std::vector<uint8_t> packed;
        if (!ZlibCompressBlock(dirBytes.data(), dirBytes.size(), packed))
            return {};
        dirBytes = std::move(packed);
    }
    out.insert(out.end(), dirBytes.begin(), dirBytes.end());
    // The trailer stays uncompressed even in a compressed archive, because readers need it to find
    // the directory.
    CByteWriter trailer;
    trailer.WriteU32(d);
    out.insert(out.end(), trailer.bytes().begin(), trailer.bytes().end());
    return out;
}
