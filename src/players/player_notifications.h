// What the game tells the player who watches it: the side's objects coming and going, its power, attacks on it,
// objects changing sides, its research and technology, and the videos of its campaign. The simulation owns this
// interface and calls nothing of the presentation but it; the game view implements it and installs itself when
// a game starts, and uninstalls itself when it goes. Without an installed one nobody is told anything.
//
// A side's part tells only when the local player looks at it (the part has a view, or for a few notices the
// side is the local one): the other sides' events are not the player's business.
#pragma once
#include <cstdint>

class CGameObject;

class CPlayerNotifications
{
public:
    virtual ~CPlayerNotifications() = default;

    // ---- The side's objects.
    // A building joined or left the side's building list.
    virtual void OnBuildingAdded(CGameObject* building) = 0;
    virtual void OnBuildingRemoved(CGameObject* building) = 0;
    // An add-on or a laser-wall tower came or went (the designer's list of buildings shows them).
    virtual void NotifyDialogObjectAdded(CGameObject* object) = 0;
    virtual void NotifyDialogObjectRemoved(CGameObject* object) = 0;
    // A unit joined the side: `change` says how it came (the side's unit bookkeeping: 0 collected, 1 made by the
    // factory `building`, 2 and 3 taken over, 4 without counting), `extra` is what the caller passed along.
    virtual void OnUnitChanged(CGameObject* unit, int32_t change, int32_t extra, CGameObject* building) = 0;
    virtual void OnUnitRemoved(CGameObject* unit) = 0;
    // A platoon joined or left the side's platoon list; a platoon's tick ended it (the list is filled again).
    virtual void OnPlatoonAdded(CGameObject* platoon) = 0;
    virtual void OnPlatoonRemoved(CGameObject* platoon) = 0;
    virtual void RefillPlatoonTab(CGameObject* platoon) = 0;
    // A vehicle joined a selected platoon.
    virtual void OnPlatoonMemberJoined(CGameObject* vehicle) = 0;
    // A selected object changed sides: the selection of its world is looked at again at the next tick.
    virtual void MarkOwnershipChanged(CGameObject* object) = 0;
    // An object's equipment changed (an upgrade or a purchase).
    virtual void OnObjectEquipmentChanged(CGameObject* object, int32_t kind) = 0;

    // ---- Power and attacks.
    // A building of the power network (a plant, a generator, a consumer of the network) was switched on (1) or
    // off (0).
    virtual void OnPowerChanged(CGameObject* building, int32_t value) = 0;
    // Something of the side was hit by an enemy.
    virtual void OnAttacked() = 0;

    // ---- Research, designs and technology.
    // A research finished; silent when it was granted at once (no video, no count).
    virtual void OnResearchDone(int32_t research, int32_t silent) = 0;
    // A design was edited, removed or moved (id, a second value, the mode of the change).
    virtual void OnTechnologyChanged(int32_t id, int32_t a, int32_t state) = 0;
    virtual void OnDesignAdded(int32_t number) = 0;
    // The side's research centres changed; answers x as it was handed on.
    virtual int32_t OnResearchCentresChanged(int32_t x) = 0;
    // A building type was enabled or disabled on a world.
    virtual void OnBuildingEnabled(int32_t world, int32_t type) = 0;
    // The side's lists changed as a whole.
    virtual void RequestListRefresh() = 0;

    // ---- The side's campaign.
    // A video of that name (in the video folder, without its suffix) is shown to the player when it exists: the
    // orbit videos of the space station, a research's video, a mission's cut-scene.
    virtual void PlayNamedVideo(const char* name) = 0;
    // A diplomatic change between two player slots (kind 0 allies, 1 neutral, 2 enemy, 3 request, 4 rejected).
    virtual void ShowAllianceMessage(int32_t first, int32_t second, int32_t kind) = 0;
    // A message in a box of the standard buttons (a side left the game); none once the game's final message
    // (victory or defeat) was shown.
    virtual void ShowPlayerMessage(const char* text) = 0;
};

// The installed notifications, none outside a game.
CPlayerNotifications* GetPlayerNotifications();
// The game that starts installs its view; a second install replaces the first.
void InstallPlayerNotifications(CPlayerNotifications* notifications);
// Takes them away when they are the installed ones (a view that goes).
void UninstallPlayerNotifications(CPlayerNotifications* notifications);
