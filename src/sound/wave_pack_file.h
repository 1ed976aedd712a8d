// The ".wpk" wave pack file: a 24-byte header (magic "WPK\0", a zero word, three group counts, the size of
// the entry block), then the entries of group 0, 1 and 2: a 32-bit volume value (percent, 100 = full) and a
// zero-terminated sample name each, with no padding. All numbers little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CStream;

constexpr uint32_t kWavePackMagic = 0x004B5057;
// Limits beyond anything a pack needs; larger claims are refused before anything is allocated.
constexpr uint32_t kMaxWavePackEntries = 65536;
constexpr uint32_t kMaxWavePackBlock = 16u << 20;

struct WavePackEntry
{
    uint32_t value = 0;
    std::string name;
};

struct WavePackFile
{
    uint32_t groupCount[3] = {};
    // As many entries as the three counts together; entries the block does not reach stay empty (no name).
    std::vector<WavePackEntry> entries;
};

enum class WavePackReadResult {
    Ok,
    BadHeader, // short header, wrong magic or a nonzero second word
    TooLarge,  // counts or block size beyond the limits
    ShortBlock // the file ends inside the entry block
};

WavePackReadResult ReadWavePackFile(CStream& stream, WavePackFile& out);
// Parses an entry block; stops at the block's end.
void ParseWavePackEntries(const uint8_t* block, size_t size, std::vector<WavePackEntry>& entries);

// The file of three groups (tools and tests).
std::vector<uint8_t> EncodeWavePackFile(const std::vector<WavePackEntry> (&groups)[3]);
