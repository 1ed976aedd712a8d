// The player's design lists changed: the open unit designer refills its pages and keeps its selection.
#include "designer/full_screen_dialog.h"
#include "gameview/game_view.h"

namespace {

CFullScreenDialog* OpenDesigner(CDialog* dialog)
{
    if (!dialog || !dialog->IsOpen() || dialog->GetKind() != CFullScreenDialog::kKind)
        return nullptr;
    return static_cast<CFullScreenDialog*>(dialog);
}

} // namespace

void CGameView::OnTechnologyChanged(int32_t id, int32_t a, int32_t state)
{
    if (CFullScreenDialog* designer = OpenDesigner(activeDialog))
        designer->OnDesignsChanged(id, a, state);
}

void CGameView::OnDesignAdded(int32_t number)
{
    if (CFullScreenDialog* designer = OpenDesigner(activeDialog))
        designer->OnDesignsChanged(number, -1, 1);
}
