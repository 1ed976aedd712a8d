#include "dialogs/alliance_request_dialog.h"

namespace {

int32_t opened = 0;

} // namespace

void CAllianceRequestDialog::SetRequestingSide(int32_t side)
{
    requestingSide = side;
}

void CAllianceRequestDialog::Open()
{
    state |= kDialogOpen;
    ++opened;
}

void CAllianceRequestDialog::ReleaseStatic()
{
    opened = 0;
}

int32_t CAllianceRequestDialog::OpenCount()
{
    return opened;
}
