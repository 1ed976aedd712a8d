// CPopupDialog: a dialog that lives inside another window (a tab page, a panel page). Its controls talk to the
// owner's outermost dialog: the messages it is sent and the focus it is given pass on to there.
#pragma once
#include "ui/dialog.h"

// The default look of pop-up dialogs.
constexpr int32_t kLookPopupDialog = 21;

class CPopupDialog : public CDialog
{
public:
    CPopupDialog() = default;
    // Built from a DIALOG template; a null look is the default look.
    CPopupDialog(const TemplateName& name, CScheme* look);

    int32_t Create(uint32_t flags, const UiRect& rect, CScheme* look);
    // Shows (non-zero) or hides the page; 0 for a page that was never created.
    int32_t Activate(int32_t show);
    // The owner: the window that holds the page (not counted; it holds the page).
    void SetOwner(CWindow* window) { owner = window; }
    CWindow* GetOwner() const { return owner; }

    CWindow* GetParent() override { return owner; }
    int32_t SendMessage(uint32_t message, int32_t wparam, int32_t lparam) override;
    void SetFocusChild(CWindow* child, int32_t capture) override;
    CWindow* GetFocusChild(int32_t* capture) override;
    int32_t GetKind() override { return 1; }

private:
    CDialog* OwnerDialog();

    CWindow* owner = nullptr;
};
