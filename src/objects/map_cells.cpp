/*
 * Writes the occupancy and floor height of cells into the grids, derives object heights and tilt
 * from the ground, and finds the object standing at a cell. A query tests the cell word or the air
 * marks first and walks the sector list through FindInCell when that gate passes, so the grids
 * must be kept in step with the objects. Heights follow one rule per object, picked by ObjectRule
 * and applied by HeightByRule. While a CVehicleCellMemo lives, NextObjectOnLayer answers from a
 * table filled sector by sector, which holds as long as no vehicle moves.
 */
#include "objects/map_cells.h"

#include "buildings/building_services.h"
#include "foundation/math_tables.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "platform/copy_arena.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/vehicle_services.h"
#include "world/minimap_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Record words read here.
constexpr int kVehicleLiquidWord = 35;     // vehicles: the liquid surface on kind 8 (and the lava rule on 6)
constexpr int kVehicleDeepLiquidWord = 36; // vehicles: the liquid surface on kinds 9 and 10
constexpr int kVehicleMoveWord = 38;       // bits 3-5 the movement kind; 24, 32 and 40 fly
constexpr int kMapCellsPassiveFlagsWord = 21;      // bit 8: a bridge
// Objects of this class take the liquid surface on the water kinds without asking their record,
// unlike vehicles (ObjectRule).
constexpr uint32_t kKindCellWatcher = 0x801;
// One of the two bits is enough for a flying vehicle to count in IsShownVehicle.
constexpr uint32_t kFlyerVisibleFlags = (1u << 18) | (1u << 19);
constexpr double kPi = 3.14159265358979323846;

// The surface an object rests on. It is chosen once per object and cell, then used for the centre
// and the four corners alike, so that the sampled heights can be compared.
enum class HeightRule { Terrain, Liquid, Lava };

// Takes map positions, 256 to a cell, not cell numbers; callers that hold a cell go through
// CellCentre first.
int32_t TerrainAt(uint16_t x, uint16_t y)
{
    return BilinearHeight(HeightGrid, x, y);
}

// The surface counts 32 lower here, so terrain wins sooner: terrain 500 under a surface of 540
// gives 508, under a surface of 520 it gives 500.
int32_t LavaAt(uint16_t x, uint16_t y)
{
    const int32_t terrain = TerrainAt(x, y);
    const int32_t liquid = BilinearLiquid(x, y) - 32;
    return terrain > liquid ? terrain : liquid;
}

int32_t HeightByRule(HeightRule rule, uint16_t x, uint16_t y)
{
    switch (rule) {
    case HeightRule::Liquid:
        return BilinearLiquid(x, y);
    case HeightRule::Lava:
        return LavaAt(x, y);
    default:
        return TerrainAt(x, y);
    }
}

// Cell 3 gives 3 * 256 + 128 = 896. Cell 255 gives 65408, which still fits the 16 bits of a
// position.
uint16_t CellCentre(int32_t cell)
{
    return uint16_t(cell * 256 + 128);
}

// The mask leaves bits 3-5 in place, so the kinds compare as multiples of 8. A vehicle without a
// record counts as kind 0 and does not fly.
bool IsFlyingVehicle(CGameObject& object)
{
    if (!IsKindOf(object.GetClassId(), kKindVehicle))
        return false;
    const CRecordField* record = object.GetTypeRecord();
    const int32_t move = record ? record->Word(kVehicleMoveWord) & 0x38 : 0;
    return move == 24 || move == 32 || move == 40;
}

// The height rule of an object on a surface cell kind.
HeightRule ObjectRule(CMapObject& object, int kind)
{
    const uint32_t classId = object.GetClassId();
    const CRecordField* record = object.GetTypeRecord();
    if (IsKindOf(classId, kKindVehicle) && record) {
        // A zero record word means the vehicle stays on the terrain under the liquid. A vehicle
        // with a record is settled within this block and does not reach the class test below it.
        if (kind == kKindWaterFirst && record->Word(kVehicleLiquidWord) != 0)
            return HeightRule::Liquid;
        if ((kind == 9 || kind == 10) && record->Word(kVehicleDeepLiquidWord) != 0)
            return HeightRule::Liquid;
        if (kind == kKindLavaShore && record->Word(kVehicleLiquidWord) != 0)
            return HeightRule::Lava;
        return HeightRule::Terrain;
    }
    if (IsKindOf(classId, kKindCellWatcher) && kind >= kKindWaterFirst && kind <= kKindWaterLast)
        return HeightRule::Liquid;
    return HeightRule::Terrain;
}

