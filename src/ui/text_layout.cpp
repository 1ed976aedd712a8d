/*
 * Measures and breaks text set in a bitmap font, including inline tags, accelerator marks and
 * caret positions. ScanWidth walks one line and adds up widths, with ParseTextTag and ApplyTextTag
 * handling each tag it meets. BreakTextLines splits the text at newlines and, when wrapping, at
 * spaces, using ScanWidth to see what fits. LayoutText runs the break and then, for edit text,
 * finds the caret's line and measures that line again to get its position.
 */
#include "ui/text_layout.h"

#include "ui/bitmap_font.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t LowerAscii(char c)
{
    // The cast keeps bytes above 127 positive where char is signed.
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : static_cast<unsigned char>(c);
}

int32_t DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int32_t l = LowerAscii(c);
    if (l >= 'a' && l <= 'f')
        return l - 'a' + 10;
    // Larger than any base used here, so a single comparison with the base rejects non-digits as
    // well.
    return 99;
}

// A whole body read as "%i" (sign, then decimal, octal with a leading 0 or hexadecimal with 0x) with nothing
// after it but the closing bracket.
bool ParseWholeNumber(const char* p, const char* end, int64_t& value)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    int base = 10;
    if (p < end && *p == '0') {
        // The leading 0 is not skipped, so a plain "0" still has a digit to read. Base 16 needs a
        // hexadecimal digit after the x; "0x" alone stays octal, stops at the x and fails the end
        // check.
        base = 8;
        if (p + 1 < end && LowerAscii(p[1]) == 'x' && p + 2 < end && DigitValue(p[2]) < 16) {
            base = 16;
            p += 2;
        }
    }
    if (p >= end || DigitValue(*p) >= base)
        return false;
    int64_t v = 0;
    // The value is held at 2 to the power 40, so a long row of digits cannot overflow and still
    // lies outside the ranges that ParseTextTag accepts.
    for (; p < end && DigitValue(*p) < base; ++p)
        v = std::min<int64_t>(v * base + DigitValue(*p), int64_t(1) << 40);
    if (p != end)
        return false;
    value = negative ? -v : v;
    return true;
}

int32_t Accelerated(const char* text, int32_t i)
{
    const int32_t c = static_cast<unsigned char>(text[i]);
    return c < 32 ? ' ' : c;
}

} // namespace

// Reads the text between the brackets, with letters in either case. "r128" sets red to 128, "a65"
// is the character 65, "0x00FF8040" a whole colour and "*" goes back to the state's colour. A body
// that fits no form, such as "r300" or "r12z", answers the default tag.
TextTag ParseTextTag(const char* body, int32_t length)
{
    TextTag tag;
    if (length <= 0)
        return tag;
    const char* end = body + length;
    if (length == 1 && body[0] == '<')
        return {TextTagKind::Character, '<'};
    if (length == 1 && body[0] == '*')
        return {TextTagKind::ResetColour, 0};
    // Exactly eight hexadecimal digits are needed, which fill the 32 bits. One bad digit rejects
    // the tag without trying the other forms.
    if (body[0] == '0' && length == 10 && LowerAscii(body[1]) == 'x') {
        uint32_t v = 0;
        for (int32_t i = 2; i < 10; ++i) {
            const int32_t d = DigitValue(body[i]);
            if (d >= 16)
                return tag;
            v = v << 4 | uint32_t(d);
        }
        return {TextTagKind::Colour, v};
    }
    const int32_t letter = LowerAscii(body[0]);
    // Handled before the number is read, because an empty number would be refused.
    if (letter == 'l' && length == 1)
        return {TextTagKind::Blink, 0};
    int64_t number = 0;
    if (!ParseWholeNumber(body + 1, end, number))
        return tag;
    switch (letter) {
    case 'a':
        if (number >= 1 && number <= 255)
            return {TextTagKind::Character, uint32_t(number)};
        break;
    case 'r':
    case 'g':
    case 'b':
        if (number >= 0 && number <= 255)
            return {letter == 'r'   ? TextTagKind::Red
                    : letter == 'g' ? TextTagKind::Green
                                    : TextTagKind::Blue,
                    uint32_t(number)};
        break;
    case 'l':
        if (number >= 0 && number <= 255)
            return {TextTagKind::Blink, uint32_t(number)};
        break;
    default:
        break;
    }
    return tag;
}

