// A building changing hands, and being taken out of play and put back. A building whose type belongs to
// another side than its owner's stands as a foreign building (type 33) that does nothing until a side of its
// own race owns it again.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player_counters.h"
#include "players/world_player.h"

#include <utility>

namespace {

// An object without a type record reads as 0 for every word, so callers need no null test of their
// own.
int32_t BuildingOwnerChangeWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The type the building was made as, whatever it stands as now.
uint32_t BuildingOwnerChangeRecordType(const CGameObject& object)
{
    return uint32_t(BuildingOwnerChangeWord(object, kBuildingWordType));
}

CBuilding* BuildingOwnerChangeAsBuilding(CRefPersistentObject* object)
{
    return dynamic_cast<CBuilding*>(object);
}

bool IsAddOnType(uint32_t type)
{
    return type >= kSiloAddOn && type <= kSolarAddOn;
}

bool IsGeneratorType(uint32_t type)
{
    return type == kGeneratorAddOn || type == kSolarAddOn;
}

// A carried building cannot change hands or wait out of play: it falls and is lost, counted for `counter`'s
// side against the side of `loser`.
void DestroyCarried(CBuilding& building, CWorldPlayer* counter, CWorldPlayer* loser)
{
    // Damage and removal may drop other references to the building; this one keeps it valid until
    // the Release at the end.
    building.AddRef();
    building.TakeDamage(building.position, 0, 32767, 3);
    const uint32_t real = BuildingOwnerChangeRecordType(building);
    // The layer is z divided by 8192, so a passage with z from 8192 to 16383 is on layer 1 and is
    // not counted, nor are add-ons and laser wall towers.
    const bool uncounted = IsAddOnType(real) || real == kLaserWallTower ||
                           (real == kPassage && (building.position.z >> 13) == 1);
    // The loser's index picks one of sixteen consecutive counter words; an index outside 0 to 15
    // is skipped, as it would touch a different word.
    if (counter && loser && !uncounted && loser->index >= 0 && loser->index < 16)
        ++counter->counters.Word(CPlayerCounters::kBuildingsDestroyed + loser->index);
    // Read after the damage, so a building that the damage already took out of play is not removed
    // a second time.
    if (building.flags & kGameObjectInPlay)
        building.RemoveFromMap(0);
    building.Release();
}

// The host takes the add-on back when it is the add-on's own side's, switched on and has room.
void ReattachToHost(CBuilding& addOn)
{
    CBuilding* host = BuildingOwnerChangeAsBuilding(addOn.hostBuilding);
    if (host && host->player == addOn.player && addOn.powerSwitch && !(addOn.flags & kGameObjectSuspended) &&
        host->addOns.GetSize() < host->MaxAddOns())
        host->AttachAddOn(addOn);
}

} // namespace

