// A translated text used as a printf format comes from a replaceable language file: whatever its conversions,
// formatting an integer and a text with it must never read or write past what it was given.
#include "panels/format_text.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string format(reinterpret_cast<const char*>(data), size);
    const FormatArg args[] = {FormatArg(int32_t(size)), FormatArg("text"), FormatArg(-1)};
    CString out;
    FormatChecked(out, format.c_str(), args);
    return 0;
}