// Answers the character code that the tag prints, or -1 when it prints nothing and at most changes
// the scan state. Red is the low byte, then green, then blue: green 255 turns 0x00102030 into
// 0x0010FF30. The colour parts must be 0 to 255, or they would spill into their neighbours.
int32_t ApplyTextTag(const TextTag& tag, TextScanState& scan)
{
    switch (tag.kind) {
    case TextTagKind::Character:
        return int32_t(tag.value);
    case TextTagKind::Red:
        scan.colour = (scan.colour & ~0xFFu) | tag.value;
        break;
    case TextTagKind::Green:
        scan.colour = (scan.colour & ~0xFF00u) | tag.value << 8;
        break;
    case TextTagKind::Blue:
        scan.colour = (scan.colour & ~0xFF0000u) | tag.value << 16;
        break;
    case TextTagKind::Blink:
        scan.blink = int32_t(tag.value);
        break;
    case TextTagKind::ResetColour:
        scan.colour = scan.stateColour;
        break;
    case TextTagKind::Colour:
        scan.colour = tag.value;
        break;
    case TextTagKind::Nothing:
        break;
    }
    return -1;
}

namespace {

// The measuring scan. With a limit of 0 or more it stops as soon as the width is known to exceed the limit (x
// never goes back) and answers that partial width.
int32_t ScanWidth(const char* text, int32_t length, uint32_t flags, const CBitmapFont& font, int32_t* caret,
                  int32_t limit)
{
    // Edit text is measured as typed: tags, accelerator marks, tabs and form feeds lose their
    // special meaning, so each byte has its own width and caret position.
    const bool edit = (flags & kTextEdit) != 0;
    const bool tags = (flags & kTextTags) && !edit;
    const bool accelerators = !(flags & kTextNoAccelerators) && !edit;
    const int32_t space = font.SpaceWidth();
    const int32_t caretIndex = caret != nullptr ? *caret : -1;
    int32_t before = -1, after = -1;
    TextScanState scan;
    // Half a space is left in front and half a space behind, or a whole one behind for edit text.
    // With a space of 6 and two characters of 8, the result is 3 + 16 + 3 = 22, or 25 for edit
    // text.
    int32_t x = space / 2;
    for (int32_t i = 0; i < length;) {
        if (i == caretIndex)
            before = x;
        const char c = text[i];
        if (tags && c == '<') {
            const void* close = std::memchr(text + i + 1, '>', size_t(length - i - 1));
            if (close == nullptr)
                break; // an unclosed tag hides the rest
            const int32_t closeIndex = int32_t(static_cast<const char*>(close) - text);
            const int32_t shown = ApplyTextTag(ParseTextTag(text + i + 1, closeIndex - i - 1), scan);
            if (shown >= 0)
                x += font.Width(shown);
            i = closeIndex + 1;
        } else if (accelerators && c == '&') {
            if (i + 1 >= length)
                break;
            // The mark itself takes no room, but its character gets at least the width of an
            // underscore.
            x += std::max(font.Width(Accelerated(text, i + 1)), font.Width('_'));
            i += 2;
        } else if (!edit && c == '\t') {
            x += 8 * space;
            ++i;
        } else if (!edit && c == '\f') {
            // Moves on to the next multiple of eight spaces. With a space of 6 the step is 48: x
            // 50 goes to 96, while x 48 stays. A space width of 0 would divide by zero.
            if (space > 0)
                x = ((x - 1) / (8 * space) + 1) * 8 * space;
            ++i;
        } else {
            x += font.Width(static_cast<unsigned char>(c) < 32 ? ' ' : static_cast<unsigned char>(c));
            ++i;
        }
        // The first step that passes the caret's byte gives the position after it.
        if (before >= 0 && after < 0 && caretIndex < i)
            after = x;
        // The closing margin is counted in, so the comparison is with the width the full scan
        // would answer.
        if (limit >= 0 && x + (edit ? space : space / 2) > limit)
            return x + (edit ? space : space / 2);
    }
    // The caret goes in as a byte index and comes out packed: the x before the character in the
    // low 12 bits, the x after it plus one space in the next 10. A before of 19, an after of 27
    // and a space of 6 give 19 | 33 << 12. An index that the scan did not reach gets the end
    // position for both.
    if (caret != nullptr) {
        if (before < 0)
            before = after = x;
        if (after < 0)
            after = x;
        *caret = int32_t((uint32_t(before) & 0xFFF) | (uint32_t(after + space) & 0x3FF) << 12);
    }
    x += edit ? space : space / 2;
    return x;
}

} // namespace

