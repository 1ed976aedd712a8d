// Wave files come from the data folders and from maps that players exchange.
#include "foundation/memory_stream.h"
#include "sound/wave_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // a block to point at even for empty input
    void* block = bytes.data();
    int32_t length = int32_t(size);
    for (uint32_t rate : {22050u, 44100u}) {
        CMemoryStream stream(&block, &length, kStreamRead);
        WaveData wave;
        WaveReadResult result = ReadWaveFile(stream, rate, wave);
        if (result == WaveReadResult::Ok) {
            // What was read is mono 16-bit at the rate, whole groups of four frames, and no more than the file held.
            if (wave.channels != 1 || wave.rate != rate || wave.samples.size() % 4 != 0 ||
                wave.samples.size() * 2 > size + 7)
                std::abort();
            WaveData again;
            std::vector<uint8_t> encoded = EncodeWaveFile(wave.samples, rate);
            void* encodedBlock = encoded.data();
            int32_t encodedLength = int32_t(encoded.size());
            CMemoryStream back(&encodedBlock, &encodedLength, kStreamRead);
            if (ReadWaveFile(back, rate, again) != WaveReadResult::Ok || again.samples != wave.samples)
                std::abort();
        }
    }
    return 0;
}
