#include "panels/wrap_text.h"

#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <algorithm>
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

// What a left-aligned label draws of a line: its measure counts half a blank after the text and the shadow, which
// may run past the label's edge without cutting a letter ("Harvester" whole in an icon the measure says it is a
// few pixels too wide for).
int32_t DrawnWidth(const std::string& text, const CBitmapFont& font)
{
    return Measure(text, font, 0) - (font.SpaceWidth() - font.SpaceWidth() / 2) - font.ShadowX();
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

int32_t BreakWideWords(CString& text, int32_t maxWidth, CScheme* look)
{
    return BreakWideWordsInFont(text, maxWidth, LookFont(look));
}

int32_t BreakWideWordsInFont(CString& text, int32_t maxWidth, const CBitmapFont* fontOrNone)
{
    const CBitmapFont& font = fontOrNone != nullptr ? *fontOrNone : NoFont();
    std::string rest = text.c_str(), out;
    int32_t lines = 1;
    bool changed = false;
    auto newLine = [&] {
        out += '\n';
        ++lines;
    };
    while (true) {
        const size_t end = rest.find('\n');
        std::string line = rest.substr(0, end);
        while (line.size() > 1 && DrawnWidth(line, font) > maxWidth) {
            // The longest head that fits with a hyphen after it; a head ending in a hyphen or a blank of its own
            // needs none.
            size_t cut = 0;
            for (size_t n = 1; n < line.size(); ++n) {
                const char last = line[n - 1];
                const std::string head = line.substr(0, n) + (last == '-' || last == ' ' ? "" : "-");
                if (DrawnWidth(head, font) > maxWidth)
                    break;
                cut = n;
            }
            // Back to a hyphen the word has, when one lies in the head.
            const size_t hyphen = cut > 1 ? line.rfind('-', cut - 1) : std::string::npos;
            if (hyphen != std::string::npos && hyphen > 0)
                cut = hyphen + 1;
            // Not even one character fits with a hyphen: one character a line, without.
            const bool mark = cut > 0;
            cut = std::max<size_t>(cut, 1);
            std::string head = line.substr(0, cut);
            if (head.back() == ' ')
                head.pop_back();
            else if (mark && head.back() != '-')
                head += '-';
            out += head;
            newLine();
            line.erase(0, cut);
            const size_t next = line.find_first_not_of(' ');
            line.erase(0, next == std::string::npos ? line.size() : next);
            changed = true;
        }
        out += line;
        if (end == std::string::npos)
            break;
        newLine();
        rest.erase(0, end + 1);
    }
    if (changed)
        text = out.c_str();
    return lines;
}
