// The ways a building leaves: removal from the map, dropping every reference, forgetting a world that goes
// away, and destruction with its chain destruction of add-ons and the delayed end under a remains spawner.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kSpawnerKind = 0x10004;

CBuilding* BuildingRemovalAsBuilding(CGameObject* object)
{
    return dynamic_cast<CBuilding*>(object);
}

int32_t BuildingRemovalWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

void Drop(CGameObject*& field)
{
    ReleaseRef(std::exchange(field, nullptr));
}

bool LivesOn(CRefPersistentObject* object, CWorld* world)
{
    auto* gameObject = dynamic_cast<CGameObject*>(object);
    CWorldPlayer* part = gameObject ? gameObject->GetPlayer() : nullptr;
    return part && part->GetWorld() == world;
}

// The cells of an object's footprint placed at a cell with a direction, as a box (right and bottom inclusive).
void FootprintBox(const CMapObject& object, int32_t x, int32_t y, uint8_t direction, CellRect& box)
{
    // The low 16 bits are a 4 by 4 pattern, bit 15 being row 0, column 0; bits 28-29 and 30-31
    // give the row and column of the anchor, the cell that lands on (x, y).
    const uint32_t mask = object.GetOccupiedMask(direction);
    const int32_t anchorRow = int32_t((mask >> 28) & 3), anchorColumn = int32_t((mask >> 30) & 3);
    box = CellRect{x, y, x, y};
    bool any = false;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) {
            if (!(mask & (0x8000u >> (row * 4 + column))))
                continue;
            // With the anchor at row 1, column 1 and the object at (10, 20), pattern row 0, column
            // 2 covers cell (11, 19).
            const int32_t cx = x + column - anchorColumn, cy = y + row - anchorRow;
            // The first covered cell replaces the starting box, since the anchor itself may be
            // uncovered and must not stretch the result; an empty pattern leaves the one cell (x,
            // y).
            if (!any) {
                box = CellRect{cx, cy, cx, cy};
                any = true;
            }
            box.left = std::min(box.left, cx);
            box.top = std::min(box.top, cy);
            box.right = std::max(box.right, cx);
            box.bottom = std::max(box.bottom, cy);
        }
}

// Widens the box by two cells on each side; the 3 also turns the inclusive edge into an exclusive
// one, so columns 10 to 11 give 8 up to 14.
void UpdateGrownBox(CWorldPlayer* part, const CellRect& box, int32_t layer)
{
    if (CWorld* world = part ? part->GetWorld() : nullptr)
        world->UpdateArea(box.left - 2, box.top - 2, box.right + 3, box.bottom + 3, layer);
}

// Takes down an object a destroyed building brings with it; only an object in the grid is touched.
void BringDown(CGameObject* object, uint8_t destroyFlags)
{
    if (!object || !(object->flags & kGameObjectOnMap))
        return;
    object->AddRef();
    if (destroyFlags != 0) {
        if (auto* target = dynamic_cast<CMapObject*>(object))
            target->TakeDamage(object->position, 0, 32767, 3);
        if (object->flags & kGameObjectInPlay)
            object->Kill(0, 0);
    } else {
        object->Kill(0, 0);
    }
    object->Release();
}

// Destroys nothing itself, but sets flag 2 and a random countdown below 240, so that buildings
// marked together need not go together.
void MarkForChain(CGameObject* object)
{
    if (CBuilding* building = BuildingRemovalAsBuilding(object)) {
        building->destroyFlags = uint8_t(building->destroyFlags | 2);
        building->destroyCountdown = int16_t(GameRandom() % 240);
    }
}

} // namespace

