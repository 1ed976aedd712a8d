// The work queries of the working vehicles. The vehicle classes' own answers are installed at start-up; tests may
// put their own in place.
#include "vehicles/vehicle_work_queries.h"

#include "objectclasses/hold_equipment.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/container_carrier.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/platoon.h"
#include "vehicles/sapper_vehicle.h"
#include "vehicles/scripted_active.h"

namespace {

// The table is made on the first call, so the installation during start-up further down finds it
// ready, with each handler null until then.
VehicleWorkHandlers& VehicleWorkQueriesHandlers()
{
    static VehicleWorkHandlers handlers;
    return handlers;
}

bool IsSapperArea(const CVehicle8C00101& sapper)
{
    return sapper.IsAreaPlan() != 0;
}

// The two task points: the container carrier's source and destination docks, the harvester's digging point and
// its delivery building's dock.
template <bool kFirst> bool TaskPointOf(CGameObject& vehicle, CPoint3& out)
{
    // The template argument picks point A or B for both classes. The output is written only when
    // the vehicle has that point, so after false it still holds the caller's value.
    if (auto* carrier = dynamic_cast<CVehicle10C00101*>(&vehicle)) {
        if (!(kFirst ? carrier->HasPointA() : carrier->HasPointB()))
            return false;
        out = kFirst ? carrier->GetPointA() : carrier->GetPointB();
        return true;
    }
    if (auto* harvester = dynamic_cast<CVehicle4C00101*>(&vehicle)) {
        if (!(kFirst ? harvester->HasPointA() : harvester->HasPointB()))
            return false;
        out = kFirst ? harvester->GetPointA() : harvester->GetPointB();
        return true;
    }
    return false;
}

// Builds the table of the classes' own answers. The lambdas capture nothing, which lets them
// become plain function pointers, and each finds the class it serves by a cast at run time.
VehicleWorkHandlers ClassAnswers()
{
    VehicleWorkHandlers handlers;
    handlers.isBuildSiteReady = [](CGameObject& vehicle) {
        auto* builder = dynamic_cast<CBuilderVehicle*>(&vehicle);
        return builder && builder->IsBuildSiteReady() != 0;
    };
    handlers.getRemainingCells = [](CGameObject& vehicle, CPoint3Array& out) {
        // A builder's answer is final even when it is false; the sapper is tried only if the
        // vehicle is no builder.
        if (auto* builder = dynamic_cast<CBuilderVehicle*>(&vehicle))
            return builder->CopyLine(out) != 0;
        if (auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle))
            return sapper->GetPlanPoints(out) != 0;
        return false;
    };
    handlers.getWorkCell = [](CGameObject& vehicle, CPoint3& out) {
        if (auto* builder = dynamic_cast<CBuilderVehicle*>(&vehicle))
            return builder->GetCurrentLineCell(out) != 0;
        if (auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle))
            return sapper->GetFirstPlanPoint(out) != 0;
        return false;
    };
    handlers.getTaskPoint = [](CGameObject& vehicle, CPoint3& out, int32_t& sweepMode) {
        auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle);
        // Outside an area plan neither output is written.
        if (!sapper || !IsSapperArea(*sapper))
            return false;
        out = sapper->planCell;
        // The sweep mode is the low three bits of the walk state: a state of 13 gives 5.
        sweepMode = sapper->walkState & 7;
        return true;
    };
    handlers.getPointA = &TaskPointOf<true>;
    handlers.getPointB = &TaskPointOf<false>;
    handlers.getCarriedObject = [](CGameObject& vehicle) -> CGameObject* {
        auto* carrier = dynamic_cast<CVehicle10C00101*>(&vehicle);
        // Only the first held object is reported. A carrier without hold equipment gives null,
        // just like any other vehicle.
        return carrier && carrier->holdEquipment ? carrier->holdEquipment->heldObjects[0] : nullptr;
    };
    handlers.getCurrentOrder = [](CGameObject& unit) -> COrder* {
        // A platoon is tried second and its order is read straight from the field, while scripted
        // units are asked through their method.
        if (auto* scripted = dynamic_cast<CScriptedActive*>(&unit))
            return scripted->GetCurrentOrder();
        if (auto* platoon = dynamic_cast<CPlatoon*>(&unit))
            return platoon->currentOrder;
        return nullptr;
    };
    return handlers;
}

// Setting this constant is what installs the answers, before main in an ordinary program. Nothing
// reads its value, hence the attribute.
[[maybe_unused]] const bool kClassAnswersInstalled = [] {
    SetVehicleWorkHandlers(ClassAnswers());
    return true;
}();

} // namespace

// Replaces the whole table, so a handler left null turns its query off rather than keeping the
// earlier one. To restore the class answers, take a copy with GetVehicleWorkHandlers first.
void SetVehicleWorkHandlers(const VehicleWorkHandlers& handlers)
{
    VehicleWorkQueriesHandlers() = handlers;
}

// Returns a copy, which a later installation does not change.
VehicleWorkHandlers GetVehicleWorkHandlers()
{
    return VehicleWorkQueriesHandlers();
}

bool IsBuildSiteReady(CGameObject& vehicle)
{
    // Each query tests its handler before calling it, so a partly filled table works: a bool query
    // then gives false and a pointer query null.
    return VehicleWorkQueriesHandlers().isBuildSiteReady && VehicleWorkQueriesHandlers().isBuildSiteReady(vehicle);
}

bool GetRemainingCells(CGameObject& vehicle, CPoint3Array& out)
{
    // Clearing comes first, so without a handler the caller gets an empty list and not its old
    // contents.
    out.SetSize(0);
    return VehicleWorkQueriesHandlers().getRemainingCells && VehicleWorkQueriesHandlers().getRemainingCells(vehicle, out);
}

bool GetWorkCell(CGameObject& vehicle, CPoint3& out)
{
    // Without a handler the output is not written; the same holds for the three task point
    // queries.
    return VehicleWorkQueriesHandlers().getWorkCell && VehicleWorkQueriesHandlers().getWorkCell(vehicle, out);
}

bool GetTaskPoint(CGameObject& vehicle, CPoint3& out, int32_t& sweepMode)
{
    return VehicleWorkQueriesHandlers().getTaskPoint && VehicleWorkQueriesHandlers().getTaskPoint(vehicle, out, sweepMode);
}

bool GetTaskPointA(CGameObject& vehicle, CPoint3& out)
{
    return VehicleWorkQueriesHandlers().getPointA && VehicleWorkQueriesHandlers().getPointA(vehicle, out);
}

bool GetTaskPointB(CGameObject& vehicle, CPoint3& out)
{
    return VehicleWorkQueriesHandlers().getPointB && VehicleWorkQueriesHandlers().getPointB(vehicle, out);
}

CGameObject* GetCarriedObject(CGameObject& vehicle)
{
    return VehicleWorkQueriesHandlers().getCarriedObject ? VehicleWorkQueriesHandlers().getCarriedObject(vehicle) : nullptr;
}

COrder* GetUnitCurrentOrder(CGameObject& unit)
{
    // Nothing is tried besides the handler, so a table without this entry reports no order for any
    // unit.
    return VehicleWorkQueriesHandlers().getCurrentOrder ? VehicleWorkQueriesHandlers().getCurrentOrder(unit) : nullptr;
}
