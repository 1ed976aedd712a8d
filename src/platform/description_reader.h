// The line-by-line text form in which the stand-in graphics boards and display machines are described: words
// split on blanks, a "quoted text" one word, '#' starting a comment. Each kind of description keeps its own
// statements; this reads the lines, the words and the numbers for all of them, within bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class DescriptionReader
{
public:
    struct Rules
    {
        size_t longestQuote = SIZE_MAX;          // a longer quoted text refuses its line
        bool plusSign = true;                    // whether a number may be written "+5"
        const char* badQuote = "unclosed quote"; // what a refused quote is called in the error
    };
    // Takes the words of one line and fills `why` when it refuses them.
    using Statement = std::function<void(const std::vector<std::string>& words, std::string& why)>;

    // constexpr so that a reader at namespace scope is ready before any static constructor parses with it.
    constexpr explicit DescriptionReader(const Rules& rules) : rules_(rules) {}

    // Every non-empty line's words to `statement`; false at the first refused line, with "line N: why" in `error`.
    bool Read(const std::string& text, const Statement& statement, std::string* error = nullptr) const;
    // False for an unclosed or overlong quote.
    bool Split(const std::string& line, std::vector<std::string>& words) const;
    // A whole unsigned number in decimal, 0x hex or 0 octal, no greater than `limit`.
    bool Number(const std::string& word, uint32_t& out, uint32_t limit = UINT32_MAX) const;

private:
    Rules rules_;
};

} // namespace plat
