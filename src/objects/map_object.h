// A game object that stands on the map (class id 0x1): it has hit points, registers itself in the world's
// grids when it is placed (its sector's object list and the per-sector presence of its side), occupies either
// its own cell or a 4 by 4 footprint that turns with its direction, and is found by the cell queries. While a
// network session is open every map object also gets a sequential id in the objects-by-id table, through which
// commands name objects. Active objects, flying objects and effects, and passive objects derive from it.
//
// A footprint object reaching into neighbouring sectors is listed there too, through up to three sector
// proxies (class 0x80000000) whose carrier is the object itself.
#pragma once
#include "objects/game_object.h"

#include <cstdint>
#include <functional>

class CWorld;

struct CellRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0; // exclusive
    int32_t bottom = 0;
};

// A cell packed in 32 bits: x in the low byte, y in bits 16 to 23; -1 for none.
inline int32_t PackCell(int32_t x, int32_t y)
{
    return (x & 0xFF) | ((y & 0xFF) << 16);
}
inline int32_t PackedCellX(int32_t cell)
{
    return cell & 0xFF;
}
inline int32_t PackedCellY(int32_t cell)
{
    return (cell >> 16) & 0xFF;
}

// Occupancy values of the cell word: 1 to 3 vehicles (1 and 2 a second choice for units looking for a cell
// next to an object), 4 buildings and passive objects (may be entered across closed edges).
constexpr int kOccupancyStructure = 4;

class CMapObject : public CGameObject
{
public:
    CMapObject();
    ~CMapObject() override;

