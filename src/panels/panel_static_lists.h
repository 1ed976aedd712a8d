// The least of the interface panels that the game view saves and releases: the panels' static lists (the panel
// object, the buildings page's list, the twelve category lists of the units page, the small windows, the
// production and economy objects and the two dialog lists). The panels' code fills them; until it exists they
// stay empty and are saved as such.
#pragma once
#include "foundation/array.h"

#include <cstdint>

struct PanelStaticLists
{
    CRefPersistentObject* panelObject = nullptr; // counted
    CObjectArray buildings;
    CObjectArray categories[12];
    CObjectArray smallWindows;
    CRefPersistentObject* productionObject = nullptr; // counted
    CRefPersistentObject* economyObject = nullptr;    // counted
    CObjectArray dialogList;
    CRefPersistentObject* dialogObject = nullptr; // counted
    CObjectArray secondDialogList;
};

PanelStaticLists& GetPanelStaticLists();
// Empties every list and releases every object.
void ReleasePanelStaticLists();
// Empties the lists whose first entry is the given world's (its objects released); the production and economy
// objects of that world are let go.
void ReleasePanelListsOfWorld(int32_t worldIndex);
// In the view's saved record. Saves before version 2 lack the second dialog list.
bool SavePanelStaticLists(CStream& stream);
bool LoadPanelStaticLists(CStream& stream, bool hasSecondDialogList);