// The z of the bridge standing on a cell, or the fallback when there is none.
int32_t BridgeHeightOr(int32_t x, int32_t y, int32_t fallback)
{
    CMapObject* bridge = nullptr;
    if (!GetBridgeAtCell(x, y, 0, bridge))
        return fallback;
    // The z is read before the release, which may drop the last reference to the bridge.
    const int32_t z = bridge->position.z;
    bridge->Release();
    return z;
}

// Compares the object's own position, not its footprint: an object covering several cells matches
// at one of them, on one layer. Queries that must see the whole footprint use IsCellInFootprint
// instead.
bool StandsIn(const CMapObject& object, int32_t x, int32_t y, int32_t layer)
{
    return (object.position.x >> kCellShift) == x && (object.position.y >> kCellShift) == y &&
           (object.position.z >> kLayerShift) == layer;
}

// Walks the sector list of a cell and answers the first carrier that accept takes, counted.
template <class Accept> CMapObject* FindInCell(int32_t x, int32_t y, Accept accept)
{
    if (!CCellWordGrid::Contains(x, y))
        return nullptr;
    CMapObject* found = nullptr;
    // The callback answers true to go on with the list and false to stop, so the first match in
    // list order wins when several objects share the cell.
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        // A virtual answer in place of dynamic_cast, whose failed comparisons of type names cost more than the
        // rest of the walk in a crowd.
        CGameObject* carrier = entry->GetCarrier();
        CMapObject* object = carrier ? carrier->AsMapObject() : nullptr;
        if (!object || !accept(*object))
            return true;
        found = object;
        // Counted while the walk still stands on the entry; this is the reference the caller has
        // to release.
        found->AddRef();
        return false;
    });
    return found;
}

// The layer guard of the queries. The memo also indexes a two-element array with the layer, so a
// value outside 0 and 1 must be stopped here.
bool IsLayer(int32_t layer)
{
    return layer == 0 || layer == 1;
}

// The cheap test before a list walk. A bridge cell passes on layer 0 even with an occupancy of 0,
// since its kind already tells that something stands there.
bool Gated(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    return CellOccupancy(word, layer) != 0 || (layer == 0 && CellKind(word) == kKindBridge);
}

// An airborne object that is idle still counts as grounded; GetObjectsInCell takes the airborne
// ones that are not idle in its other branch, so the two tests do not overlap.
bool GroundedAndDestructible(CMapObject& object)
{
    return object.IsDestructible() == 1 && (object.IsAirborne() == 0 || object.IsAirborneAndIdle() != 0);
}

// Advances the shared seed, so one draw more or less shifts the results of later draws. The
// product wraps at 32 bits, and the answer lies in 0..32767: a seed of 0 becomes 2531011 and gives
// 38.
int16_t DrawGameRandom()
{
    uint32_t& seed = GameRandomSeed();
    seed = seed * 214013u + 2531011u;
    return int16_t((seed >> 16) & 0x7FFF);
}

// A full circle is 256 steps. The angle is cut to a signed integer first and then wrapped to a
// byte, because converting a negative double straight to an unsigned type is undefined: -45
// degrees gives -32, stored as 224.
uint8_t AngleByte(double a, double b)
{
    return uint8_t(int32_t(std::atan2(a, b) * 256.0 / (2.0 * kPi)));
}

