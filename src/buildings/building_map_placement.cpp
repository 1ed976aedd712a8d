// Putting a building on the map and taking it off: levelling the ground under it (and digging the space below),
// the occupancy and heights it writes into the grids, the lane bits of teleports and passages, the shipyard's
// water rule and channel, the construction site's levelling box, and a building carried through the air.
//
// Every footprint, levelling and digging loop is clipped to the owner's world (or the map space without one):
// mission files, object lines and console commands place buildings without the placement test, and a
// building at the edge must never write into a neighbouring world's cells.
#include "buildings/building.h"
#include "buildings/building_world_clip.h"

#include "objectclasses/effect.h"
#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/object_id_table.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/order.h"
#include "world/minimap.h"
#include "world/terrain_footprint.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Record word with the tunnel terrain value for the space dug below; -1 keeps a building on layer
// 0 from digging.
constexpr int32_t kWordDigTerrain = 44;
// Record word with the effect type for dust; -1 means no effect.
constexpr int32_t kWordDustEffect = 76;
// Mesh points where a lane through the building starts and ends; the line between them gives its
// direction.
constexpr int32_t kSlotLaneFirst = 46;
constexpr int32_t kSlotLaneSecond = 47;
constexpr int32_t kSlotTransportExit = 48;
// Tunnel cells with this value are never dug.
constexpr uint8_t kTunnelRock = 65;
// The top bit of an air mark word; the other 15 bits are separate marks, which CrushUnderneath
// reads without this one.
constexpr uint16_t kReserved = 0x8000;
constexpr int32_t kCounterBuildingsPlaced = 15;
constexpr int32_t kCounterAddOnsPlaced = 17;
// Height of the floor within a lower layer: layer 1 stands at 8192 + 2048 = 10240.
constexpr int32_t kLowerLayerLevel = 2048;
constexpr int32_t kWordHitPoints = 14;

int32_t BuildingMapPlacementWord(const CGameObject& object, int n)
{
    // An object without a type record reads as 0.
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The type from the record, which stays the same while buildingType is switched to a carried
// building; SetDown restores buildingType from it.
uint32_t RecordType(const CGameObject& object)
{
    return uint32_t(BuildingMapPlacementWord(object, kBuildingWordType));
}

bool IsWaterKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

// Visits the footprint cells of a mask word placed at (x, y): visit(x, y, row, column).
template <class Visit> void ForFootprint(uint32_t word, int32_t x, int32_t y, Visit&& visit)
{
    // The anchor cell lands on (x, y) and the rest around it: with anchor column 1 and x = 10,
    // column 3 falls on 12. Nothing is clipped here, so each visitor has to test the world limits
    // itself.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (FootprintHasCell(word, r, c))
                visit(x + c - FootprintAnchorColumn(word), y + r - FootprintAnchorRow(word), r, c);
}

// The right and bottom of the box are exclusive, which is why callers pass right - 1 and bottom -
// 1 where a last cell is wanted.
CellRect FootprintRect(uint32_t word, int32_t x, int32_t y)
{
    CellRect rect;
    GetFootprintBounds(ExpandNibbleMask(word & 0xFFFF), x - FootprintAnchorColumn(word) - 1,
                       y - FootprintAnchorRow(word) - 1, rect);
    return rect;
}

// The mesh's cell height for footprint cell (row, column) turned by the direction.
int32_t CellHeightAt(const CMesh* mesh, uint8_t direction, int row, int column)
{
    if (!mesh)
        return 0;
    int r = row, c = column;
    // The table is stored as it reads for directions 64 to 127; the other quarters turn the
    // indices. At direction 0, row 0 and column 2 read entry (2, 3), index 11.
    switch (direction / 64) {
    case 0:
        r = column, c = 3 - row;
        break;
    case 2:
        r = 3 - column, c = row;
        break;
    case 3:
        r = 3 - row, c = 3 - column;
        break;
    default:
        break;
    }
    return int16_t(mesh->block.cellHeights[size_t(r * 4 + c)]);
}

void UpdateWorldArea(CBuilding& building, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t layer)
{
    // Without an owner or a world there is nothing to update.
    if (CWorld* world = building.player ? building.player->GetWorld() : nullptr)
        world->UpdateArea(left, top, right, bottom, layer);
}

// Sets bits 0 and 1 and clears bit 2 of the terrain flag bytes of a box. A byte belongs to a cell's north-west
// corner, so a box of cells takes the corners all round it, right and bottom edges too: the foundation then lies
// under the building, not half a cell up and left of it.
void FlagBox(const WorldClip& clip, const CellRect& box)
{
    for (int32_t y = box.top; y <= box.bottom; ++y)
        for (int32_t x = box.left; x <= box.right; ++x)
            if (clip.Has(x, y)) {
                TerrainGrid.At(x, y) = uint8_t((TerrainGrid.At(x, y) | 3) & ~4);
                WorldMapUpdateArea(8, x, y, 0);
            }
}

// The exit direction class of the lane from slot 46: 0 -y, 1 +x, 2 +y, 3 -x.
int32_t LaneClass(int32_t angle)
{
    // Class 0 lies across the wrap, 225 to 255 and 0 to 32, so it is tested first; 96 still gives
    // 1 and 97 gives 2. The result serves as an index into the step tables, which share this
    // order.
    return angle > 224 || angle <= 32 ? 0 : angle <= 96 ? 1 : angle <= 160 ? 2 : 3;
}

} // namespace

