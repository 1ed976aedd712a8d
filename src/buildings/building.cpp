/*
 * Gives a building its type-dependent starting state, its work routine and its equipment, and
 * defines how its counted references are copied and dropped. InitFromType reads the type number
 * from the type record, and that number then steers both the choice of handler and the fields
 * InitTypeState fills. InitForPlayer needs the same record and also the player, whose technology
 * may replace the listed equipment. Object pointers are counted references, while the network,
 * link and supplier arrays belong to the building and are deleted with it.
 */
#include "buildings/building.h"

#include "foundation/class_registry.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_tables.h"

#include <utility>

REGISTER_CLASS(CBuilding, CBuilding::kClassId);

// Several types can share one routine, as the four factories do. A type without a case gets None
// even if InitTypeState prepares fields for it, as with the power plants and the headquarters.
WorkRoutine WorkRoutineOfType(uint32_t buildingType)
{
    switch (buildingType) {
    case kAccumulator:
        return WorkRoutine::Accumulator;
    case kSupplyCenter:
        return WorkRoutine::SupplyCenter;
    case kMine:
        return WorkRoutine::Mine;
    case kRefinery:
        return WorkRoutine::Refinery;
    case kResourceTransportBase:
        return WorkRoutine::ResourceTransportBase;
    case kSiloAddOn:
        return WorkRoutine::SiloAddOn;
    case kPlasmaCannonAddOn:
        return WorkRoutine::PlasmaCannonAddOn;
    case kSolarAddOn:
        return WorkRoutine::SolarAddOn;
    case kWeatherControl:
        return WorkRoutine::WeatherControl;
    case kConstructionSite:
        return WorkRoutine::ConstructionSite;
    case kLaserWallTower:
        return WorkRoutine::LaserWallTower;
    case kSpaceStation:
        return WorkRoutine::SpaceStation;
    case kMineWithRefinery:
        return WorkRoutine::MineWithRefinery;
    case kMineWithTransportBase:
        return WorkRoutine::MineWithTransportBase;
    case kCarriedBuilding:
        return WorkRoutine::CarriedBuilding;
    case kTeleport:
    case kPassage:
        return WorkRoutine::Transit;
    case kCivilFactory:
    case kMilitaryFactory:
    case kShipyard:
    case kCombinedFactory:
        return WorkRoutine::Factory;
    default:
        return WorkRoutine::None;
    }
}

CSupplyRequest& CSupplyRequest::operator=(const CSupplyRequest& other)
{
    // Without this test, assigning a request to itself would empty servedSlots before the loop
    // could copy them.
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is dropped. If both sides hold the same object
    // with a count of 1, it goes to 2 and back instead of reaching zero in between.
    if (other.object)
        other.object->AddRef();
    ReleaseRef(std::exchange(object, other.object));
    priority = other.priority;
    kind = other.kind;
    tick = other.tick;
    servedSlots.SetSize(0);
    for (int32_t i = 0; i < other.servedSlots.GetSize(); ++i)
        servedSlots.Add(other.servedSlots[i]);
    return *this;
}

CSupplyPair& CSupplyPair::operator=(const CSupplyPair& other)
{
    if (this == &other)
        return *this;
    // Both new references are taken before either old one is released, so dropping the old object
    // cannot free the new supplier.
    if (other.object)
        other.object->AddRef();
    if (other.supplier)
        other.supplier->AddRef();
    ReleaseRef(std::exchange(object, other.object));
    ReleaseRef(std::exchange(supplier, other.supplier));
    return *this;
}

CSupplyPair::~CSupplyPair()
{
    ReleaseRef(std::exchange(object, nullptr));
    ReleaseRef(std::exchange(supplier, nullptr));
}

// A counted pointer added to the class belongs in the first list and an owned array in the second,
// or it leaks. Each member is cleared before its target is released or deleted, so code that runs
// during the release finds null.
CBuilding::~CBuilding()
{
    for (CGameObject** slot :
         {&powerNetwork, &lights[0], &lights[1], &pendingAddOn, &hostBuilding, &producedObject, &productObject,
          &baseBuilding, &linkObjects[0], &linkObjects[1], &carrierObject, &linkedBuilding})
        ReleaseRef(std::exchange(*slot, nullptr));
    for (CObjectArray** owned : {&networkPlants, &networkConsumers, &linkCells[0], &linkCells[1], &suppliers})
        delete std::exchange(*owned, nullptr);
}

bool CBuilding::InitFromType(int32_t typeId)
{
    // The base call has to succeed first, because the type record is read below without a null
    // test. InitTypeState comes last, so the special work states it sets are not overwritten by
    // the 0.
    if (!CActive::InitFromType(typeId))
        return false;
    buildingType = uint32_t(GetTypeRecord()->Word(kBuildingWordType));
    workState = 0;
    SelectWorkHandler();
    InitTypeState();
    return true;
}

// A carried building reports 8 whatever its record says; any other type without a record reports
// 0.
int32_t CBuilding::GetTypeCategory() const
{
    if (buildingType == kCarriedBuilding)
        return 8;
    return GetTypeRecord() ? GetTypeRecord()->Word(kBuildingWordTypeCategory) : 0;
}

