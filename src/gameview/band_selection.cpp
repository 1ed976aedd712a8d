// Band selection: the objects of the blocks a band touches, by cell rectangle or by the ground area under the
// dragged screen rectangle, and the selection of the visible units of a category.
#include "foundation/math_tables.h"
#include "gameview/game_view.h"
#include "gameview/placement_view.h"
#include "gameview/selection_rules.h"
#include "objects/map_object.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Keeps x within lo <= a * x + b <= hi by narrowing [xLo, xHi]; false when no x can.
bool ClipSlab(float a, float b, float lo, float hi, float& xLo, float& xHi)
{
    // With a slope this small x hardly matters and the division would blow up, so b alone decides.
    constexpr float kFlat = 1e-6f;
    if (std::fabs(a) < kFlat)
        return b >= lo - 1e-4f && b <= hi + 1e-4f;
    float from = (lo - b) / a, to = (hi - b) / a;
    // A negative slope turns the ends round: a -1, b 0, lo 2 and hi 5 give -2 and -5, which become
    // -5 to -2.
    if (from > to)
        std::swap(from, to);
    xLo = std::max(xLo, from);
    xHi = std::min(xHi, to);
    return xLo <= xHi;
}

// The common walk of a band: every live active object of the blocks in the spans of the block rows, on the
// layer, inside the band, counted once and seen by the local side, is added or removed.
template <class InBand>
void SelectInBlocks(CGameView& view, const int32_t blocks[64][2], int32_t layer, int32_t changeMode, InBand inBand)
{
    CWorldPlayer* part = view.GetCurrentPlayer();
    const CPlayer* side = part ? part->GetOwner() : nullptr;
    const uint16_t sideBit = side ? side->sideMask : 0;
    // Keeps an object that is met again in a later block from being handled twice.
    std::set<CGameObject*> counted;
    bool cleared = false;
    for (int32_t by = 0; by < kSectorGridSize; ++by) {
        // A negative start marks a block row the band does not touch.
        if (blocks[by][0] < 0)
            continue;
        for (int32_t bx = blocks[by][0]; bx <= blocks[by][1] && bx < kSectorGridSize; ++bx)
            ForEachInSector(bx, by, [&](CGameObject* object) {
                if (!HasClassBits(object, kClassActive) || object->GetLayer() != layer)
                    return true;
                if (!inBand(object->GetCellX(), object->GetCellY()) || counted.count(object))
                    return true;
                auto* mapObject = dynamic_cast<CMapObject*>(object);
                if (!mapObject || !mapObject->IsVisibleTo(sideBit))
                    return true;
                counted.insert(object);
                // Mode 0 replaces the old selection, but clears it only at the first object that
                // passes every test. A band that catches nothing thus leaves the selection as it
                // was.
                if (changeMode == 0 && !cleared) {
                    cleared = true;
                    view.RemoveFromSelection(nullptr);
                }
                if (changeMode == 2)
                    view.RemoveFromSelection(object);
                else
                    view.AddToSelection(object, 1, view.currentWorld);
                return true;
            });
    }
}

} // namespace

