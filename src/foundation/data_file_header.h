// The small self-describing header that data files may start with: compression, title, kind tag, GUID and
// link target. Files are FF A1 D0 <flags> then the fields the flags announce, little-endian.
#pragma once
#include "platform/guid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CByteReader;

constexpr uint32_t kDataFileMagic = 0xD0A1FF;

enum : uint8_t {
    kFileCompressed = 0x01,     // the header and the data are zlib streams of their own
    kFileCopyCompressed = 0x02, // archive members: copies of the file are stored compressed
    kFileText = 0x04,           // written in text mode; recorded only
    kFileTitle = 0x08,
    kFileTag = 0x10,
    kFileGuid = 0x20,
    kFileLink = 0x40, // the file stands for the virtual file named by its link target
};

enum : uint32_t {
    kTagSavedGame = 0x11005347,
    kTagMission = 0x0700444D,
    kTagLevel = 0x0400444C,
    kTagArchive = 0x02004457,
};

struct DataFileHeader
{
    uint8_t flags = 0;
    std::string title;
    uint32_t tag = 0;
    std::optional<plat::Guid> guid;
    std::string link;
};

// Flags as the header writer makes them: never the copy-compressed or link bits.
uint8_t MakeHeaderFlags(bool compressed, bool text, const std::string& title, uint32_t tag, bool hasGuid);

// Magic, flags and the fields the flags announce (link target included when bit 6 is set). Titles and link
// targets keep their length modulo 256, as in the file format.
std::vector<uint8_t> EncodeDataFileHeader(const DataFileHeader& header);

// Reads the fields after the 4 magic bytes into header (whose flags are already set).
bool DecodeHeaderFields(CByteReader& in, DataFileHeader& header);

// Where an uncompressed file's data begin: the link target does not count.
int32_t HeaderLength(const DataFileHeader& header);

enum class HeaderProbe {
    None,    // no header: a plain file
    Found,   // header read; dataOffset says where the data begin
    Refused, // damaged or inconsistent: the file must not be registered
};

// Looks for a header in the leading bytes of a file (the whole file, or at least its first kHeaderProbeBytes).
// A compressed header ends where the inflater finished its zlib stream.
HeaderProbe ProbeDataFileHeader(const uint8_t* data, size_t size, DataFileHeader& header, int32_t& dataOffset);

// The largest header is 536 bytes, and its zlib stream little more, so mounting reads only this much of a file.
constexpr size_t kHeaderProbeBytes = 4096;
