/*
 * Scatters trees or stones over a rectangle of cells and takes passive objects off the map. For
 * each cell that passes a density draw, scattering clears the cell, picks a group from the view's
 * mask, then a name in that group, and places a new object. The choices share one generator, so
 * adding, dropping or moving a draw shifts what later cells get.
 */
#include "editor/vegetation.h"

#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

constexpr uint32_t kVegetationMarkerKind = 0x80101;
constexpr uint32_t kVegetationKeepBits = 0x7000;

// pick(n): the whole steps of 32767 / n in one draw; a result of n (the draw's top end) counts as 0.
int32_t VegetationPick(CClassicRandom& random, int32_t n)
{
    // Needs n of at least 1. With n = 5 a step is 6553, so draws 32765 to 32767 give 5 and fall
    // back to 0.
    const int32_t k = random.Draw() / (32767 / n);
    return k >= n ? 0 : k;
}

// The n-th set bit of the mask, counting bits 0..15 over and over; the mask is not empty.
int32_t VegetationNthBit(uint32_t mask, int32_t n)
{
    // n counts from 1: mask 0b101 with n = 3 passes bits 0 and 2, wraps and returns 0. A mask
    // without a bit in 0..15 would never end the loop, so the scatter cuts its mask to 16 bits and
    // stops on 0.
    for (int32_t bit = 0;; bit = (bit + 1) % 16)
        if (((mask >> bit) & 1) && --n == 0)
            return bit;
}

// The name index of a tree: larger sizes prefer the names from the fifth on.
int32_t VegetationTreeName(CClassicRandom& random, int32_t n)
{
    // A size outside the slider's 1..4 is taken as the nearest end.
    const int32_t size = std::clamp(EditorBrushSizeIndex, 1, 4);
    if (size == 1)
        return VegetationPick(random, n);
    // At size 2 about half the draws choose among all names; the rest go on to the preference
    // below, as sizes 3 and 4 do.
    if (size == 2 && random.Draw() > 16383)
        return VegetationPick(random, n);
    if (n <= 4)
        return VegetationPick(random, n);
    const int32_t k = VegetationPick(random, n);
    // With n = 6, k = 0 gives 4, k = 1 gives 5, and k = 2 to 5 fall back to 4.
    return k + 4 < n ? k + 4 : 4;
}

// The first passive object of the cell leaves the map; false when a start or mark point's marker comes first.
bool VegetationClearCell(int32_t x, int32_t y)
{
    bool free = true;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
        if (object->GetCellX() != x || object->GetCellY() != y)
            return true;
        const uint32_t classId = object->GetClassId();
        if (IsKindOf(classId, kKindPassive)) {
            object->RemoveFromMap(0);
            return false;
        }
        if (IsKindOf(classId, kVegetationMarkerKind)) {
            free = false;
            return false;
        }
        return true;
    });
    return free;
}

} // namespace

int32_t EditorRemoveVegetationAt(CEditorView& view, int32_t x, int32_t y)
{
    (void)view;
    if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize)
        return 0;
    int32_t removed = 0;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
        if (!IsKindOf(object->GetClassId(), kKindPassive) || object->GetCellX() != x || object->GetCellY() != y)
            return true;
        object->RemoveFromMap(0);
        removed = 1;
        return false;
    });
    return removed;
}

void EditorScatterVegetation(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const bool trees = (EditorToolFlags & kModeBits) == kModeTrees;
    const uint32_t mask = uint32_t(trees ? view.treesMask : view.stonesMask) & 0xFFFF;
    const auto& groups = trees ? view.catalogue.trees : view.catalogue.stones;
    // A cell is taken when its draw is at most the density: with draws of 0 to 32767, 6553 takes
    // one in 5, 2730 one in 12 and 4095 one in 8. Brush size 1 overrides the range level, as no
    // draw exceeds 32768.
    int32_t density = 6553;
    if (EditorToolFlags & kRangeLevel1)
        density = 2730;
    else if (EditorToolFlags & kRangeLevel2)
        density = 4095;
    if (EditorBrushSizeIndex == 1)
        density = 32768;
    x0 = std::max(x0, world.left + 1), y0 = std::max(y0, world.top + 1);
    x1 = std::min(x1, world.right - 1), y1 = std::min(y1, world.bottom - 1);
    if (x0 >= x1 || y0 >= y1)
        return;
    CClassicRandom& random = EditorRandom();
    for (int32_t sy = y0 / kSectorSize; sy <= (y1 - 1) / kSectorSize; ++sy)
        for (int32_t sx = x0 / kSectorSize; sx <= (x1 - 1) / kSectorSize; ++sx)
            for (int32_t y = std::max(y0, sy * kSectorSize); y < std::min(y1, (sy + 1) * kSectorSize); ++y)
                for (int32_t x = std::max(x0, sx * kSectorSize); x < std::min(x1, (sx + 1) * kSectorSize); ++x) {
                    if (random.Draw() > density)
                        continue;
                    if (!VegetationClearCell(x, y) || (CellGrid.Get(x, y) & kVegetationKeepBits))
                        continue;
                    if (mask == 0)
                        return;
                    // The count runs from 1 to 16, so the choice is slightly uneven: with three
                    // bits set the first gets 6 of the 16 counts, the others 5.
                    const int32_t group = VegetationNthBit(mask, (random.Draw() & 15) + 1);
                    if (group >= int32_t(groups.size()))
                        continue;
                    const CatalogueGroup& chosen = groups[size_t(group)];
                    // The smaller count keeps the index inside names, and the test below keeps a
                    // zero out of VegetationPick's division.
                    const int32_t n = std::min<int32_t>(chosen.count, int32_t(chosen.names.size()));
                    if (n <= 0)
                        continue;
                    const int32_t name = trees ? VegetationTreeName(random, n) : VegetationPick(random, n);
                    CGameObject* object =
                        CreateObjectOfType(ParDatabase().FindId(chosen.names[size_t(name)].c_str()), nullptr, true);
                    if (!object)
                        continue;
                    if (auto* onMap = dynamic_cast<CMapObject*>(object))
                        onMap->SetVisibilityMask(0xFFFF);
                    object->MoveToCell(x, y, 0, 0, 1);
                    object->Release();
                }
}

void EditorRemoveVegetationRect(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The low edges are included here, unlike in scattering: with left 0 and right 64, removal
    // covers columns 0 to 62, scattering 1 to 62.
    x0 = std::max(x0, world.left), y0 = std::max(y0, world.top);
    x1 = std::min(x1, world.right - 1), y1 = std::min(y1, world.bottom - 1);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            EditorRemoveVegetationAt(view, x, y);
}
