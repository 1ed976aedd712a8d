/*
 * Works out what a missile would meet at a point, from the world's cell grids first and the
 * objects of one sector second. Both public tests lead into Contact, which rejects cells outside
 * the world, measures the point against the surface, then looks for flyers or the target, and last
 * for obstacles close by. The first step that finds something decides the code, so a hit hides any
 * nearness. An object handed out carries a reference that the caller must release.
 */
#include "objectclasses/missile_contact.h"

#include "objects/map_object.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t kNearHeight = 96;
// One short of half a cell: 127 on an axis still counts and 128 does not, so the reach is a box,
// not a sphere.
constexpr int32_t kReach = 127;
constexpr int kPassiveBridgeWord = 21; // byte 84: bits 0x100 and 0x200 mark bridge pieces and their kin

bool MissileContactIsAirborneFlyer(CGameObject& object)
{
    return object.IsAirborne() != 0 && object.IsAirborneAndIdle() == 0;
}

// Covers the cell on the layer: a single-cell object stands on it, another reaches it with its footprint.
bool CoversCell(CMapObject& object, int32_t x, int32_t y, int32_t layer)
{
    if (object.singleCell)
        return (object.position.x >> 8) == x && (object.position.y >> 8) == y && (object.position.z >> 13) == layer;
    return object.IsCellInFootprint(x, y, layer);
}

// Accepts a destructible map object that covers this cell and layer. Flyers in the air are left
// out, because Contact looks for them in a separate pass.
CMapObject* Candidate(CGameObject* entry, int32_t x, int32_t y, int32_t layer)
{
    auto* object = dynamic_cast<CMapObject*>(entry->GetCarrier());
    if (!object || object->IsDestructible() != 1 || MissileContactIsAirborneFlyer(*object) || !CoversCell(*object, x, y, layer))
        return nullptr;
    return object;
}

bool IsBridgeKin(CMapObject& object)
{
    if (!IsKindOf(object.GetClassId(), 0x201))
        return false;
    const CRecordField* record = object.GetTypeRecord();
    return record && (record->Word(kPassiveBridgeWord) & 0x300) != 0;
}

bool WithinReach(const CPoint3& a, const CPoint3& b)
{
    return std::abs(int32_t(a.x) - b.x) <= kReach && std::abs(int32_t(a.y) - b.y) <= kReach &&
           std::abs(int32_t(a.z) - b.z) <= kReach;
}

// Takes the reference the caller will own. The old content of found is overwritten without a
// release, so Contact has to clear it first.
void Hand(CGameObject*& found, CGameObject* object)
{
    if (object)
        object->AddRef();
    found = object;
}

// Air marks count as obstacles too, a bridge only on layer 0. The world test is needed because
// Contact also asks about neighbour cells, which may lie past the edge.
bool Obstructed(const CWorld& world, int32_t x, int32_t y, int32_t layer)
{
    if (!world.Contains(x, y))
        return false;
    const uint32_t word = CellGrid.Get(x, y);
    return CellOccupancy(word, layer) != 0 || (layer == 0 && CellKind(word) == kKindBridge) ||
           AirMarkGrid.Get(x, y) != 0;
}