// Opens the lower layer under a footprint box. It reaches one cell further to the left and top
// than the box: a box from 10 to 12, cells 10 and 11, digs columns 9 to 11. A terrain value of -1
// is taken as 0.
void DigUnderFootprint(const CBuilding& building, const CellRect& box, int32_t terrainValue)
{
    const WorldClip clip(building);
    const int32_t value = terrainValue == -1 ? 0 : terrainValue;
    const int32_t left = box.left - 1, top = box.top - 1, right = box.right - 1, bottom = box.bottom - 1;
    int32_t k = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            if (!clip.Has(x, y))
                continue;
            uint32_t& word = CellGrid.At(x, y);
            // Cells already dug are skipped, so a second call over the same ground, such as by a
            // site and then its building, does not lower the floor twice.
            if ((word & kCellTunnelLevel) || TunnelGrid.Get(x, y) == kTunnelRock)
                continue;
            FloorGrid[1].At(x, y) = uint16_t(FloorGrid[1].Get(x, y) - 512);
            word |= kCellTunnelLevel;
            // Corners get the plain terrain value; the others run through value + 1 to value + 3
            // in turn. The counter moves only for cells that take one of these, so skipped cells
            // do not break the cycle.
            const bool corner = (x == left || x == right) && (y == top || y == bottom);
            if (corner) {
                TunnelGrid.At(x, y) = uint8_t(value);
            } else {
                TunnelGrid.At(x, y) = uint8_t(value + 1 + k % 3);
                ++k;
            }
            WorldMapUpdateArea(1, x, y, 1);
        }
}

// The order matters: the base call sets position and orientation, settling then corrects the
// height, and only then is the footprint applied, since its -1 arguments read the final position.
// Bit 0 of moveFlags asks for the footprint.
int32_t CBuilding::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    // A first value from the mesh height; ApplyFootprint replaces it with the top of the highest
    // cell.
    topPoint = CPoint3{position.x, position.y, uint16_t(position.z + (mesh ? mesh->height : 0))};
    // Cell numbers are cut to 0 to 255, the range that fits a 16-bit map coordinate.
    if (buildingType == kConstructionSite)
        SettleConstructionSite(x & 0xFF, y & 0xFF, layer, direction);
    else
        SettleOnGround(x & 0xFF, y & 0xFF, layer, direction, 1);
    if (moveFlags & 1)
        ApplyFootprint(4, -1, -1, -1, -1);
    return 1;
}

int32_t CBuilding::PlaceAt(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    // The old cells are cleared before the move, because the -1 arguments mean the present
    // position.
    ApplyFootprint(0, -1, -1, -1, -1);
    CMapObject::MoveToCell(x, y, layer, direction, 3);
    // Enter is 0 here, so settling skips EnterWorld.
    SettleOnGround(x & 0xFF, y & 0xFF, layer, direction, 0);
    ApplyFootprint(4, -1, -1, -1, -1);
    return 1;
}

// The box to level: the footprint box, grown by a cell towards a transport centre's exit and cut by the
// shipyard's water row or column.
CellRect CBuilding::LevellingBox(const CBuilding& base, int32_t x, int32_t y, uint8_t direction)
{
    CellRect box = FootprintRect(base.GetDirectionMask(direction), x, y);
    const uint32_t type = RecordType(base);
    if (type == kTransportCenter) {
        CPoint3 exit;
        if (CMesh::GetSlotTransformed(base.mesh, kSlotTransportExit, direction, exit)) {
            // The exit cell is worked out in 16-bit map units for the place asked about, not for
            // where the building stands. Rows are tested before columns, so an exit diagonal to
            // the box adds a row only.
            const int32_t ex = uint16_t(x * 256 + 128 + exit.x) >> 8, ey = uint16_t(y * 256 + 128 + exit.y) >> 8;
            if (ey < box.top)
                --box.top;
            else if (ey >= box.bottom)
                ++box.bottom;
            else if (ex < box.left)
                --box.left;
            else if (ex >= box.right)
                ++box.right;
        }
    } else if (type == kShipyard) {
        int32_t column = 0, row = 0, side = -1;
        // Only water on side 0 or 3 cuts the box, by its top row or left column; on the other
        // sides it stays whole.
        if (const_cast<CBuilding&>(base).FindWaterSide(direction / 64, column, row, side)) {
            if (side == 0)
                ++box.top;
            else if (side == 3)
                ++box.left;
        }
    }
    return box;
}