// Sample points beyond the map are held at its edge; plain 16-bit arithmetic would wrap them round
// and read the height of the opposite side.
uint16_t ClampPosition(int64_t value)
{
    return uint16_t(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

// Right and bottom are exclusive throughout. With sectors of 4 cells, columns 4 to 8 grow to 3 to
// 9 and touch sectors 3 / 4 = 0 up to (9 - 1) / 4 = 2. Without a current world the whole map is
// the limit.
template <class Update> int32_t UpdateInRect(const CellRect& rect, int32_t layer, Update update)
{
    CellRect grown{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
    CellRect limit{0, 0, kMapSize, kMapSize};
    if (CWorld* world = GetSessionTables().currentWorld)
        limit = CellRect{world->left, world->top, world->right, world->bottom};
    grown.left = grown.left > limit.left ? grown.left : limit.left;
    grown.top = grown.top > limit.top ? grown.top : limit.top;
    grown.right = grown.right < limit.right ? grown.right : limit.right;
    grown.bottom = grown.bottom < limit.bottom ? grown.bottom : limit.bottom;
    // An empty rectangle must stop here: with left and right both 0, (0 - 1) / kSectorSize
    // truncates to 0 and the loops would still walk sector 0.
    if (grown.left >= grown.right || grown.top >= grown.bottom)
        return 0;
    int32_t updated = 0;
    for (int sy = grown.top / kSectorSize; sy <= (grown.bottom - 1) / kSectorSize; ++sy)
        for (int sx = grown.left / kSectorSize; sx <= (grown.right - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                CMapObject* object = entry->AsMapObject();
                if (!object || (object->position.z >> kLayerShift) != layer)
                    return true;
                const int32_t x = object->position.x >> kCellShift;
                const int32_t y = object->position.y >> kCellShift;
                // An object of several cells skips the cell test, since its footprint may reach
                // into the rectangle while its own position lies outside.
                if (object->singleCell && (x < grown.left || x >= grown.right || y < grown.top || y >= grown.bottom))
                    return true;
                if (update(*object))
                    updated = 1;
                return true;
            });
    return updated;
}

} // namespace

// Height 385 gives nibble 1, 448 still 1, 449 gives 2, and from 1281 up it is 15. A height of 384
// or less leaves the nibble as it was even when value is 0, so a tall occupant must be cleared
// with the height it was set with.
void SetTallCell(int32_t value, int32_t x, int32_t y, int32_t height)
{
    if (height <= 384)
        return;
    int32_t nibble = (height - 384 + 63) / 64;
    SetTallNibble(x, y, value != 0 ? (nibble > 15 ? 15 : nibble) : 0);
}

void SetCellOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t height)
{
    if (!IsLayer(layer) || !CCellWordGrid::Contains(x, y))
        return;
    // A reference into the grid: the assignment below changes the one layer field and keeps the
    // other bits of the word, the cell kind among them.
    uint32_t& word = CellGrid.At(x, y);
    word = WithCellOccupancy(word, layer, value);
    const int32_t base = layer == 0 ? HeightGrid.Get(x, y) : kGroundLevel;
    // Over terrain at 300 an occupant 200 high makes the floor 500, and clearing it puts 300 back.
    // The base is read afresh each time, so a floor written before a terrain change stays old
    // until the cell is set again.
    FloorGrid.At(layer, x, y) = uint16_t(value != 0 ? base + height : base);
    if (layer == 0)
        SetTallCell(value, x, y, height);
}

// Depends on the cell alone. GetAltitudeAtCell is the one to ask when the object's class and
// record matter, as for a vehicle that drives under the liquid surface.
int32_t GetCellHeight(int32_t x, int32_t y)
{
    const uint16_t px = CellCentre(x);
    const uint16_t py = CellCentre(y);
    switch (CellKind(CellGrid.Get(x, y))) {
    case kKindBridge:
        // The terrain stands in when the cell is marked as a bridge but no bridge object is found
        // in its sector.
        return BridgeHeightOr(x, y, TerrainAt(px, py));
    case 8:
    case 9:
    case 10:
    case kKindClosedLiquid:
        return BilinearLiquid(px, py);
    case kKindLavaShore:
        return LavaAt(px, py);
    default:
        return TerrainAt(px, py);
    }
}

int32_t GetAltitudeAtCell(CMapObject& object, int32_t x, int32_t y, bool air)
{
    const int32_t altitudeClass = object.GetAltitudeClass();
    const int32_t raise = altitudeClass == 2 ? 64 : 0;
    // In the air the ground plays no part, so the grids are not read and x and y do not matter.
    if (air)
        return kGroundLevel + raise;
    const uint16_t px = CellCentre(x);
    const uint16_t py = CellCentre(y);
    const int kind = CellKind(CellGrid.Get(x, y));
    if (kind == kKindBridge)
        return BridgeHeightOr(x, y, TerrainAt(px, py)) + raise;
    const HeightRule rule = ObjectRule(object, kind);
    int32_t height = HeightByRule(rule, px, py);
    // Only the Liquid rule sinks the object: a surface at 400 gives 368. LavaAt has already taken
    // off its 32, so doing it for that rule too would count it twice.
    if (altitudeClass == 1 && rule == HeightRule::Liquid)
        height -= 32;
    return height + raise;
}

// Samples the ground under the centre and the four turned corners of the mesh, rests the object on
// the highest of three levels and tilts it by its highest edge. Point and angles are changed in
// place; with heightOnly the angles stay. Without specialCells an upper layer or a bridge cell
// answers 0 and changes nothing.
int32_t CMapObject::AlignToGround(CPoint3& point, uint8_t angles[3], bool specialCells, bool heightOnly)
{
    const int32_t altitudeClass = GetAltitudeClass();
    const int32_t raise = altitudeClass == 2 ? 64 : 0;
    // The top three bits of z hold the layer and the low 13 the height within it. Each write of z
    // below puts these bits back, or the object would drop to layer 0: 0x2810 is layer 1 at height
    // 0x810.
    const uint16_t layerBits = uint16_t(point.z & 0xE000);
    const int32_t cellX = point.x >> kCellShift;
    const int32_t cellY = point.y >> kCellShift;
    if ((point.z >> kLayerShift) != 0) {
        if (!specialCells)
            return 0;
        point.z = uint16_t(layerBits | kGroundLevel);
        if (!heightOnly)
            angles[kPitch] = angles[kRoll] = 0;
        return kGroundLevel + raise;
    }
    const int kind = CellKind(CellGrid.Get(cellX, cellY));
    if (kind == kKindBridge) {
        if (!specialCells)
            return 0;
        const int32_t z = BridgeHeightOr(cellX, cellY, HeightGrid.Get(cellX, cellY));
        point.z = uint16_t(layerBits | (z & 0x1FFF));
        if (!heightOnly)
            angles[kPitch] = angles[kRoll] = 0;
        return z + raise;
    }

    const HeightRule rule = ObjectRule(*this, kind);
    const int32_t centre = HeightByRule(rule, point.x, point.y);
    // Without a mesh the extents are 0 and the corners fall on the centre, so the slope comes out
    // as 0.
    const float e1 = mesh ? mesh->extents[0] : 0;
    const float e2 = mesh ? mesh->extents[1] : 0;
    const float e3 = mesh ? mesh->extents[2] : 0;
    const float e4 = mesh ? mesh->extents[3] : 0;
    const float s = SinTable[angles[kDirection]];
    const float c = CosTable[angles[kDirection]];
    const float e3s = e3 * s, e1c = e1 * c, e3c = e3 * c, e2s = e2 * s;
    const float e4s = e4 * s, e2c = e2 * c, e4c = e4 * c, e1s = e1 * s;
    // Turns two neighbouring corners by the direction; the other two are their mirror images
    // through the centre. Facing direction 0, north, h[0] is front left, h[1] front right, h[2]
    // back right and h[3] back left.
    const int32_t ax = int32_t(e3s - e1c);
    const int32_t ay = int32_t(e3c + e2s);
    const int32_t bx = int32_t(e4s + e2c);
    const int32_t by = int32_t(e4c - e1s);
    const int64_t x = point.x;
    const int64_t y = point.y;
    int32_t h[4];
    h[0] = HeightByRule(rule, ClampPosition(x + ax), ClampPosition(y - ay));
    h[1] = HeightByRule(rule, ClampPosition(x + bx), ClampPosition(y - by));
    h[2] = HeightByRule(rule, ClampPosition(x - ax), ClampPosition(y + ay));
    h[3] = HeightByRule(rule, ClampPosition(x - bx), ClampPosition(y + by));
    int highest = 0;
    // The strict comparison keeps the earlier corner on a tie, so flat ground gives corner 0.
    for (int corner : {2, 1, 3})
        if (h[corner] > h[highest])
            highest = corner;

    // The greatest of the centre and the middles of both diagonals, so a ridge under a diagonal
    // lifts the object: centre 100 with opposite corners 140 and 90 gives 115.
    int32_t level = centre;
    if ((h[0] + h[2]) / 2 > level)
        level = (h[0] + h[2]) / 2;
    if ((h[1] + h[3]) / 2 > level)
        level = (h[1] + h[3]) / 2;

    if (!heightOnly) {
        // The higher neighbour of the highest corner completes the edge that sets the tilt.
        // Corners 0 and 2 have 1 and 3 as neighbours, and the other way round.
        int other;
        if (highest == 0 || highest == 2)
            other = h[3] >= h[1] ? 3 : 1;
        else
            other = h[2] >= h[0] ? 2 : 0;
        // Sorting the pair leaves four cases: 0-1 front, 1-2 right, 2-3 back and, in the last
        // branch, 0-3 left.
        const int first = highest < other ? highest : other;
        const int second = highest < other ? other : highest;
        // A positive a means the front is higher, a positive b the left side. Corners 120, 110,
        // 80, 90 around a level of 100 take the front edge: a = 115 - 100 = 15 and b = (120 - 110)
        // / 2 = 5. With e3 = 64 and e1 = 40 the angles become 9 and 5.
        int32_t a = 0, b = 0;
        if (first == 0 && second == 1) {
            a = (h[0] + h[1]) / 2 - level;
            b = (h[0] - h[1]) / 2;
        } else if (first == 1 && second == 2) {
            a = (h[1] - h[2]) / 2;
            b = level - (h[1] + h[2]) / 2;
        } else if (first == 2 && second == 3) {
            a = level - (h[2] + h[3]) / 2;
            b = (h[3] - h[2]) / 2;
        } else {
            a = (h[0] - h[3]) / 2;
            b = (h[0] + h[3]) / 2 - level;
        }
        angles[kPitch] = AngleByte(a, e3);
        const uint8_t target = AngleByte(b, e1);
        // Class 1 takes the roll of the slope at once, while class 3 drifts towards it in small
        // random steps.
        if (altitudeClass == 1) {
            angles[kRoll] = target;
        } else if (altitudeClass == 3 && (((cellX * cellY) ^ int32_t(CurrentGameTick())) & 8) == 0) {
            // Read as signed bytes, so that angles on both sides of level compare properly: 250 is
            // -6.
            const int32_t goal = int8_t(target);
            int32_t roll = int8_t(angles[kRoll]);
            if (roll > goal + 16)
                roll = goal + 16;
            else if (roll < goal - 16)
                roll = goal - 16;
            // r lies in 0..48. At the goal, 0..15 steps up, 16..31 steps down and the rest holds.
            // At goal + 16 no r steps up, and at goal - 16 all below 32 step up, so the roll stays
            // within 16 of the goal.
            const int32_t r = DrawGameRandom() * 48 / 32767;
            if (r < goal + 16 - roll)
                ++roll;
            else if (r < 32)
                --roll;
            angles[kRoll] = uint8_t(roll);
        }
    }

    int32_t z = level;
    if (altitudeClass == 1 && rule == HeightRule::Liquid)
        z = level - 32;
    else if (altitudeClass == 2)
        z = level + 64;
    point.z = uint16_t(layerBits | (z & 0x1FFF));
    // Class 2 floats, so the roll of the slope is replaced: a moving vehicle takes its bank and
    // the others lie level. The pitch computed above is kept.
    if (altitudeClass == 2 && !heightOnly)
        angles[kRoll] = IsKindOf(GetClassId(), kKindVehicle) && IsVehicleMoving(*this) ? GetVehicleBank(*this) : 0;
    return z;
}

// Works directly on the object's own position without SetPosition. That is enough because x and y
// stay as they are, and with them the sector list the object is in.
void CMapObject::UpdateGround()
{
    if (GetAltitudeClass() == 0 || IsFlyingVehicle(*this))
        return;
    AlignToGround(position, orientation, true, false);
}

void CMapObject::ShowCellOnMinimap(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t present)
{
    uint16_t ownerMask = 0;
    // An object without a player keeps this colour and an owner mask of 0, which the filter of
    // shown sides below lets through.
    int32_t colour = 16;
    if (CWorldPlayer* player = GetPlayer()) {
        ownerMask = player->owner ? player->owner->sideMask : 0;
        colour = GetActiveValue() & 0xFF;
    }
    if (!IsVisibleTo(WorldMapPlayerMask))
        return;
    // Covered sectors hide the object even when its own visibility mask admits the viewer.
    if (SectorCoverGrid.Get(layer, x / kSectorSize, y / kSectorSize) & WorldMapPlayerMask)
        return;
    if (ownerMask != 0 && !(ownerMask & WorldMapShownSides))
        return;
    const CWorld* world = WorldMapWorld;
    if (!world || x < world->left || x >= world->right || y < world->top || y >= world->bottom)
        return;
    WorldMapDrawObject(value, ownerMask, colour, x, y, layer, present);
}

// Occupants of the cell come first: the air marks are read just when the gate fails, so a flyer
// above an occupied cell is not answered. The out argument and the return value are the same
// single reference, to be released once.
CMapObject* GetObjectsInCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out)
{
    out = nullptr;
    if (!IsLayer(layer))
        return nullptr;
    if (Gated(x, y, layer))
        out = FindInCell(x, y, [&](CMapObject& object) {
            return GroundedAndDestructible(object) && object.IsCellInFootprint(x, y, layer);
        });
    else if (AirMarkGrid.Get(x, y) != 0)
        out = FindInCell(x, y, [&](CMapObject& object) {
            return object.IsAirborne() != 0 && object.IsAirborneAndIdle() == 0 && StandsIn(object, x, y, layer);
        });
    return out;
}

