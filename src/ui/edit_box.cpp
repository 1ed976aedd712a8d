/*
 * A text-entry control that holds its text as one string with newline characters between lines,
 * and addresses it by character index for the caret and the selection. Creation turns style bits
 * into state bits, which then steer typing, masking and scrolling. Typed and pasted characters go
 * through InsertText, which filters them and hands back the new caret index for the caller to
 * store. UpdateScroll then fits the scroll bars and offsets to the text, and UpdateLook follows. A
 * caret of -1 means that there is none, as in read-only text.
 */
#include "ui/edit_box.h"

#include "platform/window.h"
#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <algorithm>

namespace {

// Adds the edit bits to the common control state. A multi-line style turns on kEditAutoScroll just
// as 0x10 does. Style 0x400 is not tested here; Create reads it from the style itself.
uint32_t EditStateFromStyle(uint32_t style)
{
    uint32_t s = CControl::StateFromStyle(style);
    if (style & 0x1)
        s |= kEditCentred;
    if (style & 0x2)
        s |= kEditRight;
    if (style & 0x4)
        s |= kEditMultiLine;
    if (style & 0x20)
        s |= kEditPassword;
    if (style & 0x40)
        s |= kEditKeepLine;
    if (style & 0x80)
        s |= kEditKeepColumn;
    if (style & (0x4 | 0x10))
        s |= kEditAutoScroll;
    if (style & 0x100)
        s |= kEditSelectionAlways;
    if (style & 0x800)
        s |= kEditReadOnly;
    if (style & 0x2000)
        s |= kEditDigits;
    if (style & 0x200000)
        s |= kViewVBarAlways;
    if (style & 0x100000)
        s |= kViewHBarAlways;
    if (style & kStyleBorder)
        s |= kEditCoded;
    return s;
}

// Null when the look, its state 0 or the font is absent, so callers check before measuring.
const CBitmapFont* FontOf(const CScheme* look)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    return s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
}

} // namespace

int32_t CEdit::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookEdit);
    if (look == nullptr)
        return 0;
    const uint32_t s = EditStateFromStyle(style);
    caret = (s & kEditReadOnly) ? -1 : 0;
    ClearSelection();
    hOffset = vOffset = 0;
    vLine = 0;
    // In effect no limit; style 0x400 may lower it below.
    limit = 0x7FFFFFFF;
    const uint32_t flags = (style & kStylePopup) ? kCreatePixels : 0;
    if (!CScrollView::Create(s, r, look, newParent, newId, flags))
        return 0;
    // Bars that must be present from the start are set up with an empty range, before the client
    // rectangle is measured for the limit.
    if (state & kViewVBarAlways)
        UpdateVScrollBar(0, 0);
    if (state & kViewHBarAlways)
        UpdateHScrollBar(0, 0);
    if (style & 0x400) {
        UiRect client;
        GetClientRect(client);
        const CBitmapFont* font = FontOf(scheme);
        // The font's width value is the advance of 'x', the usual measure of a font's average character.
        const int32_t w = font != nullptr ? font->Width('x') : 0;
        if (w > 0) {
            // Limits the text to what fits the box: 200 pixels at 8 per character gives 25, and a
            // multi-line box with room for 4 lines allows 100.
            limit = std::max(0, client.Width() / w);
            const int32_t lines = font->height > 0 ? client.Height() / font->height : 1;
            if ((state & kEditMultiLine) && lines > 1)
                limit *= lines;
        }
    }
    return 1;
}

// The fallback of 16 also covers a font of height 0, so UpdateScroll can divide by the result.
int32_t CEdit::LineHeight()
{
    const CBitmapFont* font = FontOf(scheme);
    return font != nullptr && font->height > 0 ? font->height : 16;
}

// The masked copy keeps the length and the newlines, so caret indexes and line breaks match the
// real text. The pointer refers to a member string and holds only until that string next changes.
const char* CEdit::GetCaption()
{
    if (!(state & kEditPassword))
        return text.c_str();
    shown = text;
    for (char& c : shown)
        if (c != '\n')
            c = '*';
    return shown.c_str();
}

