// The text families of the mission natives: natives that build one text from a text key and up to six extra
// arguments, each an int or a string, one native for every pattern of argument kinds. A family's members stand
// in one run of native indexes; the member reads its own pattern from its index, so one host function serves
// all of them.
#pragma once
#include "foundation/string.h"
#include "script/native_table.h"

#include <cstdint>

// A member: n extra arguments; bit (n - 1 - k) of the pattern is 1 when extra k is a string.
struct STextFamilyMember
{
    int32_t extras = 0;
    uint32_t pattern = 0;
};

// Members run from six extras down to the fewest, and within one count from all strings to all ints, so the
// member of n extras and pattern v sits at first + 128 - 2^(n+1) + (2^n - 1 - v).
uint32_t TextFamilyIndex(uint32_t first, int32_t extras, uint32_t pattern);
// The member at `index` of the block starting at `first`; false outside the block's 127 places.
bool DecodeTextFamilyMember(uint32_t first, uint32_t index, STextFamilyMember& member);

// The decimal text of value in the caller's buffer (the smallest value takes all 11 characters); answers it.
const char* IntToDecimal(int32_t value, char (&buffer)[12]);

// The shared step of every member with extras: reads the key at argument word `keyWord` and the extras after
// it, and fills `out` with the key's translation, its placeholders filled from the extras. False, with nothing
// done, when the key is null (or names no readable text).
bool FormatTextFamilyText(const SScriptNativeCall& call, uint32_t keyWord, const STextFamilyMember& member,
                          CString& out);

// The host function of every family member.
uint32_t NativeTextFamilyMember(const SScriptNativeCall& call);
