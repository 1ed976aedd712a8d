#include "gameview/interface_state.h"

#include "foundation/archive.h"

int32_t SaveInterfaceState(CArchive& archive)
{
    return archive.GetState() == kStreamOk ? 1 : 0;
}

int32_t LoadInterfaceState(CArchive& archive)
{
    return archive.GetState() == kStreamOk ? 1 : 0;
}
