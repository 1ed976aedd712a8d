#include "panels/wrap_text.h"

#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <string>
#include <vector>

namespace {

const CBitmapFont& NoFont()
{
    static const CBitmapFont font{};
    return font;
}

int32_t Measure(const std::string& text, const CBitmapFont& font, uint32_t flags)
{
    return LayoutText(text.c_str(), flags, font, -1).width;
}

void TrimBlanks(std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    s.erase(0, first);
    s.erase(s.find_last_not_of(' ') + 1);
}

} // namespace

const CBitmapFont* LookFont(CScheme* look)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    return s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
}

int32_t WrapText(CString& text, int32_t maxWidth, CScheme* look, int32_t maxLines, int32_t layoutFlag)
{
    return WrapTextInFont(text, maxWidth, LookFont(look), maxLines, layoutFlag);
}

int32_t WrapTextInFont(CString& text, int32_t maxWidth, const CBitmapFont* fontOrNone, int32_t maxLines,
                       int32_t layoutFlag)
{
    const CBitmapFont& font = fontOrNone != nullptr ? *fontOrNone : NoFont();
    const uint32_t flags = layoutFlag != 0 ? kTextTags : 0;
    std::string rest = text.c_str();
    if (Measure(rest, font, flags) <= maxWidth)
        return 1;

    TrimBlanks(rest);
    std::vector<std::string> words;
    for (size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ')) {
        words.push_back(rest.substr(0, blank));
        rest.erase(0, blank + 1);
        rest.erase(0, rest.find_first_not_of(' '));
    }
    if (!rest.empty())
        words.push_back(rest);

    std::string out;
    int32_t lineWidth = 0;
    int32_t lines = 1;
    const int32_t space = font.SpaceWidth();
    // A piece goes on the current line when it fits, or once the line cap is reached; else on a new line.
    auto place = [&](const std::string& piece, int32_t width) {
        const bool first = lineWidth < 1;
        const bool capped = maxLines != -1 && lines >= maxLines;
        if (lineWidth + width + (first ? 0 : space) <= maxWidth || capped) {
            if (!first) {
                out += ' ';
                lineWidth += space;
            }
            out += piece;
            lineWidth += width;
        } else {
            if (!out.empty()) {
                ++lines;
                out += '\n';
            }
            out += piece;
            lineWidth = width;
        }
    };
    for (const std::string& word : words) {
        const size_t newline = word.find('\n');
        if (newline == std::string::npos) {
            place(word, Measure(word, font, flags));
            continue;
        }
        const std::string head = word.substr(0, newline);
        const std::string tail = word.substr(newline + 1);
        place(head, Measure(head, font, flags));
        ++lines;
        out += '\n';
        out += tail;
        lineWidth = Measure(tail, font, flags);
    }
    text = out.c_str();
    return lines;
}
