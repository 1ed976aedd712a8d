#include "objectclasses/map_object_80000000.h"

#include "foundation/class_registry.h"

REGISTER_CLASS(CMapObject80000000, CMapObject80000000::kClassId);