// The ground branch of GetObjectsInCell alone: when the gate fails the answer is none, whatever
// flies over the cell.
CMapObject* GetFirstObjectInCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out)
{
    out = nullptr;
    if (IsLayer(layer) && Gated(x, y, layer))
        out = FindInCell(x, y, [&](CMapObject& object) {
            return GroundedAndDestructible(object) && object.IsCellInFootprint(x, y, layer);
        });
    return out;
}

// Matches the whole footprint, so a structure is found from each cell it covers and not just from
// the one it is positioned on.
CMapObject* GetObjectAtCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out)
{
    out = nullptr;
    if (IsLayer(layer) && Gated(x, y, layer))
        out = FindInCell(x, y, [&](CMapObject& object) {
            return object.IsStructure() == 1 && object.IsCellInFootprint(x, y, layer);
        });
    return out;
}

CMapObject* GetSpecialBuildingAtCell(int32_t x, int32_t y, int32_t layer)
{
    // Asks for the exact structure value, since the other occupancy values cannot belong to a
    // building sought here; this spares the walk for cells held by units.
    if (!IsLayer(layer) || CellOccupancy(CellGrid.Get(x, y), layer) != kOccupancyStructure)
        return nullptr;
    return FindInCell(x, y, [&](CMapObject& object) {
        if (!IsKindOf(object.GetClassId(), kKindBuilding))
            return false;
        const int32_t kind = GetCurrentBuildingKind(object);
        return (kind == 16 || kind == 25) && object.IsCellInFootprint(x, y, layer);
    });
}

