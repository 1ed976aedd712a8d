// The subtitles file comes from the data folders: any bytes must be read without crashing, hanging or reading
// past a line, for the video named in the first line of the input and for a fixed name.
#include "sound/subtitles.h"
#include "foundation/memory_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void ReadFor(const std::vector<uint8_t>& bytes, const char* name)
{
    std::vector<uint8_t> copy(bytes);
    void* block = copy.data();
    int32_t size = static_cast<int32_t>(copy.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    std::vector<SubtitleEntry> entries;
    if (!ReadSubtitles(stream, name, entries) && !entries.empty())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    ReadFor(bytes, "intro");
    std::string firstName;
    for (size_t i = 0; i < size && data[i] != '\n' && data[i] != 0 && firstName.size() < 64; ++i)
        firstName.push_back(static_cast<char>(data[i]));
    ReadFor(bytes, firstName.size() > 9 ? firstName.c_str() + 9 : "");
    return 0;
}
