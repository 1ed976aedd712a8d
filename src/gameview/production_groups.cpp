// Production groups: a group number attached to a production item of a factory, so that every unit the
// factory makes for that item joins the numbered group by itself.
#include "buildings/building.h"
#include "gameview/game_view.h"
#include "gameview/selection_rules.h"
#include "panels/panel_services.h"
#include "players/world_player.h"

#include <utility>

namespace {

void RemoveEntry(CProductionGroupList& list, int32_t index)
{
    // Closes the gap by moving later entries down one place, which keeps their order. Removing
    // index 1 of 4 moves entries 2 and 3 to 1 and 2 and drops the last.
    for (int32_t k = index; k + 1 < list.GetSize(); ++k)
        ProductionGroupKind::Assign(list[k], list[k + 1]);
    list.SetSize(list.GetSize() - 1, -1, false);
}

void RemovePair(CGroupKeyArray& keys, int32_t index)
{
    for (int32_t k = index; k + 1 < keys.GetSize(); ++k)
        keys[k] = keys[k + 1];
    keys.SetSize(keys.GetSize() - 1, -1, false);
}

} // namespace

int32_t CGameView::FindProductionEntry(CGameObject* building) const
{
    // The test of building sits in the loop condition, so a null building gives -1 and is never
    // compared with a record.
    for (int32_t i = 0; building && i < buildingRecords.GetSize(); ++i)
        if (buildingRecords[i].building == building)
            return i;
    return -1;
}

int32_t CGameView::FindGroupKey(const ProductionGroupEntry& entry, int32_t key)
{
    for (int32_t i = 0; i < entry.keys.GetSize(); ++i)
        if (entry.keys[i].key == key)
            return i;
    return -1;
}

// Returns -1 both for a building without a record and for an item without a group.
int32_t CGameView::GetProductionGroup(CGameObject* building, int32_t key) const
{
    const int32_t index = FindProductionEntry(building);
    if (index < 0)
        return -1;
    const int32_t pair = FindGroupKey(buildingRecords[index], key);
    return pair < 0 ? -1 : buildingRecords[index].keys[pair].group;
}

// Returns 1 when the key press was used for a production item, and CreateGroup then stops. On 0 it
// goes on to store the selection under the number instead.
int32_t CGameView::AssignGroupToProductionItem(int32_t group)
{
    CObjectArray*& slot = selections[currentWorld & 3];
    // Pruning may leave the slot null, so it is tested afterwards. Reading element 0 below relies
    // on a remaining list not being empty.
    PruneSelectionArray(slot);
    if (!slot)
        return 0;
    int32_t live = 0;
    for (CRefPersistentObject* entry : *slot)
        live += IsLive(entry) ? 1 : 0;
    auto* building = dynamic_cast<CBuilding*>((*slot)[0]);
    // The number goes to the production list only when the selection is a single live factory of
    // the current player; the pointer must also be over one of its items.
    if (live != 1 || !building || building->GetPlayer() != currentPlayer || !building->IsFactory())
        return 0;
    int32_t key = -1, listEntry = -1;
    if (!GetProductionItemUnderPointer(key, listEntry))
        return 0;
    int32_t index = FindProductionEntry(building);
    if (index < 0) {
        index = buildingRecords.GetSize();
        buildingRecords.SetSize(index + 1);
        // The record keeps its own reference to the building, since it outlasts the selection.
        building->AddRef();
        buildingRecords[index].building = building;
    }
    ProductionGroupEntry& entry = buildingRecords[index];
    int32_t pair = FindGroupKey(entry, key);
    if (pair < 0)
        pair = entry.keys.Add(GroupKeyPair{key, -1});
    // A new pair starts at -1, so a first press of 3 stores 3. Pressing 5 next changes it to 5,
    // and pressing 5 again falls through to the removal.
    if (entry.keys[pair].group != group) {
        entry.keys[pair].group = group;
        SetEntryGroupNumber(listEntry, group);
        return 1;
    }
    // The same number pressed again takes the assignment off.
    RemovePair(entry.keys, pair);
    SetEntryGroupNumber(listEntry, -1);
    // After RemoveEntry the reference `entry` must not be used: its place holds the following
    // record or no longer exists.
    if (entry.keys.GetSize() == 0)
        RemoveEntry(buildingRecords, index);
    return 1;
}

void CGameView::OnUnitProduced(CGameObject* unit, CGameObject* building)
{
    const int32_t index = FindProductionEntry(building);
    if (!unit || index < 0)
        return;
    // The production list's items are the factory's designs: a unit made from one carries its number.
    const int32_t pair = FindGroupKey(buildingRecords[index], unit->GetDesignNumber());
    if (pair < 0 || buildingRecords[index].keys[pair].group < 0)
        return;
    const int32_t g = buildingRecords[index].keys[pair].group;
    // lastGroupKey is compared by its low 16 bits, so a larger number could not be told from a
    // smaller one.
    if (g > 0xFFFF)
        return;
    if (groups.GetSize() < g + 1)
        groups.SetSize(g + 1);
    SelectionGroup& group = groups[g];
    const bool recalled = (lastGroupKey & 0xFFFF) == g;
    const int32_t world = ObjectWorldIndex(unit);
    // A group lies in one world. A unit made elsewhere restarts the group there, and forgetting
    // the last key makes the next press select the group instead of just centring on it.
    if (group.world != world) {
        group.members.SetSize(0);
        group.world = world;
        if (recalled)
            lastGroupKey = -1;
    }
    // Buildings and flying service objects are not grouped with produced units, so a group led by
    // one is emptied first.
    if (group.members.GetSize() > 0 &&
        (HasClassBits(group.members[0], kClassBuilding) || HasClassBits(group.members[0], kClassFlyingService))) {
        group.members.SetSize(0);
        if (recalled)
            lastGroupKey = -1;
    }
    group.members.Add(unit);
    // The unit joins the selection too only if this group was the last one recalled and its first
    // member is still selected. With fewer than two members the unit itself is the first, so there
    // is no selected group to join.
    if ((lastGroupKey & 0xFFFF) != g || group.members.GetSize() < 2 || !(group.members[0]->flags & kActiveSelected))
        return;
    // The selection of a world not on view is extended without showing a mark and without
    // disturbing the current mode.
    if (world != currentWorld) {
        AddToSelection(unit, 0, world);
        return;
    }
    ResetMode(0);
    if (unit->GetPlayer() == currentPlayer)
        AddToSelection(unit, 1, currentWorld);
    OnSelectionChanged(1, 0, 0);
    // Same form as the n - 65536 of SelectGroup: group 3 gives 0xFFFF0003, which is -65533.
    // Setting it last keeps the group recalled whatever the selection change did to the key.
    lastGroupKey = int32_t(0xFFFF0000u | uint32_t(g));
}
