// The cached binary form of effect descriptions is read from data folders.
#include "foundation/byte_reader.h"
#include "scene/effects/effect_object.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CByteReader in(data, size);
    auto* effect = new CEffectObject("Fuzz");
    effect->Load(in);
    effect->Release();
    return 0;
}
