// Texture files come from data folders and mods; every input is read as a ".tex" file with the JPEG library
// bound, so JPEG payloads reach the decoder too.
#include "scene/texture/texture_file.h"
#include "foundation/memory_stream.h"
#include "render/library_binding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int loaded = LoadJpegLibrary("ijl10.dll");
    (void)loaded;
    if (size > (1u << 24))
        return 0;
    void* block = const_cast<uint8_t*>(data);
    int32_t length = static_cast<int32_t>(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    TextureImageArray images;
    int32_t counts[3];
    ReadTextureStream(images, stream, counts);
    return 0;
}
