// The sector proxy (class 0x80000000): lists a footprint object in a neighbouring sector that its footprint
// reaches into, so that the cell queries and every walk over that sector's list find it. The footprint object
// (its holder, not counted: the owner holds the proxy) makes, places and drops its proxies
// (CMapObject::AddSectorProxy); a proxy answers for its holder as carrier and in the once-per-pass visits, is
// not solid (no object id), not destructible, and counts for no side in the sector presence, which the
// footprint object keeps for its own sector only. It has no database type. Its saved form is its own: the
// counted base, the position (relative to the world in mission files) and the object it stands for.
#pragma once
#include "objects/map_object.h"

class CMapObject80000000 : public CMapObject
{
public:
    static constexpr uint32_t kClassId = 0x80000000u;

    CMapObject80000000() { m_untyped = true; }

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The owner still holding the proxy drops it (its slot cleared, out of the grid, released); then the
    // root's take-down.
    void Uninit() override;
    // The cell's centre on the layer, direction 0, set directly; flags bit 0 enters the sector grid (leaving
    // the old entry first). Answers 0.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    // Initialised without a database type, standing for `owner`. 1.
    int32_t InitAsProxy(CMapObject* owner);
    CGameObject* GetCarrier() override { return holder && IsInitialized() ? holder->GetCarrier() : nullptr; }
    CGameObject* VisitOnce(int32_t view) override { return holder ? holder->VisitOnce(view) : nullptr; }
    CWorldPlayer* GetPlayer() override { return nullptr; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }
    int32_t IsTargetable() override { return 0; }
};