int32_t Contact(const CPoint3& point, CGameObject*& found, CGameObject* target, CGameObject* owner, int32_t nearness,
                bool probe)
{
    // Cleared ahead of the first return, so the caller does not keep an object from an earlier
    // test even when the answer is kContactOutside.
    ReleaseRef(std::exchange(found, nullptr));
    const int32_t x = point.x >> 8;
    const int32_t y = point.y >> 8;
    const int32_t layer = point.z >> 13;
    const CWorld* world = GetSessionTables().currentWorld;
    if (!world || !world->Contains(x, y) || !CCellWordGrid::Contains(x, y))
        return kContactOutside;
    int32_t structure = 0;
    int32_t bridge = 0;
    int32_t nearGround = 0;
    const int32_t below = TestCellSurface(x, y, layer, point.z, nearness, structure, bridge, nearGround);
    const int sx = x / kSectorSize;
    const int sy = y / kSectorSize;
    if (below) {
        // Plain ground is a hit with no object. Over a structure or bridge, found can also stay
        // null when no candidate covers the cell.
        if (!bridge && !structure)
            return kContactHit;
        CMapObject* taken = nullptr;
        ForEachInSector(sx, sy, [&](CGameObject* entry) {
            CMapObject* object = Candidate(entry, x, y, layer);
            if (!object)
                return true;
            if (!taken || (bridge && IsBridgeKin(*taken)))
                taken = object;
            // Without a bridge the first candidate is the answer; over a bridge a later structure replaces it.
            return bridge != 0;
        });
        Hand(found, taken);
        return kContactHit;
    }
    // Flyers are looked for only where the cell carries an air mark; a probe walks the sector
    // regardless, because its target may stand on the ground.
    if (probe || AirMarkGrid.Get(x, y) != 0) {
        CGameObject* met = nullptr;
        ForEachInSector(sx, sy, [&](CGameObject* entry) {
            CGameObject* object = entry->GetCarrier();
            if (!object)
                return true;
            CPoint3 part;
            // Tested ahead of the owner and flyer checks, which would pass over a target on the
            // ground.
            if (probe && object == target) {
                object->GetPointPosition(0, part);
                if (WithinReach(part, point)) {
                    met = object;
                    return false;
                }
                return true;
            }
            if (object == owner || !MissileContactIsAirborneFlyer(*object))
                return true;
            object->GetPointPosition(0, part);
            if (!WithinReach(part, point))
                return true;
            met = object;
            return false;
        });
        if (met) {
            Hand(found, met);
            return kContactHit;
        }
    }
    if (nearness) {
        static constexpr int kDx[5] = {0, 0, 1, 0, -1};
        static constexpr int kDy[5] = {0, -1, 0, 1, 0};
        // Covers the cell itself and its four side neighbours, not the diagonals. An obstacle
        // outranks near ground when both hold.
        for (int i = 0; i < 5; ++i)
            if (Obstructed(*world, x + kDx[i], y + kDy[i], layer))
                return kContactNearObstacle;
    }
    return nearGround ? kContactNearGround : kContactFree;
}

} // namespace

int32_t EffectiveCellKind(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    return (word & (1u << (18 + (layer & 7)))) ? 0 : kKindBorder;
}

int32_t GetCellImpactHeight(int32_t x, int32_t y, int32_t layer)
{
    // The layer's surface: the standing height of the cell, which includes what stands there.
    const int32_t ground = FloorGrid.Get(layer, x, y);
    const int32_t kind = EffectiveCellKind(x, y, layer);
    if ((kind >= kKindWaterFirst && kind <= kKindWaterLast) || kind == kKindClosedLiquid)
        return std::max(ground, int32_t(LiquidGrid.Get(x, y) & 0x1FFF));
    return ground;
}

int32_t TestCellSurface(int32_t x, int32_t y, int32_t layer, int32_t z, int32_t nearness, int32_t& structure,
                        int32_t& bridge, int32_t& nearGround)
{
    structure = CellOccupancy(CellGrid.Get(x, y), layer) != 0 ? 1 : 0;
    bridge = EffectiveCellKind(x, y, layer) == kKindBridge ? 1 : 0;
    const int32_t height = z & 0x1FFF;
    const int32_t surface = GetCellImpactHeight(x, y, layer);
    if (!nearness) {
        nearGround = 0;
        // Strictly below: a point exactly at the surface has not entered it.
        return height < surface ? 1 : 0;
    }
    if (height < surface) {
        nearGround = 1;
        return 1;
    }
    // With the surface at 200, a height of 295 is near the ground and 296 is not.
    nearGround = height - surface < kNearHeight ? 1 : 0;
    return 0;
}

int32_t FindMissileContact(const CPoint3& point, CGameObject*& found, CGameObject* owner, int32_t nearness)
{
    return Contact(point, found, nullptr, owner, nearness, false);
}

int32_t ProbeContactWithTarget(const CPoint3& point, CGameObject*& found, CGameObject* target, CGameObject* owner,
                               int32_t nearness)
{
    return Contact(point, found, target, owner, nearness, true);
}