void CBuilding::RemoveFromMap(int32_t mode)
{
    // The lights, host and owner lists let go of below may hold the last references to this
    // building, so it keeps itself alive until the end.
    AddRef();
    if (buildingType == kLaserWallTower)
        UndoLinks();
    for (CGameObject*& light : lights)
        if (light) {
            light->RemoveFromMap(0);
            Drop(light);
        }
    UnregisterFromOwner();
    if (buildingType == kSupplyCenter) {
        // The requests are passed on while the queues are still filled; emptying them first would
        // leave the hand-over nothing to read.
        LetSuppliersGo();
        if (player)
            ReassignSupplyRequests(*player, this);
        supplyRequests.SetSize(0);
        supplyRequestsWaiting.SetSize(0);
    }
    // Depends on the add-on types having consecutive values, as the loss count in OnDestroy does;
    // a type inserted between them would be treated as an add-on.
    if (buildingType >= kSiloAddOn && buildingType <= kSolarAddOn) {
        if (CBuilding* host = BuildingRemovalAsBuilding(hostBuilding))
            host->DetachAddOn(*this);
        Drop(hostBuilding);
    }
    if (buildingType == kHeadquarters && headquartersSlot != 255) {
        if (player)
            SetObjectTypeFlags(*player, headquartersSlot, 0);
        headquartersSlot = 255;
    }
    if (buildingType == kSiloAddOn) {
        // A projectile still held in the silo goes with it. SiloRoutine clears productObject at
        // launch, so one already in flight is left alone.
        if (productObject && (productObject->flags & kGameObjectInPlay))
            productObject->Kill(0, 0);
        Drop(productObject);
    }
    if (buildingType == kSpaceStation && carrierObject) {
        carrierObject->RemoveFromMap(0);
        Drop(carrierObject);
    }
    if ((buildingType == kTeleport && linkedBuilding && BuildingRemovalAsBuilding(linkedBuilding) &&
         BuildingRemovalAsBuilding(linkedBuilding)->active) ||
        buildingType == kPassage) {
        CPoint3 exit;
        uint8_t direction = 0;
        GetInnerExitPoint(exit, direction);
        const int32_t x = exit.x >> 8, y = exit.y >> 8;
        uint32_t& cell = CellGrid.At(x, y);
        if (cell & (1u << 18)) {
            cell &= ~(1u << 18);
            if (CWorld* world = player ? player->GetWorld() : nullptr)
                world->UpdateArea(x, y, x + 1, y + 1, exit.z >> 13);
        }
    }
    const bool factory = buildingType == kCivilFactory || buildingType == kMilitaryFactory ||
                         buildingType == kShipyard || buildingType == kCombinedFactory;
    // Units booked for an unfinished product go back to the owner; zeroing the reservation keeps a
    // second call from returning them again.
    if (factory && workState == 1 && currentProduct != -1 && unitsLimitApplies && unitsLimitReserved) {
        if (player)
            player->ReleaseUnitsLimit(int32_t(unitsLimitReserved));
        unitsLimitReserved = 0;
    }
    const int32_t layer = position.z >> 13;
    if (buildingType == kConstructionSite) {
        if (player)
            player->RemoveConstructionSite(this);
        if (auto* base = dynamic_cast<CMapObject*>(baseBuilding); base && workCounter > 0) {
            CellRect box;
            FootprintBox(*base, position.x >> 8, position.y >> 8, orientation[kDirection], box);
            UpdateGrownBox(player, box, layer);
        }
    }
    if (buildingType == kCarriedBuilding) {
        CActive::RemoveFromMap(mode);
        SetCarriedCells(0);
        SetReserved(0, position.x >> 8, position.y >> 8, orientation[kDirection]);
        CellRect box;
        FootprintBox(*this, position.x >> 8, position.y >> 8, orientation[kDirection], box);
        // A z of 9000 gives layer 1, but from 16384 up, where the division would give 2 or more,
        // layer 0 is used.
        UpdateGrownBox(player, box, position.z < 16384 ? position.z / 8192 : 0);
    } else {
        // Read before the base call, which may clear the flag; the footprint is lifted only if the
        // building stood in the grid.
        const bool wasOnGrid = (flags & kGameObjectOnMap) != 0;
        CActive::RemoveFromMap(mode);
        if (wasOnGrid)
            ApplyFootprint(0);
    }
    Release();
}

void CBuilding::Detach()
{
    CActive::Detach();
    for (CGameObject** field :
         {&powerNetwork, &hostBuilding, &producedObject, &baseBuilding, &lights[0], &lights[1], &pendingAddOn,
          &productObject, &carrierObject, &linkedBuilding, &linkObjects[0], &linkObjects[1]})
        Drop(*field);
    addOns.SetSize(0);
    FreeOptional(networkPlants);
    FreeOptional(networkConsumers);
    FreeOptional(linkCells[0]);
    FreeOptional(linkCells[1]);
    FreeOptional(suppliers);
    supplyRequests.SetSize(0);
    supplyRequestsWaiting.SetSize(0);
    requestsInService.SetSize(0);
}

