#include "vehicles/platoon.h"

#include "foundation/class_registry.h"
#include "players/object_list.h"
#include "vehicles/order.h"

#include <cstring>
#include <utility>

REGISTER_CLASS(CPlatoon, CPlatoon::kClassId);

CPlatoon::~CPlatoon()
{
    for (int32_t i = 0; i < members.GetSize(); ++i)
        if (auto* unit = dynamic_cast<CActive*>(members[i]); unit && unit->platoon == this)
            unit->platoon = nullptr;
}

int32_t CPlatoon::Tick(int32_t)
{
    DropDeadObjects(members);
    return (flags & kGameObjectInitialized) ? 1 : 0;
}

void CPlatoon::ReceiveOrder(COrder* order)
{
    if (!order)
        return;
    pendingCode = order->code;
    std::memcpy(pendingArgs, order->args, sizeof pendingArgs);
}

void CPlatoon::SetScriptByGuid(const uint8_t guid[16])
{
    std::memcpy(scriptGuid, guid, 16);
}

void CPlatoon::SetLook(int32_t lookTypeId, int32_t lookNumber)
{
    typeId = lookTypeId;
    number = lookNumber;
}

void CPlatoon::AddMember(CActive* unit)
{
    if (!unit || FindObject(members, unit) >= 0)
        return;
    AppendObject(members, unit);
    unit->platoon = this;
}

void CPlatoon::RemoveMember(CActive* unit)
{
    if (unit && unit->platoon == this)
        unit->platoon = nullptr;
    RemoveObject(members, unit);
}

int32_t CPlatoon::AddUnit(CActive* unit)
{
    if (!unit || unit->IsMoving() != 0)
        return 0;
    AddMember(unit);
    return 1;
}

int32_t CPlatoon::RemoveUnit(CActive* unit, int32_t leaveAnyway, int32_t, int32_t)
{
    if (!unit)
        return 0;
    if (leaveAnyway == 0 && unit->IsMoving() != 0)
        return 0;
    RemoveMember(unit);
    return 1;
}
