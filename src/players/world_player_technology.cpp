// What a side's part on one world hears of the side's technology, and what it forwards to its owner.
#include "buildings/building.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "players/player_technology.h"
#include "players/world_player.h"

// Passes technology changes down to a side's buildings and to the receiver that Notifications()
// returns, and passes building and research requests up to the owning player. The calls that walk
// the building list drop its dead objects first and tell the receiver last. Owner, list and
// receiver may each be null; a call then skips that step or answers with a fallback, such as null
// or the value it was given.
void CWorldPlayer::OnResearchFinished(int32_t research, int32_t silent)
{
    if (buildings) {
        DropDeadObjects(*buildings);
        for (int32_t i = 0; i < buildings->GetSize(); ++i)
            if (auto* building = dynamic_cast<CBuilding*>((*buildings)[i]))
                building->OnResearchChanged();
    }
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnResearchDone(research, silent);
    // A silent finish has reached the buildings and the receiver by now, but it is neither counted
    // nor announced by a talk.
    if (silent)
        return;
    counters.Word(CPlayerCounters::kResearchesFinished) += 1;
    PlayTalk(8, 0);
}

void CWorldPlayer::NotifyBuildingsOfTechnology(int32_t id, int32_t a, int32_t state)
{
    if (buildings) {
        DropDeadObjects(*buildings);
        // A factory may drop entries of the design; the list itself does not change meanwhile.
        for (int32_t i = 0; i < buildings->GetSize(); ++i)
            if (auto* building = dynamic_cast<CBuilding*>((*buildings)[i]))
                building->OnDesignChanged(id, a, state);
    }
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnTechnologyChanged(id, a, state);
}

void CWorldPlayer::NotifyViewDesignAdded(int32_t number)
{
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnDesignAdded(number);
}

int32_t CWorldPlayer::NotifyViewResearchCentres(int32_t x)
{
    CPlayerNotifications* notifications = Notifications();
    // Without a receiver x comes back unchanged, so the caller can use the result either way.
    return notifications ? notifications->OnResearchCentresChanged(x) : x;
}

void CWorldPlayer::NotifyViewBuildingEnabled(int32_t a, int32_t b)
{
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnBuildingEnabled(a, b);
}

// Forwards nothing: b is the answer and the first argument is ignored.
int32_t CWorldPlayer::NotifyViewResearchEnabled(int32_t, int32_t b)
{
    return b;
}

void CWorldPlayer::RegisterResearchCentre(CGameObject* building)
{
    if (owner)
        owner->AddResearchCentre(building);
}

void CWorldPlayer::UnregisterResearchCentre(CGameObject* building)
{
    if (owner)
        owner->RemoveResearchCentre(building);
}

CDwordArray* CWorldPlayer::GetResearchAvailable()
{
    return owner ? &owner->GetTechnology()->researchAvailable : nullptr;
}

CDwordArray* CWorldPlayer::GetWorldBuildings()
{
    // The index is checked before it picks one of four tables; the -1 that Load leaves for a bad
    // index gives null.
    if (!owner || worldIndex < 0 || worldIndex >= 4)
        return nullptr;
    return &owner->GetTechnology()->worldBuildings[worldIndex];
}

float CWorldPlayer::ScaleByResearchSpeed(float x)
{
    return owner ? owner->ScaleByResearchSpeed(x) : x;
}

// Buildings are enabled per world, so the part adds its own worldIndex; EnableResearch passes no
// world.
void CWorldPlayer::EnableBuilding(const char* name, int32_t on)
{
    if (owner)
        owner->EnableBuilding(worldIndex, name, on);
}

void CWorldPlayer::EnableResearch(const char* name, int32_t on)
{
    if (owner)
        owner->EnableResearch(name, on);
}
