// Names compared without regard to case. Only A to Z fold, never by locale, so every machine orders and
// matches names the same way.
#pragma once
#include <string>
#include <string_view>

namespace plat {

constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b);
// Byte order of the folded names; a name sorts before the longer names it begins.
bool LessNoCase(std::string_view a, std::string_view b);
std::string LowerCopy(std::string_view s);

// The program's 8-bit code page is Latin-1. Characters without a Latin-1 form (and zeros, and broken sequences)
// become '?'.
std::string Utf8FromLatin1(std::string_view latin1);
std::string Latin1FromUtf8(std::string_view utf8);

} // namespace plat
