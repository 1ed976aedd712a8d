#include "ui/popup_dialog.h"

#include "ui/control.h"
#include "ui/interface_tables.h"

CPopupDialog::CPopupDialog(const TemplateName& name, CScheme* look)
{
    CreateFromTemplate(name, look != nullptr ? look : GetInterfaceScheme(kLookPopupDialog));
}

int32_t CPopupDialog::Create(uint32_t flags, const UiRect& r, CScheme* look)
{
    return CDialog::Create(flags, r, look != nullptr ? look : GetInterfaceScheme(kLookPopupDialog));
}

int32_t CPopupDialog::Activate(int32_t show)
{
    if (!(windowFlags & kWindowCreated))
        return 0;
    SetState(kDialogHidden, show == 0);
    UpdateLook();
    return 1;
}

CDialog* CPopupDialog::OwnerDialog()
{
    if (owner == nullptr)
        return nullptr;
    auto* top = dynamic_cast<CDialog*>(owner->GetTopLevel());
    return top != this ? top : nullptr;
}

int32_t CPopupDialog::SendMessage(uint32_t message, int32_t wparam, int32_t lparam)
{
    CDialog* top = OwnerDialog();
    return top != nullptr ? top->SendMessage(message, wparam, lparam) : 0;
}

void CPopupDialog::SetFocusChild(CWindow* child, int32_t capture)
{
    auto* item = dynamic_cast<CControl*>(child);
    if (item != focusItem) {
        if (item != nullptr)
            item->AddRef();
        if (focusItem != nullptr)
            focusItem->Release();
        focusItem = item;
    }
    if (CDialog* top = OwnerDialog())
        top->SetFocusChild(item, capture);
}

CWindow* CPopupDialog::GetFocusChild(int32_t* capture)
{
    // The capture is held where the focus was passed on to: an item that asks here whether it still holds the
    // press must hear the owner's answer, or it never lets go and the owner keeps routing every click to it.
    CDialog* top = OwnerDialog();
    if (top == nullptr)
        return CDialog::GetFocusChild(capture);
    if (capture != nullptr) {
        int32_t held = 0;
        *capture = focusItem != nullptr && top->GetFocusChild(&held) == focusItem ? held : 0;
    }
    return focusItem;
}