// The shipyard's water level W beside its water side (0: none found).
int32_t CBuilding::FindShipyardWaterLevel(int32_t x, int32_t y, uint8_t direction)
{
    int32_t column = 0, row = 0, side = -1;
    if (!FindWaterSide(direction / 64, column, row, side))
        return 0;
    // Sides in the order up, right, down, left, one step in x and y each.
    static const int8_t kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const uint32_t word = GetDirectionMask(direction);
    // Looks one cell beyond the water side along its whole length, then two cells beyond, and
    // answers with the first water cell found.
    for (int32_t distance = 1; distance <= 2; ++distance)
        for (int32_t i = 0; i < 4; ++i) {
            // For sides 0 and 2 the row is fixed and i runs over the columns; for sides 1 and 3 it
            // is the other way round.
            const int32_t r = side == 0 || side == 2 ? row : i;
            const int32_t c = side == 0 || side == 2 ? i : column;
            if (!FootprintHasCell(word, r, c))
                continue;
            const int32_t wx = x + c - FootprintAnchorColumn(word) + kStep[side][0] * distance;
            const int32_t wy = y + r - FootprintAnchorRow(word) + kStep[side][1] * distance;
            if (IsWaterKind(CellKind(CellGrid.Get(wx, wy))))
                return LiquidGrid.Get(wx, wy) & 0x1FFF;
        }
    return 0;
}

