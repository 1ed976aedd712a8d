// Module files from anywhere: reading must never crash or over-allocate, and an image that passes validation
// must be safe to link, and one whose description records are sound safe to query (every patched word and every
// description read lies inside its block).
#include "script/script_image.h"
#include "foundation/memory_stream.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t WordAt(const std::vector<uint8_t>& bytes, uint64_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// What linking and the command queries do with a validated image, done on plain copies.
void LinkAndQuery(const CScriptImage& image)
{
    std::vector<uint8_t> code = image.code;
    for (uint32_t offset : image.relocations) {
        const uint32_t word = WordAt(code, offset) + 0x40000000;
        std::memcpy(code.data() + offset, &word, 4);
    }
    for (const SScriptNativeFixup& fixup : image.nativeFixups) {
        const uint32_t word = 0x11000 + fixup.nativeIndex * 8 - (0x10000000 + fixup.codeOffset + 4);
        std::memcpy(code.data() + fixup.codeOffset, &word, 4);
    }
    std::vector<uint8_t> instance(image.instanceSize > 0x10000 ? 0 : image.instanceSize);
    volatile size_t sum = 0;
    for (uint32_t index = 0; index < image.eventRows.size(); ++index) {
        const SScriptEventRow& row = image.eventRows[index];
        if (!row.handler) {
            continue;
        }
        sum = sum + code[row.handler];
        if (!image.IsDescriptionSound(index)) {
            continue;
        }
        const uint32_t count = WordAt(image.staticData, row.description);
        const uint32_t variable = WordAt(image.staticData, uint64_t(row.description) + 4);
        if ((count || variable) && !instance.empty()) {
            sum = sum + WordAt(instance, variable);
        }
        const uint32_t label = WordAt(image.staticData, uint64_t(row.description) + 16);
        sum = sum + std::strlen(reinterpret_cast<const char*>(image.staticData.data()) + label + 4);
        for (uint64_t i = 0; i <= count && i < 64; ++i) {
            const uint32_t text = WordAt(image.staticData, uint64_t(row.description) + 20 + 4 * i);
            sum = sum + std::strlen(reinterpret_cast<const char*>(image.staticData.data()) + text + 4);
        }
    }
    for (uint32_t handler : image.stateHandlers) {
        sum = sum + code[handler];
    }
    for (uint32_t handler : image.functionHandlers) {
        if (handler) {
            sum = sum + code[handler];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    void* block = bytes.data();
    int32_t blockSize = static_cast<int32_t>(size);
    CMemoryStream stream(&block, &blockSize, kStreamRead);
    CScriptImage image;
    std::string error;
    if (!image.ReadImage(stream, error)) {
        return 0;
    }
    if (image.Validate(kScriptNativeCount, error)) {
        LinkAndQuery(image);
    }
    // What was read writes back to the same bytes.
    void* out = nullptr;
    int32_t outSize = 0;
    {
        CMemoryStream writer(&out, &outSize, kStreamWrite);
        image.WriteImage(writer);
        writer.Close();
    }
    const size_t used = static_cast<size_t>(stream.GetPosition());
    if (static_cast<size_t>(outSize) != used || std::memcmp(out, data, used) != 0) {
        std::abort();
    }
    std::free(out);
    return 0;
}
