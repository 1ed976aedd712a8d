/*
 * Free functions through which objects reach their side's reports and unit bookkeeping, and the
 * per-sector fog masks. The report and unit functions pass straight on to CWorldPlayer; the sector
 * functions work on the world's grids, where each sector and layer has one mask with bits for the
 * sides.
 */
#include "players/active_player_services.h"

#include "objects/game_object.h"
#include "objects/map_object.h"
#include "players/player.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

// Counts calls of MarkSector, not different sectors: marking one sector twice adds 2. It is never
// set back.
int32_t markedSectors = 0;

} // namespace

bool HasTalkController(const CWorldPlayer&)
{
    return true;
}

void PlayTalkAt(CWorldPlayer& part, int32_t kind, const CPoint3& where, int32_t queue)
{
    part.PlayTalkAt(kind, where, queue);
}

void PlayReport(CWorldPlayer& part, CSoundHandle* voice, int32_t kind, int32_t variant)
{
    part.PlaySoundReport(voice, kind, variant);
}

void PlayObjectReport(CWorldPlayer& part, CSoundHandle* voice, int32_t kind, const CPoint3& where, int32_t variant)
{
    part.PlaySoundReportAt(voice, kind, where, variant);
}

void MarkUnderAttack(CWorldPlayer& part)
{
    part.MarkUnderAttack();
}

void CollectUnits(CWorldPlayer& part, CGameObject* object, int32_t value)
{
    part.InsertObject(object, 0, value);
}

// The column comes first here but the row comes first in SectorFogMask, hence the swapped
// arguments.
uint16_t& UnexploredSectorMask(int32_t layer, int32_t sx, int32_t sy)
{
    return SectorFogMask(layer, sy, sx);
}

// Gives a whole row for fast scans, indexed by sx from 0 to kSectorGridSize - 1; a layer other
// than 0 or 1, or a row off the grid, gives null.
const uint16_t* UnexploredSectorRow(int32_t layer, int32_t sy)
{
    if ((layer != 0 && layer != 1) || sy < 0 || sy >= kSectorGridSize)
        return nullptr;
    // The fog table (SectorFogMask) is the world's sector cover grid, row by row.
    return SectorCoverGrid[layer].Data() + sy * kSectorGridSize;
}

void MarkSector(CPlayer&, int32_t sx, int32_t sy, int32_t)
{
    ++markedSectors;
    // The first scans of a game mark thousands of sectors: the cast by type name cost a millisecond there.
    ForEachInSector(sx, sy, [](CGameObject* object) {
        if (CMapObject* mapObject = object->AsMapObject())
            mapObject->ShowOnMinimap(1);
        return true;
    });
}

int32_t MarkedSectorCount()
{
    return markedSectors;
}

void ClearSectorBits(CPlayer& player, const CWorld* world)
{
    if (!world)
        return;
    // The sectors the world's rectangle touches, kept on the sector grid.
    const int32_t left = std::max(world->left, 0) / kSectorSize;
    // The first sector is rounded down and the end rounded up and left out. With a sector size of
    // 10, a span from 5 to 21 would give 0 and 3, so sectors 0, 1 and 2.
    const int32_t top = std::max(world->top, 0) / kSectorSize;
    const int32_t right = std::min((world->right + kSectorSize - 1) / kSectorSize, kSectorGridSize);
    const int32_t bottom = std::min((world->bottom + kSectorSize - 1) / kSectorSize, kSectorGridSize);
    // Only this player's bits are cleared; the other sides keep theirs in the same mask.
    for (int32_t layer = 0; layer < 2; ++layer)
        for (int32_t sy = top; sy < bottom; ++sy)
            for (int32_t sx = left; sx < right; ++sx)
                SectorFogMask(layer, sy, sx) &= uint16_t(~player.sideMask);
}