CMapObject* GetBridgeAtCell(int32_t x, int32_t y, int32_t, CMapObject*& out)
{
    out = nullptr;
    // The cell kind is the gate here, not the occupancy, so that a bridge is found while nothing
    // stands on it.
    if (CellKind(CellGrid.Get(x, y)) != kKindBridge)
        return nullptr;
    out = FindInCell(x, y, [&](CMapObject& object) {
        const CRecordField* record = object.GetTypeRecord();
        return IsKindOf(object.GetClassId(), kKindPassive) && record && (record->Word(kMapCellsPassiveFlagsWord) & 0x100) &&
               StandsIn(object, x, y, 0);
    });
    return out;
}

// Takes flying vehicles whatever their visible flags are, which NextObjectOnLayer does not.
CMapObject* GetVehicleAtCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out)
{
    out = nullptr;
    if (IsLayer(layer) && CellOccupancy(CellGrid.Get(x, y), layer) != 0)
        out = FindInCell(x, y, [&](CMapObject& object) {
            return IsKindOf(object.GetClassId(), kKindVehicle) && StandsIn(object, x, y, layer);
        });
    return out;
}

namespace {

// A vehicle NextObjectOnLayer may answer, wherever it stands.
bool IsShownVehicle(CMapObject& object)
{
    return IsKindOf(object.GetClassId(), kKindVehicle) &&
           (!IsFlyingVehicle(object) || (object.flags & kFlyerVisibleFlags) != 0);
}

// The first shown vehicle of each layer and cell of one sector, as uncounted pointers. They hold
// just while nothing moves or dies, which is why whoever hands one out must add a reference.
struct SectorVehicles
{
    // The contents count when this equals the epoch of the memo; 0 marks a sector that was not
    // filled yet.
    uint32_t epoch = 0;
    bool walkPerCell = false; // a dead entry in the list
    CMapObject* first[2][kSectorSize * kSectorSize] = {};
};

struct VehicleCellMemo
{
    static constexpr std::size_t kSectors = std::size_t(kSectorGridSize) * kSectorGridSize;