void ProjectSelection(const int32_t rect[4], const CPoint3& corner1, const CPoint3& corner2, int32_t angle,
                      int32_t spans[256][2])
{
    // Screen right is (cos, sin) on the map and the screen's upward direction (sin, -cos): the band is a
    // rectangle in those axes, half a cell wider on each side so that its corner cells count whole.
    const float cs = CosTable[size_t(angle & 255)], sn = SinTable[size_t(angle & 255)];
    // Moves both corners from the cell's origin to its centre, which is where the rows below are
    // sampled too.
    const float x1 = corner1.x + 0.5f, y1 = corner1.y + 0.5f, x2 = corner2.x + 0.5f, y2 = corner2.y + 0.5f;
    // u runs along screen right and v along screen up. With cosine 1 and sine 0 they are simply x
    // and -y.
    const float u1 = x1 * cs + y1 * sn, u2 = x2 * cs + y2 * sn;
    const float v1 = x1 * sn - y1 * cs, v2 = x2 * sn - y2 * cs;
    const float uLo = std::min(u1, u2) - 0.5f, uHi = std::max(u1, u2) + 0.5f;
    const float vLo = std::min(v1, v2) - 0.5f, vHi = std::max(v1, v2) + 0.5f;
    const int32_t left = std::max(rect[0], 0), right = std::min(rect[2], 256);
    for (int32_t row = 0; row < 256; ++row) {
        // Every row starts as -1, -1, so rows outside the map rectangle or missed by the band read
        // as empty.
        spans[row][0] = spans[row][1] = -1;
        if (row < rect[1] || row >= rect[3])
            continue;
        const float y = row + 0.5f;
        float xLo = -1e9f, xHi = 1e9f;
        // For a fixed row both axes are linear in x, so each bounds x once and the second call
        // narrows what the first left.
        if (!ClipSlab(cs, y * sn, uLo, uHi, xLo, xHi) || !ClipSlab(sn, -y * cs, vLo, vHi, xLo, xHi))
            continue;
        // Keeps the cells whose centres lie in the range, with a small tolerance for rounding.
        // Unrotated corners at x 10 and 12 give a range of 10 to 13, so first is 10 and last is
        // 12.
        const int32_t first = std::max(int32_t(std::ceil(xLo - 0.5f - 1e-4f)), left);
        const int32_t last = std::min(int32_t(std::floor(xHi - 0.5f + 1e-4f)), right - 1);
        if (first > last)
            continue;
        spans[row][0] = first;
        spans[row][1] = last;
    }
}

// Takes the corners in any order and includes both. Mode 0 replaces the selection, 2 removes from
// it and any other value adds to it.
void CGameView::SelectInCellRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, int32_t changeMode)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    int32_t blocks[64][2];
    for (int32_t by = 0; by < 64; ++by) {
        // Blocks are 4 cells wide and only a coarse choice: x from 5 to 9 touches blocks 1 and 2,
        // which hold cells 4 to 11, and the cell test then drops 4, 10 and 11.
        const bool touched = by >= (y1 >> 2) && by <= (y2 >> 2);
        blocks[by][0] = touched ? std::max(x1 >> 2, 0) : -1;
        blocks[by][1] = touched ? std::min(x2 >> 2, 63) : -1;
    }
    SelectInBlocks(*this, blocks, layer, changeMode,
                   [&](int32_t x, int32_t y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; });
}

void CGameView::SelectInScreenQuad(const CPoint3& start, const CPoint3& current, int32_t layer, int32_t angle,
                                   int32_t changeMode)
{
    // Without a world the whole 256 by 256 grid is allowed; otherwise the right and bottom edges
    // are exclusive.
    int32_t rect[4] = {0, 0, 256, 256};
    if (const CWorld* world = currentPlayer ? currentPlayer->GetWorld() : nullptr) {
        rect[0] = world->left;
        rect[1] = world->top;
        rect[2] = world->right;
        rect[3] = world->bottom;
    }
    // Shared by all calls, but ProjectSelection rewrites every row, so no span of an earlier band
    // survives.
    static int32_t spans[256][2];
    ProjectSelection(rect, start, current, angle, spans);
    int32_t blocks[64][2];
    for (int32_t by = 0; by < 64; ++by) {
        blocks[by][0] = blocks[by][1] = -1;
        // Joins the spans of the four cell rows of a block row: spans of 5 to 9 and 3 to 6 give
        // blocks 0 to 2.
        for (int32_t row = by * 4; row < by * 4 + 4; ++row) {
            if (spans[row][0] < 0)
                continue;
            blocks[by][0] = blocks[by][0] < 0 ? spans[row][0] >> 2 : std::min(blocks[by][0], spans[row][0] >> 2);
            blocks[by][1] = std::max(blocks[by][1], spans[row][1] >> 2);
        }
    }
    // A slanted band fills its blocks only in part, so each object's cell is tested again against
    // the span of its own row.
    SelectInBlocks(*this, blocks, layer, changeMode, [&](int32_t x, int32_t y) {
        return y >= 0 && y < 256 && spans[y][0] >= 0 && x >= spans[y][0] && x <= spans[y][1];
    });
}

