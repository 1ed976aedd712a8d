/*
 * Finds a free cell by trying a preview of the building on square rings of growing size, picks a
 * side's first builder on the map and gives it order 28 for that cell. The steps are separate
 * calls: the site comes back through x and y, and the caller passes it with the builder to
 * OrderBuild.
 */
#include "building_site.h"

#include "ai/ai_player.h"
#include "buildings/building_placement.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/world_player.h"
#include "vehicles/order.h"

bool FreeSiteAround(CWorldPlayer& part, int32_t type, int32_t cellX, int32_t cellY, int32_t firstRing, int32_t endRing,
                    int32_t& x, int32_t& y)
{
    CGameObject* preview = CreateObjectOfType(type, &part, true);
    if (!preview)
        return false;
    x = y = -1;
    // With firstRing 3 and the cell 10,10 the first try is 7,7, then 8,7. Cells inside a ring's
    // edge are passed over, and the tests on x end the three loops at the first hit.
    for (int32_t r = firstRing; r < endRing && x == -1; ++r)
        for (int32_t dy = -r; dy <= r && x == -1; ++dy)
            for (int32_t dx = -r; dx <= r && x == -1; ++dx)
                if ((dx == -r || dx == r || dy == -r || dy == r) &&
                    FindFreePlace(*preview, CPoint3{uint16_t(cellX + dx), uint16_t(cellY + dy), 0}, 0, 0) ==
                        kPlacementOk) {
                    x = cellX + dx;
                    y = cellY + dy;
                }
    preview->Release();
    return x != -1;
}

bool FreeSiteNearStart(CWorldPlayer* part, int32_t type, int32_t firstRing, int32_t endRing, int32_t& x, int32_t& y)
{
    int32_t startX = -1, startY = -1;
    CAIPlayer* controller = part ? part->GetController() : nullptr;
    if (!controller || !controller->GetStartCell(startX, startY))
        return false;
    return FreeSiteAround(*part, type, startX, startY, firstRing, endRing, x, y);
}

CActive* FirstBuilder(CWorldPlayer& part)
{
    CObjectArray** list = part.GetUnitList();
    if (!list || !*list)
        return nullptr;
    // The sample data's builders by their type word: a vehicle that raises buildings.
    constexpr uint32_t kBuilderBits = 0x2C00101u;
    for (int32_t i = 0; i < (*list)->GetSize(); ++i)
        if (auto* unit = dynamic_cast<CActive*>((**list)[i]);
            unit && (unit->flags & kGameObjectOnMap) &&
            (uint32_t(ParDatabase().GetRecordWord(unit->GetTypeId(), 0)) & kBuilderBits) == kBuilderBits)
            return unit;
    return nullptr;
}

void OrderBuild(CActive& builder, int32_t type, int32_t x, int32_t y)
{
    // Both coordinates travel in one byte, so the order can name cells 0 to 255.
    COrder* build = COrder::COrderWithCode(28);
    build->args[0] = uint8_t(x);
    build->args[1] = uint8_t(y);
    build->typeId = type;
    builder.ExecuteOrder(build);
    build->Release();
}
