#include "objects/session_object_services.h"

#include "objects/active.h"

void ReleaseActiveObjectList() {}
void ResetObjectModelGlobals() {}

// After the database is there: the experience levels come from it, and no search result outlives a session.
void ResetObjectTables()
{
    GetFoundObjectList().Clear();
    LoadExperienceTable();
}

void ResetTypeTable() {}