void CBuilding::SettleOnGround(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t enter)
{
    const WorldClip clip(*this);
    const uint32_t recordType = RecordType(*this);
    const int32_t digValue = BuildingMapPlacementWord(*this, kWordDigTerrain);
    const uint32_t word = GetDirectionMask(direction);
    const CellRect footprint = FootprintRect(word, x, y);
    int32_t level = 0;
    if (layer != 0) {
        // A paired passage digs from its half on layer 0, so its lower half does not. An unpaired
        // one is the opposite: the half on layer 0 leaves the ground below alone.
        if (!(recordType == kPassage && pairedPassage != 0))
            DigUnderFootprint(*this, footprint, digValue);
        level = layer * 8192 + kLowerLayerLevel;
    } else {
        const CellRect box = LevellingBox(*this, x, y, direction);
        CPoint3 cell{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
        const int32_t terrain = GetTerrainHeight(cell);
        // A height remembered in baseHeight, as BeginCarry stores it, is kept while it is within
        // 256 of the terrain here; 0 means none is remembered.
        if (baseHeight != 0 && std::abs(baseHeight - terrain) <= 256) {
            level = baseHeight;
        } else {
            level = terrain;
            const WorldRect world{clip.left, clip.top, clip.right, clip.bottom};
            int32_t second = 0;
            // Starts from the terrain height in level and may replace it; the box is passed with
            // its last cells.
            CalcFootprintGroundLevel(box.left, box.top, box.right - 1, box.bottom - 1, world, level, second);
        }
        const bool shipyard = recordType == kShipyard;
        const int32_t water = shipyard ? FindShipyardWaterLevel(x, y, direction) : 0;
        // A shipyard stands at most 32 above its water: water 1000 and ground 1100 give 1032.
        // Lower ground is left as found.
        if (water != 0 && water + 32 < level)
            level = water + 32;
        for (int32_t cy = box.top; cy < box.bottom; ++cy)
            for (int32_t cx = box.left; cx < box.right; ++cx) {
                if (!clip.Has(cx, cy))
                    continue;
                // The shipyard's water cells keep their own bed; raising them would fill in the
                // water it needs.
                if (shipyard && IsWaterKind(CellKind(CellGrid.Get(cx, cy))))
                    continue;
                // Units stand on the terrain heights here, so the one height grid takes the level.
                HeightGrid.At(cx, cy) = uint16_t(level);
                WorldMapUpdateArea(2, cx, cy, 0);
            }
        // The flags go under the footprint alone, not under the wider levelling box.
        FlagBox(clip, footprint);
        if (digValue != -1 && (recordType != kPassage || pairedPassage != 0)) {
            DigUnderFootprint(*this, footprint, digValue);
            // Digging changed the lower layer, so layer 1 is updated here, with a margin for the
            // extra cells dug at the left and top.
            UpdateWorldArea(*this, footprint.left - 3, footprint.top - 3, footprint.right + 2, footprint.bottom + 2, 1);
        }
        position.z = uint16_t(level);
        // Done after the levelling loop, which would otherwise raise the lowered corners again. A
        // building more than about two cells of height from the water, 512 units, gets no channel.
        if (shipyard && water != 0 && std::abs(level - water) < 512)
            DigShipyardChannel(x, y, direction, water, clip.left, clip.top, clip.right, clip.bottom);
    }
    position.z = uint16_t(level);
    // A plain add-on does not enter the world here, whatever the caller asks.
    if (enter && recordType != kPlainAddOn)
        EnterWorld();
    // A passage counts by its half on layer 0 only, so a pair is not counted twice. Add-on types
    // are recognised by their range from kSiloAddOn to kSolarAddOn, so the order of those type
    // values matters.
    if (player && recordType != kLaserWallTower && !(recordType == kPassage && layer == 1)) {
        const bool addOn = recordType >= kSiloAddOn && recordType <= kSolarAddOn;
        ++player->counters.Word(addOn ? kCounterAddOnsPlaced : kCounterBuildingsPlaced);
    }
}

// The channel from the shipyard's lane start towards open water: at most five cells, the corners lowered below
// the water and flooded.
void CBuilding::DigShipyardChannel(int32_t x, int32_t y, uint8_t direction, int32_t water, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom)
{
    CPoint3 first, second;
    // Both lane points are needed, the first as the start and the second for direction and end;
    // without them no channel is dug.
    if (!CMesh::GetSlotTransformed(mesh, kSlotLaneFirst, direction, first) ||
        !CMesh::GetSlotTransformed(mesh, kSlotLaneSecond, direction, second))
        return;
    const int32_t centreX = x * 256 + 128, centreY = y * 256 + 128;
    // Offsets are read as signed here, and the sum is cut to 16 bits before the cell is taken.
    int32_t cx = uint16_t(centreX + int16_t(first.x)) >> 8, cy = uint16_t(centreY + int16_t(first.y)) >> 8;
    const int32_t endX = uint16_t(centreX + int16_t(second.x)) >> 8;
    const int32_t endY = uint16_t(centreY + int16_t(second.y)) >> 8;
    const int32_t angle = DirectionOfDelta(int16_t(second.x) - int16_t(first.x), int16_t(second.y) - int16_t(first.y));
    static const int8_t kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const int32_t lane = LaneClass(angle);
    for (int32_t step = 0; step < 5; ++step) {
        // Heights belong to cell corners, so each cell of the channel lowers its four corners.
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx) {
                const int32_t px = cx + dx, py = cy + dy;
                if (px < left || py < top || px >= right || py >= bottom)
                    continue;
                const int32_t height = HeightGrid.Get(px, py);
                const int32_t liquid = LiquidGrid.Get(px, py) & 0x1FFF;
                // Changes a corner that is too shallow or dry and leaves deeper water alone. With
                // water at 1000, ground at 990 goes down to 968, while ground at 900 under liquid
                // 1000 stays. The top three bits of the liquid word are kept.
                if (height > water - 32 || liquid <= height) {
                    HeightGrid.At(px, py) = uint16_t(water - 32);
                    LiquidGrid.At(px, py) = uint16_t((LiquidGrid.Get(px, py) & 0xE000) | (water & 0x1FFF));
                    WorldMapUpdateArea(2, px, py, 0);
                }
            }
        // Tested after the digging, so the end cell is part of the channel; if the lane misses it,
        // the loop stops after five cells.
        if (cx == endX && cy == endY)
            break;
        cx += kStep[lane][0];
        cy += kStep[lane][1];
    }
}

