/*
 * Turns a native call into a translated text and hands it to its family's step. The call's index
 * picks the family from one table, its offset in the block gives the number and kinds of the
 * extras, and the words after the key become the texts that fill the translation. Binding at
 * start-up and lookup at call time both read that table, so a changed row changes both.
 */
#include "natives/text_families.h"

#include "foundation/translation.h"
#include "natives/mission_text_natives.h"
#include "script/native_registration.h"
#include "script/script_handles.h"

#include <bit>
#include <string>

namespace {

constexpr int32_t kMaxExtras = 6;
constexpr uint32_t kBlockSize = 128;

using FamilyStep = void (*)(const SScriptNativeCall& call, const char* text);

struct STextFamily
{
    uint32_t first;
    uint32_t count;   // members with extras
    uint32_t keyWord; // argument word of the key: the mission object and the fixed ints come before it
    FamilyStep step;
};

// The ranges must not overlap, as the first match wins: 481 to 606, 607 to 732, 734 to 859 and
// 1009 to 1134. The form without extras would stand at offset 126, just past the 126 members.
const STextFamily kFamilies[] = {
    {481, 126, 1, &SetConsoleText2Step},
    {607, 126, 1, &AddBriefingStep}, // 733, the form without extras, is a native of its own
    {734, 126, 2, &RegisterGoalStep},
    {1009, 126, 2, &SetConsoleTextCol2Step},
};

const STextFamily* FamilyOf(uint32_t index)
{
    for (const STextFamily& family : kFamilies)
        if (index >= family.first && index < family.first + family.count)
            return &family;
    return nullptr;
}

} // namespace

uint32_t TextFamilyIndex(uint32_t first, int32_t extras, uint32_t pattern)
{
    const uint32_t members = 1u << extras;
    return first + kBlockSize - 2 * members + (members - 1 - pattern);
}

bool DecodeTextFamilyMember(uint32_t first, uint32_t index, STextFamilyMember& member)
{
    if (index < first || index - first >= kBlockSize - 1)
        return false;
    // The places left to the block's end lie in (2^n, 2^(n+1)] for the members of n extras.
    const uint32_t left = kBlockSize - (index - first);
    // Offset 122 leaves 6 places; 5 is three bits wide, giving 2 extras and 4 members, and the
    // pattern is 3 - (122 - 120) = 1.
    const int32_t extras = int32_t(std::bit_width(left - 1)) - 1;
    const uint32_t members = 1u << extras;
    member.extras = extras;
    member.pattern = members - 1 - (index - first - (kBlockSize - 2 * members));
    return true;
}

const char* IntToDecimal(int32_t value, char (&buffer)[12])
{
    char* p = buffer + sizeof buffer;
    *--p = '\0';
    // Unsigned, so that the smallest value has a magnitude too.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // Runs at least once, so that zero gives one digit instead of an empty text.
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    return p;
}

bool FormatTextFamilyText(const SScriptNativeCall& call, uint32_t keyWord, const STextFamilyMember& member,
                          CString& out)
{
    auto word = [&](uint32_t k) { return k < call.argCount ? call.args[k] : 0u; };
    std::string key;
    if (!ScriptHandles().ReadText(call.cpu, word(keyWord), key))
        return false;
    const int32_t extras = member.extras < 0 ? 0 : member.extras > kMaxExtras ? kMaxExtras : member.extras;
    char numbers[kMaxExtras][12];
    std::string strings[kMaxExtras];
    const char* args[kMaxExtras + 1] = {};
    for (int32_t k = 0; k < extras; ++k) {
        const uint32_t value = word(keyWord + 1 + uint32_t(k));
        // The first extra has the highest bit: with 2 extras and pattern 1, extra 0 is an int and
        // extra 1 a string.
        if ((member.pattern >> (extras - 1 - k)) & 1)
            args[k] = ScriptHandles().ReadText(call.cpu, value, strings[k]) ? strings[k].c_str() : nullptr;
        else
            args[k] = IntToDecimal(int32_t(value), numbers[k]);
    }
    // The entries of args point into numbers and strings, so both arrays must live until this call
    // returns.
    FormatTranslatedArgs(out, key.c_str(), args, size_t(extras));
    return true;
}

uint32_t NativeTextFamilyMember(const SScriptNativeCall& call)
{
    const STextFamily* family = FamilyOf(call.index);
    STextFamilyMember member;
    if (!family || !DecodeTextFamilyMember(family->first, call.index, member))
        return 0;
    CString text;
    if (FormatTextFamilyText(call, family->keyWord, member, text))
        family->step(call, text.c_str());
    return 0;
}

namespace {

const bool kFamiliesBound = [] {
    for (const STextFamily& family : kFamilies)
        for (uint32_t k = 0; k < family.count; ++k)
            BindScriptNative(family.first + k, &NativeTextFamilyMember);
    return true;
}();

} // namespace
