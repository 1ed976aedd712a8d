// A construction site (class id 0x10201). A building vehicle puts it where a passive structure (a wall or a
// bridge piece) is to stand and hands it the structure: the site rises with its own animation, pays the
// structure's cost from its payer's money in portions every 20 ticks, shows the progress in its action
// animation, and when the time has run and everything is paid it places the structure and sinks away.
//
// Site record words: 9 an effect made when the site starts rising (-1 none); 21 bit 0x100 a bridge piece (its
// height from the placement value, the structure placed by the bridge placement), bit 0x2 joins its
// neighbours once placed. Structure record words: 4 the cost, 5 the building time in ticks.
#pragma once
#include "objectclasses/passive.h"

#include <cstdint>

class CWorldPlayer;

class CPassiveVariant : public CPassive
{
public:
    static constexpr uint32_t kClassId = 0x10201;
    enum : uint8_t { kRising = 0, kBuilding = 1, kFinished = 2 };
    static constexpr int32_t kPaymentPeriod = 20;

    ~CPassiveVariant() override;
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the passive object's: payer (player reference), builtObject (object reference),
    // buildTicksLeft, buildTime, sitePhase (1 byte), payCountdown, waitingForMoney, paymentStep, amountPaid,
    // totalCost, placementValue, placementByte (1 byte); the others 4 bytes each.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The map object's placement, z at the bridge height or the ground of the layer, the footprint occupied
    // (flags bit 0), the neighbours joined (record word 21 bit 0x2).
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    void Detach() override;
    // A site only stands for its structure: it frees its cells on removal but sinks nobody, writes no bridge
    // joins and leaves the map object's remains.
    void RemoveFromMap(int32_t mode) override;
    void UpdateFootprint() override { CMapObject::UpdateFootprint(); }
    CGameObject* SpawnWreck(int32_t damage, int32_t damageFlags) override
    {
        return CMapObject::SpawnWreck(damage, damageFlags);
    }
    int32_t Tick(int32_t flags) override;
    // Starts building the structure; the other arguments are not used.
    void LinkTo(CGameObject* structure, int32_t, int32_t, int32_t, int32_t) override;
    // A site answers 1 here.
    int32_t IsSpecialStructure() override { return 1; }
    // value not 0: the footprint's floors rise to the mesh's height profile (a bridge piece: to the site's z) and
    // the cells take the value as occupancy; 0: floors back to the ground, occupancy cleared (nothing once the
    // site is finished: the structure holds the cells then). -1 takes the site's own cell, layer, direction.
    void SetCellOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t direction) override;

    void SetPayer(CWorldPlayer* player) { payer = player; }
    void SetPlacement(int32_t value, uint8_t byte)
    {
        placementValue = value;
        placementByte = byte;
    }
    bool IsBridgePiece() const;
    // One building tick: payment, progress, and at the end the structure placed. 1 when the structure was placed.
    int32_t BuildStep();

    CWorldPlayer* payer = nullptr;      // not counted
    CGameObject* builtObject = nullptr; // counted
    int32_t buildTicksLeft = 0;
    int32_t buildTime = 0;
    uint8_t sitePhase = kRising;
    int32_t payCountdown = 0;
    int32_t waitingForMoney = 0;
    int32_t paymentStep = 0;
    int32_t amountPaid = 0;
    int32_t totalCost = 0;
    int32_t placementValue = 0; // the height of a bridge piece
    uint8_t placementByte = 0;  // a bridge piece's side code, -1 (255) for a span piece

private:
    // Spends up to `amount` of the payer's money on the structure; false when the money fell short (what there
    // was is spent, the site waits and the payer hears of it).
    bool Pay(int32_t amount);
};

// The portion paid every 20 ticks: the cost spread over the building time's periods, plus one; 0 for a building
// time of 0. A building time shorter than one period pays everything in one portion.
int32_t SitePaymentStep(int32_t totalCost, int32_t buildTime);