// Works in three stages: everything tied to the old side is undone while `player` still names it,
// the base call changes the owner, and then the new side's race decides whether the building works
// or stands as a foreign one. Moving a step across the base call would make it act on the wrong
// side.
void CBuilding::ChangePlayer(CWorldPlayer* newOwner)
{
    if (buildingType == kCarriedBuilding) {
        DestroyCarried(*this, newOwner, player);
        return;
    }

    AddRef();
    LeaveNetwork();
    if (IsAddOnType(buildingType))
        if (CBuilding* host = BuildingOwnerChangeAsBuilding(hostBuilding))
            host->DetachAddOn(*this);
    // The add-ons follow as plain active objects: their host's new side decides for them below.
    for (int32_t i = 0; i < addOns.GetSize(); ++i)
        if (CBuilding* addOn = BuildingOwnerChangeAsBuilding(addOns[i]))
            addOn->CActive::ChangePlayer(newOwner);

    if (IsFactory()) {
        // The reservation must go before the next lines clear workState, because workState and
        // currentProduct tell whether one is held.
        if (workState == 1 && currentProduct != -1)
            ReleaseUnitsLimitReservation();
        workState = 0;
        productionQueue.SetSize(0);
        AnimationFrame(*this, 0) = 0;
    }
    if (buildingType == kLaserWallTower)
        DropLinks();
    // A slot of 255 means that no area is set, so the flags are cleared only for a real slot, and
    // only once.
    if (buildingType == kHeadquarters && headquartersSlot != 255) {
        if (player)
            SetObjectTypeFlags(*player, headquartersSlot, 0);
        headquartersSlot = 255;
    }
    UnregisterFromOwner();
    if (buildingType == kSupplyCenter) {
        LetSuppliersGo();
        // The hand-over reads supplyRequests of this building, so the lists are emptied only
        // afterwards.
        if (player)
            ReassignSupplyRequests(*player, this);
        supplyRequests.SetSize(0);
        supplyRequestsWaiting.SetSize(0);
    }
    if (buildingType == kConstructionSite && player)
        player->RemoveConstructionSite(this);

    CActive::ChangePlayer(newOwner);

    // Taken from the type record, so it still names the real type while buildingType says foreign.
    const uint32_t real = BuildingOwnerChangeRecordType(*this);
    if (IsOfOwnersRace()) {
        // The type comes back first, since the work handler is chosen anew for it and the tests
        // below go by buildingType.
        if (buildingType == kForeignBuilding) {
            buildingType = originalType;
            SelectWorkHandler();
            MarkChanged();
        }
        if (IsAddOnType(buildingType))
            ReattachToHost(*this);
        if (buildingType == kConstructionSite) {
            SetActive(1);
            waitingForPower = 0;
        } else if (!IsGeneratorType(buildingType) && powerSwitch && buildingType != kPlainAddOn &&
                   buildingType != kCarriedBuilding && TryConnect()) {
            // TryConnect stands last in the condition, so no connection is attempted for a
            // building that is switched off or of an excluded type.
            waitingForPower = 0;
        }
        // The add-ons changed sides through CActive::ChangePlayer alone and so skipped this
        // method; their connection is made here instead.
        for (int32_t i = 0; i < addOns.GetSize(); ++i) {
            CBuilding* addOn = BuildingOwnerChangeAsBuilding(addOns[i]);
            if (addOn && !IsGeneratorType(addOn->buildingType) && addOn->powerSwitch && addOn->TryConnect())
                addOn->waitingForPower = 0;
        }
    } else {
        // A building that is already foreign keeps its originalType. Passing from one foreign side
        // to another would otherwise store the foreign type and lose the real one for good.
        if (buildingType != kForeignBuilding) {
            originalType = buildingType;
            buildingType = kForeignBuilding;
            SelectWorkHandler();
            MarkChanged();
        }
        // A building still hidden under its site goes with the site.
        if (real == kConstructionSite)
            if (auto* built = dynamic_cast<CActive*>(baseBuilding);
                built && built->IsBuildingObject() && !(built->flags & kGameObjectOnMap))
                built->SetPlayer(newOwner);
        // Power buildings, generator add-ons, construction sites and whatever needs power become
        // inactive. A type outside these groups with a power need of 0 is set active even under a
        // foreign side.
        const bool stays = (real >= kPowerPlant && real <= kAccumulator) || IsGeneratorType(real) ||
                           real == kConstructionSite || BuildingOwnerChangeWord(*this, kBuildingWordPowerNeed) != 0;
        SetActive(stays ? 0 : 1);
        waitingForPower = 0;
    }
    // Comes last because buildingType and the owner are settled only now.
    RegisterWithOwner(0);
    Release();
}

void CBuilding::Suspend()
{
    // The flags are put back after the base call, so whatever that call does to them has no
    // lasting effect.
    const uint8_t kept = stateFlags;
    CActive::Suspend();
    stateFlags = kept;

    if (buildingType >= kPowerPlant && buildingType <= kAccumulator) {
        // A network head dissolves its own network and leaves early, skipping the release of
        // powerNetwork below. Another power building asks its head to dissolve and then goes on to
        // that release.
        if (isNetworkHead) {
            DissolveNetwork(1, 1);
            SetActive(0);
            return;
        }
        if (CBuilding* head = BuildingOwnerChangeAsBuilding(powerNetwork); head && head->isNetworkHead)
            head->DissolveNetwork(0, 1);
    } else if (buildingType == kConstructionSite) {
        SetActive(0);
        return;
    } else if (buildingType == kCarriedBuilding) {
        DestroyCarried(*this, player, player);
        return;
    } else {
        if (IsAddOnType(buildingType)) {
            if (CBuilding* host = BuildingOwnerChangeAsBuilding(hostBuilding))
                host->DetachAddOn(*this);
            // A generator add-on is finished once detached: it neither leaves a network here nor
            // becomes inactive.
            if (IsGeneratorType(buildingType))
                return;
        }
        if (CBuilding* head = BuildingOwnerChangeAsBuilding(powerNetwork); head && head->isNetworkHead)
            head->RemoveMember(*this);
    }
    // The member is null before the reference is dropped, so nothing that runs during the release
    // can find the old pointer.
    ReleaseRef(std::exchange(powerNetwork, nullptr));
    SetActive(0);
}

void CBuilding::Resume()
{
    const uint8_t kept = stateFlags;
    CActive::Resume();
    stateFlags = kept;

    // An add-on looks for its host first; a generator add-on stops there, while the others go on
    // to connect to a network as well.
    if (IsAddOnType(buildingType)) {
        ReattachToHost(*this);
        if (IsGeneratorType(buildingType))
            return;
    }
    if (buildingType == kConstructionSite) {
        // A site starts again on its switch alone, without a connection.
        if (powerSwitch)
            SetActive(1);
        return;
    }
    if (powerSwitch && TryConnect())
        waitingForPower = 0;
}
