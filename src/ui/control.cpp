/*
 * Places a control inside its dialog, registers it there and turns raw input into dialog messages.
 * Create stores id, parent and state, makes the window and then calls AddItem, which gives the
 * dialog a counted reference; the control's own parent pointer is uncounted. Clicks and keys go
 * through NotifyTopLevel to the outermost dialog, whose answer becomes the handler's answer.
 * Visibility, enabling and state changes are kept in one state word and redrawn through
 * UpdateLook. OnClose undoes the registration and has to come last, because the dialog's reference
 * may be the final one.
 */
#include "ui/control.h"

#include "ui/dialog.h"
#include "ui/scheme.h"
#include "ui/tool_tip.h"

#include <cctype>

CControl::~CControl()
{
    if (toolTip != nullptr)
        toolTip->Release();
}

uint32_t CControl::StateFromStyle(uint32_t style)
{
    uint32_t s = 0;
    if (!(style & kStyleVisible))
        s |= kControlHidden;
    if (style & kStyleDisabled)
        s |= kControlDisabled;
    if (style & kStyleGroup)
        s |= kControlGroup;
    return s;
}

int32_t CControl::Create(uint32_t newState, const UiRect& r, CScheme* look, CDialog* newParent, int32_t newId,
                         uint32_t creationFlags)
{
    id = newId;
    parent = newParent;
    state = newState;
    UiRect placed = r;
    if (!(creationFlags & kCreatePixels)) {
        placed = DialogUnitsToPixels(r);
        if (parent != nullptr) {
            UiRect client;
            parent->GetClientRect(client);
            placed.Offset(client.left, client.top);
        }
    }
    // A look with a size of its own wins over the requested size. The mask passes only the four
    // alignment bits, not kCreatePixels.
    if (look != nullptr && (look->width > 0 || look->height > 0)) {
        const int32_t size[2] = {look->width, look->height};
        AlignRect(placed, size, creationFlags & 0xF);
    }
    // Failing here, before AddItem, leaves the dialog without a half-made item. The window must
    // also exist first because AddItem may move it.
    if (!CWindow::Create(placed, look))
        return 0;
    state |= kControlOpen;
    if (parent != nullptr)
        parent->AddItem(this);
    if (!(state & kControlHidden))
        UpdateLook();
    return 1;
}

CWindow* CControl::GetParent()
{
    return parent;
}

CWindow* CControl::ChildFromPoint(int32_t x, int32_t y)
{
    return !(state & kControlHidden) && HitTest(x, y) ? this : nullptr;
}

int32_t CControl::NotifyTopLevel(uint32_t message, int32_t lparam)
{
    // With no dialog at the top the answer is 0, the same as an unhandled message.
    auto* top = dynamic_cast<CDialog*>(GetTopLevel());
    return top != nullptr ? top->SendMessage(message, id, lparam) : 0;
}

int32_t CControl::OnLButtonDown(int32_t x, int32_t y, uint32_t)
{
    return NotifyTopLevel(kMsgLButtonDown, PointParam(x, y));
}
int32_t CControl::OnLButtonUp(int32_t x, int32_t y, uint32_t)
{
    return NotifyTopLevel(kMsgLButtonUp, PointParam(x, y));
}
int32_t CControl::OnRButtonDown(int32_t x, int32_t y, uint32_t)
{
    return NotifyTopLevel(kMsgRButtonDown, PointParam(x, y));
}
int32_t CControl::OnRButtonUp(int32_t x, int32_t y, uint32_t)
{
    return NotifyTopLevel(kMsgRButtonUp, PointParam(x, y));
}
int32_t CControl::OnClick(int32_t x, int32_t y, uint32_t)
{
    return NotifyTopLevel(kMsgClick, PointParam(x, y));
}
int32_t CControl::OnLButtonDblClk(int32_t x, int32_t y, uint32_t)
{
    return NotifyTopLevel(kMsgLButtonDblClk, PointParam(x, y));
}
int32_t CControl::OnKeyDown(int32_t key, uint32_t)
{
    return NotifyTopLevel(kMsgKeyDown, key);
}
int32_t CControl::OnKeyUp(int32_t key, uint32_t)
{
    return NotifyTopLevel(kMsgKeyUp, key);
}

void CControl::OnClose()
{
    state &= ~kControlOpen;
    if (toolTip != nullptr) {
        CToolTip* tip = toolTip;
        // The member is cleared before Close runs, so code reached from there no longer finds the
        // tip; the local pointer keeps the reference until Release.
        toolTip = nullptr;
        tip->Close();
        tip->Release();
    }
    CDialog* dialog = parent;
    if (dialog == nullptr)
        return;
    // Focus goes first, so the control hears OnFocus(0) while it is still an item of the dialog.
    if (dialog->focusItem == this)
        dialog->SetFocusChild(nullptr, 0);
    dialog->RemoveItem(this); // may delete this control
}

void CControl::HideToolTip()
{
    if (toolTip == nullptr)
        return;
    if (toolTip->state & kToolTipHidden) {
        toolTip->state |= kToolTipSuppressed;
    } else {
        toolTip->state |= kToolTipHidden | kToolTipSuppressed;
        toolTip->UpdateLook();
    }
    toolTip->timer = -1;
}

int32_t CControl::ShowItem(int32_t command)
{
    if (!(windowFlags & kWindowCreated))
        return 0;
    const bool wasVisible = !(state & kControlHidden);
    if (command != 0 && !wasVisible) {
        state &= ~kControlHidden;
        if (toolTip != nullptr)
            toolTip->state &= ~kToolTipSuppressed;
        UpdateLook();
    } else if (command == 0 && wasVisible) {
        state |= kControlHidden;
        HideToolTip();
        UpdateLook();
    }
    return wasVisible ? 1 : 0;
}

int32_t CControl::Enable(int32_t on)
{
    const int32_t old = int32_t(state & kControlDisabled);
    // Nothing to do when the state already matches: on with the bit clear, or off with it set.
    if ((on != 0) == (old == 0))
        return old;
    if (on)
        state &= ~kControlDisabled;
    else
        state |= kControlDisabled;
    UpdateLook();
    if (state & kControlHidden)
        HideToolTip();
    return old;
}

int32_t CControl::TakeFocus(int32_t capture)
{
    if (parent != nullptr)
        parent->SetFocusChild(this, capture);
    return 1;
}

void CControl::SetToolTip(CToolTip* tip)
{
    // Taking the new reference first keeps the tip alive when the same one is set again.
    if (tip != nullptr)
        tip->AddRef();
    if (toolTip != nullptr)
        toolTip->Release();
    toolTip = tip;
}

void CControl::SetStateBits(uint32_t bits, int32_t on)
{
    if (on)
        state |= bits;
    else
        state &= ~bits;
    UpdateLook();
    // The bits passed in may include kControlHidden, so the tip is checked here as in ShowItem.
    if (state & kControlHidden)
        HideToolTip();
}

int32_t GetHotkeyChar(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return -1;
    for (const char* p = text; *p != 0; ++p)
        if (*p == '&')
            return p[1] != 0 ? std::tolower(static_cast<unsigned char>(p[1])) : -1;
    return -1;
}
