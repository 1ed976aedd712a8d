// What the order display asks of the working vehicles: a construction vehicle's building site and the cells of
// its line, bridge or tunnel still to do, the line, area and task points of the vehicle that lays mines and works
// areas, the two task points of the harvesting and container-carrying vehicles, the object a vehicle carries and a
// unit's current order. The vehicle classes' answers are installed at start-up; tests may put their own in place
// and give the installed ones back (GetVehicleWorkHandlers).
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;
class COrder;

struct VehicleWorkHandlers
{
    bool (*isBuildSiteReady)(CGameObject& vehicle) = nullptr;
    bool (*getRemainingCells)(CGameObject& vehicle, CPoint3Array& out) = nullptr;
    bool (*getWorkCell)(CGameObject& vehicle, CPoint3& out) = nullptr;
    bool (*getTaskPoint)(CGameObject& vehicle, CPoint3& out, int32_t& sweepMode) = nullptr;
    bool (*getPointA)(CGameObject& vehicle, CPoint3& out) = nullptr;
    bool (*getPointB)(CGameObject& vehicle, CPoint3& out) = nullptr;
    CGameObject* (*getCarriedObject)(CGameObject& vehicle) = nullptr;
    COrder* (*getCurrentOrder)(CGameObject& unit) = nullptr;
};
void SetVehicleWorkHandlers(const VehicleWorkHandlers& handlers);
VehicleWorkHandlers GetVehicleWorkHandlers();

// CBuilderVehicle::IsBuildSiteReady.
bool IsBuildSiteReady(CGameObject& vehicle);
// CBuilderVehicle / CVehicle8C00101 GetRemainingCells: the cells still to do from the current one; false for none.
bool GetRemainingCells(CGameObject& vehicle, CPoint3Array& out);
// The cell worked on now; false for none.
bool GetWorkCell(CGameObject& vehicle, CPoint3& out);
// CVehicle8C00101::GetTaskPoint: the working point and sweep mode 0 to 7 of an area; false outside its area modes.
bool GetTaskPoint(CGameObject& vehicle, CPoint3& out, int32_t& sweepMode);
// HasPointA/GetPointA and HasPointB/GetPointB of the task-point vehicles: false without the point.
bool GetTaskPointA(CGameObject& vehicle, CPoint3& out);
bool GetTaskPointB(CGameObject& vehicle, CPoint3& out);
// CVehicle::GetCarriedObject, or none (no reference added).
CGameObject* GetCarriedObject(CGameObject& vehicle);
// The current order of a vehicle or platoon (no reference added), or none.
COrder* GetUnitCurrentOrder(CGameObject& unit);