    // Operations of the root that a map object replaces, in the root's order.
    uint32_t GetClassId() const override { return 0x1; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Uninit() override;
    bool InitFromType(int32_t typeId) override;
    // The position becomes the cell's centre on the layer (x and y taken as bytes); SetPosition with the
    // direction (pitch and roll 0) and the flags; then AssignObjectId. The result is SetPosition's.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    void RemoveFromMap(int32_t mode) override;
    // Aim point index: the position plus mesh point 24 + index turned by the direction.
    void GetPointPosition(int32_t index, CPoint3& out) override;
    // The position raised by the mesh height.
    CPoint3& GetTopPosition(CPoint3& out) override;
    // Where the object is struck from a point: the position plus mesh point 24 turned; aim point index 0.
    int32_t GetPointPositionA(int32_t from, CPoint3& out) override;
    // Where things attached to the object sit: the position plus mesh point 28 turned; 0.
    int32_t GetPointPositionB(int32_t from, CPoint3& out) override;
    // The object itself while it is live, else none.
    CGameObject* GetCarrier() override;
    CMapObject* AsMapObject() override { return this; }
    // The object once per pass of a view (0 scene drawing, 1 sound update); none when it was visited in the
    // current pass already or is not live.
    CGameObject* VisitOnce(int32_t view) override;
    int32_t MoveBy(int32_t dx, int32_t dy, int32_t dDirection) override
    {
        return CGameObject::MoveBy(dx, dy, dDirection);
    }
    // flags bit 0: register at the new place; bit 1: unregister from the old one.
    int32_t SetPosition(const CPoint3& point, const uint8_t newOrientation[3], int32_t flags) override;
    uint16_t GetVisibilityMask() override { return visibilityMask; }
    int16_t GetHP() override { return hitPoints; }
    int16_t GetMaxHP() override { return maxHitPoints; }
    int32_t Hit(CGameObject* missile, const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t hitFlags,
                int32_t* out, int32_t notify) override;

    // Operations a map object adds after the root's, in order.
    virtual int32_t Relocate(int32_t x, int32_t y, int32_t layer, uint8_t direction);
    virtual void RegisterOnMap();
    virtual int32_t TurnStep(int32_t) { return 0; }
    virtual bool IsFlagA() { return false; }
    virtual uint8_t GetActiveByte() { return 0; }
    virtual int32_t IsMarked80() { return 0; }
    virtual int32_t IsTargetable() { return 1; }
    // Takes part in the objects-by-id table.
    virtual int32_t IsSolid() { return 1; }
    // The position plus mesh point index + 28 turned by the direction.
    virtual void GetPointPosition2(int32_t index, CPoint3& out);
    virtual void ShowDamageEffect(const CPoint3& point, int32_t pointIndex);
    // flags bit 0: armour does not count. 1 when the object was destroyed.
    virtual int32_t TakeDamage(const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t damageFlags);
    virtual int32_t HitByLaserWall(int32_t amount) { return TakeDamage(position, 0, amount, 4); }
    virtual int32_t IsDestructible() { return 1; }
    virtual void UpdateVisibility(int32_t) {}
    virtual uint16_t IsVisibleTo(uint16_t mask) { return uint16_t(mask & visibilityMask); }
    virtual int32_t IsVisibleToAll(uint16_t) { return 1; }
    virtual int32_t IsSeenBy(uint16_t) { return 0; }
    virtual int32_t CanBeSeenBy(uint16_t) { return 0; }
    virtual void SetVisibilityMask(uint16_t mask);
    virtual void AddVisibleTo(uint16_t) {}
    virtual void AddVisibleToQuiet(uint16_t) {}
    virtual void AddSeenBy(uint16_t) {}
    virtual void SetMarkerBit1() {}
    virtual void SetMarker2(int32_t) {}
    virtual void SetMarker3(int32_t) {}
    virtual void SetMarker4(int32_t) {}
    // 1 makes an object without a player count in the neutral presence slot (15).
    virtual int32_t IsNeutralPresence() { return 0; }
    // z plus twice the mesh height.
    virtual int32_t GetBaseHeight();
    // Subclasses show their marker with ShowCellOnMinimap.
    virtual void ShowOnMinimap(int32_t) {}
    // Closes the cell edges under the footprint.
    virtual void UpdateFootprint();
    // Aligns the object to the ground.
    virtual void UpdateGround();
    virtual void GetAimPosition(CPoint3&) {}
    // Construction sites take the structure they build.
    virtual void LinkTo(CGameObject*, int32_t, int32_t, int32_t, int32_t) {}
    virtual int32_t IsSpecialStructure() { return 0; }
    // 1 for buildings and passive objects.
    virtual int32_t IsStructure() { return 0; }
    virtual void SetWorldTemperature(int32_t) {}
    // Writes the occupancy value into the object's cells (-1 for x, y or layer: the object's own cell and layer;
    // -1 for the direction: its own).
    virtual void SetCellOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t direction);

    // Sector proxies.
    // Makes a proxy that lists this object in the sector of cell (x, y); 0 when three exist or none can be made.
    int32_t AddSectorProxy(int32_t x, int32_t y);
    // Drops proxy slot i: its holder cleared, out of its sector, released.
    void RemoveSectorProxy(int32_t slot);
    // Drops the proxy that is this object, when it is one of ours.
    void RemoveSectorProxyRef(CMapObject* proxy);
    void DropSectorProxies();
    // The neighbouring sectors (a bit per grid direction 0 to 7) that the footprint reaches into when the
    // object stands at a cell with a direction.
    uint32_t GetFootprintSectorMask(int32_t x, int32_t y, uint8_t direction);
    // Takes the object out of its sector list and clears its registration bit (the proxies' way off the map).
    void RemoveFromSectors();

    // Presence in the per-sector player counts and masks. RegisterPresence adds it and returns the sector index.
    int32_t RegisterPresence();
    void AddPresence();
    void RemovePresence();
    // Counts the object in (+1) or out of (-1) the presence of a given sector (a vehicle that crossed a sector
    // border between its position updates).
    void ChangePresenceIn(int32_t sx, int32_t sy, int32_t change);
    void SetHitPoints(int16_t value) { hitPoints = value; }

