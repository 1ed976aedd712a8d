/*
 * Turns alignment bits of the control state into text flags and builds static texts from dialog
 * styles. CStatic::Create maps the style to state bits, which GetTextFlags later translates for
 * drawing.
 */
#include "ui/text_control.h"

#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

int32_t CTextControl::Create(const char* text, uint32_t newState, const UiRect& r, CScheme* look, CDialog* newParent,
                             int32_t newId, uint32_t creationFlags)
{
    caption = text != nullptr ? text : "";
    return CControl::Create(newState, r, look, newParent, newId, creationFlags);
}

uint32_t CTextControl::GetTextFlags()
{
    uint32_t flags = 0;
    // Centring has no flag of its own: it is the absence of left and right, or of top and bottom.
    // The centre bit beats right, and bottom beats the vertical centre bit.
    if (state & kTextStateCentreX) {
    } else if (state & kTextStateRight) {
        flags |= kTextRight;
    } else {
        flags |= kTextLeft;
    }
    if (state & kTextStateBottom) {
        flags |= kTextBottom;
    } else if (!(state & kTextStateCentreY)) {
        flags |= kTextTop;
    }
    if (state & kTextStateWrap)
        flags |= kTextWrap;
    if (state & kTextStateTags)
        flags |= kTextTags;
    return flags;
}

int32_t CTextControl::SetText(const char* text)
{
    caption = text != nullptr ? text : "";
    UpdateLook();
    return 1;
}

int32_t CStatic::Create(const char* text, uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId,
                        CScheme* look)
{
    uint32_t alignment;
    switch (style & 0x1F) {
    case 0:
        alignment = 0x06000000;
        break;
    case 1:
        alignment = 0x44000000;
        break;
    case 2:
        alignment = 0x24000000;
        break;
    case 12:
        alignment = 0x04000000;
        break;
    default:
        return 0;
    }
    // Must be an addition: each alignment above already contains 0x04000000, so the sum carries
    // into kTextStateCentreY. Style 0 goes from 0x06000000 to 0x0A000000, which is wrap plus
    // vertical centring; an OR would change nothing.
    if (style & 0x200)
        alignment += 0x04000000;
    uint32_t s = StateFromStyle(style) | alignment;
    if (style & kStyleBorder)
        s |= kControlBorder;
    if (look == nullptr)
        look = GetInterfaceScheme(kLookStatic);
    return CTextControl::Create(text, s, r, look, newParent, newId, (style & kStylePopup) ? kCreatePixels : 0);
}

int32_t CStaticHover::OnMouseMove(int32_t, int32_t, uint32_t)
{
    return kMouseMoveWantsCursor;
}

uint32_t CStaticLiteral::GetTextFlags()
{
    return CTextControl::GetTextFlags() | kTextNoAccelerators | ((state & kControlBorder) ? kTextTags : 0);
}
