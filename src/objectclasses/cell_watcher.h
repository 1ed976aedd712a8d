// The cell watcher (class 0x801): a hidden charge on one cell of one layer, laid by a world player. It stays
// invisible to every side outside its owner's friends unless they uncover it anew in each sight period, and
// every seventh tick looks whether a hostile object has come onto its cell: the first one found takes the
// charge's damage and the watcher destroys itself. The cell's byte in EffectGrid carries bit 8 << layer while a
// watcher lies there, so a search on a cell without one never walks a list.
//
// Type record words: 20 (1: tilted to fit the ground when placed), 22 damage flags, 23 damage amount.
#pragma once
#include "foundation/block_pool.h"
#include "objects/map_object.h"

#include <cstdint>

class CWorldPlayer;

class CCellWatcher : public CMapObject
{
    DECLARE_BLOCK_POOL(CCellWatcher, true)

public:
    static constexpr uint32_t kClassId = 0x801;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the map object's: the owner (archive reference), countdown (i32), previous mask (u16).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // Places it on the cell (fitted to the ground, or on the layer's floor) and sets its grid bit.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    // Clears its grid bit first.
    void RemoveFromMap(int32_t mode) override;
    void GetPointPosition(int32_t, CPoint3& out) override { out = position; }
    CPoint3& GetTopPosition(CPoint3& out) override
    {
        out = position;
        return out;
    }
    int32_t GetPointPositionA(int32_t, CPoint3& out) override
    {
        out = position;
        return 0;
    }
    int32_t GetPointPositionB(int32_t, CPoint3& out) override
    {
        out = position;
        return 0;
    }
    void GetPointPosition2(int32_t, CPoint3& out) override { out = position; }
    // The look every seventh tick; 0 when the charge went off.
    int32_t Tick(int32_t flags) override;
    CWorldPlayer* GetPlayer() override { return owner; }
    uint16_t GetVisibilityMask() override { return uint16_t(previousMask | visibilityMask); }
    // The registration after a load sets the grid bit again.
    void RegisterOnMap() override;
    int32_t IsTargetable() override { return 0; }
    int32_t IsSolid() override { return 0; }
    int32_t IsDestructible() override { return 0; }
    // The sight period step: the previous mask is the current one, which becomes the owner's friends.
    void UpdateVisibility(int32_t) override;
    uint16_t IsVisibleTo(uint16_t mask) override { return uint16_t(mask & (previousMask | visibilityMask)); }
    void AddSeenBy(uint16_t mask) override { visibilityMask = uint16_t(visibilityMask | mask); }

    void SetOwner(CWorldPlayer* player) { owner = player; }
    CWorldPlayer* GetOwner() const { return owner; }

    CWorldPlayer* owner = nullptr; // not counted
    int32_t countdown = 6;
    uint16_t previousMask = 0;

private:
    uint8_t GridBit() const;
    void CreditKill(CGameObject& victim);
};

// The watcher lying on the cell and layer, handed out counted; 0 (and none) when there is none.
int32_t FindCellWatcher(int32_t x, int32_t y, int32_t layer, CGameObject*& out);
// The same, taking only a watcher whose owner's side bit is on the mask.
int32_t FindCellWatcherOfSides(int32_t x, int32_t y, int32_t layer, uint16_t sideMask, CGameObject*& out);
