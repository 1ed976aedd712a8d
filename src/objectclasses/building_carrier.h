// CActive1040101: the building carrier. It creates a building of the delivered type, hangs it under itself at
// cruising height over the site, lowers it, lets it finish its placement and flies away. A building larger than
// one cell is carried by three carriers of one type around it; the first leads and moves the other two, and a
// side carrier takes the lead when the leader is destroyed. Each carrier is joined to the building by a link.
//
// Type record (140 bytes): the hovering object's 132, then the link object's name (byte 132) and type (byte 136).
#pragma once
#include "objectclasses/hovering_object.h"

#include <cstdint>

class CBuilding;
class CObjectLink;

enum : int32_t {
    kCarrierIdle = 0,
    kCarrierLowering = 1,
    kCarrierSetDown = 2,
    kCarrierFlyingAway = 3,
    kCarrierSide = 4,
};

class CActive1040101 : public CActive40101
{
public:
    static constexpr uint32_t kClassId = 0x1040101;

    ~CActive1040101() override;
    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    // Answers 1.
    int32_t Tick(int32_t tickFlags) override;
    void OnDestroy() override;
    // The link follows the carrier.
    void MoveHovering(const CPoint3& point, const uint8_t direction[3]) override;

    // The carriers used (1 or 3); 0 when the building cannot go to the site. `extra` holds the cells of the wall
    // posts a new post joins (x1, y1, x2, y2; x -1 none).
    int32_t StartDelivery(int32_t x, int32_t y, int32_t direction, int32_t buildingType, CGameObject* ordering,
                          const int32_t extra[4]);
    bool CanPlace();
    void JoinAsSideCarrier(const CPoint3& point, const uint8_t direction[3], CGameObject* building);

    // Fields, in order after those of the hovering object.
    int32_t deliveryState = kCarrierIdle;
    int32_t hasOrderingBuilding = 0;
    int32_t deliveryActive = 0;
    CGameObject* orderingBuilding = nullptr; // counted
    CGameObject* sideCarriers[2] = {};       // counted
    CGameObject* carrierLink = nullptr;      // counted
    CGameObject* carriedBuilding = nullptr;  // counted
    int32_t loweringStarted = 0;
    int32_t placementHeight = 0;
    int32_t targetCellX = 0;
    int32_t targetCellY = 0;
    int32_t targetDirection = 0;
    int32_t extraArguments[4] = {-1, -1, -1, -1};

private:
    CBuilding* Building() const;
    CActive1040101* Side(int32_t i) const;
    // A new link object of the record's link type; none when the type has none.
    CGameObject* MakeLink();
    void DropLink();
    void ReleaseAll();
    void TellController();
    // Gives the delivery up: the controller is told, the player's entry and the reserved point go, a building
    // still placed lands by itself, the links come down. Side carriers no longer placed are let go unless
    // keepSides is set.
    void GiveUp(bool keepSides);
    void StartFlyingAway();
    void Lower();
    void SetDownBuilding();
    void FlyAway();
    void MoveSides(int32_t z);
    void JoinWallPosts(CBuilding& post);
};
