/*
 * Keeps ready-made sets of drawing pieces, the looks, in a small cache and draws, moves and
 * hit-tests a window through them. UpdateLook finds or builds the look for the current state,
 * text, flags and caret and moves it to the front, which is the one Draw uses. Create empties the
 * cache, so UpdateLook has to run before anything shows. Look updates, drawing and moves pass on
 * to the children, which are walked by index until GetChild answers null.
 */
#include "ui/window.h"

#include "ui/scheme.h"

#include <cstring>

CWindow::~CWindow()
{
    EmptyLookCache();
}

void CWindow::EmptyLookCache()
{
    // The cache holds one reference to each look, so entries are released rather than deleted.
    for (CWindowLook* look : looks)
        look->Release();
    looks.clear();
}

int32_t CWindow::Create(const UiRect& newRect, CScheme* newScheme)
{
    if (newScheme != nullptr) {
        const CSchemeState* s0 = newScheme->GetState(0);
        if (s0 == nullptr)
            return 0; // a scheme without its state 0 has no borders to place the window by
        // The borders must fit: a width of 10 with borders of 6 and 6 leaves -2 and fails, while
        // exactly 0 left over is accepted.
        if (newRect.Width() - s0->BorderLeft() - s0->BorderRight() < 0 ||
            newRect.Height() - s0->BorderTop() - s0->BorderBottom() < 0)
            return 0;
        // Only a positive scheme size is a fixed size the window must match; zero and negative
        // sizes skip the test.
        if (newScheme->width > 0 && newScheme->width != newRect.Width())
            return 0;
        if (newScheme->height > 0 && newScheme->height != newRect.Height())
            return 0;
    }
    // Nothing is assigned until every check has passed, so a refused call leaves the earlier
    // rectangle, scheme and looks intact.
    scheme = newScheme;
    rect = newRect;
    windowFlags = kWindowCreated;
    EmptyLookCache();
    return 1;
}

namespace {

bool SameText(const CString& a, const char* b)
{
    return std::strcmp(a.c_str(), b) == 0;
}

} // namespace

void CWindow::UpdateLook()
{
    if (!(windowFlags & kWindowCreated))
        return;
    const int32_t s = GetVisualState();
    // A negative state means hidden. The cached looks stay for the next showing, and the children
    // need no update because Draw stops at a hidden parent.
    if (s < 0) {
        windowFlags |= kWindowHidden;
        return;
    }
    if (scheme == nullptr) {
        windowFlags &= ~kWindowHidden;
        return;
    }
    const char* caption = GetCaption();
    const char* text = caption != nullptr ? caption : "";
    const uint32_t f = GetTextFlags();
    const uint32_t c = GetCaretInfo();
    // A look without an element for this state (a text look given to an edit that has the focus) still shows
    // the window and its current text, drawn with state 0's element.
    const CSchemeState* state = scheme->GetDrawnState(s);

    // A match equal to the size means none was found. An exact match needs state, text, flags and
    // caret alike. Failing that, the search notes two looks the builders can draw on: one of the
    // same state, whatever its text, and one with the same text in another state whose font number
    // and centre size agree.
    size_t match = looks.size();
    const CWindowLook* sameState = nullptr;
    const CWindowLook* recolourable = nullptr;
    for (size_t i = 0; i < looks.size(); ++i) {
        const CWindowLook* look = looks[i];
        const bool textEqual = SameText(look->text, text) && look->textFlags == f;
        if (look->state == s) {
            if (textEqual && look->caretWord == c) {
                match = i;
                break;
            }
            if (sameState == nullptr)
                sameState = look;
        } else if (recolourable == nullptr && textEqual && state != nullptr) {
            const CSchemeState* other = scheme->GetDrawnState(look->state);
            if (other != nullptr && other->FontNumber() == state->FontNumber() &&
                other->parts[kPartCentre].Width() == state->parts[kPartCentre].Width() &&
                other->parts[kPartCentre].Height() == state->parts[kPartCentre].Height())
                recolourable = look;
        }
    }
    if (match < looks.size()) {
        if (match > 0) {
            CWindowLook* look = looks[match];
            // Moving the match to the front keeps the list in order of last use: A, B, C with a
            // match at 2 becomes C, A, B.
            looks.erase(looks.begin() + std::ptrdiff_t(match));
            looks.insert(looks.begin(), look);
        }
    } else if (state != nullptr) {
        auto* look = new CWindowLook;
        BuildLook(*look, sameState);
        // Flag 0x100 is kTextEdit: an edit gets its text part even when empty, and a caret part as
        // well.
        if (text[0] != 0 || (f & 0x100))
            BuildTextPart(*look, recolourable);
        if (f & 0x100)
            BuildCaretPart(*look, recolourable);
        looks.insert(looks.begin(), look);
        // Dropping the least recently used look has to wait until the new one is built, because
        // sameState or recolourable may point at it.
        if (looks.size() > size_t(kLookCacheSize)) {
            looks.back()->Release();
            looks.pop_back();
        }
    }
    windowFlags &= ~kWindowHidden;
    for (int32_t i = 0;; ++i) {
        CWindow* child = GetChild(i);
        if (child == nullptr)
            break;
        child->UpdateLook();
    }
}