    // Footprints and cells.
    // The footprint word of a direction's quarter turn (the mesh's): the 4 by 4 mask in bits 0-15 (bit 15 row
    // 0 column 0), the anchor row in bits 28-29, the anchor column in bits 30-31; 0 without a mesh.
    uint32_t GetDirectionMask(uint8_t direction) const;
    // The cells the object occupies as a footprint word: a single-cell object its own cell (mask 0x8000,
    // anchor 0, 0), a footprint object its mesh's.
    uint32_t GetOccupiedMask(uint8_t direction) const;
    bool IsInFootprintMask(int32_t dx, int32_t dy) const;
    bool IsInFootprintMaskAt(int32_t dx, int32_t dy, uint8_t direction) const;
    bool IsCellInFootprint(int32_t x, int32_t y, int32_t layer) const;
    bool IsCellAdjacent(int32_t x, int32_t y, int32_t layer) const;
    bool IsCellAdjacentAt(int32_t x, int32_t y, int32_t layer, int32_t cellX, int32_t cellY, uint8_t direction) const;
    // The cell next to the object that a unit at the asker position should take: free cells first (or the
    // asker's own cell), nearest wins; cells held by vehicles (occupancy 1 or 2) only while no free one was
    // found. passKind: 0 ground, 1 amphibious, 2 water. Excluded cells and the result are packed (PackCell).
    bool FindAdjacentCell(const CPoint3& asker, int32_t passKind, int32_t excluded1, int32_t excluded2, int32_t& out);
    // The same around the footprint placed at a cell and direction, preferring even ground; canStand, when given,
    // turns away cells the asking unit itself cannot stand on.
    bool FindFlatAdjacentCell(int32_t cellX, int32_t cellY, int32_t layer, uint8_t direction, const CPoint3& asker,
                              int32_t passKind, int32_t ownHeight, int32_t excluded1, int32_t excluded2, int32_t& out,
                              const std::function<bool(int32_t x, int32_t y)>& canStand = {});
    // The direction in which a unit at cell (x, y) sees the object.
    uint8_t GetDirectionFromCell(int32_t x, int32_t y) const;
    // Writes the height under the object into position's z (keeping the layer bits) and, unless heightOnly, the
    // pitch and roll bytes; returns the height. specialCells: cells on layer 1 and bridge cells are handled
    // (else left alone with result 0).
    int32_t AlignToGround(CPoint3& point, uint8_t orientationBytes[3], bool specialCells, bool heightOnly);
    // Puts or takes away the object's minimap marker at a cell, when the minimap's player may see it there.
    void ShowCellOnMinimap(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t present);

    // The altitude class (record word 20, low two bits): 1 sits 32 below a liquid surface, 2 floats 64 above
    // the ground, 3 hovers with a drifting roll.
    int32_t GetAltitudeClass() const;

    // Fields, in order after those of the root.
    int16_t hitPoints = 0;
    int16_t maxHitPoints = 0;
    CMapObject* sectorProxies[3] = {}; // counted
    uint32_t viewStamps[2] = {};       // the pass of view 0 and view 1 at which VisitOnce last answered
    int32_t singleCell = 0;            // 1: the object's own cell; 0: the footprint of its mesh
    uint16_t visibilityMask = 0;       // bit per player that sees the object
    uint32_t lastDamageEffectTick = 0;
    uint8_t snow = 0;
    int32_t objectId = -1; // not saved

private:
    // Counts the object in (+1) or out of (-1) its sector's presence.
    void ChangePresence(int32_t change);
};

// The pass counters that VisitOnce compares against: view 0 the scene renderer's, view 1 the sound update's.
// The session binds them when it sets up a game; unbound views count as pass 0.
void SetViewCounters(const uint32_t* scenePass, const uint32_t* soundPass);
// Binds view 0 alone (the scene renderer's start), leaving the sound update's counter as it is.
void SetSceneViewCounter(const uint32_t* scenePass);
