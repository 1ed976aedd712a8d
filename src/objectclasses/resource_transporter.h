// CActive2040101 (class 0x2040101): the aircraft that moves a side's money between its economy buildings, the
// space station and orbit. It lands at a building, waits until the building is ready, takes or gives a load,
// climbs away and tells the side's world player; between worlds it waits off the map for the travel time. The
// side and the buildings make the carriers and decide where they go.
//
// Type record (148 bytes): the hovering object's 132, then the kind (132: 1 base to station, 3 away with the
// building's container, 4 away with a departure animation in place, else away by flight), the last frame of
// the departure animation (136) and two words the side's delivery count reads. The root record's word 9 names
// the trail emitter of a launched carrier (-1 none).
#pragma once
#include "objectclasses/hovering_object.h"
#include "objectclasses/service_craft_services.h"

#include <cstdint>

class CObject80401;

class CActive2040101 : public CActive40101
{
public:
    static constexpr uint32_t kClassId = 0x2040101;

    ~CActive2040101() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    void RemoveFromMap(int32_t mode) override;
    // 0 when the carrier left the map this tick and, in transit, while it is still travelling.
    int32_t Tick(int32_t tickFlags) override;
    void OnDestroy() override;
    void MoveHovering(const CPoint3& point, const uint8_t direction[3]) override;

    void SetDockBuilding(CGameObject& building);
    void StartTransit(int32_t ticks);
    void LaunchFromBuilding(CGameObject& building);
    void TakeOff() { carrierState = kCarrierClimbingFromBuilding; }

    int32_t Kind() const;
    int32_t DepartureEndFrame() const;

    // Fields, in order after those of the hovering object.
    int32_t carrierState = 0;
    int32_t carrierCounter = 0;
    CGameObject* servedBuilding = nullptr; // counted
    int32_t load = 0;
    CObject80401* trailEmitter = nullptr; // counted

private:
    // 1 once the building said it is ready; else it is asked again two ticks later.
    bool IsBuildingReady();
    // The carrier goes without its errand when the building left the map.
    bool BuildingGone() const;
    void LeaveMap(int32_t mode);
    void StandOnBuilding();
    void DepartNow();
};
