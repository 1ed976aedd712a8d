// Wave packs come from the data folders and from maps that players exchange.
#include "foundation/memory_stream.h"
#include "sound/wave_pack_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Reads the input as a wave pack and gives up quietly when the reader refuses it. An accepted pack
// must have as many entries as its three group counts add up to, within the limit. It is then
// split into groups, encoded and read again, and each value and name must survive; a broken rule
// aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    void* block = bytes.data();
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    WavePackFile pack;
    if (ReadWavePackFile(stream, pack) != WavePackReadResult::Ok)
        return 0;
    // The sum is taken in 64 bits so that large counts cannot wrap round to a small total.
    uint64_t total = uint64_t(pack.groupCount[0]) + pack.groupCount[1] + pack.groupCount[2];
    if (pack.entries.size() != total || total > kMaxWavePackEntries)
        std::abort();
    // A pack that names every entry writes back and reads the same.
    std::vector<WavePackEntry> groups[3];
    // This index runs on across the groups: with counts 2, 0 and 1, entries 0 and 1 go to group 0
    // and entry 2 to group 2.
    size_t i = 0;
    for (int g = 0; g < 3; ++g)
        for (uint32_t n = 0; n < pack.groupCount[g]; ++n, ++i)
            groups[g].push_back(pack.entries[i]);
    std::vector<uint8_t> encoded = EncodeWavePackFile(groups);
    void* encodedBlock = encoded.data();
    int32_t encodedLength = int32_t(encoded.size());
    CMemoryStream back(&encodedBlock, &encodedLength, kStreamRead);
    WavePackFile again;
    if (ReadWavePackFile(back, again) != WavePackReadResult::Ok || again.entries.size() != pack.entries.size())
        std::abort();
    for (size_t k = 0; k < pack.entries.size(); ++k)
        if (again.entries[k].value != pack.entries[k].value || again.entries[k].name != pack.entries[k].name)
            std::abort();
    return 0;
}
