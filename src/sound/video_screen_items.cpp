/*
 * Builds a line list and a value bar on top of the interface's controls and turns mouse input into
 * notifications for the top-level dialog. The list owns its lines and selection and rebuilds its
 * whole text from them after each change. The bar turns a pointer position into a percentage of
 * its width: a press starts a drag, moves report while it lasts, and the release reports the final
 * value.
 */
#include "sound/video_screen_items.h"

#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"

#include <algorithm>

namespace {

// The selected line is marked the way the interface's texts mark a choice: with a colour tag.
constexpr const char* kSelectedStart = "<0xFF80FFFF>";
constexpr const char* kSelectedEnd = "<*>";

// The click handler divides by this, so a font's height is raised to at least 1; without a look, a
// state 0 or a font it is 16.
int32_t LineHeight(CScheme* look)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    return font != nullptr ? std::max(1, font->height) : 16;
}

} // namespace

int32_t CVideoList::Create(const UiRect& r, CDialog* owner, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookStatic);
    return CTextControl::Create("", CControl::StateFromStyle(kStyleVisible) | kTextStateTags, r, look, owner, newId,
                                kCreatePixels);
}

void CVideoList::Refresh()
{
    // Line breaks go between lines only, so the text has exactly as many rows as there are lines
    // and a click's row number is a line index.
    CString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != 0)
            text += "\n";
        if (int32_t(i) == selection) {
            text += kSelectedStart;
            text += lines[i];
            text += kSelectedEnd;
        } else {
            text += lines[i];
        }
    }
    SetText(text.c_str());
}

// Returns the new line's index; a null text still adds an empty line.
int32_t CVideoList::AddLine(const char* text)
{
    lines.emplace_back(text != nullptr ? text : "");
    Refresh();
    return int32_t(lines.size()) - 1;
}

int32_t CVideoList::Select(int32_t index)
{
    if (index < -1 || index >= int32_t(lines.size()))
        return 0;
    // A busy list still stores the choice and moves the highlight, though GetSelection answers -1
    // until it is free again.
    selection = index;
    Refresh();
    return 1;
}

int32_t CVideoList::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    if (state & kControlDisabled)
        return 0;
    const int32_t line = (y - rect.top) / LineHeight(scheme);
    if (line >= 0 && line < int32_t(lines.size()) && Select(line))
        return NotifyTopLevel(17, line);
    return CTextControl::OnLButtonDown(x, y, flags);
}

int32_t CVideoSlider::Create(const UiRect& r, CDialog* owner, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookSlider);
    return CControl::Create(CControl::StateFromStyle(kStyleVisible), r, look, owner, newId, kCreatePixels);
}

void CVideoSlider::SetValue(int32_t newValue)
{
    value = std::clamp(newValue, 0, 100);
}

void CVideoSlider::MoveTo(int32_t newValue, bool final)
{
    SetValue(newValue);
    // Reports the clamped member, not the argument, so a drag past the right end sends 100.
    NotifyTopLevel(final ? kMsgScrollFinal : kMsgScrollTrack, value);
}

int32_t CVideoSlider::ValueAt(int32_t x) const
{
    const int32_t w = rect.Width();
    // On a bar 200 wide, a point 50 from the left gives 25. Points outside the bar give values
    // beyond 0 to 100, which SetValue clamps.
    return w > 0 ? (x - rect.left) * 100 / w : 0;
}

int32_t CVideoSlider::OnLButtonDown(int32_t x, int32_t, uint32_t)
{
    if (state & kControlDisabled)
        return 0;
    dragging = true;
    TakeFocus(1);
    MoveTo(ValueAt(x), false);
    return 1;
}

int32_t CVideoSlider::OnMouseMove(int32_t x, int32_t, uint32_t)
{
    if (dragging)
        MoveTo(ValueAt(x), false);
    return dragging ? 1 : 0;
}

int32_t CVideoSlider::OnLButtonUp(int32_t x, int32_t, uint32_t)
{
    if (!dragging)
        return 0;
    // Cleared before the final report, so the drag is already over when the screen handles that
    // message.
    dragging = false;
    MoveTo(ValueAt(x), true);
    if (parent != nullptr)
        parent->SetFocusChild(nullptr, 0);
    return 1;
}
