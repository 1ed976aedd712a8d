/*
 * Parses a wave file from a stream into 16-bit samples and encodes samples back into one. Reading
 * goes strictly forward: header, format, then chunk after chunk until the data. The stream's state
 * is tested after each read, before the bytes are used. The format is judged only at the data
 * chunk, so a file that ends earlier gives NoData whatever its format says.
 */
#include "sound/wave_file.h"

#include "foundation/byte_reader.h"
#include "foundation/stream.h"

#include <cstring>

namespace {

// Puts the first letter in the lowest byte, the order ReadU32 uses, so an id read from the file
// compares directly: "RIFF" becomes 0x46464952.
constexpr uint32_t FourCc(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

// Built byte by byte as little-endian, whatever the host's order; on failure value is left as it
// was.
bool ReadU32(CStream& stream, uint32_t& value)
{
    uint8_t bytes[4];
    stream.Read(bytes, 4);
    if (stream.GetState() != kStreamOk)
        return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

// Passes over n bytes, failing when the stream ends first.
bool SkipBytes(CStream& stream, uint32_t n)
{
    uint8_t scratch[512];
    // Reads the bytes away in pieces, 1300 as 512, 512 and 276; a count of zero succeeds without
    // touching the stream.
    while (n > 0) {
        int32_t step = int32_t(n < sizeof scratch ? n : sizeof scratch);
        stream.Read(scratch, step);
        if (stream.GetState() != kStreamOk)
            return false;
        n -= uint32_t(step);
    }
    return true;
}

} // namespace

bool ReadSoundBytes(CStream& stream, uint32_t size, std::vector<uint8_t>& out)
{
    out.clear();
    uint32_t done = 0;
    while (done < size) {
        // 150000 bytes are read as 65536, 65536 and 18928. The buffer grows just before each read,
        // so after a failure out still includes the step that failed.
        const uint32_t step = size - done < (1u << 16) ? size - done : (1u << 16);
        out.resize(done + step);
        stream.Read(out.data() + done, int32_t(step));
        if (stream.GetState() != kStreamOk)
            return false;
        done += step;
    }
    return true;
}

WaveReadResult ReadWaveFile(CStream& stream, uint32_t outputRate, WaveData& out)
{
    uint32_t riff = 0, riffSize = 0, wave = 0, fmt = 0, fmtSize = 0;
    // The tests run left to right and consume the stream as they go, so their order is the file's
    // layout. The RIFF size is read only to get past it.
    if (!ReadU32(stream, riff) || riff != FourCc("RIFF") || !ReadU32(stream, riffSize) || !ReadU32(stream, wave) ||
        wave != FourCc("WAVE") || !ReadU32(stream, fmt) || fmt != FourCc("fmt ") || !ReadU32(stream, fmtSize) ||
        fmtSize != 16)
        return WaveReadResult::BadHeader;
    out.formatRead = true;
    uint8_t format[16];
    stream.Read(format, 16);
    if (stream.GetState() != kStreamOk)
        return WaveReadResult::BadHeader;
    CByteReader reader(format, sizeof format);
    out.formatTag = reader.ReadU16();
    out.channels = reader.ReadU16();
    out.rate = reader.ReadU32();
    reader.ReadU32(); // bytes a second
    out.blockAlign = reader.ReadU16();
    out.bitsPerSample = reader.ReadU16();

    // Leaves only by a return: each pass skips one chunk, ends at the data chunk or runs out of
    // stream.
    for (;;) {
        uint32_t id = 0, size = 0;
        if (!ReadU32(stream, id) || !ReadU32(stream, size))
            return WaveReadResult::NoData;
        if (id != FourCc("data")) {
            if (!SkipBytes(stream, size))
                return WaveReadResult::NoData;
            continue;
        }
        if (out.formatTag != 1 || out.channels != 1 || out.rate != outputRate || out.blockAlign != 2)
            return WaveReadResult::WrongFormat;
        // Tested before the rounding and the read, so adding 7 below cannot overflow.
        if (size > kMaxWaveDataBytes)
            return WaveReadResult::TooLarge;
        // A size of 10 becomes 16: eight samples, the last three zero. A size of 16 stays 16.
        uint32_t rounded = (size + 7) & ~7u;
        std::vector<uint8_t> bytes;
        if (!ReadSoundBytes(stream, size, bytes))
            return WaveReadResult::NoData;
        bytes.resize(rounded, 0);
        out.samples.assign(rounded / 2, 0);
        // An empty data chunk is still Ok; the vectors' pointers may then be null, which memcpy
        // must not be given.
        if (rounded)
            std::memcpy(out.samples.data(), bytes.data(), rounded);
        return WaveReadResult::Ok;
    }
}

// Channels and bitsPerSample shape only the header fields; each sample is written as two bytes
// regardless.
std::vector<uint8_t> EncodeWaveFile(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels,
                                    uint16_t bitsPerSample)
{
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    uint16_t align = uint16_t(channels * bitsPerSample / 8);
    CByteWriter w;
    w.WriteBytes("RIFF", 4);
    // 36 is what follows this field ahead of the samples: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header.
    w.WriteU32(36 + dataBytes);
    w.WriteBytes("WAVE", 4);
    w.WriteBytes("fmt ", 4);
    w.WriteU32(16);
    w.WriteU16(1);
    w.WriteU16(channels);
    w.WriteU32(rate);
    w.WriteU32(rate * align);
    w.WriteU16(align);
    w.WriteU16(bitsPerSample);
    w.WriteBytes("data", 4);
    w.WriteU32(dataBytes);
    for (int16_t s : samples)
        w.WriteU16(uint16_t(s));
    return w.bytes();
}
