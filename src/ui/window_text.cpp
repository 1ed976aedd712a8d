// Captions of windows as glyph pieces of their looks: laid out by the text rules, recoloured from a look of
// another state when only the colour differs, and, for edit looks, the caret, the selection and the mapping
// from a point back to a character.
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"
#include "ui/window.h"

#include <cstring>
#include <string>

namespace {

// A missing scheme gives a null state, so callers need only one test to cover both an absent
// scheme and an absent state.
const CSchemeState* StateOf(CScheme* scheme, int32_t key)
{
    return scheme != nullptr ? scheme->GetDrawnState(key) : nullptr;
}

size_t PieceStartOfLine(const std::vector<uint32_t>& records, size_t line)
{
    return line == 0 ? 0 : size_t(records[line - 1] & 0x3FF);
}

} // namespace

// Fills the glyph pieces in one of two ways: by copying and recolouring those of another look, or
// by breaking the caption into lines and placing each one. Nothing here compares the two looks, so
// the caller must pass a recolourable look only when its text, flags and font give the same
// layout.
void CWindow::BuildTextPart(CWindowLook& look, const CWindowLook* recolourable)
{
    const char* caption = GetCaption();
    const char* text = caption != nullptr ? caption : "";
    const uint32_t flags = GetTextFlags();
    const int32_t stateKey = GetVisualState();
    UiRect area;
    GetClientRect(area);
    // Text and flags are stored before the font is looked up, so the look records what it was
    // built for even when it ends up without glyphs.
    look.text = text;
    look.textFlags = flags;
    const CSchemeState* state = StateOf(scheme, stateKey);
    const CBitmapFont* font = state != nullptr ? GetInterfaceFont(state->FontNumber()) : nullptr;
    if (font == nullptr)
        return; // a state without a font cannot show text
    const uint32_t colour = state->TextColour();

    if (recolourable != nullptr) {
        // The copied pieces shift by the difference between the two states' borders: an old left
        // border of 2 and a new one of 4 move them 2 to the right.
        const CSchemeState* old = StateOf(scheme, recolourable->state);
        const int32_t dx = old != nullptr ? state->BorderLeft() - old->BorderLeft() : 0;
        const int32_t dy = old != nullptr ? state->BorderTop() - old->BorderTop() : 0;
        CopyPieces(recolourable->glyphPieces, look.glyphPieces, dx, dy);
        for (auto& piece : look.glyphPieces)
            piece->colour = colour;
        if (flags & kTextEdit)
            look.textTop = recolourable->textTop + dy;
        look.lineRecords = recolourable->lineRecords;
        return;
    }

    std::vector<TextLineLayout> lines;
    BreakTextLines(text, flags, *font, area.Width(), lines);
    const int32_t lineCount = int32_t(lines.size());
    // The flag word also carries two ten-bit scroll offsets, vertical in bits 22 to 31 and
    // horizontal in bits 12 to 21. Flags of 0x01005000 mean 4 down and 5 across. An offset of zero
    // leaves the position to the alignment flags.
    const int32_t vScroll = int32_t(flags >> 22 & 0x3FF), hScroll = int32_t(flags >> 12 & 0x3FF);
    int32_t y;
    // A vertical scroll overrides the alignment. Otherwise the shadow's reach is kept inside the
    // area: a shadowY of -1 lowers top-aligned text by 1. Centred, two lines of height 12 in an
    // area of 40 with ShadowY() at 2 start (40 - 24 - 2) / 2 = 7 below the top.
    if (vScroll != 0)
        y = area.top - vScroll;
    else if (flags & kTextTop)
        y = area.top + (font->shadowY < 0 ? -font->shadowY : 0);
    else if (flags & kTextBottom)
        y = area.bottom - lineCount * font->height - std::max<int32_t>(font->shadowY, 0);
    else
        y = area.top + (area.Height() - lineCount * font->height - font->ShadowY()) / 2;
    if (flags & kTextEdit)
        look.textTop = y;

    // The scan state lives outside the loop, so whatever a tag changes in it still holds on the
    // lines that follow.
    TextScanState scan;
    scan.colour = scan.stateColour = colour;
    const int32_t total = int32_t(std::strlen(text));
    std::string lineText;
    for (const TextLineLayout& line : lines) {
        // A line may count one position past the end of the caption. The copy is clipped to the
        // real text and a space fills that position, so "ab" with a line length of 3 becomes three
        // characters and edit text has a piece for the caret to stand at after the last one.
        lineText.assign(text + line.start, size_t(std::max(0, std::min(line.length, total - line.start))));
        if (int32_t(lineText.size()) < line.length)
            lineText.push_back(' ');
        for (char& c : lineText)
            if (c == '\n')
                c = ' ';
        int32_t x;
        if (hScroll != 0)
            x = area.left - hScroll;
        else if (flags & kTextLeft)
            x = area.left;
        else if (flags & kTextRight)
            x = area.right - line.width;
        else
            x = area.left + (area.Width() - line.width) / 2;
        AddTextLine(look, lineText.data(), int32_t(lineText.size()), line.start, x, y, area, *font, flags, scan);
        y += font->height;
    }
}

