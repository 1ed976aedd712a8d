// The least of the laser wall posts' link side that the wall links need: the link points and the link lists.
#include "buildings/building.h"

#include "players/object_list.h"
#include "scene/mesh.h"

void CBuilding::GetLinkPoint(CPoint3& out, int32_t index)
{
    out = position;
    CPoint3 offset;
    if (CMesh::GetSlotTransformed(mesh, index + 4, orientation[kDirection], offset)) {
        out.x = uint16_t(out.x + offset.x);
        out.y = uint16_t(out.y + offset.y);
        out.z = uint16_t(out.z + offset.z);
    }
}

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
