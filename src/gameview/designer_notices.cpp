#include "gameview/designer_notices.h"

#include "designer/full_screen_dialog.h"

namespace {

CFullScreenDialog* OpenDesigner(CDialog* dialog)
{
    if (!dialog || !dialog->IsOpen() || dialog->GetKind() != CFullScreenDialog::kKind)
        return nullptr;
    return static_cast<CFullScreenDialog*>(dialog);
}

} // namespace

void DesignerTechnologyChanged(CDialog* active, int32_t id, int32_t a, int32_t state)
{
    if (CFullScreenDialog* designer = OpenDesigner(active))
        designer->OnDesignsChanged(id, a, state);
}

void DesignerDesignAdded(CDialog* active, int32_t number)
{
    if (CFullScreenDialog* designer = OpenDesigner(active))
        designer->OnDesignsChanged(number, -1, 1);
}
