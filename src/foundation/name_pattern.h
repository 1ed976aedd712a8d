// Wildcard patterns over virtual names: "?" one character of a component, "*" a run inside one component,
// ">" a run across folders; "\" and "/" are the same separator and letters compare without regard to case.
#pragma once
#include <string>
#include <string_view>

bool MatchNamePattern(std::string_view name, std::string_view pattern);

// Byte-wise order used to sort the counted parts of unique names.
bool StringLess(std::string_view a, std::string_view b);

// Counts a text up by one from its last character ("9" wraps to "0" and carries). Answers false when the carry
// runs past the first character (the text is then all "0") or a character cannot be raised.
bool CountUpText(std::string& text);

inline bool IsNameSeparator(char c)
{
    return c == '\\' || c == '/';
}
