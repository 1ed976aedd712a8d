/*
 * Passes changes of designs, technologies and buildings on to the unit designer. Each notice goes
 * through OpenDesigner first, which yields none for a missing, closed or different dialog, so a
 * caller can hand over whichever dialog is active.
 */
#include "gameview/designer_notices.h"

#include "buildings/building.h"
#include "designer/full_screen_dialog.h"

namespace {

CFullScreenDialog* OpenDesigner(CDialog* dialog)
{
    if (!dialog || !dialog->IsOpen() || dialog->GetKind() != CFullScreenDialog::kKind)
        return nullptr;
    // The kind test above is what makes this cast valid.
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

void DesignerBuildingsChanged(CDialog* active, CGameObject* building, int32_t added)
{
    CFullScreenDialog* designer = OpenDesigner(active);
    // An object that is not a building is dropped here, even with the designer open.
    if (auto* changed = dynamic_cast<CBuilding*>(building); designer && changed)
        designer->OnPlayerBuildingsChanged(changed, added);
}

void DesignerObjectChanged(CDialog* active, CGameObject* object, int32_t kind)
{
    if (CFullScreenDialog* designer = OpenDesigner(active))
        designer->OnBuildingChanged(object, kind);
}
