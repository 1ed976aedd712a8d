/*
 * Passes the interface's block to and from a saved game, skipping the transfer when the stream has
 * already failed and answering by its state afterwards.
 */
#include "gameview/interface_state.h"

#include "foundation/archive.h"
#include "gameview/game_interface.h"

int32_t SaveInterfaceState(CArchive& archive)
{
    if (archive.GetState() != kStreamOk)
        return 0;
    if (GameInterfaceExists())
        CGameInterface::SaveState(archive);
    return archive.GetState() == kStreamOk ? 1 : 0;
}

int32_t LoadInterfaceState(CArchive& archive)
{
    if (archive.GetState() != kStreamOk)
        return 0;
    if (GameInterfaceExists())
        CGameInterface::LoadState(archive);
    return archive.GetState() == kStreamOk ? 1 : 0;
}
