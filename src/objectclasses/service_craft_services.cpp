/*
 * Lets callers holding a plain CGameObject query and command the flying craft without naming their
 * classes. Each call casts its argument to the class it needs, then forwards to that object or
 * reads its field; no state is kept here. A failed cast yields 0 or null, or does nothing, except
 * in SetCraftWorldPlayer, which falls back to a plain change of owner.
 */
#include "objectclasses/service_craft_services.h"

#include "objectclasses/building_carrier.h"
#include "objectclasses/resource_transporter.h"
#include "objectclasses/transporter.h"
#include "objects/game_object.h"

namespace {

CTransporter* AsTransporter(CGameObject& object)
{
    return dynamic_cast<CTransporter*>(&object);
}

CActive2040101* AsCarrier(CGameObject& object)
{
    return dynamic_cast<CActive2040101*>(&object);
}

} // namespace

int32_t StartBuild(CGameObject& builder, const BuildTask& task)
{
    auto* carrier = dynamic_cast<CActive1040101*>(&builder);
    if (!carrier)
        return 0;
    // StartDelivery gets the neighbours as a bare array, so the order previous x, previous y, next
    // x, next y is part of the call.
    const int32_t extra[4] = {task.prevX, task.prevY, task.nextX, task.nextY};
    return carrier->StartDelivery(task.x, task.y, task.direction, task.buildingType, task.issuer, extra);
}

// The two numberings overlap, so the answer means something only together with the class: 3 is a
// landed transporter but a carrier in transit, and 0 is both a transporter in transit and the
// answer for other objects.
int32_t GetCraftState(CGameObject& craft)
{
    if (CTransporter* transporter = AsTransporter(craft))
        return transporter->transporterState;
    if (CActive2040101* carrier = AsCarrier(craft))
        return carrier->carrierState;
    return 0;
}

int32_t GetCraftLoad(CGameObject& craft)
{
    CActive2040101* carrier = AsCarrier(craft);
    return carrier ? carrier->load : 0;
}

CGameObject* GetCraftDockBuilding(CGameObject& craft)
{
    CActive2040101* carrier = AsCarrier(craft);
    return carrier ? carrier->servedBuilding : nullptr;
}

void StartCarrierTransit(CGameObject& carrier, int32_t ticks)
{
    if (CActive2040101* real = AsCarrier(carrier))
        real->StartTransit(ticks);
}

CWorldPlayer* GetTransporterDestination(CGameObject& transporter)
{
    CTransporter* real = AsTransporter(transporter);
    return real ? real->destination : nullptr;
}

int32_t GetTransporterCountdown(CGameObject& transporter)
{
    CTransporter* real = AsTransporter(transporter);
    return real ? real->countdown : 0;
}

int32_t GetTransporterCruiseHeight(CGameObject& transporter)
{
    CTransporter* real = AsTransporter(transporter);
    return real ? real->flightTarget.z : 0;
}

void DockAtTransportCenter(CGameObject& transporter, CGameObject& centre)
{
    if (CTransporter* real = AsTransporter(transporter))
        real->DockAtTransportCenter(centre);
}

void SetCraftWorldPlayer(CGameObject& craft, CWorldPlayer* part)
{
    // SetDestination hands over the cargo as well; a plain SetPlayer would leave the vehicles on
    // board with the old owner.
    if (CTransporter* real = AsTransporter(craft))
        real->SetDestination(part);
    else
        craft.SetPlayer(part);
}

int32_t ArriveAtDestination(CGameObject& transporter)
{
    CTransporter* real = AsTransporter(transporter);
    return real ? real->ArriveAtDestination() : 0;
}
