// The ten numbered groups of the local player: storing the selection under a number, recalling it (a second
// press centres the camera on the group) and the pruning that keeps groups to the side's own objects.
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/selection_rules.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"

#include <utility>

namespace {

// The transporter's world follows its flight: a group led by one goes with it.
void FollowTransporter(SelectionGroup& group)
{
    if (group.members.GetSize() == 0)
        return;
    CRefPersistentObject* first = group.members[0];
    if (IsLive(first) && HasClassBits(first, kClassTransporter) && (first->flags & 2))
        group.world = ObjectWorldIndex(first);
}

} // namespace

void CGameView::CreateGroup(int32_t n)
{
    if (n < 0 || n > 9)
        return;
    if (AssignGroupToProductionItem(n))
        return;
    CGameObject* first = GetFirstSelected();
    if (first && currentPlayer && SideOf(first) == currentPlayer->GetOwner()) {
        if (groups.GetSize() < n + 1)
            groups.SetSize(n + 1);
        SelectionGroup& group = groups[n];
        group.world = currentWorld;
        group.members.SetSize(0);
        for (CRefPersistentObject* entry : *selections[currentWorld & 3])
            group.members.Add(entry);
    } else if (!first && n < groups.GetSize()) {
        groups[n].members.SetSize(0);
    }
    lastGroupKey = n - 65536;
}

// Switches the current camera view to a world of the local side; false when the side has no part there.
static bool ShowWorldInCurrentView(CGameView& view, int32_t worldIndex)
{
    CWorldPlayer* part = view.currentPlayer;
    CPlayer* side = part ? part->GetOwner() : nullptr;
    if (!side || worldIndex < 0 || worldIndex > 3 || !side->worldPlayers[worldIndex])
        return false;
    // The interface's view keeps a page per world and hands the game view the side's part there.
    if (CGameInterface::GetView(-1))
        return CGameInterface::ShowWorld(GetSessionTables().worlds[worldIndex], -1, 0) != 0;
    if (side->worldPlayers[worldIndex] != part)
        view.SetCurrentPlayer(side->worldPlayers[worldIndex]);
    if (CurrentCameraIndex >= 0)
        SetCameraView(CurrentCameraEntry.stateIndex, worldIndex, -1, -1, -1, 1);
    return true;
}

void CGameView::SelectGroup(int32_t n)
{
    if (n < 0 || n >= groups.GetSize())
        return;
    SelectionGroup& group = groups[n];
    DropDeadObjects(group.members);
    if (group.world == -1 || group.members.GetSize() == 0)
        return;
    FollowTransporter(group);
    bool switched = false;
    if (group.world != currentWorld) {
        if (!ShowWorldInCurrentView(*this, group.world))
            return;
        switched = true;
    }
    if (n != (lastGroupKey & 0xFFFF)) {
        ResetMode(0);
        RemoveFromSelection(nullptr);
        for (CRefPersistentObject* member : group.members)
            if (CGameObject* object = AsGameObject(member); object && object->GetPlayer() == currentPlayer)
                AddToSelection(object, 1, currentWorld);
        OnSelectionChanged(1, 0, 0);
    }
    if (n == (lastGroupKey & 0xFFFF) || switched)
        if (CGameObject* target = PositionObject(group.members[0]))
            LookAtCell(target->GetCellX(), target->GetCellY(), target->GetLayer());
    lastGroupKey = n - 65536;
}

void CGameView::PruneGroups()
{
    const CPlayer* localSide = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    for (int32_t n = 0; n < groups.GetSize(); ++n) {
        SelectionGroup& group = groups[n];
        const bool hadMembers = group.members.GetSize() > 0;
        for (int32_t i = 0; i < group.members.GetSize();) {
            CRefPersistentObject* member = group.members[i];
            bool keep = IsLive(member);
            if (keep && HasClassBits(member, kClassTransporter)) {
                keep = (member->flags & 2) != 0;
                if (keep)
                    group.world = ObjectWorldIndex(member);
            } else if (keep) {
                const bool platoon = HasClassBits(member, kClassPlatoon);
                keep = ((member->flags & 2) != 0 || platoon) && ((member->flags & 4) != 0 || platoon) && localSide &&
                       SideOf(member) == localSide;
            }
            if (keep)
                ++i;
            else
                RemoveObjectAt(group.members, i);
        }
        if (group.members.GetSize() == 0)
            group.world = -1;
        if (hadMembers && group.members.GetSize() == 0 && n == (lastGroupKey & 0xFFFF))
            lastGroupKey = -1;
    }
}
