// A side's analysis comes back from saved games made on other machines: its designs, research lists and mask.
// The input is read through the object archive as the player reads it; whatever loads is saved, loaded from
// that and saved once more, and both saves must be the same bytes.
#include "ai/ai_analysis.h"
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "fuzz/fuzz_archive.h"
#include "players/player.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

CAIAnalysis* Read(const uint8_t* data, size_t size)
{
    void* block = std::malloc(size + 1);
    std::memcpy(block, data, size);
    int32_t length = int32_t(size);
    CAIAnalysis* analysis = nullptr;
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        reader.ReadObjectAs(analysis, CAIAnalysis::kClassId);
    }
    std::free(block);
    return analysis;
}

// The analysis does not own its player; one the input brought along is the harness's to free.
void Drop(CAIAnalysis* analysis)
{
    if (!analysis)
        return;
    CPlayer* player = analysis->player;
    analysis->player = nullptr;
    FuzzDrop(analysis);
    delete player;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CAIAnalysis* analysis = Read(data, size);
    if (analysis) {
        const std::vector<uint8_t> first = FuzzSaveObject(analysis);
        CAIAnalysis* copy = Read(first.data(), first.size());
        if (!copy || FuzzSaveObject(copy) != first)
            std::abort();
        Drop(copy);
    }
    Drop(analysis);
    return 0;
}