// Draws back to front: frame, selection, glyphs, caret. The inner catch lets the caret still
// appear after a glyph has failed.
void DrawLookElements(CWindow& window, uint32_t drawFlags)
{
    if (window.Looks().empty())
        return;
    CWindowLook& look = *window.Looks().front();
    for (auto& piece : look.framePieces)
        piece->Draw(drawFlags);
    for (auto& piece : look.selectionPieces)
        piece->Draw(drawFlags);
    try {
        for (auto& piece : look.glyphPieces)
            piece->Draw(drawFlags);
    } catch (...) {
        // a glyph that cannot be drawn ends the glyphs, not the window
    }
    if (look.caretPiece)
        look.caretPiece->Draw(drawFlags);
}

void CWindow::Draw(uint32_t drawFlags)
{
    if ((windowFlags & kWindowHidden) || looks.empty())
        return;
    // The frame, then the children in order; a child that reaches over its neighbours comes after all the others,
    // or a later child would cover it.
    std::vector<CWindow*> onTop; // counted: drawing a child may take another out of this window
    try {
        DrawLookElements(*this, drawFlags);
        // The far-plane flag applies to this window's own pieces and is not handed down.
        const uint32_t childFlags = drawFlags & ~kDrawFarPlane;
        for (int32_t i = 0;; ++i) {
            CWindow* child = GetChild(i);
            if (child == nullptr)
                break;
            if (child->IsDrawnOnTop()) {
                child->AddRef();
                onTop.push_back(child);
            } else {
                child->Draw(childFlags);
            }
        }
        for (CWindow* child : onTop)
            child->Draw(childFlags);
    } catch (...) {
        // contained: the caller goes on with the next window
    }
    // Reached after an exception too, so the references taken above are given back either way.
    for (CWindow* child : onTop)
        child->Release();
}

// Right and bottom are exclusive: a window from 10 to 20 is hit at 10 to 19. A window that is
// hidden or has no look yet cannot be hit.
int32_t CWindow::HitTest(int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom && !looks.empty() &&
                   !(windowFlags & kWindowHidden)
               ? 1
               : 0;
}

void CWindow::GetClientRect(UiRect& out)
{
    out = rect;
    const CSchemeState* s0 = scheme != nullptr ? scheme->GetState(0) : nullptr;
    if (s0 == nullptr)
        return;
    out.left += s0->BorderLeft();
    out.top += s0->BorderTop();
    out.right -= s0->BorderRight();
    out.bottom -= s0->BorderBottom();
}

int32_t CWindow::MoveBy(int32_t dx, int32_t dy)
{
    // Every cached look moves, not just the front one; otherwise a later switch back to an older
    // look would draw it at the former place.
    for (CWindowLook* look : looks) {
        for (auto& piece : look->framePieces)
            piece->rect.Offset(dx, dy);
        for (auto& piece : look->selectionPieces)
            piece->rect.Offset(dx, dy);
        for (auto& piece : look->glyphPieces)
            piece->rect.Offset(dx, dy);
        if (look->caretPiece)
            look->caretPiece->rect.Offset(dx, dy);
        look->textTop += dy;
    }
    // OnMoved runs with this window already at its new place but the children still at their old
    // one.
    rect.Offset(dx, dy);
    OnMoved(dx, dy);
    for (int32_t i = 0;; ++i) {
        CWindow* child = GetChild(i);
        if (child == nullptr)
            break;
        child->MoveBy(dx, dy);
    }
    return 1;
}

CWindow* CWindow::GetTopLevel()
{
    CWindow* window = this;
    for (CWindow* parent = window->GetParent(); parent != nullptr; parent = parent->GetParent())
        window = parent;
    return window;
}

void CWindow::GetLocalContentRect(UiRect& out)
{
    UiRect content;
    GetContentRect(content);
    out = UiRect{0, 0, content.Width(), content.Height()};
}

// Resizes and places a rectangle within its own former edges. Bit 4 keeps the left edge, 8 the
// right, 1 the top, 2 the bottom; with neither bit of an axis it is centred. From 0 to 100 with a
// width of 40, bit 8 gives 60 to 100 and no bit gives 30 to 70. A null size or an entry below 1
// keeps the present extent. The answer is 1 when nothing changed.
int32_t AlignRect(UiRect& rect, const int32_t* size, uint32_t alignment)
{
    int32_t width = rect.Width(), height = rect.Height();
    if (size != nullptr) {
        if (size[0] > 0)
            width = size[0];
        if (size[1] > 0)
            height = size[1];
    }
    const UiRect before = rect;
    if (alignment & 4) {
        // keeps the left edge
    } else if (alignment & 8) {
        rect.left = rect.right - width;
    } else {
        rect.left = (rect.left + rect.right - width) / 2;
    }
    // With both 4 and 8 set, neither edge moves and the requested width has no effect; 1 and 2 do
    // the same for the height.
    if (!(alignment & 8))
        rect.right = rect.left + width;
    if (alignment & 1) {
    } else if (alignment & 2) {
        rect.top = rect.bottom - height;
    } else {
        rect.top = (rect.top + rect.bottom - height) / 2;
    }
    if (!(alignment & 2))
        rect.bottom = rect.top + height;
    return rect == before ? 1 : 0;
}