void CGameView::GetVisibleBlockRect(int32_t rect[4])
{
    GetVisibleSectors(rect);
}

namespace {

// Joins the entries at the cell, its right and lower neighbours and the diagonal one; either bit
// of the mask 6 in any of them is enough.
bool CellSeen(int32_t x, int32_t y)
{
    return ((CellVisibility.Get(x, y) | CellVisibility.Get(x + 1, y) | CellVisibility.Get(x, y + 1) |
             CellVisibility.Get(x + 1, y + 1)) &
            6) != 0;
}

int32_t MovementBits(CGameObject* object)
{
    return object->GetTypeId() < 0 ? 0 : (ParDatabase().GetRecordWord(object->GetTypeId(), 21) >> 3) & 7;
}

// The upper 16 bits of a type id: 0x00050012 gives 5. A negative id gives -1, which no valid id
// can produce.
int32_t Section(int32_t typeId)
{
    return typeId < 0 ? -1 : int32_t(uint32_t(typeId) >> 16);
}

// Reads the first equipment only. No equipment gives -1, so two vehicles without any count as
// equal in category 5.
int32_t EquipmentSection(CGameObject* object)
{
    CGameObject* equipment = object ? object->GetEquipment(0) : nullptr;
    return equipment ? Section(equipment->GetTypeId()) : -1;
}

} // namespace

// Walks the visible blocks and applies the change to vehicles of the current player part. Category
// 0 takes all, 1 ground, 2 air, 3 military, 4 the rest, and 5 those with the type section and
// equipment section of the given vehicle. The result is 1 when anything matched, also when the
// change was a removal.
int32_t CGameView::SelectVisibleOfCategory(int32_t category, int32_t changeMode, CGameObject* vehicle)
{
    int32_t section = -1, equipment = -1;
    if (category == 5) {
        if (!vehicle)
            return 0;
        section = Section(vehicle->GetTypeId());
        equipment = EquipmentSection(vehicle);
    }
    int32_t rect[4];
    GetVisibleBlockRect(rect);
    const int32_t layer = CurrentCamera.tunnelView ? 1 : 0;
    bool matched = false;
    for (int32_t by = rect[1]; by <= rect[3]; ++by)
        for (int32_t bx = rect[0]; bx <= rect[2]; ++bx) {
            bool seen = false;
            // Skips a block when none of its 16 cells is seen. k counts them row by row, so k 6 is
            // column 2 of row 1.
            for (int32_t k = 0; k < 16 && !seen; ++k)
                seen = CellSeen(bx * 4 + (k & 3), by * 4 + (k >> 2));
            if (!seen)
                continue;
            ForEachInSector(bx, by, [&](CGameObject* object) {
                if (!HasClassBits(object, kClassVehicle) || !currentPlayer || object->GetPlayer() != currentPlayer)
                    return true;
                const int32_t movement = MovementBits(object);
                const bool air = movement >= 3 && movement <= 5;
                auto* active = dynamic_cast<CActive*>(object);
                const bool military = active && (active->militaryFlags & 1);
                bool passes =
                    category == 0 || (category == 1 && !air) || (category == 2 && air) || (category == 3 && military) ||
                    (category == 4 && !military) ||
                    (category == 5 && Section(object->GetTypeId()) == section && EquipmentSection(object) == equipment);
                // A block passes on a single seen cell, so the object's own cell must be checked
                // as well.
                if (!passes || !CellSeen(object->GetCellX(), object->GetCellY()) || object->GetLayer() != layer)
                    return true;
                if (changeMode == 2) {
                    RemoveFromSelection(object);
                } else {
                    // Cleared at the first match only, so a category with nothing in view keeps
                    // the old selection.
                    if (changeMode == 0 && !matched)
                        RemoveFromSelection(nullptr);
                    AddToSelection(object, 1, currentWorld);
                }
                matched = true;
                return true;
            });
        }
    return matched ? 1 : 0;
}
