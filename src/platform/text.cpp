/*
 * Compares and folds names byte by byte and converts text between Latin-1 and UTF-8. The functions
 * keep no state, and those that change text return a new string.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace plat {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool LessNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

std::string LowerCopy(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string Utf8FromLatin1(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8.push_back(char(c));
        } else {
            // The first byte carries the top two bits and the second the low six: 0xE9 becomes
            // 0xC3 0xA9.
            utf8.push_back(char(0xC0 | c >> 6));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

std::string Latin1FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        size_t n = 1;
        uint32_t code = c;
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        else if (c >= 0x80)
            code = '?'; // a stray continuation byte
        if (n > 1) {
            // A sequence cut off by the end of the text gives a single '?'.
            if (i + n > utf8.size()) {
                out.push_back('?');
                break;
            }
            // Keeps the first byte's payload bits. For 0xC3 the mask is 0x1F, leaving 3; a
            // following 0xA9 then makes 3 << 6 | 0x29, which is 0xE9.
            code = c & (0x7Fu >> n);
            for (size_t k = 1; k < n; ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                if ((next & 0xC0) != 0x80) {
                    code = 0x100; // broken: no Latin-1 form
                    // Steps over only the bytes accepted so far, so the one that broke the
                    // sequence is read afresh: 0xC3 0x41 gives "?A".
                    n = k;
                    break;
                }
                code = code << 6 | (next & 0x3F);
            }
        }
        out.push_back(code != 0 && code <= 0xFF ? char(code) : '?');
        i += n;
    }
    return out;
}

} // namespace plat
