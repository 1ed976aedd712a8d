/*
 * Lets callers that hold only a CGameObject reach the bridge and wall work of CPassive. Each
 * function tries a dynamic_cast and hands over to the member; otherwise the object gets a plain
 * placement or line, or is left alone.
 */
#include "objectclasses/passive_services.h"

#include "objectclasses/passive.h"
#include "objects/game_object.h"
#include "objects/par_database.h"

#include <cstdio>

void PlaceBridgeOnCell(CGameObject& passive, int32_t x, int32_t y, int32_t direction, int32_t height, int32_t variation)
{
    if (auto* piece = dynamic_cast<CPassive*>(&passive))
        piece->PlaceOnCell(x, y, uint8_t(direction), height, variation);
    else
        passive.MoveToCell(x, y, 0, uint8_t(direction), 1);
}

void UpdateAdjacentWalls(CGameObject& piece)
{
    if (auto* passive = dynamic_cast<CPassive*>(&piece))
        passive->UpdateAdjacentWalls();
}

std::string FormatBridgeLine(CGameObject& passive, int32_t originX, int32_t originY)
{
    auto* piece = dynamic_cast<CPassive*>(&passive);
    if (piece)
        return piece->FormatBridgeLine(originX, originY);
    const CRecordField* record = passive.GetTypeRecord();
    const char* name = record && record->HasName() ? record->GetName() : "";
    char numbers[96];
    // The mask drops the layer part of z: 8492 on layer 1 is written as 300.
    std::snprintf(numbers, sizeof numbers, " %d, %d, %d, %d, 0", passive.GetCellX() - originX,
                  passive.GetCellY() - originY, int(passive.GetDirection()), passive.position.z & 0x1FFF);
    return std::string("bridge ") + name + numbers;
}
