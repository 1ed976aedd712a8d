// Translations and script arguments of the text families: any translated text with any mix of int, string and
// null arguments must format without crashing, reading out of bounds or growing without limit.
// Input: a control byte (bits 0-2 the extra count mod 7, bit 3: the translation is itself the key, not in the
// map), a pattern byte (string = 1, first extra the highest of the count's bits), then fields split by zero
// bytes: the translation, then one field for each extra (an int extra takes the field's first four bytes, little
// endian, each XOR 0x55 so that 0x55 stands for a zero byte and missing bytes are zero; a string extra takes the
// field; a field of the single byte 1 is a null string).
#include "foundation/translation.h"
#include "natives/text_families.h"
#include "script/script_handles.h"
#include "script/script_machine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t extras = (data[0] & 7) % 7;
    const bool keyIsText = (data[0] & 8) != 0;
    const uint32_t pattern = data[1] & ((1u << extras) - 1);
    std::vector<std::string> fields(1);
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += char(data[i]);
    }
    fields.resize(size_t(extras) + 1);

    SetTranslateHook(&TranslateFromMapHook);
    const std::string& translation = fields[0];
    const char* key = "translateFuzzKey";
    if (keyIsText)
        key = translation.c_str();
    else
        TheTranslationMap().Set(key, CString(translation.c_str(), int32_t(translation.size())));

    std::vector<uint32_t> words{0, ScriptHandles().FromText(key)};
    size_t room = translation.size();
    for (int32_t k = 0; k < extras; ++k) {
        const std::string& field = fields[size_t(k) + 1];
        if ((pattern >> (extras - 1 - k)) & 1) {
            words.push_back(field == "\x01" ? 0 : ScriptHandles().FromText(field));
            room += field.size() + 6;
        } else {
            uint8_t bytes[4] = {0x55, 0x55, 0x55, 0x55};
            std::memcpy(bytes, field.data(), field.size() < 4 ? field.size() : 4);
            uint32_t value = 0;
            for (int b = 3; b >= 0; --b)
                value = value << 8 | uint32_t(bytes[b] ^ 0x55);
            words.push_back(value);
            room += 11;
        }
    }
    const SScriptNativeCall call{ScriptCpu(), 0, words.data(), uint32_t(words.size())};
    STextFamilyMember member;
    member.extras = extras;
    member.pattern = pattern;
    CString out;
    if (!FormatTextFamilyText(call, 1, member, out))
        std::abort(); // the key is never null here
    // A placeholder takes at least four characters and gives at most its longest argument (or "<null>").
    if (size_t(out.GetLength()) > translation.size() * (room + 6) + 1)
        std::abort();
    // A text without a placeholder's opening comes out as it went in.
    if (translation.find('<') == std::string::npos && std::string(out.c_str(), size_t(out.GetLength())) != translation)
        std::abort();
    TheTranslationMap().Clear();
    return 0;
}
