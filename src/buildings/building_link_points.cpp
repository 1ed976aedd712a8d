// How a wall link enters itself with the posts it joins.
#include "buildings/building.h"

#include "players/object_list.h"

void CBuilding::AddLink(CGameObject* link, CGameObject* partner)
{
    if (!link || !partner)
        return;
    int32_t slot = -1;
    for (int32_t k = 0; k < 2 && slot < 0; ++k)
        if (linkObjects[k] == partner)
            slot = k;
    for (int32_t k = 0; k < 2 && slot < 0; ++k)
        if (!linkObjects[k]) {
            partner->AddRef();
            linkObjects[k] = partner;
            slot = k;
        }
    if (slot >= 0)
        AppendToOptional(linkCells[slot], link);
}
