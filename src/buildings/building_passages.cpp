#include "buildings/building_passages.h"

#include "objects/game_object.h"

namespace {

PassageHandlers& Handlers()
{
    static PassageHandlers handlers;
    return handlers;
}

} // namespace

void SetPassageHandlers(const PassageHandlers& handlers)
{
    Handlers() = handlers;
}

void CollectPassageExits(CGameObject& building, CObjectArray& out)
{
    if (Handlers().collectPassageExits)
        Handlers().collectPassageExits(building, out);
}

void GetEntryPoint(CGameObject& building, CPoint3& out)
{
    if (Handlers().getEntryPoint)
        Handlers().getEntryPoint(building, out);
    else
        out = building.position;
}
