// CBuilding::CanVehicleEnter as vehicles ask it: the rule by which a building takes a vehicle in, through and out
// of its cells, answered by the building's own hand-shake (CBuilding::NextStepThroughBuilding). An object that is
// not a building keeps nothing: the vehicle is done with it.
#pragma once
#include <cstdint>

class CGameObject;

// Answers of the entry rule besides a direction index 0-7 and other negative waits.
constexpr int32_t kEntryBusy = int32_t(0x80000001);     // the building is busy with the vehicle: ask again
constexpr int32_t kEntryDone = int32_t(0x80000002);     // the vehicle is done with the building
constexpr int32_t kEntryStayTick = int32_t(0x80000003); // stay inside a tick and ask again

int32_t CanVehicleEnter(CGameObject& building, CGameObject& vehicle);