uint32_t CEdit::GetTextFlags()
{
    uint32_t f = (state & kEditCentred) ? 0 : (state & kEditRight) ? kTextRight : kTextLeft;
    f |= (state & kEditSelectionAlways) ? 0x31 : 0x21;
    if (!(state & kEditReadOnly))
        f |= kTextEdit;
    if (state & kEditCoded)
        f |= kTextTags;
    // Packs three things into one word: flags in the low 12 bits, then the low ten bits of the
    // horizontal offset and of the vertical offset. UpdateScroll masks with 0xFFF to get the flags
    // alone.
    return f | (uint32_t(hOffset) & 0x3FF) << 12 | (uint32_t(vOffset) & 0x3FF) << 22;
}

// Three ten-bit fields: caret, selection start, selection end. Positions stop at 1020 because 1023
// stands for no caret, and 1022 with 1021 for no selection. Caret 3 with selection 1 to 4 gives 3
// + 1024 + 4194304 = 4195331.
uint32_t CEdit::GetCaretInfo()
{
    const bool focus = (state & kViewFocus) != 0;
    const uint32_t c = (!(state & kEditReadOnly) && focus && caret >= 0) ? uint32_t(std::min(caret, 1020)) : 1023u;
    uint32_t start = 1022, end = 1021;
    if (HasSelection() && (focus || (state & kEditSelectionAlways))) {
        start = uint32_t(std::min(selStart, 1020));
        end = uint32_t(std::min(selEnd, 1020));
    }
    return c | start << 10 | end << 20;
}

// OnKeyDown takes an answer of 0 to kMsgChar or kMsgEditKey as a refusal; the answers to the other
// codes are ignored.
int32_t CEdit::Notify(uint32_t code, int32_t value)
{
    return NotifyTopLevel(code, value);
}

// Takes the ends in either order and keeps them inside the text: 5 and 2 in a text of 4 characters
// select 2 to 4. Equal ends clear the selection, so a stored start lies before its end.
void CEdit::SetSelection(int32_t start, int32_t end)
{
    const int32_t n = int32_t(text.size());
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    if (start > end)
        std::swap(start, end);
    if (start == end)
        ClearSelection();
    else {
        selStart = start;
        selEnd = end;
    }
}

void CEdit::DeleteSelection()
{
    if (!HasSelection())
        return;
    const int32_t n = int32_t(text.size());
    const int32_t start = std::min(selStart, n), end = std::min(selEnd, n);
    text.erase(size_t(start), size_t(end - start));
    // The caret moves to where the removed text began, but a read-only control without a caret
    // keeps its -1.
    caret = (state & kEditReadOnly) && caret < 0 ? caret : start;
    ClearSelection();
}

// Replaces the selection and returns the index after the inserted text; the caret member is left
// for the caller to set. Whatever exceeds the limit is dropped without notice.
int32_t CEdit::InsertText(const char* inserted)
{
    DeleteSelection();
    // Counted after the selection is gone, so replaced characters free their room. If the text
    // already exceeds the limit, the room is negative and the loop does not run.
    int64_t room = int64_t(limit) - int64_t(text.size());
    const int32_t position = std::min(std::max(caret, 0), int32_t(text.size()));
    std::string kept;
    for (const char* p = inserted; p != nullptr && *p != 0 && room > 0; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\t') {
            // A tab becomes eight spaces, or fewer at the limit: with room for 3 it adds 3.
            const int64_t n = std::min<int64_t>(8, room);
            kept.append(size_t(n), ' ');
            room -= n;
            continue;
        }
        if (c == '\n' && (state & kEditMultiLine))
            kept.push_back('\n');
        else if (c > 31)
            kept.push_back(char(c));
        else
            kept.push_back(' ');
        --room;
    }
    text.insert(size_t(position), kept);
    UpdateScroll(1);
    return position + int32_t(kept.size());
}

// The new text passes the same filter and limit as typing. InsertText's result is ignored on
// purpose of the caret: it stays at the start, or at -1 when read-only. Null counts as empty text.
int32_t CEdit::SetText(const char* newText)
{
    text.clear();
    ClearSelection();
    caret = (state & kEditReadOnly) ? -1 : 0;
    InsertText(newText != nullptr ? newText : "");
    UpdateLook();
    return 1;
}

