/*
 * Matches names against wildcard patterns, orders strings by byte value and counts a text up in
 * place. The matcher walks name and pattern together one character at a time and recurses only at
 * a wildcard with more pattern after it, trying the places where the run could end. Nothing is
 * kept between calls.
 */
#include "foundation/name_pattern.h"

namespace {

char Upper(char c)
{
    // Only ASCII letters are folded, so the result does not depend on the locale and other bytes
    // must match exactly.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool IsWildcardRun(char c)
{
    return c == '*' || c == '>';
}

bool MatchFrom(std::string_view name, std::string_view pattern)
{
    while (!pattern.empty()) {
        char p = pattern[0];
        if (IsWildcardRun(p)) {
            size_t run = 1;
            while (run < pattern.size() && IsWildcardRun(pattern[run]))
                ++run;
            // Adjacent wildcards act as one run, which crosses folders when its first or last
            // character is ">".
            bool deep = pattern[0] == '>' || pattern[run - 1] == '>';
            std::string_view rest = pattern.substr(run);
            if (rest.empty()) {
                if (deep)
                    return true;
                return name.find_first_of("\\/") == std::string_view::npos;
            }
            char first = rest[0];
            // The positions tried stop before the end of the name: a wildcard followed by more pattern never
            // matches an empty remainder.
            for (size_t i = 0; i < name.size(); ++i) {
                char c = name[i];
                if (first == '?') {
                    if (MatchFrom(name.substr(i), rest))
                        return true;
                } else if (IsNameSeparator(first)) {
                    // The scan goes on after a separator that fails, so "*\c" matches "a\b\c" at
                    // the second one.
                    if (IsNameSeparator(c) && MatchFrom(name.substr(i), rest))
                        return true;
                } else if (deep) {
                    if (Upper(c) == Upper(first) && MatchFrom(name.substr(i), rest))
                        return true;
                } else {
                    // "*" before an ordinary character never passes a separator.
                    if (IsNameSeparator(c))
                        return false;
                    if (MatchFrom(name.substr(i), rest))
                        return true;
                }
            }
            return false;
        }
        if (name.empty())
            return false;
        char c = name[0];
        if (IsNameSeparator(p)) {
            if (!IsNameSeparator(c))
                return false;
        } else if (p == '?') {
            if (IsNameSeparator(c))
                return false;
        } else if (Upper(c) != Upper(p)) {
            return false;
        }
        name.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    return name.empty();
}

} // namespace

bool MatchNamePattern(std::string_view name, std::string_view pattern)
{
    return MatchFrom(name, pattern);
}

bool StringLess(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, bytes from 0x80 up sort after ASCII whatever the signedness of
        // char.
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool CountUpText(std::string& text)
{
    for (size_t i = text.size(); i-- > 0;) {
        // "a19" becomes "a20": the 9 turns to 0 and the carry raises the 1. On failure the nines
        // already passed stay zeros.
        if (text[i] == '9') {
            text[i] = '0';
            continue;
        }
        if (static_cast<unsigned char>(text[i]) == 0xFF)
            return false;
        text[i] = char(static_cast<unsigned char>(text[i]) + 1);
        return true;
    }
    return false;
}
