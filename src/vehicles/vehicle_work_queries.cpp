// The work queries of the working vehicles: the construction vehicle answers its own, the others through the
// handlers their classes install.
#include "vehicles/vehicle_work_queries.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/scripted_active.h"

namespace {

VehicleWorkHandlers& Handlers()
{
    static VehicleWorkHandlers handlers;
    return handlers;
}

} // namespace

void SetVehicleWorkHandlers(const VehicleWorkHandlers& handlers)
{
    Handlers() = handlers;
}

bool IsBuildSiteReady(CGameObject& vehicle)
{
    if (auto* builder = dynamic_cast<CBuilderVehicle*>(&vehicle))
        return builder->IsBuildSiteReady() != 0;
    return Handlers().isBuildSiteReady && Handlers().isBuildSiteReady(vehicle);
}

bool GetRemainingCells(CGameObject& vehicle, CPoint3Array& out)
{
    out.SetSize(0);
    if (auto* builder = dynamic_cast<CBuilderVehicle*>(&vehicle))
        return builder->CopyLine(out) != 0;
    return Handlers().getRemainingCells && Handlers().getRemainingCells(vehicle, out);
}

bool GetWorkCell(CGameObject& vehicle, CPoint3& out)
{
    if (auto* builder = dynamic_cast<CBuilderVehicle*>(&vehicle))
        return builder->GetCurrentLineCell(out) != 0;
    return Handlers().getWorkCell && Handlers().getWorkCell(vehicle, out);
}

bool GetTaskPoint(CGameObject& vehicle, CPoint3& out, int32_t& sweepMode)
{
    return Handlers().getTaskPoint && Handlers().getTaskPoint(vehicle, out, sweepMode);
}

bool GetTaskPointA(CGameObject& vehicle, CPoint3& out)
{
    return Handlers().getPointA && Handlers().getPointA(vehicle, out);
}

bool GetTaskPointB(CGameObject& vehicle, CPoint3& out)
{
    return Handlers().getPointB && Handlers().getPointB(vehicle, out);
}

CGameObject* GetCarriedObject(CGameObject& vehicle)
{
    return Handlers().getCarriedObject ? Handlers().getCarriedObject(vehicle) : nullptr;
}

COrder* GetUnitCurrentOrder(CGameObject& unit)
{
    if (Handlers().getCurrentOrder)
        return Handlers().getCurrentOrder(unit);
    if (auto* scripted = dynamic_cast<CScriptedActive*>(&unit))
        return scripted->GetCurrentOrder();
    return nullptr;
}
