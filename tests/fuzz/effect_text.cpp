// Effect descriptions come from data folders and mods.
#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh/mesh_text.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> text(data, data + size);
    text.push_back(0); // the stream needs a block even for an empty input
    void* block = text.data();
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    ReadMeshLine(stream);
    auto* effect = new CEffectObject("Fuzz");
    if (effect->ReadEffectFile(stream)) {
        // Whatever the text reader accepts, the cached form must hold.
        CByteWriter out;
        effect->Save(out);
        auto* back = new CEffectObject("Back");
        CByteReader in(out.bytes().data(), out.bytes().size());
        if (!back->Load(in))
            std::abort();
        back->Release();
    }
    effect->Release();
    return 0;
}