void CBuilding::ForgetObject(CWorld* world)
{
    CActive::ForgetObject(world);
    if (LivesOn(producedObject, world)) {
        Drop(producedObject);
        workState = 0;
    }
    // Runs from the end, as do the loops below, because a removal moves later entries down and a
    // forward loop would skip one.
    if (suppliers)
        for (int32_t i = suppliers->GetSize() - 1; i >= 0; --i)
            if (LivesOn((*suppliers)[i], world))
                RemoveObjectAt(*suppliers, i);
    for (CSupplyRequestArray* requests : {&supplyRequests, &supplyRequestsWaiting})
        for (int32_t i = requests->GetSize() - 1; i >= 0; --i)
            if (LivesOn((*requests)[i].object, world))
                RemoveRecordAt(*requests, i);
    for (int32_t i = requestsInService.GetSize() - 1; i >= 0; --i)
        if (LivesOn(requestsInService[i].object, world) || LivesOn(requestsInService[i].supplier, world))
            RemoveRecordAt(requestsInService, i);
}

// Settles ties to partners, add-ons and the building under construction before the base class
// finishes the destruction; links are cleared before the other end is brought down, so that linked
// buildings do not destroy each other in circles.
void CBuilding::OnDestroy()
{
    AddRef();
    if (buildingType == kCarriedBuilding)
        active = 0;
    LeaveNetwork();
    const uint32_t recordType = uint32_t(BuildingRemovalWord(*this, kBuildingWordType));
    // A power plant chains only if its record names an add-on type, -1 meaning none; the other
    // three chain regardless.
    if ((recordType == kPowerPlant && BuildingRemovalWord(*this, kBuildingWordAddOnType) != -1) || recordType == kSolarPowerPlant ||
        recordType == kBallisticControl || recordType == kPlasmaControl)
        ChainDestroy();
    // The add-ons may outlast their host; without this they would hold a reference to it and call
    // its DetachAddOn on their own removal.
    for (CRefPersistentObject* item : addOns)
        if (CBuilding* addOn = BuildingRemovalAsBuilding(static_cast<CGameObject*>(item)))
            Drop(addOn->hostBuilding);
    if (producedObject)
        producedObject->Kill(0, 0);
    const bool transit = buildingType == kTeleport || buildingType == kPassage;
    // While holdingPartnerDoor is set the partner is tied up for a unit from here; that unit will
    // not come, so state 0 frees it.
    if (transit && linkedBuilding && holdingPartnerDoor)
        if (CBuilding* partner = BuildingRemovalAsBuilding(linkedBuilding))
            partner->workState = 0;
    if ((recordType == kPassage || buildingType == kConstructionSite) && linkedBuilding) {
        CGameObject* partner = std::exchange(linkedBuilding, nullptr); // our reference moves here
        CBuilding* partnerBuilding = BuildingRemovalAsBuilding(partner);
        CGameObject* underConstruction = nullptr;
        if (buildingType == kConstructionSite) {
            // Either of the two linked sites may know the building under construction. The
            // reference is taken before the partner goes, which may drop its own.
            underConstruction = baseBuilding ? baseBuilding : partnerBuilding ? partnerBuilding->baseBuilding : nullptr;
            if (underConstruction)
                underConstruction->AddRef();
        }
        // With both directions cleared, the partner's destruction does not lead back to this
        // building.
        if (partnerBuilding)
            Drop(partnerBuilding->linkedBuilding);
        BringDown(partner, destroyFlags);
        if (CBuilding* base = BuildingRemovalAsBuilding(underConstruction)) {
            CGameObject* basePartner = std::exchange(base->linkedBuilding, nullptr);
            BringDown(base, destroyFlags);
            BringDown(basePartner, destroyFlags);
            ReleaseRef(basePartner);
        } else {
            BringDown(underConstruction, destroyFlags);
        }
        ReleaseRef(underConstruction);
        ReleaseRef(partner);
    }
    if (buildingType == kTeleport && player && *player->GetBuildingList()) {
        CObjectArray& list = **player->GetBuildingList();
        for (int32_t i = list.GetSize() - 1; i >= 0; --i) {
            if (i >= list.GetSize())
                continue;
            CBuilding* other = BuildingRemovalAsBuilding(static_cast<CGameObject*>(list[i]));
            if (other && other->buildingType == kTeleport && other->linkedBuilding == this)
                other->SetLinkedBuilding(nullptr);
        }
    }
    if (buildingType == kConstructionSite && baseBuilding) {
        CGameObject* base = baseBuilding;
        // A base not in the grid has nothing to tear down there, so its cell, value, type and host
        // go to the owner's controller; one in the grid is killed.
        if (BuildingRemovalAsBuilding(base) && !(base->flags & kGameObjectOnMap)) {
            if (player) {
                CBuilding* host = BuildingRemovalAsBuilding(BuildingRemovalAsBuilding(base)->hostBuilding);
                player->QueryController(baseCell.x, baseCell.y, position.z >> 13, int32_t(baseValue), base->GetTypeId(),
                                        host);
            }
        } else if (base->flags & kGameObjectOnMap) {
            base->Kill(0, 0);
        }
    }
    if (buildingType == kPlainAddOn && player) {
        CBuilding* host = BuildingRemovalAsBuilding(hostBuilding);
        player->QueryController(position.x >> 8, position.y >> 8, position.z >> 13, orientation[kDirection], typeId,
                                host);
    }
    // Laser wall towers and passage ends on layer 1 are not counted as losses; add-ons have a
    // counter of their own.
    if (player && recordType != kLaserWallTower && !(recordType == kPassage && (position.z >> 13) == 1)) {
        const bool addOn = recordType >= kSiloAddOn && recordType <= kSolarAddOn;
        ++player->counters.Word(addOn ? CPlayerCounters::kAddOnsLost : CPlayerCounters::kBuildingsLost);
    }
    CActive::OnDestroy();
    Release();
}