void CBuilding::InitTypeState()
{
    const CRecordField* record = GetTypeRecord();
    // Without a record every word reads as 0, so the cases below need no test of their own.
    auto word = [record](int n) { return record ? record->Word(n) : 0; };
    workState = 0;
    // The phase advances once every 64 ticks and wraps after 256 steps, or 16384 ticks. Tick 20000
    // gives 312, which wraps to 56.
    const int32_t phase = int32_t((GetSessionTables().tickCounter / 64) % 256);
    switch (buildingType) {
    case kPowerPlant:
    case kGeneratorAddOn:
        powerOutput = uint32_t(word(kBuildingWordPowerOutput));
        break;
    case kSolarPowerPlant:
        sunLevel = uint32_t(SunLevelOfPhase(phase));
        // The sun level acts as a percentage and the fraction is dropped: level 33 with an output
        // of 10 gives 3.
        powerOutput = uint32_t(int32_t(sunLevel) * word(kBuildingWordPowerOutput) / 100);
        break;
    case kSolarAddOn:
        sunLevel = uint32_t(SunLevelOfPhase(phase));
        powerOutput = sunLevel * uint32_t(word(kBuildingWordPowerOutput)) / 100u;
        workState = 33;
        break;
    case kAccumulator: {
        const int32_t capacity = word(kBuildingWordAccumulatorCapacity);
        energyCapacity = int32_t(uint32_t(capacity) * 16384u);
        chargeRate = 10;
        workCounter = 0;
        // The accumulator starts a quarter full: a capacity of 100 gives 1638400 units of room and
        // 409600 stored. The 64-bit step is needed because the product before the division passes
        // the 32-bit range once the capacity exceeds 5242.
        storedEnergy = int32_t(int64_t(capacity) * 409600 / 100);
        const int32_t frames = AnimationFrameCount(*this, 0);
        // The picture starts at a quarter as well, so 9 frames give frame 2. With no frames the
        // quotient is 0, the test fails and nothing is written.
        if ((frames - 1) * 25 / 100 < frames)
            AnimationFrame(*this, 0) = uint8_t((frames - 1) * 25 / 100);
        break;
    }
    case kSupplyCenter:
        workCounter = 40;
        break;
    case kMine:
        serviceEnabled = 1;
        serviceSlotBusy = 0;
        break;
    case kRefinery:
        refining = refineryContainers = refineStepsLeft = 0;
        // Service starts switched off here and at the transport base, but on for the mine and both
        // mine combinations.
        serviceEnabled = 0;
        serviceSlotBusy = 0;
        doorRequest = 0;
        break;
    case kResourceTransportBase:
        serviceEnabled = 0;
        serviceSlotBusy = 0;
        resources = depositedMoney = 0;
        doorRequest = 0;
        break;
    case kHeadquarters:
        headquartersSlot = 255;
        break;
    case kTeleport:
    case kPassage:
        holdingPartnerDoor = 0;
        break;
    case kPlasmaCannon:
        workState = 10;
        break;
    case kSiloAddOn:
        workState = 13;
        productType = word(kBuildingWordProjectileType);
        break;
    case kPlasmaCannonAddOn:
        workState = 12;
        productType = word(kBuildingWordProjectileType);
        workCounter = word(kBuildingWordPlasmaChargeTime);
        break;
    case kWeatherControl:
        workState = 36;
        workCounter = 0;
        break;
    case kLaserWallTower:
        linkMode = 0;
        break;
    case kSpaceStation: {
        resources = depositedMoney = loadReserved = 0;
        // The carrier type is looked up as a record of its own, and the target comes from that
        // record; without one it is 0.
        const CRecordField* carrier = ParDatabase().GetRecord(word(kBuildingWordCarrierType));
        orbitTarget = carrier ? carrier->Word(36) : 0;
        break;
    }
    case kMineWithRefinery:
        refining = refineryContainers = refineStepsLeft = 0;
        doorRequest = 0;
        serviceEnabled = 1;
        serviceSlotBusy = 0;
        break;
    case kMineWithTransportBase:
        resources = depositedMoney = 0;
        doorRequest = 0;
        serviceEnabled = 1;
        serviceSlotBusy = 0;
        break;
    default:
        break;
    }
}

void CBuilding::InitForPlayer(int32_t value)
{
    CActive::InitForPlayer(value);
    const CRecordField* record = GetTypeRecord();
    if (!record)
        return;
    CPlayerTechnology* technology = player && player->GetOwner() ? player->GetOwner()->GetTechnology() : nullptr;
    for (int32_t slot = 0; slot < 4; ++slot) {
        // Each slot takes two words of the record, so slot 3 is read 6 words after the first. A
        // value of -1 means the slot has no equipment.
        int32_t type = record->Word(kBuildingWordEquipment0 + 2 * slot);
        if (type == -1)
            continue;
        if (technology) {
            // A result of -1 means the technology has no replacement, and the type from the record
            // stays.
            const int32_t replacement = technology->FindTypeInLists(type);
            if (replacement != -1)
                type = replacement;
        }
        CGameObject* item = CreateObjectOfType(type, nullptr, false);
        if (!item)
            continue;
        // The item is placed in its slot before the reference from its creation is dropped, and
        // that release comes last because the item is still used in between.
        SetEquipment(item, slot, 0);
        item->InitForPlayer(-1);
        ReleaseRef(item);
    }
}
