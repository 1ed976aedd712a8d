/*
 * Walks a text line by line, splits each line into words and hands them to the caller's function,
 * stopping at the first refusal. A reason set by either the split or the function ends the read.
 * Number is there for the functions to turn their words into values.
 */
#include "platform/description_reader.h"

#include <cstdlib>

namespace plat {

bool DescriptionReader::Read(const std::string& text, const Statement& statement, std::string* error) const
{
    std::vector<std::string> words;
    size_t start = 0;
    int lineNumber = 0;
    // Also runs when start equals the size: a text ending in a newline gives one last empty line,
    // which has no words and is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++lineNumber;
        std::string why;
        if (!Split(text.substr(start, end - start), words))
            why = rules_.badQuote;
        else if (!words.empty())
            statement(words, why);
        if (!why.empty()) {
            if (error != nullptr)
                *error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool DescriptionReader::Split(const std::string& line, std::vector<std::string>& words) const
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char ch = line[i];
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
        } else if (ch == '#') {
            // Starts a comment between words; inside an unquoted word, as in a#b, it is an
            // ordinary character.
            break;
        } else if (ch == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos || close - i - 1 > rules_.longestQuote)
                return false;
            // An empty pair of quotes still gives a word, an empty one.
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool DescriptionReader::Number(const std::string& word, uint32_t& out, uint32_t limit) const
{
    // strtoull would accept a minus sign and wrap the value round to a huge one.
    if (word.empty() || word[0] == '-' || (word[0] == '+' && !rules_.plusSign))
        return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 0);
    // A number too large for strtoull comes back as its maximum, which is above any 32-bit limit
    // and so refused.
    if (end == nullptr || *end != '\0' || value > limit)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

} // namespace plat