// The construction site: it registers with its owner, sets its structure on the other layer, switches on and
// prepares the levelling box and the steps its work routine levels by.
void CBuilding::SettleConstructionSite(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    const WorldClip clip(*this);
    if (player)
        player->AddConstructionSite(this);
    // The linked structure goes to the same cell on the other layer, facing the same way and with
    // the site's visibility. The test for being on the map keeps it from being placed a second
    // time.
    if (auto* linked = dynamic_cast<CBuilding*>(linkedBuilding); linked && !(linked->flags & kGameObjectOnMap)) {
        linked->SetVisibilityMask(GetVisibilityMask());
        linked->MoveToCell(x, y, layer == 0 ? 1 : 0, direction, 1);
    }
    SetActive(1);
    // Nothing is levelled on layer 1, so the parts below that depend on levelGround are skipped
    // there.
    if (layer == 1)
        levelGround = 0;
    const CBuilding* base = dynamic_cast<CBuilding*>(baseBuilding);
    // The site takes the shape of the building it is for, and its own only when there is none.
    const CBuilding& shape = base ? *base : *this;
    const CellRect footprint = FootprintRect(shape.GetDirectionMask(direction), x, y);
    const CellRect box = LevellingBox(shape, x, y, direction);
    // Kept as left, top, right, bottom with the last two exclusive; these fields are also saved.
    footprintRect[0] = box.left, footprintRect[1] = box.top, footprintRect[2] = box.right,
    footprintRect[3] = box.bottom;
    CPoint3 cell{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
    // The starting height: the terrain on layer 0, or the fixed floor on a lower layer, 10240 for
    // layer 1.
    baseHeight = layer * 8192 + (layer != 0 ? kLowerLayerLevel : GetTerrainHeight(cell));
    const bool shipyardBase = base && RecordType(*base) == kShipyard;
    if (levelGround) {
        const WorldRect world{clip.left, clip.top, clip.right, clip.bottom};
        int32_t second = 0;
        CalcFootprintGroundLevel(box.left, box.top, box.right - 1, box.bottom - 1, world, baseHeight, second);
    }
    position.z = uint16_t(baseHeight);
    if (levelGround) {
        if (shipyardBase) {
            const int32_t water = const_cast<CBuilding*>(base)->FindShipyardWaterLevel(x, y, direction);
            // The same limit of 32 above the water as in SettleOnGround, so site and finished
            // shipyard agree on the height.
            if (water != 0 && water + 32 < baseHeight)
                baseHeight = water + 32;
        }
        // Over every corner point of the box's cells, as the site's work levels them: a far corner that stands
        // out most still reaches the level by the time the building is done.
        int32_t largest = 0;
        for (int32_t cy = box.top; cy <= box.bottom; ++cy)
            for (int32_t cx = box.left; cx <= box.right; ++cx) {
                if (!clip.Has(cx, cy))
                    continue;
                // Water cells are not levelled, so their depth must not enlarge the step.
                if (shipyardBase && IsWaterKind(CellKind(CellGrid.Get(cx, cy))))
                    continue;
                const int32_t height = layer != 0 ? kLowerLayerLevel : HeightGrid.Get(cx, cy);
                largest = std::max(largest, std::abs(baseHeight - height));
            }
        FlagBox(clip, footprint);
        // The height step for each unit of workCounter: a largest difference of 600 over 200 gives
        // 3. The step is at least 1, and a counter of 0 or less divides by 1.
        destroyArgs = std::max(1, largest / (workCounter > 0 ? workCounter : 1));
    }
    // A site on layer 1 opens its space at once, under the same rule for paired passages as
    // SettleOnGround, with the terrain value of the building to come.
    if (layer == 1 && base && (RecordType(*base) != kPassage || pairedPassage == 0))
        DigUnderFootprint(*this, footprint, BuildingMapPlacementWord(*base, kWordDigTerrain));
}

// Writes the occupancy and the mesh's height into each footprint cell and shows or removes its
// minimap dot; 0 clears. A -1 in x, y or layer takes all three from the present position, while -1
// as direction stands on its own.
void CBuilding::ApplyFootprint(int32_t occupancy, int32_t x, int32_t y, int32_t layer, int32_t direction)
{
    // A site in work state 22 keeps its cells when asked to clear them; UpdateFootprint likewise
    // stays out in that state.
    if (buildingType == kConstructionSite && workState == 22 && occupancy == 0)
        return;
    if (x == -1 || y == -1 || layer == -1) {
        x = position.x >> kCellShift;
        y = position.y >> kCellShift;
        layer = position.z >> kLayerShift;
    }
    // The footprint is written on layers 0 and 1 only; any other layer changes nothing.
    if (layer != 0 && layer != 1)
        return;
    const uint8_t turn = direction == -1 ? orientation[kDirection] : uint8_t(direction);
    const WorldClip clip(*this);
    int32_t bestHeight = -1;
    CPoint3 top = position;
    ForFootprint(GetDirectionMask(turn), x, y, [&](int32_t cx, int32_t cy, int r, int c) {
        if (!clip.Has(cx, cy))
            return;
        const int32_t height = CellHeightAt(mesh, turn, r, c);
        ::SetCellOccupancy(occupancy, cx, cy, layer, height);
        ShowCellOnMinimap(64, cx, cy, layer, occupancy != 0 ? 1 : 0);
        // Starting from -1 lets a cell of height 0 count, and of equal heights the first visited
        // wins.
        if (height > bestHeight) {
            bestHeight = height;
            top = CPoint3{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), uint16_t(position.z + height)};
        }
    });
    // Clearing leaves topPoint as it was, and so does a footprint wholly outside the world.
    if (occupancy != 0 && bestHeight >= 0)
        topPoint = top;
    const CellRect box = FootprintRect(GetDirectionMask(turn), x, y);
    UpdateWorldArea(*this, box.left - 2, box.top - 2, box.right + 3, box.bottom + 3, layer);
}

void CBuilding::ApplyFootprint(int32_t occupancy)
{
    ApplyFootprint(occupancy, -1, -1, -1, -1);
}

