// What unit creation asks of the scripted unit class before it exists: to take a name. The class installs
// the handler that stores it (none: the name is dropped).
#pragma once
#include "foundation/string.h"

class CGameObject;

using UnitNameHandler = void (*)(CGameObject& unit, const CString& name);
void SetUnitNameHandler(UnitNameHandler handler);
void SetUnitName(CGameObject& unit, const CString& name);
