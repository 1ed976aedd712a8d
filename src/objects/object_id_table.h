// The objects-by-id table of network games: while a session is open (flag 4 of NetSessionFlags, whatever the
// other bits say) every solid map object gets a sequential id when it is placed, and network commands name
// objects by it. The table holds a counted reference to each object; ids start at 1 and stay with an object for
// its life.
#pragma once
#include <cstdint>

class CMapObject;

// Gives the object an id (when it has none) and enters it in the table; nothing without an open session or for
// objects that are not solid.
void AssignObjectId(CMapObject& object);
// Takes the object's entry out of the table (its reference released); an emptied table frees its storage.
void RemoveObjectId(CMapObject& object);
// The object of an id, or none; no reference is added.
CMapObject* FindObjectById(int32_t id);
// Releases every entry and frees the table's storage (a game starts, is loaded or ends).
void ClearObjectIdTable();
// The next id given is 1 (a network game starts).
void ResetObjectIds();
int32_t ObjectIdTableCount();
int32_t NextObjectId();
