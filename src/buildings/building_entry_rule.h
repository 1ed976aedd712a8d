// CBuilding::CanVehicleEnter as vehicles ask it before the building classes answer it themselves: the rule by
// which a building takes a vehicle in, through and out of its cells. The building classes install their rule;
// without one every building answers that the vehicle is done with it, so nothing keeps a vehicle inside.
#pragma once
#include <cstdint>

class CGameObject;

// Answers of the entry rule besides a direction index 0-7 and other negative waits.
constexpr int32_t kEntryBusy = int32_t(0x80000001);     // the building is busy with the vehicle: ask again
constexpr int32_t kEntryDone = int32_t(0x80000002);     // the vehicle is done with the building
constexpr int32_t kEntryStayTick = int32_t(0x80000003); // stay inside a tick and ask again

using BuildingEntryRule = int32_t (*)(CGameObject& building, CGameObject& vehicle);
void SetBuildingEntryRule(BuildingEntryRule rule);
int32_t CanVehicleEnter(CGameObject& building, CGameObject& vehicle);
