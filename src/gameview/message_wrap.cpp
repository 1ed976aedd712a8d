/*
 * Breaks a message into lines by measuring it one step at a time, where a step is a plain
 * character, an escaped bracket or a whole colour code of no width. Text gathers in a current line
 * that remembers the place after its last blank; when the line grows too wide, it is cut there and
 * the rest moves down. Each new line begins with the indentation and the colour still active,
 * which is found by searching the finished line backwards.
 */
#include "gameview/message_lines.h"

#include "ui/bitmap_font.h"

namespace {

// The length of a colour code ("<0x...>" or "<*>") starting at text[i], else 0.
size_t ColourCodeLength(const std::string& text, size_t i)
{
    if (text[i] != '<' || i + 1 >= text.size())
        return 0;
    const bool colour = text.compare(i + 1, 2, "0x") == 0 || text[i + 1] == '*';
    if (!colour)
        return 0;
    // The digits are not checked, only the closing bracket: "<0xff00ff>" gives 10, while an
    // unclosed code gives 0 and is measured as plain characters.
    const size_t close = text.find('>', i + 1);
    return close == std::string::npos ? 0 : close - i + 1;
}

// What the character sequence at text[i] adds to a line: its width and how many characters it spans.
struct Step
{
    int32_t width;
    size_t length;
};

Step Measure(const std::string& text, size_t i, const CBitmapFont& font)
{
    // Tested before the colour codes, so a doubled bracket is never taken for the start of one. It
    // is as wide as a single bracket and spans a directly following ">" too.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '<') {
        const size_t length = i + 2 < text.size() && text[i + 2] == '>' ? 3 : 2;
        return {font.Width('<'), length};
    }
    if (const size_t code = ColourCodeLength(text, i))
        return {0, code};
    // The cast keeps characters above 127 from turning negative where char is signed.
    return {font.Width(static_cast<unsigned char>(text[i])), 1};
}

int32_t Width(const std::string& text, const CBitmapFont& font)
{
    int32_t width = 0;
    for (size_t i = 0; i < text.size();) {
        const Step step = Measure(text, i, font);
        width += step.width;
        i += step.length;
    }
    return width;
}

bool IsEscapedNewline(const std::string& text, size_t i)
{
    return text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
}

bool IsLiteralNewline(const std::string& text, size_t i)
{
    return text[i] == '\\' && i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'n';
}

} // namespace

int32_t FindLastColourCode(const std::string& line, std::string& code)
{
    code.clear();
    for (size_t i = line.size(); i-- > 0;) {
        if (line[i] != '<' || (i > 0 && line[i - 1] == '<'))
            continue;
        const size_t length = ColourCodeLength(line, i);
        if (length == 0)
            continue;
        // A reset as the last code leaves the string empty, so no older colour is carried on.
        if (line[i + 1] != '*')
            code = line.substr(i, length);
        return 1;
    }
    return 0;
}

int32_t WrapMessageText(const char* text, int32_t width, int32_t indent, const CBitmapFont* font,
                        std::vector<std::string>& lines)
{
    lines.clear();
    if (!text || !font)
        return 0;
    const std::string all = text;
    // A text with a backslash and "n" takes the long way even when it fits, since the loop must
    // break there or shorten the literal form.
    if (Width(all, *font) <= width && all.find("\\n") == std::string::npos) {
        lines.push_back(all);
        return 1;
    }

    // The speaker's name and colon hang out in front; later lines start under the words after them.
    size_t start = 0;
    int32_t startWidth = 0;
    std::string indentation;
    const size_t colon = all.find(':');
    if (indent && colon != std::string::npos && colon + 1 < all.size()) {
        // For "Name: words" the colon is at 4 and the words start at 6.
        start = colon + 1 + (all[colon + 1] == ' ' ? 1 : 0);
        startWidth = Width(all.substr(0, start), *font);
        const int32_t blank = font->SpaceWidth() > 0 ? font->SpaceWidth() : 1;
        // Rounded down to whole blanks: a name 50 wide with blanks of 4 gives 12 blanks, or 48.
        indentation.assign(size_t(startWidth / blank), ' ');
        // An indentation over two fifths of the width is dropped: at a width of 200, 80 stays and
        // 84 goes.
        if (Width(indentation, *font) * 5 > width * 2) {
            start = 0;
            startWidth = 0;
            indentation.clear();
        }
    }
    const int32_t indentWidth = Width(indentation, *font);

    std::string line = all.substr(0, start);
    int32_t lineWidth = startWidth;
    size_t breakAt = std::string::npos;
    auto newLine = [&](std::string done) {
        std::string code;
        FindLastColourCode(done, code);
        lines.push_back(std::move(done));
        line = indentation + code;
        lineWidth = indentWidth;
        breakAt = std::string::npos;
    };
    for (size_t i = start; i < all.size();) {
        // All three characters are taken together, or the second backslash and the "n" would be
        // read as a forced break.
        if (IsLiteralNewline(all, i)) {
            line += "\\n";
            lineWidth += font->Width('\\') + font->Width('n');
            i += 3;
        } else if (IsEscapedNewline(all, i)) {
            newLine(line);
            i += 2;
            continue;
        } else {
            const Step step = Measure(all, i, *font);
            line.append(all, i, step.length);
            lineWidth += step.width;
            if (all[i] == ' ')
                breakAt = line.size();
            i += step.length;
        }
        // With 10 per character and a width of 60, "abcd efg" overflows at "f": "abcd " is
        // finished and "ef" moves down. A line without a blank to cut at runs on past the width.
        if (lineWidth > width && breakAt != std::string::npos) {
            // The words after the blank go on with the next line.
            const std::string rest = line.substr(breakAt);
            newLine(line.substr(0, breakAt));
            line += rest;
            lineWidth += Width(rest, *font);
        }
    }
    lines.push_back(line);
    return int32_t(lines.size());
}
