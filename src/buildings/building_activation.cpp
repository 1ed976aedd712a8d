// Switching a building on and off, its entry into the world, its restart from a mission file, its registration
// with its owner and its visibility bookkeeping.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/minimap_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <utility>

namespace {

// Bit 18 of a CellGrid word marks a cell as an open entrance. SetEntranceBit writes it and
// EntranceBit reads it. SetActive and RegisterObjectId decide when a passage or teleport may carry
// it, since both the building and its linked building have to be considered.
constexpr uint32_t kPassageBit = 1u << 18;

// dynamic_cast on a null pointer yields null, so callers may pass an unset link or host directly
// and need to test only the result.
CBuilding* AsBuilding(CGameObject* object)
{
    return dynamic_cast<CBuilding*>(object);
}

bool IsActiveBuilding(CGameObject* object)
{
    CBuilding* building = AsBuilding(object);
    return building && building->active;
}

// An object without a type record reads as 0, so a power need looked up this way then counts as
// none.
int32_t Word(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// The passage bit of a building's entrance cell; changes it (with the world's area update) when it differs.
void SetEntranceBit(CBuilding& building, bool on)
{
    CPoint3 exit;
    uint8_t direction = 0;
    building.GetInnerExitPoint(exit, direction);
    // Positions hold 256 units to a cell and 8192 to a layer: an exit at x 0x0580, z 0x2000 lies
    // in column 5, layer 1.
    const int32_t x = exit.x >> 8, y = exit.y >> 8, layer = exit.z >> 13;
    // The reference points into the grid itself, so the assignment below changes the map. The bit
    // is changed even when the building has no player or world, in which case only the area update
    // is skipped.
    uint32_t& cell = CellGrid.At(x, y);
    if (((cell & kPassageBit) != 0) == on)
        return;
    cell = on ? (cell | kPassageBit) : (cell & ~kPassageBit);
    if (CWorldPlayer* part = building.GetPlayer())
        if (CWorld* world = part->GetWorld())
            world->UpdateArea(x, y, x + 1, y + 1, layer);
}

bool EntranceBit(CBuilding& building)
{
    CPoint3 exit;
    uint8_t direction = 0;
    building.GetInnerExitPoint(exit, direction);
    return (CellGrid.Get(exit.x >> 8, exit.y >> 8) & kPassageBit) != 0;
}

// The teleport's own entrance when its destination works, and those of the working teleports sending here.
void SetTeleportBits(CBuilding& teleport, bool on)
{
    // A teleport entrance needs both ends working. The list walk below handles the opposite
    // direction: teleports elsewhere that send here gain or lose their entrance along with this
    // one, provided they are active themselves.
    if (IsActiveBuilding(teleport.linkedBuilding))
        SetEntranceBit(teleport, on);
    CWorldPlayer* part = teleport.GetPlayer();
    CObjectArray* list = part ? *part->GetBuildingList() : nullptr;
    if (!list)
        return;
    for (int32_t i = 0; i < list->GetSize(); ++i) {
        CBuilding* other = AsBuilding(static_cast<CGameObject*>((*list)[i]));
        if (other && other->buildingType == kTeleport && other->linkedBuilding == &teleport && other->active)
            SetEntranceBit(*other, on);
    }
}

void SwitchLights(CBuilding& building, uint8_t level)
{
    for (CGameObject* light : building.lights)
        if (light)
            light->SetAlpha(level);
}

} // namespace

// Compares the side in the type's record with the race of the player's owner. A type without a
// record counts as foreign, which makes EnterWorld turn the building into kForeignBuilding and
// keeps RegisterWithOwner from listing it.
bool CBuilding::IsOfOwnersRace()
{
    // A building without an owner has no owner's race to differ from: it keeps its own type.
    if (!player || !player->owner)
        return true;
    const CRecordClass* section = ParDatabase().GetRecordClass(typeId);
    return section && section->side == player->owner->race;
}

// Does its work only on a change between off and on: state flags, lights, links, entrance bits and
// the notices to the player. A repeated call with the same value just stores it again, so notices
// are not sent twice.
void CBuilding::SetActive(uint32_t value)
{
    // A construction site in work state 20 carries flag 0x20 as well as 0x10. The same condition
    // picks the bits to set and the bits to clear.
    const bool site = buildingType == kConstructionSite && workState == 20;
    if (value && !active) {
        SetFlagsAndStamp2(uint8_t(site ? 0x30 : 0x10));
        if (lightMode == 1)
            SetAlpha(255);
        SwitchLights(*this, 255);
        if (buildingType == kLaserWallTower)
            SetLinksOn(1);
        if (buildingType == kTeleport)
            SetTeleportBits(*this, true);
        if (buildingType == kPassage && !EntranceBit(*this) && IsActiveBuilding(linkedBuilding))
            SetEntranceBit(*this, true);
        if (player) {
            if (buildingType == kResearchCenter)
                player->RegisterResearchCentre(this);
            // Slot 255 means that no feature has been chosen for the headquarters, so there is
            // nothing to report to the controller.
            if (buildingType == kHeadquarters && headquartersSlot != 255)
                NotifyControllerFeature(*player, headquartersSlot, 1);
            // The range test relies on the enumerators from kPowerPlant to kAccumulator staying
            // together. A type inserted between them would be announced as a power building too.
            if (buildingType >= kPowerPlant && buildingType <= kAccumulator)
                NotifyViewObject(*player, this, 1);
        }
    } else if (!value && active) {
        ClearStateFlags(uint8_t(site ? 0x30 : 0x10));
        SwitchLights(*this, 0);
        if (buildingType == kLaserWallTower)
            SetLinksOn(0);
        if (buildingType == kTeleport)
            SetTeleportBits(*this, false);
        if (buildingType == kPassage && EntranceBit(*this))
            SetEntranceBit(*this, false);
        if (player) {
            if (buildingType == kResearchCenter)
                player->UnregisterResearchCentre(this);
            if (buildingType == kHeadquarters && headquartersSlot != 255)
                NotifyControllerFeature(*player, headquartersSlot, 0);
            if (buildingType >= kPowerPlant && buildingType <= kAccumulator)
                NotifyViewObject(*player, this, 0);
        }
    }
    // Written last, so the calls above still see the old state of this building.
    active = value;
}

// Order matters here: lights first, then the mine's resource point, power, attachment to a host,
// registration with the owner, and last the change of type for a foreign building.
void CBuilding::EnterWorld()
{
    hasLights = 0;
    const int32_t lightType = Word(*this, kBuildingWordLightType);
    if (lightType != -1 && GetSessionTables().gameMode != kModeEditor) {
        for (int i = 0; i < 2; ++i) {
            CPoint3 offset;
            // Mesh slots 36 and 37 give the places of the two lights, turned to the building's
            // direction. A place already filled, or a slot missing from the mesh, is passed over.
            if (lights[i] || !CMesh::GetSlotTransformed(mesh, 36 + i, orientation[kDirection], offset))
                continue;
            hasLights = 1;
            CGameObject* light = CreateObjectOfType(lightType, nullptr, false);
            if (!light)
                continue;
            lightsMask = GetVisibilityMask();
            if (auto* mapLight = dynamic_cast<CMapObject*>(light))
                mapLight->SetVisibilityMask(lightsMask);
            // Lights start dark; SetActive raises them to 255 when the building is switched on,
            // which can happen further down in this same call.
            light->SetAlpha(0);
            CPoint3 at = position;
            // Coordinates are 16 bits wide and the cast wraps the sum: 0x0100 with an offset of
            // -0x20 gives 0x00E0.
            at.x = uint16_t(at.x + offset.x);
            at.y = uint16_t(at.y + offset.y);
            at.z = uint16_t(at.z + offset.z);
            const uint8_t angles[3] = {orientation[kDirection], 0, 0};
            light->SetPosition(at, angles, 1);
            lights[i] = light;
        }
    }
    if (buildingType == kPassage && (position.z >> 13) == 1)
        SetLightMode(1);
    if (buildingType == kMine || buildingType == kMineWithRefinery || buildingType == kMineWithTransportBase) {
        // A mine with no resource point is stopped and powered off, and the return also leaves out
        // the power, registration and race steps below.
        if (!FindResourcePoint()) {
            workState = 2;
            PowerOff();
            MarkChanged();
            return;
        }
        workState = 1;
        workCounter = Word(*this, kBuildingWordMineInterval);
    }
    const bool ownRace = IsOfOwnersRace();
    // Generator add-ons are left out because AttachAddOn switches them on when they join their
    // host.
    if (buildingType != kGeneratorAddOn && buildingType != kSolarAddOn) {
        if (!ownRace) {
            // A foreign building does not try to connect to a network. It runs at once if it needs
            // no power and is not a power building, and otherwise stays off.
            const bool plant = buildingType >= kPowerPlant && buildingType <= kAccumulator;
            SetActive(!plant && Word(*this, kBuildingWordPowerNeed) == 0 ? 1 : 0);
            waitingForPower = 0;
        } else if (TryConnect()) {
            waitingForPower = 0;
        }
    }
    if (buildingType >= kSiloAddOn && buildingType <= kSolarAddOn) {
        CBuilding* host = AsBuilding(hostBuilding);
        // The host must belong to the same player and still have room. AttachAddOn does not check
        // the limit itself, so the check has to stand here.
        if (host && host->player == player && host->addOns.GetSize() < host->MaxAddOns())
            host->AttachAddOn(*this);
    }
    if (buildingType == kSiloAddOn && workState == 13 && player)
        RequestSupply(*player, this);
    if (HasDestinationPoint())
        ComputeDefaultDestination(destinationPoint);
    RegisterWithOwner(0);
    if (buildingType == kTransportCenter && player && player->owner && player->owner->transporter)
        player->owner->transporter->MarkChanged();
    if (!ownRace) {
        // The type is replaced only now, so that the steps above could still choose by the real
        // one, which originalType keeps. The work handler must be selected again because it
        // depends on the type.
        originalType = buildingType;
        buildingType = kForeignBuilding;
        SelectWorkHandler();
        MarkChanged();
    }
}

void CBuilding::StartFromMission()
{
    // SetActive acts only on a change, so a building loaded as active is switched off first.
    // Otherwise switching it on below would skip the lights, flags and notices.
    if (active)
        SetActive(0);
    // Unlike in EnterWorld, registration comes before the mine test, so a mine without a resource
    // point is still known to its owner.
    RegisterWithOwner(0);
    if (buildingType == kMine || buildingType == kMineWithRefinery || buildingType == kMineWithTransportBase) {
        if (!FindResourcePoint()) {
            workState = 2;
            PowerOff();
            MarkChanged();
            return;
        }
        workState = 1;
        workCounter = Word(*this, kBuildingWordMineInterval);
    }
    if (buildingType == kGeneratorAddOn || buildingType == kSolarAddOn)
        return;
    // A foreign building was given this type by EnterWorld, so the type alone tells it apart here
    // and the race is not compared again.
    if (buildingType == kForeignBuilding) {
        SetActive(Word(*this, kBuildingWordPowerNeed) == 0 ? 1 : 0);
        waitingForPower = 0;
    } else if (TryConnect()) {
        waitingForPower = 0;
    }
}

void CBuilding::RegisterWithOwner(int32_t)
{
    if (!player || !IsOfOwnersRace())
        return;
    // Add-ons are entered under their host and take no building number. The range depends on the
    // order of the enumerators from kSiloAddOn to kSolarAddOn.
    if (buildingType >= kSiloAddOn && buildingType <= kSolarAddOn) {
        player->AddAddOn(hostBuilding, this, true);
        return;
    }
    if ((buildingType == kPassage && (position.z >> 13) == 1) || buildingType == kConstructionSite ||
        buildingType == kPlainAddOn || buildingType == kCarriedBuilding)
        return;
    if (buildingType == kLaserWallTower) {
        player->AddLaserWallTower(this);
        return;
    }
    // -1 stands for no number yet. A building that already has one keeps it, so registering again
    // does not use up another.
    if (buildingNumber == -1)
        buildingNumber = player->AssignBuildingNumber(this);
    player->AddBuilding(this);
}

void CBuilding::UnregisterFromOwner()
{
    if (!player)
        return;
    if (buildingType >= kSiloAddOn && buildingType <= kSolarAddOn) {
        player->RemoveAddOn(this);
        return;
    }
    if (buildingType == kLaserWallTower) {
        player->RemoveLaserWallTower(this);
        return;
    }
    // The number also serves as the sign of being registered: without one there is nothing to
    // remove. Resetting it to -1 makes a second call harmless.
    if (buildingNumber != -1) {
        player->ReleaseBuildingNumber(this, buildingNumber);
        buildingNumber = -1;
        player->RemoveBuilding(this);
    }
}

void CBuilding::RegisterObjectId()
{
    // The base class goes first; the restart and the cell marks build on it. StartFromMission runs
    // only while a mission file is being handled.
    CActive::RegisterObjectId();
    if (IsMissionFileIo())
        StartFromMission();
    const bool onGrid = (flags & kGameObjectOnMap) != 0;
    if (buildingType == kCarriedBuilding) {
        // A loaded carried building holds its cells and their air reservation again, as when it was lifted.
        SetCarriedCells(1);
        SetReserved(1, position.x >> 8, position.y >> 8, orientation[kDirection]);
    } else if (onGrid && buildingType != kPlainAddOn) {
        ApplyFootprint(4);
    }
    if (buildingType == kLaserWallTower && onGrid)
        SetLinksOn(1);
    // The grid bits are set again from the loaded state, because SetActive sets them only when a
    // building goes from off to on.
    if (buildingType == kPassage && !EntranceBit(*this) && active && IsActiveBuilding(linkedBuilding))
        SetEntranceBit(*this, true);
    if (buildingType == kTeleport && active && IsActiveBuilding(linkedBuilding))
        SetEntranceBit(*this, true);
}

namespace {

void UpdateLightsMask(CBuilding& building)
{
    if (!building.hasLights)
        return;
    // Lights are shown to whoever sees the building now or saw it at the last refresh, so they do
    // not vanish a step before it does.
    const uint16_t mask = uint16_t(building.visibilityMask | building.previousVisibilityMask);
    if (mask == building.lightsMask)
        return;
    building.lightsMask = mask;
    for (CGameObject* light : building.lights)
        if (auto* mapLight = dynamic_cast<CMapObject*>(light))
            mapLight->SetVisibilityMask(mask);
}

} // namespace

void CBuilding::RefreshVisibility(int32_t force)
{
    // The low four bits move up and the former high four drop out: 0x12 becomes 0x20. This happens
    // on every call, even when the countdown below ends it early.
    boostFlags = uint8_t(boostFlags << 4);
    if (!force) {
        // From 30, twenty-nine unforced calls return here and the thirtieth refreshes. A forced
        // call goes straight through and leaves the countdown as it was.
        if (maskRefreshCountdown > 0 && --maskRefreshCountdown > 0)
            return;
        maskRefreshCountdown = 30;
    }
    // Has to run before the masks move on, as it compares the last two: the map player saw the
    // building before and does not now.
    if ((previousVisibilityMask & WorldMapPlayerMask) && !(visibilityMask & WorldMapPlayerMask))
        ShowOnMinimap(0);
    previousVisibilityMask = visibilityMask;
    // The new mask starts from the player's friends alone; other viewers must be added again
    // through AddVisibleTo, or they drop out after the next refresh.
    visibilityMask = player ? player->friends : 0;
    NoteSightChange();
    UpdateLightsMask(*this);
}

void CBuilding::AddVisibleTo(uint16_t bits)
{
    CActive::AddVisibleTo(bits);
    UpdateLightsMask(*this);
}

void CBuilding::AddVisibleToQuiet(uint16_t bits)
{
    CActive::AddVisibleToQuiet(bits);
    UpdateLightsMask(*this);
}

bool CBuilding::HasDestinationPoint() const
{
    switch (buildingType) {
    case kCivilFactory:
    case kMilitaryFactory:
    case kShipyard:
    case kSupplyCenter:
    case kTeleport:
    case kPassage:
    case kTransportCenter:
    case kCombinedFactory:
        return true;
    default:
        return false;
    }
}
