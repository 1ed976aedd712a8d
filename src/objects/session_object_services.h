// The least of the object model's session steps: the objects-by-id table and the global active-object list
// emptied at a session tear-down, and the shared pointers and tables reset at its set-up. The object model
// completes them.
#pragma once
#include "objects/object_id_table.h" // ClearObjectIdTable

void ReleaseActiveObjectList();
void ResetObjectModelGlobals();
void ResetObjectTables();
void ResetTypeTable();
