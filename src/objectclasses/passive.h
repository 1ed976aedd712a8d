// The least of the passive objects that construction sites and artefacts stand on: CPassive (class id 0x201),
// the map object without behaviour of its own (scenery, walls, bridge pieces), placed on a cell where it
// occupies its footprint, and CPassive20201 (0x20201), a passive object lying on one cell without occupying
// it that looks every eleventh tick for an object standing there and offers it to OnTouched.
//
// Not yet here: the placement variation drawn from the cell, the minimap marks, remains on the same cell, the
// containers and the bridge cell writer. Until the passive class is complete neither class is registered for
// creation by class id; their subclasses are.
#pragma once
#include "objects/map_object.h"

#include <cstdint>

class CPassive : public CMapObject
{
public:
    static constexpr uint32_t kClassId = 0x201;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the map object's: the end direction code (1 byte).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The map object's, then the single-cell flag from the mesh's footprint and the seen-by mask from the kind.
    bool InitFromType(int32_t typeId) override;
    // The map object's placement, z on the ground of the cell's layer, the cells occupied (flags bit 0), a wall
    // piece joined with its neighbours.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    // Frees the cells it occupied.
    void RemoveFromMap(int32_t mode) override;
    int32_t Tick(int32_t) override { return 1; }
    int32_t IsStructure() override { return 1; }

    // The kind value: record word 21 without bit 15 (0x02 wall piece, 0x100 bridge piece, 0x200 flat piece).
    int32_t GetKind() const;

    int8_t endDirection = -1; // the bridge direction code of a bridge end piece, else -1
};

class CPassive20201 : public CPassive
{
public:
    static constexpr uint32_t kClassId = 0x20201;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the passive object's: the touch countdown (1 byte).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The touch check: every eleventh tick, or the sixth after a look that found nobody.
    int32_t Tick(int32_t flags) override;
    // It lies on its cell without occupying it.
    void SetCellOccupancy(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void UpdateFootprint() override {}

    // An object touched it; the default destroys the passive object and answers 0. The answer is the tick's.
    virtual int32_t OnTouched(CGameObject* object);

    uint8_t touchCountdown = 10;

private:
    // The first live object standing on the cell (other than this one, struck by contact, not flying), or none.
    CMapObject* FindToucher();
};