void CEdit::SetMode(int32_t on)
{
    if (on)
        state |= kViewNoHBar;
    else
        state &= ~kViewNoHBar;
}

// A newline belongs to the line it ends. In "ab\ncd" position 4 gives start 3, and LineEnd of
// position 0 gives 2, the index of the newline.
int32_t CEdit::LineStart(int32_t position) const
{
    position = std::clamp(position, 0, int32_t(text.size()));
    while (position > 0 && text[size_t(position - 1)] != '\n')
        --position;
    return position;
}

int32_t CEdit::LineEnd(int32_t position) const
{
    position = std::clamp(position, 0, int32_t(text.size()));
    while (position < int32_t(text.size()) && text[size_t(position)] != '\n')
        ++position;
    return position;
}

void CEdit::CopySelection()
{
    if (!HasSelection())
        return;
    const int32_t n = int32_t(text.size());
    std::string block;
    for (int32_t i = selStart; i < std::min(selEnd, n); ++i) {
        if (text[size_t(i)] == '\n')
            block += "\r\n";
        else
            block.push_back(text[size_t(i)]);
    }
    plat::SetClipboardPlainText(block.c_str());
}

void CEdit::Paste()
{
    std::string pasted;
    if (!plat::GetClipboardPlainText(pasted))
        return;
    // Carriage returns must go first, since InsertText would turn each into a space.
    pasted.erase(std::remove(pasted.begin(), pasted.end(), '\r'), pasted.end());
    caret = InsertText(pasted.c_str());
    // InsertText has already scrolled, but with the old caret; this second call brings the new
    // caret into view.
    UpdateScroll(1);
    UpdateLook();
}