    // How many CVehicleCellMemo objects are alive; the table is consulted while this is above 0.
    int32_t depth = 0;
    uint32_t epoch = 0;
    // A megabyte that weighings rewrite on many ticks: on the copy arena's pages, so that an autosave's fork neither
    // write-protects them nor leaves the next weighing a fault per page.
    SectorVehicles* sectors = nullptr;

    // Raising the epoch makes all sectors stale at once without touching their memory. When the
    // counter wraps to 0, the stamps are cleared and it restarts at 1, as a stamp from long ago
    // could otherwise match again.
    void Forget()
    {
        if (++epoch != 0)
            return;
        for (std::size_t i = 0; i < kSectors; ++i)
            sectors[i].epoch = 0;
        epoch = 1;
    }

    // The sector of a cell on the grid, filled on first use in this epoch.
    const SectorVehicles& SectorOf(int32_t x, int32_t y)
    {
        const int32_t sx = x / kSectorSize, sy = y / kSectorSize;
        SectorVehicles& sector = sectors[size_t(sy * kSectorGridSize + sx)];
        if (sector.epoch == epoch)
            return sector;
        // Stamped before the walk, so a sector abandoned at a dead entry also counts as known and
        // later calls see walkPerCell right away.
        sector.epoch = epoch;
        sector.walkPerCell = false;
        std::memset(sector.first, 0, sizeof sector.first);
        const CObjectArray* list = SectorGrid.Get(sx, sy);
        for (int32_t i = 0; list && i < list->GetSize(); ++i) {
            CGameObject* entry = LiveSectorEntry((*list)[i]);
            if (!entry) {
                sector.walkPerCell = true;
                break;
            }
            CGameObject* carrier = entry->GetCarrier();
            CMapObject* object = carrier ? carrier->AsMapObject() : nullptr;
            if (!object || !IsShownVehicle(*object))
                continue;
            const int32_t cx = object->position.x >> kCellShift, cy = object->position.y >> kCellShift;
            const int32_t layer = object->position.z >> kLayerShift;
            // A proxy's carrier may stand in another sector; its cell would then land in the wrong
            // slot of this one. The layer test keeps the first index within 0 and 1.
            if (cx / kSectorSize != sx || cy / kSectorSize != sy || !IsLayer(layer))
                continue;
            CMapObject*& slot = sector.first[layer][(cy % kSectorSize) * kSectorSize + cx % kSectorSize];
            // Keeps the first entry in list order, the same one the walk of FindInCell would stop
            // at.
            if (!slot)
                slot = object;
        }
        return sector;
    }
};

// In the static data, which an autosave's copy gets by the arena's handover as it gets the table; it lives until
// exit, like the sector lists it points into.
VehicleCellMemo cellMemo;

VehicleCellMemo& CellMemo()
{
    return cellMemo;
}

} // namespace

