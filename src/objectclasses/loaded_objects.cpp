// What the object archive asks of the game objects it reads. A holder clears the back pointer of what it holds
// when it lets it go; a saved game may name a holder, carrier or platoon that does not hold the object, and that
// pointer would outlive the holder: once a read is over such pointers are let go. Objects of a refused read may
// hold each other through any reference (orders, the assigned object, effects, a mission's objects): taken down,
// each lets go of all of them.
#include "ai/ai_player.h"
#include "foundation/archive.h"
#include "objectclasses/equipment.h"
#include "objects/active.h"
#include "shell/mission_script_services.h"
#include "vehicles/platoon.h"
#include "world/world_grids.h"

namespace {

bool Holds(CGameObject* holder, const CGameObject* object)
{
    auto in = [object](CGameObject* const(&slots)[4]) {
        for (CGameObject* slot : slots)
            if (slot == object)
                return true;
        return false;
    };
    if (auto* active = dynamic_cast<CActive*>(holder))
        if (in(active->equipment) || in(active->held))
            return true;
    if (auto* equipment = dynamic_cast<CEquipment*>(holder))
        if (equipment->subEquipment == object || in(equipment->heldObjects))
            return true;
    if (auto* owner = dynamic_cast<CMapObject*>(holder))
        for (CMapObject* proxy : owner->sectorProxies)
            if (proxy == object)
                return true;
    return false;
}

// An equipment's carrier is its holder or an active object up the chain of holders that hold what they name.
bool OnHolderChain(CEquipment& equipment, const CGameObject* carrier)
{
    const CGameObject* object = &equipment;
    // Holders nest a few deep; a longer chain is a cycle from a damaged save.
    for (int depth = 0; depth < 16 && object->holder; ++depth) {
        if (!Holds(object->holder, object))
            return false;
        object = object->holder;
        if (object == carrier)
            return true;
    }
    return false;
}

void CheckLoaded(CStreamable* loaded)
{
    auto* object = dynamic_cast<CGameObject*>(loaded);
    if (!object)
        return;
    if (object->holder && !Holds(object->holder, object)) {
        object->holder = nullptr;
        NoteSightChange();
    }
    if (auto* equipment = dynamic_cast<CEquipment*>(object))
        if (equipment->carrier && !OnHolderChain(*equipment, equipment->carrier))
            equipment->carrier = nullptr;
    if (auto* active = dynamic_cast<CActive*>(object))
        if (active->platoon && active->platoon->FindMember(active) < 0)
            active->platoon = nullptr;
}

void TakeDown(CRefPersistentObject* object)
{
    if (auto* game = dynamic_cast<CGameObject*>(object))
        game->Detach();
    // A computer player's or a mission's take-down only empties its lists, which hold objects whether it was
    // saved live or not.
    if (object->IsInitialized() || dynamic_cast<CAIPlayer*>(object) || dynamic_cast<CMissionScript*>(object))
        object->Uninit();
    // The file decides whether an object counts as live; a carried object holding its carrier would keep both.
    if (auto* active = dynamic_cast<CActive*>(object))
        active->ReleaseSlots();
}

const bool installed = [] {
    SetArchiveReadCheck(&CheckLoaded);
    SetArchiveTakeDown(&TakeDown);
    return true;
}();

} // namespace