// The key word holds the virtual key in its low byte and the character in the next; a nonzero
// third byte rules out a character. So 0x4141 types "A". Anything that is not a character is
// handled by its virtual key, first as a caret move, then as an editing command.
int32_t CEdit::OnKeyDown(int32_t key, uint32_t flags)
{
    const auto word = uint32_t(key);
    const int32_t character = int32_t(word >> 8 & 0xFF);
    const bool isCharacter = (word >> 16 & 0xFF) == 0 && (character >= 32 || character == 13 || character == 9);
    // Kept for the comparison at the end, which finds out what changed whichever branch ran.
    const std::string oldText = text;
    const int32_t oldCaret = caret, oldStart = selStart, oldEnd = selEnd;
    AddRef(); // a notification may close the dialog
    int32_t handled = 1;
    if (isCharacter) {
        const bool digit = character >= '0' && character <= '9';
        // The owner is asked last, about characters that the control itself would accept. A
        // refused character still counts as handled, except in read-only text, which answers 0.
        // This exit, like the others, must give back the reference taken above.
        if ((state & kEditReadOnly) || ((state & kEditDigits) && !digit) || !Notify(kMsgChar, character)) {
            Release();
            return (state & kEditReadOnly) ? 0 : 1;
        }
        if (character == 13) {
            // In a single-line box Enter is reported to the owner and leaves the text alone.
            if (!(state & kEditMultiLine)) {
                Notify(kMsgEditEnter, 1);
                Release();
                return 1;
            }
            caret = InsertText("\n");
        } else {
            const char one[2] = {char(character), 0};
            caret = InsertText(one);
        }
    } else {
        const int32_t vk = int32_t(word & 0xFF);
        if (!Notify(kMsgEditKey, vk)) {
            Release();
            return 0;
        }
        const int32_t n = int32_t(text.size());
        const bool shift = (flags & kInputShift) != 0, control = (flags & kInputControl) != 0;
        int32_t moved = caret;
        bool moveKey = true;
        // Without a caret nothing can move, but the command switch below still runs, so read-only
        // text can be selected and copied.
        if (caret == -1) {
            moveKey = false;
        } else {
            switch (vk) {
            case kVkPageUp:
                moved = 0;
                break;
            case kVkPageDown:
                moved = n;
                break;
            case kVkEnd:
                moved = LineEnd(caret);
                break;
            case kVkHome:
                moved = LineStart(caret);
                break;
            case kVkLeft:
                moved = std::max(0, caret - 1);
                break;
            case kVkRight:
                moved = std::min(n, caret + 1);
                break;
            case kVkUp: {
                // Keeps the column, counted in characters, as far as the other line reaches. In
                // "abcd\nef" Down from 3 goes to 7, the end of "ef", and Up from 7 goes to 2. On
                // the first line Up does nothing.
                const int32_t start = LineStart(caret);
                if (start > 0) {
                    const int32_t previous = LineStart(start - 1);
                    moved = previous + std::min(caret - start, start - 1 - previous);
                }
                break;
            }
            case kVkDown: {
                const int32_t start = LineStart(caret), end = LineEnd(caret);
                if (end < n) {
                    const int32_t next = end + 1;
                    moved = next + std::min(caret - start, LineEnd(next) - next);
                }
                break;
            }
            default:
                moveKey = false;
                break;
            }
        }
        if (moveKey && moved != caret) {
            if (shift) {
                if (!HasSelection()) {
                    SetSelection(caret, moved);
                } else {
                    // Shift moves the end at which the caret stands and leaves the other fixed:
                    // selection 2 to 5 with the caret at 5 becomes 2 to 4 after Left. SetSelection
                    // swaps the ends when they cross.
                    int32_t start = selStart, end = selEnd;
                    if (caret == start)
                        start = moved;
                    else if (caret == end)
                        end = moved;
                    SetSelection(start, end);
                }
            } else {
                ClearSelection();
            }
            caret = moved;
        } else if (!moveKey) {
            const bool hadSelection = HasSelection();
            // A read-only text is only copied from.
            const bool editable = !(state & kEditReadOnly);
            auto eraseAt = [&](int32_t at) {
                if (at >= 0 && at < int32_t(text.size()))
                    text.erase(size_t(at), 1);
            };
            switch (vk) {
            case kVkDelete:
                if (!editable) {
                    handled = 0;
                } else if (hadSelection) {
                    // Shift+Delete cuts: the copy must come before the text is removed.
                    if (shift)
                        CopySelection();
                    DeleteSelection();
                } else if (caret >= 0) {
                    eraseAt(caret);
                }
                break;
            case kVkInsert:
                // Copying needs no caret and works in read-only text; pasting needs both a caret
                // and editable text.
                if (control) {
                    CopySelection();
                } else if (shift && caret >= 0 && editable) {
                    DeleteSelection();
                    Paste();
                }
                break;
            case kVkSelectAll:
                // Control+A takes the whole text, so that a typed name replaces it; the caret goes to its end.
                if (control) {
                    SetSelection(0, int32_t(text.size()));
                    if (caret >= 0)
                        caret = int32_t(text.size());
                } else {
                    handled = 0;
                }
                break;
            case kVkBack:
                // A selection goes as a whole, as Delete does; else the character before the caret.
                if (!editable) {
                    handled = 0;
                } else if (hadSelection) {
                    DeleteSelection();
                } else if (caret > 0) {
                    eraseAt(caret - 1);
                    --caret;
                }
                break;
            default:
                handled = 0;
                break;
            }
            if (hadSelection && !HasSelection()) {
                UpdateScroll(1);
                UpdateLook();
            }
        }
    }
    const bool textChanged = text != oldText;
    // Changed text has its bars measured again, while a moved caret only adjusts the offsets. The
    // owner hears kMsgEditChanging before the look is updated and kMsgEditChanged after it, also
    // when just the selection changed.
    if (textChanged || caret != oldCaret || selStart != oldStart || selEnd != oldEnd) {
        if (textChanged || caret != oldCaret)
            UpdateScroll(textChanged ? 1 : 0);
        Notify(kMsgEditChanging, 0);
        UpdateLook();
        Notify(kMsgEditChanged, 0);
    }
    Release();
    return handled;
}

// A child that holds the capture gets the press first, with a reference held across the call.
// Otherwise the control takes the focus even when read-only or disabled, but then leaves the caret
// alone.
int32_t CEdit::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    if (CWindow* child = CapturingChild()) {
        child->AddRef();
        const int32_t answer = child->OnLButtonDown(x, y, flags);
        child->Release();
        return answer;
    }
    TakeFocus(1);
    if ((state & (kEditReadOnly | kControlDisabled)) || caret == -1)
        return 1;
    const int32_t at = CharFromPoint(x, y);
    // A negative answer means no character was found, and the caret stays.
    if (at >= 0)
        caret = std::min(at, int32_t(text.size()));
    UpdateLook();
    return 1;
}

