// The selection of each world: the rules of adding and removing, the selection forms and the periodic pruning
// that keeps selections consistent with the game.
#include "buildings/building.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "gameview/selection_rules.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/platoon.h"
#include "world/world_grids.h"

#include <utility>

// Null at any step gives null, so an object without a player has no side. Callers must check that
// the local side exists before comparing, or two nulls would match.
CPlayer* SideOf(CRefPersistentObject* object)
{
    CGameObject* game = AsGameObject(object);
    CWorldPlayer* part = game ? game->GetPlayer() : nullptr;
    return part ? part->GetOwner() : nullptr;
}

// A null object gives null, which RemoveFromSelection relies on when asked to clear everything.
CActive* PlatoonOf(CRefPersistentObject* object)
{
    auto* active = dynamic_cast<CActive*>(object);
    return active ? active->GetPlatoon() : nullptr;
}

CGameObject* PositionObject(CRefPersistentObject* object)
{
    // A platoon is located by its current unit, which may be null; callers test the result before
    // using its cell.
    if (auto* platoon = dynamic_cast<CPlatoon*>(object))
        return platoon->GetCurrentUnit();
    return AsGameObject(object);
}

bool IsKeyDown(int32_t scanCode)
{
    return scanCode >= 0 && scanCode < 256 && (KeyState[scanCode] & 0x80) != 0;
}

int32_t ModifierChangeMode()
{
    // The first pair of keys is tested first, so with a key of each pair held the result is 1.
    if (IsKeyDown(0x1D) || IsKeyDown(0x9D))
        return 1;
    if (IsKeyDown(0x38) || IsKeyDown(0xB8))
        return 2;
    return 0;
}

namespace {

void SetMark(CRefPersistentObject* object, int32_t on, int32_t showMark)
{
    if (auto* active = dynamic_cast<CActive*>(object))
        active->SetSelected(on, showMark);
}

// Buildings and transporters never share a selection; AddToSelection applies this in both
// directions.
bool SelectedAlone(CRefPersistentObject* object)
{
    return HasClassBits(object, kClassBuilding) || HasClassBits(object, kClassTransporter);
}

// Empties a selection slot, taking every mark off.
void ClearSlot(CObjectArray*& slot)
{
    if (!slot)
        return;
    for (CRefPersistentObject* object : *slot)
        if (IsLive(object))
            SetMark(object, 0, 1);
    // The slot is null before the list is deleted, so nothing reached from the deletion sees a
    // dying list. A null slot means an empty selection.
    delete std::exchange(slot, nullptr);
}

} // namespace

CGameObject* CGameView::GetFirstSelected()
{
    // Taken as a reference because pruning may delete the list and null the slot itself.
    CObjectArray*& slot = selections[currentWorld & 3];
    PruneSelectionArray(slot);
    return slot && slot->GetSize() > 0 ? AsGameObject((*slot)[0]) : nullptr;
}

// Returns 1 on every path, so the result does not tell whether the object was added. The order of
// the checks matters: dead entries go first, then duplicates and unsuitable objects are refused,
// and only then may an existing selection be replaced.
int32_t CGameView::AddToSelection(CGameObject* object, int32_t showMark, int32_t worldIndex)
{
    if (!object || worldIndex < 0 || worldIndex > 3)
        return 1;
    CObjectArray*& slot = selections[worldIndex];
    CActive* platoon = PlatoonOf(object);
    if (slot)
        for (int32_t i = 0; i < slot->GetSize();) {
            CRefPersistentObject* entry = (*slot)[i];
            if (!IsLive(entry)) {
                RemoveObjectAt(*slot, i);
                continue;
            }
            // A unit whose platoon is already listed counts as a duplicate, since the platoon
            // stands for it.
            if (entry == object || (platoon && entry == platoon))
                return 1;
            ++i;
        }
    const CPlayer* localSide = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    const bool own = localSide && SideOf(object) == localSide;
    const bool notEmpty = slot && slot->GetSize() > 0;
    // A foreign object, a building or a transporter can start a selection but never join one. With
    // tanks selected, adding a factory changes nothing.
    if (notEmpty && (!own || SelectedAlone(object)))
        return 1;
    if (HasClassBits(object, kClassFlyingService) && !HasClassBits(object, kClassTransporter))
        return 1;
    if (notEmpty) {
        CRefPersistentObject* first = (*slot)[0];
        // The opposite case replaces the selection: with a factory selected, adding an own tank
        // clears the slot and the tank starts a new list. A foreign first entry gives way
        // likewise.
        if ((!SelectedAlone(object) && SelectedAlone(first)) || !localSide || SideOf(first) != localSide)
            ClearSlot(slot);
    }
    // A unit of an own platoon is entered as the whole platoon; a foreign unit is entered by
    // itself.
    CRefPersistentObject* added = platoon && localSide && SideOf(platoon) == localSide ? platoon : object;
    if (!slot)
        slot = new CObjectArray;
    slot->Add(added);
    SetMark(added, 1, showMark);
    return 1;
}