void CBuilding::UpdateFootprint()
{
    if (buildingType == kConstructionSite && (workState == 21 || workState == 22))
        return;
    // A laser wall tower's wall cells are the laser wall work's; its body closes its cells as any other.
    CMapObject::UpdateFootprint();
    const uint32_t type = RecordType(*this);
    // Only teleports and passages mark a lane, after the base call has done the footprint itself.
    if (type != kTeleport && type != kPassage)
        return;
    CPoint3 first, second;
    if (!LanePoint(kSlotLaneFirst, first) || !LanePoint(kSlotLaneSecond, second))
        return;
    const int32_t c =
        LaneClass(DirectionOfDelta(int32_t(second.x) - int32_t(first.x), int32_t(second.y) - int32_t(first.y)));
    // Each layer has its own group of four bits, and the low bit of the class gives the axis: on
    // layer 0 a lane along y sets bit 4 and along x bit 5, on layer 1 bits 8 and 9.
    const uint32_t bit = 1u << (4 + 4 * (first.z >> kLayerShift) + (c & 1));
    int32_t x = first.x >> kCellShift, y = first.y >> kCellShift;
    const int32_t endX = second.x >> kCellShift, endY = second.y >> kCellShift;
    const WorldClip clip(*this);
    for (int i = 0; i < 4; ++i) {
        // The bit stands for the edge between two cells and is kept in the one with the larger
        // coordinate. Going +x from 5 marks 6, and going -x from 6 marks 6 as well, so both ways
        // agree.
        const int32_t bx = c == 1 ? x + 1 : x, by = c == 2 ? y + 1 : y;
        if (clip.Has(bx, by))
            CellGrid.At(bx, by) |= bit;
        static const int8_t kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        x += kStep[c][0];
        y += kStep[c][1];
        // Tested after the step, so only the edges crossed up to the end cell are marked.
        if (x == endX && y == endY)
            break;
    }
}

bool CBuilding::LanePoint(int32_t slot, CPoint3& out)
{
    CPoint3 offset;
    // On false the output is left untouched, so callers must test the result before using the
    // point.
    if (!CMesh::GetSlotTransformed(mesh, slot, orientation[kDirection], offset))
        return false;
    out = CPoint3{uint16_t(position.x + offset.x), uint16_t(position.y + offset.y), uint16_t(position.z + offset.z)};
    return true;
}

void CBuilding::ShowOnMinimap(int32_t flag)
{
    // A carried building has no dot of its own on the ground.
    if (buildingType == kCarriedBuilding)
        return;
    const int32_t layer = position.z >> kLayerShift;
    const WorldClip clip(*this);
    ForFootprint(GetDirectionMask(orientation[kDirection]), position.x >> kCellShift, position.y >> kCellShift,
                 [&](int32_t cx, int32_t cy, int, int) {
                     if (clip.Has(cx, cy))
                         ShowCellOnMinimap(64, cx, cy, layer, flag);
                 });
}

// Marks or frees the cells on layer 0 without touching heights or the minimap, unlike
// ApplyFootprint. The result is the mask's anchor column.
int32_t CBuilding::SetCarriedCells(int32_t on, int32_t x, int32_t y, uint8_t direction)
{
    const uint32_t word = GetDirectionMask(direction);
    const WorldClip clip(*this);
    ForFootprint(word, x, y, [&](int32_t cx, int32_t cy, int, int) {
        if (clip.Has(cx, cy))
            CellGrid.At(cx, cy) = WithCellOccupancy(CellGrid.At(cx, cy), 0, on ? kOccupancyStructure : 0);
    });
    return FootprintAnchorColumn(word);
}

void CBuilding::SetCarriedCells(int32_t on)
{
    SetCarriedCells(on, position.x >> kCellShift, position.y >> kCellShift, orientation[kDirection]);
}

void CBuilding::GetCellCentre(int32_t x, int32_t y, CPoint3& out)
{
    out = CPoint3{uint16_t((x & 0xFF) * 256 + 128), uint16_t((y & 0xFF) * 256 + 128), 0};
}