// Walks the line once with x as the pen position. Edit text takes tags, accelerators, tabs and
// form feeds as ordinary characters, so a character makes at most one piece. The caret and
// hit-test code relies on this when it turns a character index into a piece index by subtracting
// the line's first index.
void CWindow::AddTextLine(CWindowLook& look, const char* text, int32_t length, int32_t textIndex, int32_t x, int32_t y,
                          const UiRect& area, const CBitmapFont& font, uint32_t flags, TextScanState& scan)
{
    const bool edit = (flags & kTextEdit) != 0;
    const bool tags = (flags & kTextTags) && !edit;
    const bool accelerators = !(flags & kTextNoAccelerators) && !edit;
    const int32_t space = font.SpaceWidth();
    auto& pieces = look.glyphPieces;
    int32_t first = -1, last = -1;
    bool firstWhole = false;
    auto place = [&](int32_t c, int32_t at, int32_t index) {
        auto piece = font.MakeGlyphPiece(c, at, y, area, scan.colour, scan.blink);
        // A glyph that yields no piece leaves first, last and the piece list alone, while the
        // caller still advances x past it.
        if (!piece)
            return;
        if (edit) {
            if (first < 0) {
                first = index;
                // The first piece is whole when its left edge lies where the unclipped glyph would
                // begin, counting a shadow that falls to the left. For a glyph at 10 with shadowX
                // of -1 that edge is 9; a piece starting at 10 has been cut.
                firstWhole = piece->rect.left == at + std::min<int32_t>(font.shadowX, 0);
            }
            last = index;
        }
        pieces.push_back(std::move(piece));
    };
    x += space / 2;
    for (int32_t i = 0; i < length;) {
        const char c = text[i];
        if (tags && c == '<') {
            const void* close = std::memchr(text + i + 1, '>', size_t(length - i - 1));
            // A tag that is never closed ends the line: neither the bracket nor what follows it is
            // drawn.
            if (close == nullptr)
                break;
            const int32_t closeIndex = int32_t(static_cast<const char*>(close) - text);
            const int32_t shown = ApplyTextTag(ParseTextTag(text + i + 1, closeIndex - i - 1), scan);
            if (shown >= 0) {
                place(shown, x, textIndex + i);
                x += font.Width(shown);
            }
            i = closeIndex + 1;
        } else if (accelerators && c == '&') {
            if (i + 1 >= length)
                break;
            const int32_t next = static_cast<unsigned char>(text[i + 1]) < 32 ? ' ' : uint8_t(text[i + 1]);
            // The marked character and its underscore share a cell as wide as the wider of them,
            // each centred in it. Widths 5 and 9 give a cell of 9, with the character moved in by
            // 2.
            const int32_t wc = font.Width(next), wu = font.Width('_'), w = std::max(wc, wu);
            place('_', x + (w - wu) / 2, textIndex + i);
            place(next, x + (w - wc) / 2, textIndex + i + 1);
            x += w;
            i += 2;
        } else if (!edit && c == '\t') {
            x += 8 * space;
            ++i;
        } else if (!edit && c == '\f') {
            // Unlike the tab, which adds a fixed distance, this moves to the next multiple of
            // eight spaces, counted from x = 0 and not from the area's edge. With a space of 4, x
            // = 33 goes to 64 while x = 32 stays. The test keeps a zero width out of the division.
            if (space > 0)
                x = ((x - 1) / (8 * space) + 1) * 8 * space;
            ++i;
        } else {
            const int32_t shown = static_cast<unsigned char>(c) < 32 ? ' ' : static_cast<unsigned char>(c);
            place(shown, x, textIndex + i);
            x += font.Width(shown);
            ++i;
        }
    }
    if (!edit)
        return;
    // A line record packs the piece count after the line (bits 0 to 9), the first and last
    // character with a piece (bits 10 to 19 and 20 to 29), the whole-first flag (bit 30) and the
    // no-pieces flag (bit 31). Characters 3 to 7, whole, with 5 pieces so far give 0x40700C05.
    // Lines without pieces are recorded too, so that the record index remains the line number.
    const uint32_t after = uint32_t(pieces.size()) & 0x3FF;
    if (first < 0)
        look.lineRecords.push_back(0x80000000u | (uint32_t(textIndex) & 0x3FF) << 10 | after);
    else
        look.lineRecords.push_back((uint32_t(last) & 0x3FF) << 20 | (uint32_t(first) & 0x3FF) << 10 |
                                   (firstWhole ? 0x40000000u : 0) | after);
}

