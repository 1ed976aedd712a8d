/*
 * Reads numbers typed at the console and matches help patterns. ParseConsoleInteger keeps the sign
 * and a 64-bit magnitude apart, and two conversion functions narrow that pair to 32 bits, each
 * with its own rule for values out of range. ParseNumberList uses the signed conversion for its
 * comma-separated fields.
 */
#include "foundation/console_line.h"

#include <cctype>
#include <cstdint>

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool ConsoleLineIsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

const char* ParseConsoleInteger(const char* text, ConsoleInteger& out)
{
    out = {};
    const char* p = text;
    if (*p == '+' || *p == '-') {
        out.negative = *p == '-';
        ++p;
    }
    int base = 10;
    // Without a hexadecimal digit after it, "0x" is no prefix: "0xg" falls to the octal branch,
    // reads the 0 and stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    const char* digits = p;
    while (DigitValue(*p) < base) {
        uint64_t d = static_cast<uint64_t>(DigitValue(*p));
        // Tested before multiplying, since the product could wrap; once at UINT64_MAX the value
        // stays there while further digits are consumed.
        if (out.magnitude > (UINT64_MAX - d) / static_cast<uint64_t>(base))
            out.magnitude = UINT64_MAX;
        else
            out.magnitude = out.magnitude * static_cast<uint64_t>(base) + d;
        ++p;
    }
    return p == digits ? text : p;
}

int32_t ConsoleIntegerToInt(const ConsoleInteger& value)
{
    // 2147483648 has no positive int32_t form to negate, so it goes straight to INT32_MIN.
    if (value.negative)
        return value.magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(value.magnitude);
    return value.magnitude >= 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(value.magnitude);
}

uint32_t ConsoleIntegerToDword(const ConsoleInteger& value)
{
    // The limit comes before the sign: -1 gives 0xFFFFFFFF by wrapping, -5000000000 by saturation.
    if (value.magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    uint32_t v = static_cast<uint32_t>(value.magnitude);
    return value.negative ? 0u - v : v;
}

const char* ParseNumberList(const char* text, int n, int32_t* values)
{
    const char* p = text;
    int field = 0;
    while (field < n) {
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            ConsoleInteger number;
            const char* end = ParseConsoleInteger(p, number);
            // A number that runs into another character, as in "12x", is not stored, and the
            // position returned is its first digit.
            if (*end != '\0' && !ConsoleLineIsBlank(*end) && *end != ',')
                return p;
            values[field] = ConsoleIntegerToInt(number);
            p = end;
            while (ConsoleLineIsBlank(*p))
                ++p;
        } else if (*p == ',') {
            // "5,,7" with n = 3 stores 5 and 7 and leaves values[1] alone.
            ++p;
            while (ConsoleLineIsBlank(*p))
                ++p;
            ++field;
        } else {
            break;
        }
    }
    return p;
}

// One pass with a single way back to the last "*": a run of stars cannot make a typed pattern take
// exponential time, and the answer is the one trying every split would give.
bool MatchPattern(const char* pattern, const char* name)
{
    const char* star = nullptr; // the pattern after the last "*" met
    const char* resume = name;  // where that "*" would take its next character from
    while (*name != '\0') {
        if (*pattern == '*') {
            star = ++pattern;
            resume = name;
        } else if (*pattern != '\0' && (*pattern == '?' || Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Let the last star take one more character and retry: "a*bc" against "abxbc" fails at
            // x, then matches from the second b.
            pattern = star;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up: "*" takes nothing, and so does "?".
    while (*pattern == '*' || *pattern == '?')
        ++pattern;
    return *pattern == '\0';
}
