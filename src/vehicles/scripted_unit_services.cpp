/*
 * Holds one program-wide function pointer that SetUnitNameHandler replaces and SetUnitName calls
 * when it is not null.
 */
#include "vehicles/scripted_unit_services.h"

namespace {

UnitNameHandler& Handler()
{
    static UnitNameHandler handler = nullptr;
    return handler;
}

} // namespace

void SetUnitNameHandler(UnitNameHandler handler)
{
    Handler() = handler;
}

void SetUnitName(CGameObject& unit, const CString& name)
{
    if (Handler())
        Handler()(unit, name);
}
