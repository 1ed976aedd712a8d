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

} // namespace plat