// Repeated calls cost nothing: the table is made once and kept. The constructor of
// CVehicleCellMemo calls it too, so the memo also works when nobody prepared it.
const void* PrepareVehicleCellMemo()
{
    VehicleCellMemo& memo = CellMemo();
    if (memo.sectors)
        return memo.sectors;
    constexpr std::size_t bytes = VehicleCellMemo::kSectors * sizeof(SectorVehicles);
    void* pages = plat::CopyArena::Global().MapRegion(bytes);
    // No memory for pages of its own: a table on the heap answers the same, only the fork copies it.
    memo.sectors = pages ? new (pages) SectorVehicles[VehicleCellMemo::kSectors]
                         : new SectorVehicles[VehicleCellMemo::kSectors];
    return memo.sectors;
}

CVehicleCellMemo::CVehicleCellMemo()
{
    VehicleCellMemo& memo = CellMemo();
    // Only the outermost memo starts afresh; a nested one shares what is already known.
    if (memo.depth++ == 0) {
        PrepareVehicleCellMemo();
        memo.Forget();
    }
}

CVehicleCellMemo::~CVehicleCellMemo()
{
    // The table keeps its old pointers, but at depth 0 it is not read, and the next outermost memo
    // forgets them.
    --CellMemo().depth;
}

CMapObject* NextObjectOnLayer(int32_t x, int32_t y, int32_t layer, CMapObject*& out)
{
    out = nullptr;
    if (!IsLayer(layer) || CellOccupancy(CellGrid.Get(x, y), layer) == 0)
        return out;
    VehicleCellMemo& memo = CellMemo();
    // SectorOf indexes the table without a check of its own, so the cell must lie on the grid.
    if (memo.depth > 0 && CCellWordGrid::Contains(x, y)) {
        const SectorVehicles& sector = memo.SectorOf(x, y);
        if (!sector.walkPerCell) {
            out = sector.first[layer][(y % kSectorSize) * kSectorSize + x % kSectorSize];
            if (out)
                out->AddRef();
            return out;
        }
    }
    out = FindInCell(x, y, [&](CMapObject& object) { return IsShownVehicle(object) && StandsIn(object, x, y, layer); });
    // Taking out dead entries may have run code that moved vehicles, so pointers noted for other
    // sectors can no longer be relied on.
    if (memo.depth > 0)
        memo.Forget();
    return out;
}

