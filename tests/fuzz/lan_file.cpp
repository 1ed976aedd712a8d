// Language files come from the data folders: loading any bytes must never crash, hang or over-allocate.
#include "foundation/language_file.h"
#include "foundation/translation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTranslationMap map;
    CMemoryLanguageSource source(data, size);
    LoadLanguageFile(source, map);
    return 0;
}
