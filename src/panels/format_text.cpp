/*
 * Formats a translated text by checking and printing one conversion at a time, so the C library
 * receives a short spec whose letter already matches its argument. The pieces gather in a local
 * string that reaches the caller's text only after the last one has passed, so a refusal halfway
 * leaves no partial result. The translating entry point runs the same check and falls back to the
 * key.
 */
#include "panels/format_text.h"

#include "foundation/translation.h"

#include <cstdio>
#include <string>

namespace {

bool IsIntConversion(char c)
{
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c';
}

bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits; widths past four digits are refused so one conversion cannot ask for gigabytes.
bool ReadDigits(const char*& p)
{
    // No digits at all also passes, since width and precision are optional; "%1234d" passes and
    // "%12345d" does not.
    int count = 0;
    while (IsDigit(*p)) {
        ++p;
        if (++count > 4)
            return false;
    }
    return true;
}

} // namespace

bool FormatChecked(CString& out, const char* format, std::span<const FormatArg> args)
{
    if (format == nullptr)
        return false;
    std::string result;
    size_t next = 0;
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            result += '%';
            ++p;
            continue;
        }
        while (IsFlag(*p))
            ++p;
        if (!ReadDigits(p))
            return false;
        if (*p == '.') {
            ++p;
            if (!ReadDigits(p))
                return false;
        }
        const char conversion = *p;
        const bool wantsText = conversion == 's';
        // A lone "%" at the end of the format arrives here with the terminator as its conversion
        // and is refused.
        if (!wantsText && !IsIntConversion(conversion))
            return false;
        if (next >= args.size() || args[next].isText != wantsText)
            return false;
        ++p;
        // The conversion is now known to be plain: flags, digits and one letter that matches its argument.
        const std::string spec(start, size_t(p - start));
        const FormatArg& arg = args[next++];
        // The first call measures and the second writes. The buffer has one byte more for the
        // terminator, which the resize cuts off again.
        const int length = wantsText ? std::snprintf(nullptr, 0, spec.c_str(), arg.text)
                                     : std::snprintf(nullptr, 0, spec.c_str(), arg.number);
        if (length < 0)
            return false;
        std::string piece(size_t(length) + 1, '\0');
        if (wantsText)
            std::snprintf(piece.data(), piece.size(), spec.c_str(), arg.text);
        else
            std::snprintf(piece.data(), piece.size(), spec.c_str(), arg.number);
        piece.resize(size_t(length));
        result += piece;
    }
    out = result.c_str();
    return true;
}

void FormatTranslatedPrintf(CString& out, const char* key, std::initializer_list<FormatArg> args)
{
    const CString format = TranslateKey(key);
    if (!FormatChecked(out, format.c_str(), std::span<const FormatArg>(args.begin(), args.size())))
        out = key;
}
