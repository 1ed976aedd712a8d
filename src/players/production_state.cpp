/*
 * Saves and loads the started flag; a loaded value other than 0 becomes 1.
 */
#include "players/production_state.h"

#include "foundation/stream.h"

bool CProductionState::Save(CStream& stream) const
{
    stream.WriteI32(started);
    return stream.GetState() == kStreamOk;
}

bool CProductionState::Load(CStream& stream)
{
    stream.ReadI32(started);
    started = started != 0;
    return stream.GetState() == kStreamOk;
}