// Null removes every entry. Only the selection of the current world is affected, and dead entries
// are dropped on the way.
int32_t CGameView::RemoveFromSelection(CGameObject* object)
{
    CRefPersistentObject* meant = object;
    // Has to mirror the substitution in AddToSelection, or a unit entered through its platoon
    // would not be found.
    if (CActive* platoon = PlatoonOf(object))
        if (currentPlayer && SideOf(platoon) == currentPlayer->GetOwner())
            meant = platoon;
    CObjectArray*& slot = selections[currentWorld & 3];
    if (!slot)
        return 1;
    for (int32_t i = 0; i < slot->GetSize();) {
        CRefPersistentObject* entry = (*slot)[i];
        if (!IsLive(entry)) {
            RemoveObjectAt(*slot, i);
            continue;
        }
        if (!meant || entry == meant) {
            // The mark comes off while the list still holds its reference to the entry.
            SetMark(entry, 0, 1);
            RemoveObjectAt(*slot, i);
            continue;
        }
        ++i;
    }
    if (slot->GetSize() == 0)
        delete std::exchange(slot, nullptr);
    return 1;
}

void CGameView::SelectObjects(CGameObject* object, int32_t showMark)
{
    // Runs for a null object as well, which leaves the selection of this world empty.
    RemoveFromSelection(nullptr);
    if (object)
        AddToSelection(object, showMark, currentWorld);
}

void CGameView::ResetModeAndSelect(CGameObject* object)
{
    // The mode is reset before the selection changes and the change is announced last;
    // SelectAndRefresh is the same without the mode reset.
    ResetMode(0);
    SelectObjects(object, 1);
    OnSelectionChanged(1, 0, 0);
}

void CGameView::SelectAndRefresh(CGameObject* object)
{
    SelectObjects(object, 1);
    OnSelectionChanged(1, 0, 0);
}

int32_t CGameView::SelectionIsOwnCommandable()
{
    // Judges by the first entry alone, and here a platoon counts as well as a vehicle.
    CGameObject* first = GetFirstSelected();
    return first && currentPlayer && SideOf(first) == currentPlayer->GetOwner() &&
                   (HasClassBits(first, kClassVehicle) || HasClassBits(first, kClassPlatoon))
               ? 1
               : 0;
}

int32_t CGameView::SelectionIsOwnVehicles()
{
    CGameObject* first = GetFirstSelected();
    if (!first || !currentPlayer || SideOf(first) != currentPlayer->GetOwner() || !HasClassBits(first, kClassVehicle))
        return 0;
    // A non-null first entry means the slot exists, so it can be dereferenced. One live platoon
    // anywhere in the list is enough for 0.
    for (CRefPersistentObject* entry : *selections[currentWorld & 3])
        if (IsLive(entry) && HasClassBits(entry, kClassPlatoon))
            return 0;
    return 1;
}

