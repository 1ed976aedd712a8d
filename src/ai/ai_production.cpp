// Production: requests handed to idle factories, and the first orders and lists of the units that come out.
#include "ai/ai_player.h"
#include "ai/ai_analysis_records.h"

#include "buildings/building.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "players/design_lists.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

namespace {

// Movement kinds above this value belong to no platoon group, so PlaceNewUnit leaves such a unit
// in no list.
constexpr int32_t kMaxMovement = 5;

enum : uint32_t {
    kRoleTwelveClass = 0x20C00101,
    kTransporterClass = 0x10C00101,
};

// An object that is not a CActive is skipped without a word, and in both cases the caller still
// has to release its own reference to the order.
void AiProductionSend(CGameObject* object, COrder* order)
{
    if (auto* active = dynamic_cast<CActive*>(object))
        active->ExecuteOrder(order);
}

void SendWithTarget(CGameObject* unit, uint16_t code, CGameObject* target)
{
    COrder* order = COrder::COrderWithCode(code);
    order->SetTarget(target);
    AiProductionSend(unit, order);
    order->Release();
}

// Whether a building of the types may take a production order now.
bool IsIdleFactory(const CBuilding& building, std::initializer_list<uint32_t> types)
{
    bool typeFits = false;
    for (uint32_t type : types)
        typeFits = typeFits || building.buildingType == type;
    // The type alone is not enough: the building must also be in work state 0, active and not
    // suspended.
    return typeFits && building.workState == 0 && building.active && (building.flags & kGameObjectSuspended) == 0;
}

// A mine that still has resource in its window.
bool IsWorkingMine(CBuilding& building)
{
    const uint32_t type = building.buildingType;
    // The resource sum comes last, so it is worked out only for a mine of a fitting type that is
    // not in work state 2.
    return (type == 9 || type == 30 || type == 31) && building.workState != 2 && building.SumResourcesAroundSelf() > 0;
}

} // namespace

// A side without an owner or an analysis counts as having no design. The second argument is 0
// here, while RefreshDesigns passes 1 for a single role.
bool CAIPlayer::HasDesign(int32_t role)
{
    CPlayer* owner = GetOwnerPlayer();
    CAIAnalysis* analysis = owner ? owner->GetAIAnalysis() : nullptr;
    return analysis && analysis->GetDesign(role, 0) != -1;
}

bool CAIPlayer::IsAirGroupDesign(int32_t role)
{
    CPlayer* owner = GetOwnerPlayer();
    CAIAnalysis* analysis = owner ? owner->GetAIAnalysis() : nullptr;
    return analysis && analysis->IsAirGroupDesign(role) != 0;
}

void CAIPlayer::RefreshDesigns(int32_t role)
{
    CPlayer* owner = GetOwnerPlayer();
    CAIAnalysis* analysis = owner ? owner->GetAIAnalysis() : nullptr;
    if (!analysis)
        return;
    if (role == -1)
        analysis->RefreshAllDesigns();
    else
        analysis->GetDesign(role, 1);
}

// Returns 1 only once a factory has its order and the production is recorded. Every return of 0
// comes before the order is created, so ProcessProductionRequests can keep the request and try it
// again later.
int32_t CAIPlayer::OrderProduction(int32_t value, int32_t role)
{
    CPlayer* owner = GetOwnerPlayer();
    CAIAnalysis* analysis = owner ? owner->GetAIAnalysis() : nullptr;
    CPlayerTechnology* technology = owner ? owner->GetTechnology() : nullptr;
    if (!analysis || !technology)
        return 0;
    const int32_t design = analysis->GetDesign(role, 0);
    if (design == -1)
        return 0;
    const CUnitDesign* entry = technology->FindEntry(design);
    if (!entry)
        return 0;
    // The design's flags pick the factory kind: civil (0x20) the civil or combined factories, else water (0x2)
    // the shipyards, else the military or combined factories. Only a factory that can make the design takes it:
    // one that cannot would idle with the dead entry in its queue while the request is gone.
    const int32_t category = GetDesignCategory(*entry);
    std::initializer_list<uint32_t> civil = {5, 32}, water = {7}, military = {6, 32};
    // The civil bit is tested first, so a category of 0x22 goes to types 5 and 32 and not to the
    // shipyards. The chosen list only refers to the values behind the three named lists, which
    // therefore have to outlive the loop below.
    const std::initializer_list<uint32_t> types = (category & 0x20) ? civil : (category & 2) ? water : military;
    CBuilding* factory = nullptr;
    if (CObjectArray* buildings = LiveBuildings())
        for (CRefPersistentObject* item : *buildings)
            if (auto* building = dynamic_cast<CBuilding*>(item);
                building && IsIdleFactory(*building, types) && building->FindBuildableEntry(design)) {
                factory = building;
                break;
            }
    if (!factory)
        return 0;
    COrder* order = COrder::COrderWithCode(261);
    order->args[0] = 1;
    order->args[1] = 1;
    order->value = design;
    factory->ExecuteOrder(order);
    order->Release();
    // The record counts its reference to the factory, hence the AddRef before the pointer is
    // stored. The value goes along because BuildingForProduction later reads it as a build key.
    AIProductionEntry ordered;
    factory->AddRef();
    ordered.factory = factory;
    ordered.role = role;
    ordered.design = design;
    ordered.value = value;
    orderedProductions.Add(ordered);
    return 1;
}