// Marks listed add-ons, then the owner's add-ons that name this host without being listed, then
// sites raising an add-on for it. Without an owner only the listed ones are reached.
void CBuilding::ChainDestroy()
{
    for (CRefPersistentObject* item : addOns)
        MarkForChain(static_cast<CGameObject*>(item));
    if (!player)
        return;
    if (CObjectArray* list = *player->GetAddOnList())
        for (CRefPersistentObject* item : *list) {
            CBuilding* addOn = BuildingRemovalAsBuilding(static_cast<CGameObject*>(item));
            // Leaving out listed add-ons keeps them from being marked again with a new countdown.
            if (addOn && addOn->hostBuilding == this && FindObject(addOns, addOn) < 0)
                MarkForChain(addOn);
        }
    if (CObjectArray* sites = *player->GetConstructionSiteList())
        for (CRefPersistentObject* item : *sites) {
            CBuilding* site = BuildingRemovalAsBuilding(static_cast<CGameObject*>(item));
            CBuilding* base = site ? BuildingRemovalAsBuilding(site->baseBuilding) : nullptr;
            if (!base || base->hostBuilding != this)
                continue;
            MarkForChain((base->flags & kGameObjectOnMap) ? static_cast<CGameObject*>(base) : site);
        }
}

void CBuilding::Destroy(int32_t cause, int32_t source)
{
    // More than 30 above its base the building begins to fall instead: CarriedBuildingRoutine
    // lowers it and calls Kill at base height. With a base of 1000, z 1031 falls and 1030 does
    // not.
    if (buildingType == kCarriedBuilding && int32_t(position.z) > baseHeight + 30) {
        workState = 34;
        workCounter = 0;
        active = 1;
        flags &= ~kGameObjectInPlay;
        return;
    }
    const int32_t remains = BuildingRemovalWord(*this, kBuildingWordRemainsType);
    const CRecordField* record = remains == -1 ? nullptr : ParDatabase().GetRecord(remains);
    // No remains type, no record, another kind of record or a zero in word 14 leads to the
    // immediate end.
    if (!record || !IsKindOf(uint32_t(record->Word(0)), kSpawnerKind) || record->Word(14) == 0) {
        CActive::Destroy(cause, source);
        return;
    }
    // Flag 4 means the delayed end is already running, so a further call neither spawns remains
    // again nor restarts the countdown.
    if (destroyFlags & 4)
        return;
    flags &= ~kGameObjectInPlay;
    SpawnRemains();
    destroyFlags = uint8_t(destroyFlags | 4);
    destroyCountdown = int16_t(record->Word(15) + record->Word(16));
    remainsDelay = record->Word(16);
    // Source takes the upper 16 bits and cause the lower, so source 2 and cause 3 pack to 0x20003.
    destroyArgs = int32_t(uint32_t(source) * 65536u + uint32_t(cause & 65535));
    if (buildingType == kCarriedBuilding) {
        CPoint3 ground = position;
        topPoint.z = uint16_t(GetTerrainHeight(ground) + (mesh ? mesh->height : 0));
    }
}