// For vehicles above one cell that differ in altitude: bit number level of the air mark gates the
// walk, and IsInAltitudeRange picks the vehicle at that level. The range check also keeps the
// shift within the 16 levels.
CMapObject* NextMarkedObjectInCell(int32_t x, int32_t y, int32_t level, CMapObject*& out)
{
    out = nullptr;
    if (level < 0 || level > 15 || !(AirMarkGrid.Get(x, y) & (1u << level)))
        return nullptr;
    out = FindInCell(x, y, [&](CMapObject& object) {
        return IsKindOf(object.GetClassId(), kKindVehicle) && StandsIn(object, x, y, 0) &&
               IsInAltitudeRange(object, level);
    });
    return out;
}

int32_t UpdateFootprintsInRect(const CellRect& rect, int32_t layer)
{
    return UpdateInRect(rect, layer, [](CMapObject& object) {
        // False keeps an object that is not a structure out of the result, so 0 means no footprint
        // was renewed.
        if (object.IsStructure() != 1)
            return false;
        object.UpdateFootprint();
        return true;
    });
}

// Counts each object visited, also those UpdateGround leaves alone, such as flying vehicles.
int32_t UpdateGroundInRect(const CellRect& rect, int32_t layer)
{
    return UpdateInRect(rect, layer, [](CMapObject& object) {
        object.UpdateGround();
        return true;
    });
}
