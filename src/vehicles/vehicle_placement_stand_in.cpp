// The least of the vehicles' line planners, start tests and work queries, until the building vehicles answer
// them. A bridge spans water between ground cells, a tunnel runs under any cell of the map, and a wall piece
// needs free ground; the work queries answer through the handlers the vehicle classes install.
#include "objects/cell_lines.h"
#include "objects/map_object.h"
#include "vehicles/line_plans.h"
#include "vehicles/scripted_active.h"
#include "vehicles/vehicle_work_queries.h"
#include "world/world_grids.h"

namespace {

// The water kinds form one unbroken range, both ends included.
bool IsWater(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

// Kinds 0 to 7 count as ground except the bridge kind, so an existing bridge is no place to start
// another bridge or to put a wall piece. A negative kind is refused too.
bool IsStandGround(int32_t kind)
{
    return kind >= 0 && kind <= 7 && kind != kKindBridge;
}

// Class 1 a cell to span (water), 2 a cell to stand on, 3 anything else; the plan holds when it spans something
// and meets nothing else.
uint8_t PlanBridge(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t mode)
{
    // Both ends must lie on layer 0. A refusal here comes before the trace, so cells stays as the
    // caller passed it.
    if (a.z != 0 || b.z != 0)
        return 0;
    TraceLine(PackCell(a.x, a.y), 0, PackCell(b.x, b.y), 0, mode, cells);
    bool spans = false, blocked = false;
    for (CPoint3& cell : cells) {
        const int32_t kind = CellKind(CellGrid.Get(cell.x, cell.y));
        // From here on z holds the cell's class and no longer a layer. A line over ground, water,
        // water, ground becomes 2, 1, 1, 2 and the plan holds.
        cell.z = IsWater(kind) ? 1 : IsStandGround(kind) ? 2 : 3;
        spans |= cell.z == 1;
        blocked |= cell.z == 3;
    }
    // A line wholly on ground fails because it spans nothing, and a single cell of class 3 fails a
    // line that does cross water. The classes stay in cells after a failure as well.
    return spans && !blocked ? 1 : 0;
}

// Only a border cell blocks a tunnel. It gets class 2 and any other kind gets 1, so unlike a
// bridge the line need not cross anything in particular.
uint8_t PlanTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t mode)
{
    // Tunnel ends are given on layer 1; any other layer is refused before cells is touched.
    if (a.z != 1 || b.z != 1)
        return 0;
    TraceLine(PackCell(a.x, a.y), 0, PackCell(b.x, b.y), 0, mode, cells);
    bool blocked = false;
    for (CPoint3& cell : cells) {
        cell.z = CellKind(CellGrid.Get(cell.x, cell.y)) == kKindBorder ? 2 : 1;
        blocked |= cell.z != 1;
    }
    return blocked ? 0 : 1;
}

// A bridge can start on standing ground of layer 0 that has water directly beside it.
int32_t BridgeStart(int32_t x, int32_t y, int32_t layer)
{
    if (layer != 0 || !IsStandGround(CellKind(CellGrid.Get(x, y))) || !CCellWordGrid::Contains(x, y))
        return 0;
    // Only the four cells that share an edge are looked at, so water touching at a corner is not
    // enough. Each neighbour is checked against the map before its word is read.
    static const int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& step : kSteps)
        if (CCellWordGrid::Contains(x + step[0], y + step[1]) &&
            IsWater(CellKind(CellGrid.Get(x + step[0], y + step[1]))))
            return 1;
    return 0;
}

// The table is built on the first call, with each handler null, so it exists whenever another
// file's start-up code installs into it.
VehicleWorkHandlers& Handlers()
{
    static VehicleWorkHandlers handlers;
    return handlers;
}

} // namespace

// The wide and narrow planners differ only in the trace mode they hand on. The value is set to 0
// before planning and so is 0 for a failed plan as well.
uint8_t PlanWideLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& value)
{
    value = 0;
    return PlanBridge(a, b, cells, kTraceWide);
}

uint8_t PlanNarrowLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& value)
{
    value = 0;
    return PlanBridge(a, b, cells, kTraceThin);
}

uint8_t PlanWideTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells)
{
    return PlanTunnel(a, b, cells, kTraceWide);
}

uint8_t PlanNarrowTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells)
{
    return PlanTunnel(a, b, cells, kTraceThin);
}

int32_t IsWideBridgeStart(int32_t x, int32_t y, int32_t layer)
{
    return BridgeStart(x, y, layer);
}

int32_t IsNarrowBridgeStart(int32_t x, int32_t y, int32_t layer)
{
    return BridgeStart(x, y, layer);
}

// The map check stands before the read of the cell word, and the result is 1 or 0 rather than the
// masked bit.
int32_t IsTunnelStart(int32_t x, int32_t y, int32_t layer)
{
    return layer == 1 && CCellWordGrid::Contains(x, y) && (CellGrid.Get(x, y) & kCellTunnelLevel) ? 1 : 0;
}

// The rectangle includes its first edges and excludes its last ones: with {10, 10, 12, 12} the
// cells 10 and 11 pass on each axis and 12 is refused.
uint8_t TestBuildCell(int32_t, int32_t x, int32_t y, int32_t layer, const CPoint3&, const int32_t rect[4], int32_t,
                      int32_t)
{
    if (layer != 0 || x < rect[0] || x >= rect[2] || y < rect[1] || y >= rect[3])
        return 0;
    const uint32_t word = CellGrid.Get(x, y);
    return IsStandGround(CellKind(word)) && CellOccupancy(word, 0) == 0 ? 1 : 0;
}

// The whole table is replaced, so a handler left null in the new one switches its query off.
void SetVehicleWorkHandlers(const VehicleWorkHandlers& handlers)
{
    Handlers() = handlers;
}

bool IsBuildSiteReady(CGameObject& vehicle)
{
    return Handlers().isBuildSiteReady && Handlers().isBuildSiteReady(vehicle);
}

bool GetRemainingCells(CGameObject& vehicle, CPoint3Array& out)
{
    // The list is emptied before the handler is looked up, so a missing handler leaves no cells of
    // an earlier query behind.
    out.SetSize(0);
    return Handlers().getRemainingCells && Handlers().getRemainingCells(vehicle, out);
}

bool GetWorkCell(CGameObject& vehicle, CPoint3& out)
{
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
    // An installed handler has the last word, even when it answers null; the cast below is reached
    // only while none is installed.
    if (Handlers().getCurrentOrder)
        return Handlers().getCurrentOrder(unit);
    if (auto* scripted = dynamic_cast<CScriptedActive*>(&unit))
        return scripted->GetCurrentOrder();
    return nullptr;
}
