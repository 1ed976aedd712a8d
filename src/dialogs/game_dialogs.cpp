#include "dialogs/game_dialogs.h"

namespace {

int32_t gameDialogsOpened[32] = {};

} // namespace

void CGameDialog::Open()
{
    state |= kDialogOpen;
    if (kind >= 0 && kind < 32)
        ++gameDialogsOpened[kind];
}

int32_t CGameDialog::OpenedCount(int32_t kind)
{
    return kind >= 0 && kind < 32 ? gameDialogsOpened[kind] : 0;
}

void CGameDialog::ResetCounts()
{
    for (int32_t& count : gameDialogsOpened)
        count = 0;
}
