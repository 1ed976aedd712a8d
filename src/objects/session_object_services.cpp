#include "objects/session_object_services.h"

void ClearObjectIdTable() {}
void ReleaseActiveObjectList() {}
void ResetObjectModelGlobals() {}
void ResetObjectTables() {}
void ResetTypeTable() {}
