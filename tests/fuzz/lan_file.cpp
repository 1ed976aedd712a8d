// Language files come from the data folders: loading any bytes must never crash, hang or over-allocate, whether
// read from memory or through an archive over a stream as the program reads them.
#include "foundation/archive.h"
#include "foundation/language_file.h"
#include "foundation/memory_stream.h"
#include "foundation/translation.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTranslationMap map;
    CMemoryLanguageSource source(data, size);
    LoadLanguageFile(source, map);

    std::vector<uint8_t> copy(data, data + size);
    void* block = copy.data();
    int32_t blockSize = static_cast<int32_t>(copy.size());
    {
        CArchive archive(new CMemoryStream(&block, &blockSize, kStreamRead));
        if (archive.IsUsable())
            LoadLanguageFile(archive);
        archive.Close();
    }
    TheTranslationMap().Clear();
    return 0;
}