int32_t CEdit::OnClick(int32_t x, int32_t y, uint32_t)
{
    if (state & kViewFocus)
        Notify(kMsgClick, PointParam(x, y));
    return 1;
}

void CEdit::SetHorizontalOffset(int32_t offset)
{
    hOffset = int16_t(offset);
    UpdateLook();
}

void CEdit::SetVerticalOffset(int32_t position)
{
    vLine = position;
    vOffset = int16_t(LineHeight() * position);
    UpdateLook();
}

// Works in two stages: first the bars are fitted to the text, if it changed, then the offsets are
// chosen so that the caret is visible. It does not call UpdateLook itself; that is left to the
// callers.
void CEdit::UpdateScroll(int32_t textChanged)
{
    const CBitmapFont* font = FontOf(scheme);
    if (font == nullptr)
        return;
    const int32_t lineHeight = LineHeight();
    const uint32_t format = GetTextFlags() & 0xFFF;
    const char* caption = GetCaption();
    UiRect client;
    GetClientRect(client);
    const bool mayHaveBars = HScrollBar() != nullptr || VScrollBar() != nullptr ||
                             (state & (kViewNoHBar | kViewNoVBar)) != (kViewNoHBar | kViewNoVBar);
    if (textChanged && mayHaveBars) {
        // A bar that appears or goes changes the client area, which can change the layout and the
        // need for the other bar. The loop repeats until a pass changes no bar, and four passes
        // keep it from going on forever.
        for (int32_t pass = 0; pass < 4; ++pass) {
            const int32_t changes = barChanges;
            const TextSize size = LayoutText(caption, format, *font, client.Width());
            const int32_t hExcess = size.width - client.Width();
            if (hExcess > 0)
                UpdateHScrollBar(0, hExcess);
            else if (HScrollBar() != nullptr)
                UpdateHScrollBar(0, 0);
            // The vertical excess counts whole lines, the horizontal one pixels: a text 160 high
            // in a client 100 high, at 16 a line, gives 10 - 6 = 4.
            const int32_t vExcess = size.height / lineHeight - client.Height() / lineHeight;
            if (vExcess > 0)
                UpdateVScrollBar(0, vExcess);
            else if (VScrollBar() != nullptr)
                UpdateVScrollBar(0, 0);
            GetClientRect(client);
            if (barChanges == changes)
                break;
        }
    }
    int32_t h = HScrollBar() != nullptr ? HScrollBar()->GetPos() : 0;
    if (VScrollBar() != nullptr)
        vLine = VScrollBar()->GetPos();
    else if (!(state & kEditKeepLine))
        vLine = 0;
    if (caret >= 0 && (state & (kEditKeepColumn | kEditKeepLine))) {
        // Goes in as the caret index and comes back packed: two horizontal positions in the low 12
        // and next 10 bits, and the caret's line in the top ten.
        int32_t packed = std::min(caret, int32_t(std::char_traits<char>::length(caption)));
        LayoutText(caption, format, *font, client.Width(), &packed);
        if (state & kEditKeepColumn) {
            const int32_t before = packed & 0xFFF, after = packed >> 12 & 0x3FF;
            // Scrolls no further than needed: with a client 100 wide and offset 0, an after value
            // of 130 gives 30.
            if (before < h)
                h = before;
            else if (after > h + client.Width())
                h = after - client.Width();
            // When the bar answers 0, its own position is taken, so the text and the bar agree.
            if (HScrollBar() != nullptr && HScrollBar()->SetPos(h, 1) == 0)
                h = HScrollBar()->GetPos();
        }
        if (state & kEditKeepLine) {
            const int32_t line = int32_t(uint32_t(packed) >> 22);
            const int32_t fit = std::max(1, client.Height() / lineHeight);
            if (line < vLine)
                vLine = line;
            else if (line >= vLine + fit)
                vLine = line - fit + 1;
            if (VScrollBar() != nullptr)
                VScrollBar()->SetPos(vLine, 1);
        }
    }
    hOffset = int16_t(std::max(0, h));
    vOffset = int16_t(lineHeight * vLine);
}