// Checks all four worlds, but only a change in the current one is announced, and only once after
// the loop.
void CGameView::PruneSelections()
{
    bool changed = false;
    const CPlayer* localSide = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    const uint16_t sideBit = localSide ? localSide->sideMask : 0;
    for (int32_t w = 0; w < 4; ++w) {
        CObjectArray*& slot = selections[w];
        if (!slot)
            continue;
        for (int32_t i = 0; slot && i < slot->GetSize();) {
            CRefPersistentObject* entry = (*slot)[i];
            if (!IsLive(entry)) {
                // A destroyed object leaves the map and dies at once; its panel and target mode go with it.
                RemoveObjectAt(*slot, i);
                if (w == currentWorld)
                    changed = true;
                continue;
            }
            CGameObject* object = AsGameObject(entry);
            const bool platoon = HasClassBits(entry, kClassPlatoon);
            // A platoon passes as on the map while it has a current unit, and passes the next two
            // tests outright. Other objects need flag 2, flag 4 and visibility to the local side.
            const bool onMap = (entry->flags & 2) != 0 || (platoon && PositionObject(entry));
            const bool selectable = (entry->flags & 4) != 0 || platoon;
            auto* mapObject = dynamic_cast<CMapObject*>(object);
            const bool visible = platoon || (mapObject && mapObject->IsVisibleTo(sideBit) != 0);
            // An entry must also still be in the world of its slot, so an object that moved to
            // another world loses its selection here.
            if (onMap && selectable && visible && ObjectWorldIndex(entry) == w) {
                ++i;
                continue;
            }
            SetMark(entry, 0, 1);
            // This reference keeps the entry alive after the list gives up its own, because the
            // site's type and cell are still read below. ReleaseRef at the end of the pass returns
            // it.
            entry->AddRef();
            RemoveObjectAt(*slot, i);
            if (w == currentWorld)
                changed = true;
            // A construction site that turned into its building hands the selection on to it.
            auto* site = dynamic_cast<CBuilding*>(entry);
            if (site && site->buildingType == kConstructionSite) {
                // Sectors are 4 by 4 cells, so a site at cell 13, 6 is looked up in sector 3, 1.
                // The successor must stand on exactly the same cell.
                const int32_t sx = site->GetCellX() >> 2, sy = site->GetCellY() >> 2;
                CGameObject* successor = nullptr;
                ForEachInSector(sx, sy, [&](CGameObject* other) {
                    if (other != site && HasClassBits(other, kClassBuilding) && other->GetCellX() == site->GetCellX() &&
                        other->GetCellY() == site->GetCellY()) {
                        successor = other;
                        return false;
                    }
                    return true;
                });
                if (successor) {
                    // The whole list is replaced, which takes the marks off the remaining entries
                    // too.
                    ClearSlot(slot);
                    slot = new CObjectArray;
                    slot->Add(successor);
                    SetMark(successor, 1, 1);
                    // Ends the loop for this world; the successor itself is first tested at the
                    // next pruning.
                    i = slot->GetSize();
                }
            }
            ReleaseRef(entry);
        }
        // Keeps the rule that an empty selection is a null slot.
        if (slot && slot->GetSize() == 0)
            delete std::exchange(slot, nullptr);
    }
    if (changed)
        OnSelectionChanged(1, 0, 1);
}

void CGameView::ApplyOwnershipChanges()
{
    const CPlayer* localSide = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    for (int32_t w = 0; w < 4; ++w) {
        // One bit per world: a value of 5 handles worlds 0 and 2.
        if (!(ownershipWorlds & (1 << w)))
            continue;
        CObjectArray*& slot = selections[w];
        PruneSelectionArray(slot);
        if (!slot)
            continue;
        bool changed = false;
        if (slot->GetSize() > 1) {
            // Going backwards, a removal shifts only entries already examined.
            for (int32_t i = slot->GetSize() - 1; i >= 0; --i)
                if (!localSide || SideOf((*slot)[i]) != localSide) {
                    SetMark((*slot)[i], 0, 1);
                    RemoveObjectAt(*slot, i);
                    changed = true;
                }
            if (slot->GetSize() == 0)
                delete std::exchange(slot, nullptr);
        } else if (CGameObject* only = AsGameObject((*slot)[0])) {
            // Deleting the list drops its reference, so the object is held until it has been added
            // again. Adding it afresh applies the rules for its new owner, such as entering a
            // platoon in place of its unit.
            only->AddRef();
            SetMark(only, 0, 1);
            delete std::exchange(slot, nullptr);
            AddToSelection(only, 1, w);
            ReleaseRef(only);
            changed = true;
        }
        // Changes in other worlds leave the current mode and panels alone.
        if (changed && w == currentWorld) {
            ResetMode(0);
            OnSelectionChanged(1, 0, 0);
        }
    }
    ownershipChanged = 0;
    ownershipWorlds = 0;
}