// The index moves on only when a request stays. After a removal another record sits at the same
// index, and stepping past it would leave it untried until the next call.
void CAIPlayer::ProcessProductionRequests()
{
    for (int32_t i = 0; i < productionRequests.GetSize();) {
        const AIProductionRequest request = productionRequests[i];
        if (OrderProduction(request.value, request.role))
            RemoveRecordAt(productionRequests, i);
        else
            ++i;
    }
}

// The first record of the producer decides, and PlaceNewUnit removes by the same first match, so
// the key read here belongs to the record that is dropped afterwards. The result is null when the
// producer has no record.
CBuilding* CAIPlayer::BuildingForProduction(CGameObject* producer)
{
    if (!producer)
        return nullptr;
    for (const AIProductionEntry& entry : orderedProductions)
        if (entry.factory == producer)
            return FindBuildingByKey(uint32_t(entry.value));
    return nullptr;
}

// The unit is listed whether or not it gets an order. A harvester is sent to a harvest point and
// then given its refinery; a transporter gets the refinery first and then a working mine. Each
// order is left out when its place or building is not found.
void CAIPlayer::FileHarvester(CGameObject* unit, CGameObject* producer, bool transporter)
{
    AppendObject(lists[kHarvesters], unit);
    if (!transporter) {
        // The search starts from the unit's own cell and hands the found cell back in the same two
        // variables. The order stores them as single bytes, so both must lie within 0 to 255.
        int32_t x = unit->GetCellX(), y = unit->GetCellY();
        if (FindPlace(AIPlaceTest::HarvestPoint, *unit, x, y, false)) {
            COrder* order = COrder::COrderWithCode(13);
            order->args[0] = uint8_t(x);
            order->args[1] = uint8_t(y);
            order->args[2] = 0;
            AiProductionSend(unit, order);
            order->Release();
        }
        if (CBuilding* refinery = BuildingForProduction(producer))
            SendWithTarget(unit, 24, refinery);
        return;
    }
    CBuilding* mine = nullptr;
    if (CObjectArray* buildings = LiveBuildings())
        for (CRefPersistentObject* item : *buildings)
            if (auto* building = dynamic_cast<CBuilding*>(item); building && IsWorkingMine(*building)) {
                mine = building;
                break;
            }
    if (CBuilding* refinery = BuildingForProduction(producer))
        SendWithTarget(unit, 24, refinery);
    if (mine)
        SendWithTarget(unit, 22, mine);
}

// Files the unit by its class, or by its movement and equipment when no class case fits. The
// producer's record must survive until the switch is done, because the harvester, transporter and
// supply cases look up their building through it.
void CAIPlayer::PlaceNewUnit(CGameObject* unit, CGameObject* producer)
{
    if (!unit)
        return;
    switch (unit->GetClassId()) {
    case kBuilderClass:
        AppendObject(lists[kBuilders], unit);
        break;
    case kRoleTwelveClass:
        AppendObject(lists[kRoleTwelveUnits], unit);
        break;
    case kScoutClass:
        AppendObject(lists[kScouts], unit);
        break;
    case kHarvesterClass:
        FileHarvester(unit, producer, false);
        break;
    case kSupplyClass:
        AppendObject(lists[kSupplyUnits], unit);
        if (CBuilding* centre = BuildingForProduction(producer))
            SendWithTarget(unit, 41, centre);
        break;
    case kTransporterClass:
        FileHarvester(unit, producer, true);
        break;
    default: {
        const int32_t movement = MovementKindOf(*unit);
        // This leaves only the switch, so the production record is still removed below.
        if (movement > kMaxMovement)
            break;
        // Ground (0, 1), water (2), flying (3 to 5): the group pair and its target size.
        const int32_t group = movement <= 1 ? kGround : movement == 2 ? kWater : kFlying;
        const int32_t reserve = group + kGroundReserve;
        // The sizes are stored as ground, flying, water, which is not the order of the movement
        // kinds. Movement 2 reads slot 2, while movement 4 joins the flying group and reads slot
        // 1.
        const int32_t size = platoonSizes[movement <= 1 ? 0 : movement == 2 ? 2 : 1];
        CGameObject* equipment = unit->GetEquipment(0);
        // Every bit of the support class must be present, not just one of them. The second
        // assignment is tried only when the first finds no place.
        if (equipment && (equipment->GetClassId() & kSupportEquipmentClass) == kSupportEquipmentClass) {
            if (!AssignSupportMask8(unit, group, reserve))
                AssignSupportMask6(unit, group, reserve);
        } else {
            AddToPlatoonGroup(group, reserve, unit, size);
        }
        break;
    }
    }
    if (!producer)
        return;
    // One unit uses up one record, so a factory with two recorded productions keeps the second. A
    // record left behind would still be counted by CountQueued and hold back new requests for its
    // role.
    for (int32_t i = 0; i < orderedProductions.GetSize(); ++i)
        if (orderedProductions[i].factory == producer) {
            RemoveRecordAt(orderedProductions, i);
            break;
        }
}