// Needs the line records, glyph pieces and textTop of the same look, so BuildTextPart must have
// run first. The caret word holds the caret in bits 0 to 9, the selection start in bits 10 to 19
// and its end in bits 20 to 29.
void CWindow::BuildCaretPart(CWindowLook& look, const CWindowLook* recolourable)
{
    const uint32_t c = GetCaretInfo();
    const uint32_t caret = c & 0x3FF;
    // With an unchanged caret word the old pieces still fit the text, and only the border
    // difference has to be added.
    if (recolourable != nullptr && recolourable->caretWord == c) {
        const CSchemeState* state = StateOf(scheme, look.state);
        const CSchemeState* old = StateOf(scheme, recolourable->state);
        const int32_t dx = state != nullptr && old != nullptr ? state->BorderLeft() - old->BorderLeft() : 0;
        const int32_t dy = state != nullptr && old != nullptr ? state->BorderTop() - old->BorderTop() : 0;
        look.caretWord = c;
        CopyPieces(recolourable->selectionPieces, look.selectionPieces, dx, dy);
        if (caret != kCaretNone && recolourable->caretPiece) {
            look.caretPiece = std::make_unique<CImagePiece>(*recolourable->caretPiece);
            look.caretPiece->rect.Offset(dx, dy);
        }
        return;
    }
    look.caretWord = c;
    look.selectionPieces.clear();
    look.caretPiece.reset();
    const CSchemeState* state = StateOf(scheme, look.state);
    const CBitmapFont* font = state != nullptr ? GetInterfaceFont(state->FontNumber()) : nullptr;
    if (font == nullptr)
        return;
    UiRect area;
    GetClientRect(area);
    const auto& records = look.lineRecords;
    const auto& glyphs = look.glyphPieces;

    if (caret != kCaretNone)
        for (size_t line = 0; line < records.size(); ++line) {
            const uint32_t r = records[line];
            if (r & 0x80000000u)
                continue;
            const uint32_t first = r >> 10 & 0x3FF, last = r >> 20 & 0x3FF;
            // The caret stands before its character. On a line showing 3 to 7 it is placed for 4
            // to 7, and for 3 only if that first glyph is not cut on the left.
            if (!((first < caret && last >= caret) || (first == caret && (r & 0x40000000u))))
                continue;
            const size_t index = PieceStartOfLine(records, line) + (caret - first);
            if (index >= glyphs.size())
                break;
            // A shadow falling to the left widens the piece on that side; adding its reach back
            // gives the glyph's own origin.
            const int32_t x = glyphs[index]->rect.left + (font->shadowX < 0 ? -font->shadowX : 0);
            look.caretPiece = font->MakeGlyphPiece('|', x, look.textTop + int32_t(line) * font->height, area,
                                                   state->TextColour(), 10);
            break;
        }

    uint32_t selStart = c >> 10 & 0x3FF;
    const uint32_t selEnd = c >> 20 & 0x3FF;
    // An absent start means the selection begins at character 0, whereas an absent end, or one not
    // beyond the start, means there is no selection.
    if (selStart == kCaretNone)
        selStart = 0;
    if (selEnd == kCaretNone || selEnd <= selStart)
        return;
    // The highlight comes from another scheme, named by the first word of record 1 in this
    // scheme's state 0. If any link of that chain is missing, the caret built above remains and no
    // highlight is added.
    const CSchemeState* own0 = StateOf(scheme, 0);
    const uint32_t* record = own0 != nullptr ? own0->FindRecord(1) : nullptr;
    const CScheme* selectionScheme = record != nullptr ? GetInterfaceScheme(int32_t(record[0])) : nullptr;
    const CSchemeState* selection = selectionScheme != nullptr ? selectionScheme->GetState(0) : nullptr;
    if (selection == nullptr)
        return;
    for (size_t line = 0; line < records.size(); ++line) {
        const uint32_t r = records[line];
        if (r & 0x80000000u)
            continue;
        const uint32_t first = r >> 10 & 0x3FF, last = r >> 20 & 0x3FF;
        if (selStart > last || selEnd <= first)
            continue;
        const size_t base = PieceStartOfLine(records, line);
        const size_t from = base + (selStart >= first ? selStart - first : 0);
        // The end is exclusive: the span stops at the left edge of the end character's piece, so 2
        // to 5 covers characters 2, 3 and 4. A selection that runs beyond the line stops at the
        // left edge of the line's last piece.
        const size_t to = base + (selEnd <= last ? selEnd - first : last - first);
        if (from >= glyphs.size() || to >= glyphs.size())
            break;
        const UiRect& startPiece = glyphs[from]->rect;
        const UiRect span{startPiece.left, startPiece.top, glyphs[to]->rect.left, startPiece.bottom};
        if (span.Width() <= 0)
            continue;
        AddImagePiece(look.selectionPieces, span, selection->parts[kPartCentre], selection->PartTexture(kPartCentre),
                      selection->PartFrameCode(kPartCentre), 0);
    }
}

