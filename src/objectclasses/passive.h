// Passive objects: CPassive (class id 0x201), the map object without behaviour of its own (scenery, wall and
// bridge pieces, containers, props), and CPassive20201 (0x20201), a passive object lying on one cell without
// occupying it that looks every eleventh tick for an object standing there and offers it to OnTouched.
//
// A passive object is placed with a variation drawn from its cell only (direction, scale, offset, sinking), so
// a map placed twice looks the same. It occupies its footprint with the heights of its mesh's 4 by 4 table,
// turned with it. Bridge pieces make their cells bridge cells (kind 5) at their deck height and write their
// joins into the cell words; flat pieces lift their cells' floor to their own height.
//
// Type record words: 9 the attached object's type, 13 the remains' type (-1 none each), 20 the variation
// flags, 21 the kind bits (0x02 wall piece, 0x20 container, 0x80 carries an attached object, 0x100 bridge
// piece, 0x200 flat piece, 0x8000 occupies no cells and takes no object id). The kind value is word 21 without
// bit 15.
#pragma once
#include "objects/footprint.h"
#include "objects/map_object.h"

#include <cstdint>
#include <string>

class CMesh;

// The mesh's cell height of footprint column i, row j (of the footprint turned to the quarter): the entry of the
// model cell that the mesh's turn puts there, 0 where none does.
int32_t MeshCellHeight(const CMesh* mesh, int32_t i, int32_t j, int32_t quarter);

class CPassive : public CMapObject
{
public:
    static constexpr uint32_t kClassId = 0x201;
    enum : int32_t {
        kWallPiece = 0x02,
        kContainer = 0x20,
        kCarriesAttached = 0x80,
        kBridgePiece = 0x100,
        kFlatPiece = 0x200,
        kNoCells = 0x8000,
    };

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the map object's: the end direction code (1 byte).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The map object's, then the single-cell flag from the mesh's footprint and the seen-by mask from the kind.
    bool InitFromType(int32_t typeId) override;
    // Placement with the cell's variation; flags bit 0 occupies the cells; a wall piece joins its neighbours.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    // Frees the cells; a bridge piece takes the vehicle standing on it down with it.
    void RemoveFromMap(int32_t mode) override;
    int32_t Tick(int32_t) override { return 1; }
    int32_t IsStructure() override { return 1; }
    // Remains: bridge and flat pieces leave theirs on the same cell as a flat piece.
    CGameObject* SpawnWreck(int32_t damage, int32_t damageFlags) override;
    int32_t Relocate(int32_t x, int32_t y, int32_t layer, uint8_t direction) override;
    void RegisterOnMap() override;
    // Takes an object id unless it occupies no cells.
    int32_t IsSolid() override;
    // Seen by every player of the mask.
    int32_t IsVisibleToAll(uint16_t mask) override;
    void AddSeenBy(uint16_t mask) override;
    // The sight scan reveals what it sees through this one: for a passive object that is being seen.
    void AddVisibleTo(uint16_t mask) override { AddSeenBy(mask); }
    int32_t IsNeutralPresence() override;
    void ShowOnMinimap(int32_t show) override;
    void UpdateFootprint() override;
    // Writes (level not 0) or clears the occupancy of its cells with the heights of its mesh; -1 for x, y,
    // layer or direction takes its own.
    void SetCellOccupancy(int32_t level, int32_t x, int32_t y, int32_t layer, int32_t direction) override;

    // The kind value: record word 21 without bit 15.
    int32_t GetKind() const;
    int32_t GetKindBits() const;
    bool IsBridgePiece() const { return (GetKindBits() & kBridgePiece) != 0; }
    bool IsFlatPiece() const { return (GetKindBits() & kFlatPiece) != 0; }
    // The shade the minimap's object layer draws for its cells.
    int32_t GetMapShade() const;

    // Places a bridge piece at a deck height without variation; 0 (nothing placed) for a cell off the map or
    // the current world, an end code outside -1..3, a deck height beyond the ground layer or a piece whose type
    // is no bridge piece.
    int32_t PlaceOnCell(int32_t x, int32_t y, uint8_t direction, int32_t deckHeight, int32_t endCode);
    void SetEndDirection(int32_t code) { endDirection = int8_t(code); }
    // "bridge %s %d, %d, %d, %d, %d": type name, cell x and y minus the origin, direction, z, end code.
    std::string FormatBridgeLine(int32_t originX, int32_t originY);

    // Of the mesh points 24 to 27 (A) or 28 to 31 (B) that exist, the one nearest to `from` (larger axis
    // difference plus half the smaller; the lower number on a tie): its number 0-3 and point; -1 when none.
    int32_t GetNearestPointA(const CPoint3& from, CPoint3& out);
    int32_t GetNearestPointB(const CPoint3& from, CPoint3& out);
    // Containers: where a carrier stops to take it, and how it faces there.
    int32_t GetApproachPoint(CPoint3& out, int32_t flying, uint8_t& direction);
    int32_t GetDockFacing(const CPoint3& unit, int32_t flying, uint8_t& direction, int32_t& height);

    // Joining with neighbouring pieces.
    void UpdateWallShape();
    void UpdateAdjacentWalls();
    void JoinBridgeNeighbours();
    void AddBridgeJoin(int32_t side);
    // Takes the record and mesh of another type of its kind; false when the type or its mesh is missing (a
    // missing mesh leaves the new record with the old mesh).
    bool TakeShapeType(int32_t typeId);

    int8_t endDirection = -1; // the bridge direction code of a bridge end piece, else -1

protected:
    // The cells of its footprint for a direction (its own cell when single-cell): calls visit(x, y, i, j).
    template <class Visit> void ForEachFootprintCell(int32_t x, int32_t y, uint8_t direction, Visit&& visit) const;

private:
    void WriteBridgeCell(bool occupy, int32_t x, int32_t y);
    void WriteFlatCell(bool occupy, int32_t x, int32_t y);
    void ApplyVariation(int32_t x, int32_t y);
    void MakeAttachedObject();
    void TakeDownVehicleOnCell();
    int32_t NearestPoint(int32_t first, const CPoint3& from, CPoint3& out);
};

template <class Visit> void CPassive::ForEachFootprintCell(int32_t x, int32_t y, uint8_t direction, Visit&& visit) const
{
    const uint32_t word = GetOccupiedMask(direction);
    for (int32_t cell = 0; cell < 16; ++cell) {
        if (!(word & (0x8000u >> cell)))
            continue;
        const int32_t i = cell % 4;
        const int32_t j = cell / 4;
        visit(x + i - FootprintAnchorColumn(word), y + j - FootprintAnchorRow(word), i, j);
    }
}

class CPassive20201 : public CPassive
{
public:
    static constexpr uint32_t kClassId = 0x20201;
    static constexpr uint8_t kLookPeriod = 10;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the passive object's: the touch countdown (1 byte).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The touch check: every eleventh tick, or the sixth after a look that found nobody.
    int32_t Tick(int32_t flags) override;
    int32_t IsSolid() override { return 0; }
    // Writes nothing into the cell grid: only the minimap's object layer follows (level not 0 shows it).
    void SetCellOccupancy(int32_t level, int32_t x, int32_t y, int32_t layer, int32_t direction) override;
    void UpdateFootprint() override {}

    // An object touched it; the default destroys the passive object and answers 0. The answer is the tick's.
    virtual int32_t OnTouched(CGameObject* object);

    uint8_t touchCountdown = kLookPeriod;

private:
    // The first live object standing on the cell (other than this one, struck by contact, not flying), or none.
    CMapObject* FindToucher();
};