TextSize MeasureTextLine(const char* text, int32_t length, uint32_t flags, const CBitmapFont& font, int32_t* caret)
{
    // The limit of -1 turns the early stop off, so the width is complete.
    return {ScanWidth(text, length, flags, font, caret, -1), font.height};
}

TextSize BreakTextLines(const char* text, uint32_t flags, const CBitmapFont& font, int32_t width,
                        std::vector<TextLineLayout>& lines)
{
    lines.clear();
    const int32_t total = int32_t(std::strlen(text));
    const bool wrap = (flags & kTextWrap) != 0;
    int32_t widest = 0;
    int32_t start = 0;
    // The comparison includes total, so an empty text still yields one line and a final newline
    // adds an empty one.
    while (start <= total) {
        int32_t end = start;
        while (end < total && !(text[end] == '\n' && !(flags & kTextNewlineIsSpace)))
            ++end;
        // segment [start, end); the separator is at end (a newline or the terminating zero)
        int32_t segmentStart = start;
        for (;;) {
            const int32_t segmentLength = end - segmentStart;
            // With wrapping, a segment wider than the width is measured only until that is known.
            int32_t lineWidth =
                ScanWidth(text + segmentStart, segmentLength, flags, font, nullptr, wrap ? std::max(width, 0) : -1);
            int32_t breakAt = segmentLength; // relative; the separator
            if (wrap && lineWidth > width) {
                // Looks for the last space whose prefix fits. In "ab cd ef", if "ab cd" fits but
                // the whole does not, the break is at 5 and the next line starts at 6. Prefix
                // widths do not shrink, so the search can end at the first one that is too wide.
                int32_t chosen = -1, chosenWidth = 0;
                for (int32_t i = 0; i < segmentLength; ++i) {
                    if (text[segmentStart + i] != ' ')
                        continue;
                    const int32_t prefix = MeasureTextLine(text + segmentStart, i, flags, font).width;
                    if (prefix <= width || chosen < 0) {
                        if (prefix > width && chosen < 0) {
                            chosen = i; // even the first prefix is too wide: break there
                            chosenWidth = prefix;
                            break;
                        }
                        chosen = i;
                        chosenWidth = prefix;
                    } else {
                        break;
                    }
                }
                if (chosen >= 0) {
                    breakAt = chosen;
                    lineWidth = chosenWidth;
                } else {
                    // Without a space the segment stays whole and overflows. The scan above may
                    // have stopped at the limit, so the true width is measured now.
                    lineWidth = MeasureTextLine(text + segmentStart, segmentLength, flags, font).width;
                }
            }
            // The length counts the separator, be it a space, a newline or the terminating zero.
            // "ab cd" broken at its space gives start 0, length 3 and start 3, length 3.
            lines.push_back({lineWidth, segmentStart, breakAt + 1, font.height});
            widest = std::max(widest, lineWidth);
            if (breakAt == segmentLength)
                break;
            segmentStart += breakAt + 1;
        }
        start = end + 1;
    }
    return {widest + font.ShadowX(), font.ShadowY() + font.height * int32_t(lines.size())};
}

TextSize LayoutText(const char* text, uint32_t flags, const CBitmapFont& font, int32_t width, int32_t* caret)
{
    // A width below 1, such as the -1 AddPage passes, means no limit, so wrapping is turned off.
    if (width < 1)
        flags &= ~kTextWrap;
    std::vector<TextLineLayout> lines;
    const TextSize size = BreakTextLines(text != nullptr ? text : "", flags, font, width, lines);
    if (caret != nullptr && (flags & kTextEdit)) {
        const int32_t index = *caret;
        size_t line = 0;
        // A caret on a separator belongs to the line that the separator ends; an index past the
        // text stays on the last line.
        while (line + 1 < lines.size() && index >= lines[line].start + lines[line].length)
            ++line;
        int32_t relative = index - lines[line].start;
        // The last line's length includes the terminating zero, which must not be measured as a
        // character; available cuts it off.
        const int32_t available = int32_t(std::strlen(text)) - lines[line].start;
        // Goes in as the index within the line and comes back as two positions in 22 bits; the
        // line number is then placed above them, from bit 22.
        int32_t packed = relative;
        MeasureTextLine(text + lines[line].start, std::min(lines[line].length, available), flags, font, &packed);
        *caret = int32_t((uint32_t(packed) & 0x3FFFFF) | uint32_t(line) << 22);
    }
    return size;
}