// Answers a caption index from the front look's line records, or -1 when the point is outside the
// window, above or below the lines, or on a line without pieces. Left of the first piece gives the
// first character; a point that no piece contains otherwise gives the last.
int32_t CWindow::CharFromPoint(int32_t x, int32_t y)
{
    if (IsHidden() || looks.empty())
        return -1;
    const CWindowLook& look = *looks.front();
    if (look.lineRecords.empty() || x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)
        return -1;
    const CSchemeState* state = StateOf(scheme, look.state);
    const CBitmapFont* font = state != nullptr ? GetInterfaceFont(state->FontNumber()) : nullptr;
    // Besides rejecting points above the text, this keeps the division below from a zero height
    // and its result from going negative before the cast to size_t.
    if (font == nullptr || font->height <= 0 || y < look.textTop)
        return -1;
    const size_t line = size_t((y - look.textTop) / font->height);
    if (line >= look.lineRecords.size())
        return -1;
    const uint32_t r = look.lineRecords[line];
    if (r & 0x80000000u)
        return -1;
    const int32_t first = int32_t(r >> 10 & 0x3FF), last = int32_t(r >> 20 & 0x3FF);
    const size_t base = PieceStartOfLine(look.lineRecords, line);
    const auto& glyphs = look.glyphPieces;
    if (base >= glyphs.size() || x < glyphs[base]->rect.left)
        return first;
    for (int32_t i = first; i <= last; ++i) {
        const size_t index = base + size_t(i - first);
        if (index >= glyphs.size())
            break;
        if (x >= glyphs[index]->rect.left && x < glyphs[index]->rect.right)
            return i;
    }
    return last;
}
