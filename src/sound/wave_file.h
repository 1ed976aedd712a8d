// The wave files the sound samples come from: RIFF "WAVE" with a 16-byte "fmt " chunk first, any chunks the
// reader skips, then "data". Only mono 16-bit PCM at the output rate plays. The reader takes the file from a
// stream and checks every size against what the stream holds.
#pragma once
#include <cstdint>
#include <vector>

class CStream;

// More sample data than this (about 12 minutes at 44100 Hz) is refused instead of read.
constexpr uint32_t kMaxWaveDataBytes = 64u << 20;

enum class WaveReadResult {
    Ok,
    BadHeader,   // not RIFF/WAVE, no "fmt " chunk of 16 bytes first, or short before the format ended
    NoData,      // the file ended (or failed) before a whole data chunk
    WrongFormat, // not PCM, not mono, another rate or a block alignment other than 2
    TooLarge,    // a data chunk beyond kMaxWaveDataBytes
};

struct WaveData
{
    // Set once the format chunk's size has passed the checks (a later failure leaves it set).
    bool formatRead = false;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // The samples, their byte count rounded up to a multiple of 8 with zeros.
    std::vector<int16_t> samples;
};

WaveReadResult ReadWaveFile(CStream& stream, uint32_t outputRate, WaveData& out);

// Reads size bytes into out in 64 KiB steps, so that a size the file does not back costs no more memory than
// the file holds; false when the stream fails first.
bool ReadSoundBytes(CStream& stream, uint32_t size, std::vector<uint8_t>& out);

// A mono 16-bit PCM wave file of the samples at the rate (tools and tests).
std::vector<uint8_t> EncodeWaveFile(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels = 1,
                                    uint16_t bitsPerSample = 16);
