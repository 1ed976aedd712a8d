#include "objects/session_object_services.h"

void ReleaseActiveObjectList() {}
void ResetObjectModelGlobals() {}
void ResetObjectTables() {}
void ResetTypeTable() {}
