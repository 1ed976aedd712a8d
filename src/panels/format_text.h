// Texts from the language files that serve as printf formats. A language file is data anyone may replace, so a
// format is never handed to the C library as it stands: its conversions are checked against the arguments the
// code passes (integers and texts, in order) and a format that does not match shows its key instead.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <initializer_list>
#include <span>

// One printf argument: a 32-bit integer or a text.
struct FormatArg
{
    FormatArg(int32_t v) : isText(false), number(v) {}
    FormatArg(const char* t) : isText(true), text(t != nullptr ? t : "") {}
    FormatArg(const CString& t) : isText(true), text(t.c_str()) {}

    bool isText;
    int32_t number = 0;
    const char* text = "";
};

// Formats into out when every conversion of the format takes the next argument of its kind (d i u o x X c for
// integers, s for texts; flags, width and precision as digits) and "%%" stands for itself. A text may leave
// trailing arguments unused, as printf allows. Anything else ("%n", "*", length modifiers, a text where an
// integer is passed, too few arguments) answers false and leaves out unchanged.
bool FormatChecked(CString& out, const char* format, std::span<const FormatArg> args);

// The key translated and used as the format of the arguments; a format that does not fit them gives the key.
void FormatTranslatedPrintf(CString& out, const char* key, std::initializer_list<FormatArg> args);
