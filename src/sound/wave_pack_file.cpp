/*
 * Turns the bytes of a wave pack into counts and entries, and entries back into bytes. Reading
 * checks the header, then the limits, then fetches the block in one piece, which
 * ParseWavePackEntries cuts into values and names. The header's counts, not the block, decide how
 * many entries there are. Only an Ok result makes the output usable, since a refused pack may
 * already have written its counts.
 */
#include "sound/wave_pack_file.h"

#include "foundation/byte_reader.h"
#include "foundation/stream.h"
#include "sound/wave_file.h"

#include <cstring>

WavePackReadResult ReadWavePackFile(CStream& stream, WavePackFile& out)
{
    uint8_t header[24];
    stream.Read(header, sizeof header);
    if (stream.GetState() != kStreamOk)
        return WavePackReadResult::BadHeader;
    CByteReader reader(header, sizeof header);
    uint32_t magic = reader.ReadU32();
    uint32_t zero = reader.ReadU32();
    if (magic != kWavePackMagic || zero != 0)
        return WavePackReadResult::BadHeader;
    // Summed in 64 bits because 32-bit counts can wrap: 0x80000000 twice would add up to 0.
    uint64_t total = 0;
    for (uint32_t& count : out.groupCount) {
        count = reader.ReadU32();
        total += count;
    }
    uint32_t blockSize = reader.ReadU32();
    // Counts are signed words in the pack; each must also stay below the limit on its own.
    for (uint32_t count : out.groupCount)
        if (count > kMaxWavePackEntries)
            return WavePackReadResult::TooLarge;
    if (total > kMaxWavePackEntries || blockSize > kMaxWavePackBlock)
        return WavePackReadResult::TooLarge;
    // One zero byte past the block ends a name that the block cuts off.
    std::vector<uint8_t> block;
    if (!ReadSoundBytes(stream, blockSize, block))
        return WavePackReadResult::ShortBlock;
    block.push_back(0);
    out.entries.assign(size_t(total), WavePackEntry{});
    ParseWavePackEntries(block.data(), blockSize, out.entries);
    return WavePackReadResult::Ok;
}

void ParseWavePackEntries(const uint8_t* block, size_t size, std::vector<WavePackEntry>& entries)
{
    size_t pos = 0;
    for (WavePackEntry& entry : entries) {
        // pos never passes size, so the unsigned difference cannot wrap. With fewer than four
        // bytes left there is no further value, and the remaining entries stay as they were passed
        // in.
        if (size - pos < 4)
            return;
        CByteReader reader(block + pos, 4);
        entry.value = reader.ReadU32();
        pos += 4;
        const uint8_t* start = block + pos;
        const void* end = std::memchr(start, 0, size - pos);
        size_t length = end ? static_cast<const uint8_t*>(end) - start : size - pos;
        entry.name.assign(reinterpret_cast<const char*>(start), length);
        pos += length;
        if (pos < size)
            ++pos; // the terminating zero
    }
}

std::vector<uint8_t> EncodeWavePackFile(const std::vector<WavePackEntry> (&groups)[3])
{
    // The block is built first because the header in front of it carries its size. An entry named
    // "ab" takes 4 + 2 + 1 = 7 bytes.
    CByteWriter block;
    for (const auto& group : groups)
        for (const WavePackEntry& entry : group) {
            block.WriteU32(entry.value);
            block.WriteBytes(entry.name.data(), entry.name.size());
            block.WriteU8(0);
        }
    CByteWriter file;
    file.WriteU32(kWavePackMagic);
    file.WriteU32(0);
    for (const auto& group : groups)
        file.WriteU32(uint32_t(group.size()));
    file.WriteU32(uint32_t(block.bytes().size()));
    file.WriteBytes(block.bytes().data(), block.bytes().size());
    return file.bytes();
}