// Works out the level for a footprint box as SettleOnGround does, but changes nothing on the map
// and leaves out the extra cells for exits and the water limit.
int32_t CBuilding::GetGroundLevel(int32_t x, int32_t y, uint8_t direction)
{
    const WorldClip clip(*this);
    const CellRect box = FootprintRect(GetDirectionMask(direction), x, y);
    CPoint3 cell{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
    int32_t level = GetTerrainHeight(cell);
    const WorldRect world{clip.left, clip.top, clip.right, clip.bottom};
    int32_t second = 0;
    CalcFootprintGroundLevel(box.left, box.top, box.right - 1, box.bottom - 1, world, level, second);
    return level;
}

// Carried buildings.

void CBuilding::SetReserved(int32_t on, int32_t x, int32_t y, uint8_t direction)
{
    const WorldClip clip(*this);
    ForFootprint(GetDirectionMask(direction), x, y, [&](int32_t cx, int32_t cy, int, int) {
        if (!clip.Has(cx, cy))
            return;
        uint16_t& word = AirMarkGrid.At(cx, cy);
        // Only the reserve bit changes; the marks in the other bits must survive.
        word = on ? uint16_t(word | kReserved) : uint16_t(word & ~kReserved);
    });
}

void CBuilding::BeginCarry(const CPoint3& point, uint8_t direction, int32_t groundLevel)
{
    // Remembered for setting down: SettleOnGround takes this height again if the terrain still
    // matches it within 256.
    baseHeight = groundLevel;
    buildingType = kCarriedBuilding;
    // Must follow the change of buildingType, as in Load and SetDown.
    SelectWorkHandler();
    MarkChanged();
    // While carried the building has 50 hit points; SetDown turns the share that is left back into
    // the real maximum.
    hitPoints = maxHitPoints = 50;
    flags &= ~uint32_t(0x10);
    const int32_t x = point.x >> kCellShift, y = point.y >> kCellShift;
    // Both marks lie on the cells below the given point. SetDown clears them by its own x, y and
    // direction, so it has to be called with the same ones.
    SetCarriedCells(1, x, y, direction);
    SetReserved(1, x, y, direction);
    const uint8_t angles[3] = {direction, 0, 0};
    SetPosition(point, angles, 1);
    AssignObjectId(*this);
    const CellRect box = FootprintRect(GetDirectionMask(direction), x, y);
    UpdateWorldArea(*this, box.left - 2, box.top - 2, box.right + 3, box.bottom + 3, 0);
}

void CBuilding::LowerTo(const CPoint3& point, uint8_t direction)
{
    const uint8_t angles[3] = {direction, 0, 0};
    SetPosition(point, angles, 3);
    // Runs after the position is set, because it measures the gap from position.z.
    CrushUnderneath(1, 0);
}

void CBuilding::StartFalling(int32_t groundLevel)
{
    workState = 34;
    // The height the fall is to end at, in the same field that settling reads later.
    baseHeight = groundLevel;
    workCounter = 0;
    active = 1;
}

void CBuilding::CrushUnderneath(int32_t flag, int32_t depth)
{
    const int32_t cellX = position.x >> kCellShift, cellY = position.y >> kCellShift;
    const int32_t floor = FloorGrid[0].Get(cellX, cellY);
    // The gap to the floor in levels of 64: z 1000 over floor 360 gives 10. Below 1 or above 16
    // there is nothing to do.
    int32_t gap = (int32_t(position.z) - floor) / 64;
    if (gap < 1 || gap > 16)
        return;
    int32_t d;
    // At 15 or 16 the building is still too high to hit anything: d is 0, which rules out damage
    // below, and only the orders to move away are given. Without flag there is nothing left to do.
    if (gap >= 15) {
        if (!flag)
            return;
        gap = 14;
        d = 0;
    } else {
        // How many levels below the building are hit: one with flag, otherwise the depth in
        // levels, so 200 gives 3, kept between 1 and gap + 1.
        d = flag ? 1 : std::clamp(depth / 64, 1, gap + 1);
    }
    const WorldClip clip(*this);
    const uint32_t word = GetDirectionMask(orientation[kDirection]);
    ForFootprint(word, cellX, cellY, [&](int32_t cx, int32_t cy, int r, int c) {
        // Cells without any air mark hold nothing to hit; the reserve bit alone does not count.
        if (!clip.Has(cx, cy) || !(AirMarkGrid.Get(cx, cy) & 0x7FFF))
            return;
        int32_t u = CellHeightAt(mesh, orientation[kDirection], r, c) / 64;
        // Level 14 is the highest looked at: gap 12 with a part 5 levels high is cut to 2.
        if (gap + u > 14)
            u = 14 - gap;
        if (-u < d) {
            // Goes from the top of this part of the building down to just above gap - d. With gap
            // 6, u 2 and d 1 it hits levels 8, 7 and 6.
            for (int32_t level = gap + u; level > gap + u - (d + u) && level >= 0; --level) {
                CMapObject* object = nullptr;
                while (NextMarkedObjectInCell(cx, cy, level, object))
                    if (auto* active = dynamic_cast<CActive*>(object); active && active != this)
                        active->TakeDamage(active->position, 0, 32767, 3);
            }
        }
        if (!flag)
            return;
        // The levels still below the building, 5 down to 0 in the same case, are not hit; what
        // stands there is told to leave.
        for (int32_t level = gap - d; level >= 0; --level) {
            CMapObject* object = nullptr;
            while (NextMarkedObjectInCell(cx, cy, level, object)) {
                auto* active = dynamic_cast<CActive*>(object);
                if (!active || active == this)
                    continue;
                // A vehicle with flag 0x1000 set whose own cell is outside the footprint gets no
                // order.
                const bool busy = IsKindOf(active->GetClassId(), kKindVehicle) && (active->flags & 0x1000);
                const bool outside = !IsCellInFootprint(active->position.x >> kCellShift,
                                                        active->position.y >> kCellShift, active->position.z >> 13);
                if (busy && outside)
                    continue;
                // Sends the object five cells along +x from the building's cell, on layer 0. The
                // reference from creating the order is given up after the hand-over.
                COrder* move = COrder::COrderWithCode(7);
                move->args[0] = uint8_t(cellX + 5);
                move->args[1] = uint8_t(cellY);
                move->args[2] = 0;
                active->ReceiveOrder(move);
                move->Release();
            }
        }
    });
}

void CBuilding::SpawnEdgeEffect(int32_t x, int32_t y, int32_t layer, int32_t side, int32_t effectType)
{
    // The middle of each cell side in map units, in the order up, right, down, left; side 1 is
    // (256, 128). On layer 0 the height is then read from the cell the point falls in, which for
    // sides 1 and 2 is the neighbour.
    static const int32_t kOffset[4][2] = {{128, 0}, {256, 128}, {128, 256}, {0, 128}};
    CPoint3 point{uint16_t(x * 256 + kOffset[side][0]), uint16_t(y * 256 + kOffset[side][1]), 0};
    if (layer != 0)
        point.z = uint16_t(layer * 8192 + kLowerLayerLevel);
    else
        point.z = HeightGrid.Get(point.x >> kCellShift, point.y >> kCellShift);
    PlaceEffect(effectType, point, uint8_t(side * 64));
}

void CBuilding::PlaceEffect(int32_t effectType, const CPoint3& point, uint8_t direction)
{
    const uint8_t angles[3] = {direction, 0, 0};
    MakeEffect(effectType, point, angles, GetVisibilityMask());
}

int32_t CBuilding::SpawnLandingDust(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    const int32_t effectType = BuildingMapPlacementWord(*this, kWordDustEffect);
    if (effectType == -1)
        return -1;
    const uint32_t word = GetDirectionMask(direction);
    const WorldClip clip(*this);
    ForFootprint(word, x, y, [&](int32_t cx, int32_t cy, int r, int c) {
        static const int8_t kSide[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        // Dust comes only from the outer edges, where the next cell is not covered. Row and column
        // may be -1 or 4 here, and those must count as not covered.
        for (int side = 0; side < 4; ++side)
            if (!FootprintHasCell(word, r + kSide[side][1], c + kSide[side][0]) && clip.Has(cx, cy))
                SpawnEdgeEffect(cx, cy, layer, side, effectType);
    });
    return effectType;
}

void CBuilding::SpawnLandingDust()
{
    SpawnLandingDust(position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift,
                     orientation[kDirection]);
}

void CBuilding::SpawnCellEffects(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    // Uses the same effect as the landing dust, but once at the centre of each cell instead of
    // along the edges.
    const int32_t effectType = BuildingMapPlacementWord(*this, kWordDustEffect);
    if (effectType == -1)
        return;
    const WorldClip clip(*this);
    ForFootprint(GetDirectionMask(direction), x, y, [&](int32_t cx, int32_t cy, int, int) {
        if (!clip.Has(cx, cy))
            return;
        CPoint3 point{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128),
                      uint16_t(layer != 0 ? layer * 8192 + kLowerLayerLevel : HeightGrid.Get(cx, cy))};
        PlaceEffect(effectType, point, 0);
    });
}

void CBuilding::SetDown(int32_t x, int32_t y, uint8_t direction)
{
    // Held to the last line, so the building outlives whatever references the moves in between let
    // go.
    AddRef();
    // The carry marks go before MoveToCell writes the real footprint; clearing them later would
    // open the cells again.
    SetCarriedCells(0, x, y, direction);
    SetReserved(0, x, y, direction);
    // Restored before the handler is chosen and before MoveToCell, which decides by buildingType
    // how to settle.
    buildingType = RecordType(*this);
    // BeginCarry cleared 0x10; it comes back only for a building that has 0x20.
    if (flags & 0x20)
        flags |= 0x10;
    const int16_t oldMax = maxHitPoints;
    const int16_t newMax = int16_t(BuildingMapPlacementWord(*this, kWordHitPoints));
    // Damage taken in the air is kept as a share: 25 of 50 with a real maximum of 400 gives 200.
    // An undamaged building gets the full maximum.
    hitPoints = hitPoints < oldMax && oldMax > 0 ? int16_t(int32_t(hitPoints) * newMax / oldMax) : newMax;
    maxHitPoints = newMax;
    SelectWorkHandler();
    MarkChanged();
    SetFlagsAndStamp(8);
    const uint8_t angles[3] = {orientation[0], orientation[1], orientation[2]};
    SetPosition(position, angles, 2);
    // Settles the building on layer 0 and, through flag 1, closes its cells. It comes after the
    // type and hit points are restored.
    MoveToCell(x, y, 0, direction, 1);
    Release();
}
