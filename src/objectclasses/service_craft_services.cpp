#include "objectclasses/service_craft_services.h"

#include "objectclasses/building_carrier.h"
#include "objects/game_object.h"

namespace {

ServiceCraftHandlers& Handlers()
{
    static ServiceCraftHandlers handlers;
    return handlers;
}

} // namespace

void SetServiceCraftHandlers(const ServiceCraftHandlers& handlers)
{
    Handlers() = handlers;
}

int32_t StartBuild(CGameObject& builder, const BuildTask& task)
{
    if (Handlers().startBuild)
        return Handlers().startBuild(builder, task);
    auto* carrier = dynamic_cast<CActive1040101*>(&builder);
    if (!carrier)
        return 0;
    const int32_t extra[4] = {task.prevX, task.prevY, task.nextX, task.nextY};
    return carrier->StartDelivery(task.x, task.y, task.direction, task.buildingType, task.issuer, extra);
}

void CraftWait(CGameObject& carrier, int32_t ticks)
{
    if (Handlers().wait)
        Handlers().wait(carrier, ticks);
}

int32_t GetCraftState(CGameObject& craft)
{
    return Handlers().state ? Handlers().state(craft) : 0;
}

int32_t GetCraftLoad(CGameObject& craft)
{
    return Handlers().load ? Handlers().load(craft) : 0;
}

CGameObject* GetCraftDockBuilding(CGameObject& craft)
{
    return Handlers().dockBuilding ? Handlers().dockBuilding(craft) : nullptr;
}

CWorldPlayer* GetTransporterDestination(CGameObject& transporter)
{
    return Handlers().destination ? Handlers().destination(transporter) : nullptr;
}

int32_t GetTransporterCountdown(CGameObject& transporter)
{
    return Handlers().countdown ? Handlers().countdown(transporter) : 0;
}

int32_t GetTransporterCruiseHeight(CGameObject& transporter)
{
    return Handlers().cruiseHeight ? Handlers().cruiseHeight(transporter) : 0;
}

void SetTransporterHome(CGameObject& transporter, CGameObject& centre)
{
    if (Handlers().setHome)
        Handlers().setHome(transporter, centre);
}

void SetCraftWorldPlayer(CGameObject& craft, CWorldPlayer* part)
{
    if (Handlers().setWorldPlayer)
        Handlers().setWorldPlayer(craft, part);
    else
        craft.SetPlayer(part);
}

int32_t LandAtDestination(CGameObject& transporter)
{
    return Handlers().landAtDestination ? Handlers().landAtDestination(transporter) : 0;
}
