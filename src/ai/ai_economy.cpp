// The economy and infrastructure steps: mines, refineries and harvesters, supply, research centres, builders,
// role-12 units, scouts, power, long-range weapons and factories, each kept at a level derived from the side's
// own buildings and, when enemy buildings are counted, from the enemy's.
#include "ai/ai_player.h"

#include "buildings/building.h"
#include "objects/active.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"
#include "vehicles/vehicle_kind_operations.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// A build key holds the kind in its upper 16 bits and a serial number in the lower 16: 0x70000 is
// kind 7, serial 0, and adding j names serial j. The other keys follow the same scheme, so
// 0x170000 is kind 23.
constexpr uint32_t kRefineryKey = 0x70000;
constexpr uint32_t kMineKey = 0x60000;
constexpr uint32_t kSupplyCentreKey = 0x100000;
constexpr uint32_t kPowerPlantKey = 0x10000;
constexpr uint32_t kAiEconomyLongRangeKey = 0x170000;
// The values index assignedLinks, so a new link needs an entry there too.
enum ELink { kRefineryLink, kMineLink, kSupplyLink };

// The building a harvester (its refinery), a loader (its mine or refinery) or a supply unit (its centre) records
// for the link; `records` is false for a unit that keeps no such record.
CGameObject* RecordedBuilding(int32_t link, CGameObject* unit, bool& records)
{
    records = true;
    if (auto* harvester = dynamic_cast<ICarrierOperations*>(unit); harvester && link == kRefineryLink)
        return harvester->GetTargetObject();
    // A loader keeps two targets, 0 for the mine and 1 for the refinery, so one unit can answer
    // for both links.
    if (auto* loader = dynamic_cast<ILoaderOperations*>(unit); loader && link != kSupplyLink)
        return loader->GetTarget(link == kMineLink ? 0 : 1);
    if (auto* servicer = dynamic_cast<IServicerOperations*>(unit); servicer && link == kSupplyLink)
        return servicer->GetBase();
    // Lets the caller tell a unit that keeps no record from one whose record is empty, as both
    // give null.
    records = false;
    return nullptr;
}

void SendToBuilding(CGameObject* unit, CGameObject* building, uint16_t code)
{
    auto* active = dynamic_cast<CActive*>(unit);
    if (!active)
        return;
    COrder* order = COrder::COrderWithCode(code);
    order->SetTarget(building);
    CObjectHolder held(active);
    active->ExecuteOrder(order);
    order->Release();
}

int32_t RecordWord(const CGameObject& object, int word)
{
    // An object without a type record counts as 0, which ManagePower reads as needing no power and
    // storing none.
    const CRecordField* record = object.GetTypeRecord();
    return record ? record->Word(word) : 0;
}

bool IsPowerProducer(uint32_t type)
{
    // These are buildingType numbers, compared with that field and not with the kind in a build
    // key.
    return type == 1 || type == 2 || type == 22 || type == 23;
}

} // namespace

// Answers -1, not 0, when there is no enemy part or controller, which includes enemy counting
// being switched off. Callers must test the sign before adding counts, or two unknowns would sum
// to -2.
int32_t CAIPlayer::EnemyCount(int32_t kind) const
{
    CWorldPlayer* part = GetEnemyWorldPlayer();
    CAIPlayer* controller = part ? part->GetController() : nullptr;
    return controller ? controller->CountBuildingsOfKind(kind) : -1;
}

// Mines in work state 2 or with no resources left around them do not count, so a worked-out mine
// makes ManageResources ask for a replacement.
int32_t CAIPlayer::CountWorkingMines(int32_t kind)
{
    int32_t count = 0;
    if (CObjectArray* buildings = LiveBuildings())
        for (CRefPersistentObject* entry : *buildings)
            if (auto* mine = dynamic_cast<CBuilding*>(entry); mine && int32_t(GetBuildKey(mine) >> 16) == kind &&
                                                              mine->GetWorkState() != 2 &&
                                                              mine->SumResourcesAroundSelf() > 0)
                ++count;
    return count;
}

// The wanted figure is the total the building should end up with, not the number to add: callers
// pass the current count plus one, or a fixed 4 or 7.
void CAIPlayer::AddAddOnTask(uint32_t key, int32_t wanted, int32_t priority)
{
    AIBuildTask& task = InsertBuildTask(priority);
    task.state = 1;
    task.kind = int32_t(key >> 16);
    task.key = key;
    task.wantedAddOns = wanted;
}

// Links are keyed by the unit's address, so entries of units that left the list have to go, or a
// later unit at the same address would inherit the binding. Run it after dead objects have been
// dropped from the list.
void CAIPlayer::ForgetUnlisted(int32_t link, const CObjectArray& list)
{
    auto& links = assignedLinks[link];
    for (auto it = links.begin(); it != links.end();)
        it = FindObject(list, it->first) < 0 ? links.erase(it) : std::next(it);
}

CGameObject* CAIPlayer::GetAssignedBuilding(int32_t link, const CGameObject* unit) const
{
    if (link < 0 || link >= int32_t(std::size(assignedLinks)))
        return nullptr;
    const auto it = assignedLinks[link].find(unit);
    return it != assignedLinks[link].end() ? it->second : nullptr;
}

// Binds a unit to a building and sends it there only when the binding changes. The step runs again
// and again, and repeating the order would restart the trip.
void CAIPlayer::AssignToBuilding(int32_t link, CObjectArray&, CGameObject* unit, CGameObject* building, uint16_t code)
{
    auto& links = assignedLinks[link];
    // A vehicle that records its building for the link is sent only when that differs from this one.
    bool records = false;
    CGameObject* current = RecordedBuilding(link, unit, records);
    if (records) {
        // The vehicle's own record decides here, so a copy in the map is removed to keep the two
        // from disagreeing.
        links.erase(unit);
        if (current != building)
            SendToBuilding(unit, building, code);
        return;
    }
    auto it = links.find(unit);
    if (it != links.end() && it->second == building)
        return;
    // The links are not saved: after a load a unit already bound for this very building keeps its order, as
    // sending it again would restart its trip and make the loaded game play apart from the saved one.
    if (it == links.end())
        if (auto* scripted = dynamic_cast<CScriptedActive*>(unit)) {
            const COrder* current = scripted->GetCurrentOrder();
            if (current && current->code == code && current->GetTarget() == building) {
                links[unit] = building;
                return;
            }
        }
    // Also replaces an older binding to a different building, which is how a unit moves over when
    // the round-robin shares shift.
    links[unit] = building;
    SendToBuilding(unit, building, code);
}

// Works by race: 1 wants refineries with four harvesters apiece, 2 wants working mines matched by
// refineries with two harvesters apiece, and 3 wants only working mines of kind 8. The status bits
// set here let builders, role-12 units and scouts start.
void CAIPlayer::ManageResources()
{
    LogAIStep(*this, "Resources");
    const int32_t race = GetRace();
    CObjectArray& harvesters = lists[kHarvesters];
    DropDeadObjects(harvesters);
    int32_t minesNeeded = 2;
    // The enemy's total replaces the default only from 2 upwards: counts of 1 and 0 leave the need
    // at 2, while 3 and 2 raise it to 5.
    if (const int32_t e8 = EnemyCount(8), e7 = EnemyCount(7); e8 >= 0 && e8 + e7 >= 2)
        minesNeeded = e8 + e7;
    if (race == 3 && minesNeeded < 3)
        minesNeeded = 3;
    // Overrides the enemy's figure until the first harvester exists, so the side does not go on
    // building mines or refineries with nothing to serve them.
    if ((race == 1 || race == 2) && harvesters.IsEmpty())
        minesNeeded = 1;
    const int32_t h = harvesters.GetSize();
    bool requested = false;
    ForgetUnlisted(kRefineryLink, harvesters);
    ForgetUnlisted(kMineLink, harvesters);

    if (race == 1) {
        const int32_t r = CountBuildingsOfKind(7);
        if ((features & kAIResourceBuildings) && r < minesNeeded) {
            AddBuildTask(7, -1, -1, -1, 0);
            status &= ~uint32_t(kAIResourcesComplete);
        } else {
            status |= kAIResourcesComplete;
        }
        if (features & kAIOrderHarvesters) {
            // Queued harvesters count too, which stops repeated orders. With 2 refineries, 7 owned
            // or queued brings one more request and 8 brings none.
            if (h + CountQueued(1, requested) < 4 * r) {
                AppendRequest(7, 1);
                status &= ~uint32_t(kAIEconomyRunning);
            } else if (h > 0) {
                // With enough queued but none alive yet, the running bit keeps its former value.
                status |= kAIEconomyRunning;
            }
        } else {
            status |= kAIEconomyRunning;
        }
        if ((features & kAIAssignHarvesters) && r > 0) {
            // The units are copied and held because the orders given below may change the
            // harvester list during the walk.
            std::vector<CObjectHolder> units(harvesters.begin(), harvesters.end());
            int32_t j = 0;
            for (CObjectHolder& unit : units) {
                CBuilding* refinery = FindBuildingByKey(kRefineryKey + uint32_t(j));
                // Shares the harvesters out in turn: with 2 refineries, five units go to serials
                // 0, 1, 0, 1, 0.
                j = (j + 1) % r;
                AssignToBuilding(kRefineryLink, harvesters, static_cast<CGameObject*>(unit.Get()), refinery, 24);
            }
        }
        return;
    }
    if (race == 2) {
        const int32_t m = CountWorkingMines(6), r = CountBuildingsOfKind(7);
        if (features & kAIResourceBuildings) {
            if (m < minesNeeded) {
                AddBuildTask(6, -1, -1, -1, kPriority);
                status &= ~uint32_t(kAIResourcesComplete);
            }
            // One working mine and one refinery are enough to set this bit, even right after the
            // mine shortage above cleared it. The refinery shortage below can still clear it
            // again.
            if (m > 0 && r > 0)
                status |= kAIResourcesComplete;
            int32_t pending = 0;
            // Refineries already under construction are included, so one is not ordered twice.
            // With 3 working mines, 1 refinery and 1 pending, 2 < 3 asks for one more.
            for (const AIPendingConstruction& construction : pendingConstructions)
                pending += (construction.key >> 16) == 7;
            if (pending + r < m) {
                AddBuildTask(7, -1, -1, -1, kPriority);
                status &= ~uint32_t(kAIResourcesComplete);
            }
        }
        if (features & kAIOrderHarvesters) {
            if (h + CountQueued(0, requested) < 2 * r) {
                AppendRequest(7, 0);
                status &= ~uint32_t(kAIEconomyRunning);
            } else if (h > 0) {
                status |= kAIEconomyRunning;
            }
        } else {
            status |= kAIEconomyRunning;
        }
        if ((features & kAIAssignHarvesters) && m > 0 && r > 0) {
            std::vector<CObjectHolder> units(harvesters.begin(), harvesters.end());
            int32_t mi = 0, j = 0;
            for (CObjectHolder& unit : units) {
                CBuilding* mine = FindBuildingByKey(kMineKey + uint32_t(mi));
                CBuilding* refinery = FindBuildingByKey(kRefineryKey + uint32_t(j));
                // Mines and refineries turn over independently. With 2 mines and 3 refineries,
                // units 0 to 3 get the pairs 0-0, 1-1, 0-2 and 1-0.
                mi = (mi + 1) % m;
                j = (j + 1) % r;
                auto* object = static_cast<CGameObject*>(unit.Get());
                AssignToBuilding(kRefineryLink, harvesters, object, refinery, 24);
                AssignToBuilding(kMineLink, harvesters, object, mine, 22);
            }
        }
        return;
    }
    if (race == 3) {
        if ((features & kAIResourceBuildings) == 0) {
            status |= kAIResourcesComplete | kAIEconomyRunning;
            return;
        }
        if (CountWorkingMines(8) < minesNeeded) {
            AddBuildTask(8, -1, -1, -1, 0);
            // This race orders no harvesters here, so its economy counts as running even while a
            // mine is still wanted.
            status = (status | kAIEconomyRunning) & ~uint32_t(kAIResourcesComplete);
        } else {
            status |= kAIResourcesComplete | kAIEconomyRunning;
        }
    }
}

void CAIPlayer::ManageSupply()
{
    LogAIStep(*this, "Supply");
    int32_t units = 0;
    for (int32_t group : {kGround, kWater, kGroundReserve, kWaterReserve})
        for (CRefPersistentObject* entry : groups[group])
            if (auto* platoon = dynamic_cast<CPlatoon*>(entry))
                units += platoon->GetUnitCount();
    // Without platoon units the step ends here and leaves both supply status bits as they were.
    if (units == 0)
        return;
    // Rounded up to one per ten units, then below to one centre per five of those, so a centre
    // covers 50 units: 50 units give 5 and 1 centre, 51 give 6 and 2 centres.
    const int32_t need = (units + 9) / 10;
    const int32_t centres = CountBuildingsOfKind(16);
    CObjectArray& supply = lists[kSupplyUnits];
    if (centres > 0) {
        bool requested = false;
        if (features & kAIOrderSupplyUnits) {
            // Two supply units, queued ones included, are enough however many centres stand.
            if (supply.GetSize() + CountQueued(6, requested) > 1) {
                status |= kAISupplyUnitsEnough;
            } else {
                AppendRequest(16, 6);
                status &= ~uint32_t(kAISupplyUnitsEnough);
            }
        } else {
            status |= kAISupplyUnitsEnough;
        }
        DropDeadObjects(supply);
        ForgetUnlisted(kSupplyLink, supply);
        if (features & kAIAssignSupplyUnits) {
            std::vector<CObjectHolder> held(supply.begin(), supply.end());
            int32_t j = 0;
            for (CObjectHolder& unit : held) {
                CBuilding* centre = FindBuildingByKey(kSupplyCentreKey + uint32_t(j));
                j = (j + 1) % centres;
                if (centre)
                    AssignToBuilding(kSupplyLink, supply, static_cast<CGameObject*>(unit.Get()), centre, 41);
            }
        }
    }
    if ((features & kAISupplyCentres) && centres < (need + 4) / 5) {
        AddBuildTask(16);
        status &= ~uint32_t(kAISupplyCentresEnough);
        return;
    }
    status |= kAISupplyCentresEnough;
}

void CAIPlayer::KeepResearchCentres()
{
    LogAIStep(*this, "ResearchCentres");
    const int32_t enemyCentres = EnemyCount(15);
    // No enemy (-1) and an enemy without centres (0) both end in a need of one.
    const int32_t need = enemyCentres >= 1 ? enemyCentres : 1;
    if (CountBuildingsOfKind(15) < need)
        AddBuildTask(15);
}

// Keeps two usable builders, where only those standing on a path region count. One that does not
// is kept in the list but does not fill a place.
void CAIPlayer::ManageBuilders()
{
    LogAIStep(*this, "Builders");
    CObjectArray& builders = lists[kBuilders];
    DropDeadObjects(builders);
    auto onRegion = [](CRefPersistentObject* entry) {
        auto* unit = dynamic_cast<CGameObject*>(entry);
        return unit && StandsOnPathRegion(unit);
    };
    int32_t counted = 0;
    // A first builder off every region trades places with the second once a step: when both stand off the
    // regions, trading again would never end.
    bool exchanged = false;
    for (int32_t i = 0; i < builders.GetSize(); ++i) {
        const bool on = onRegion(builders[i]);
        if (i == 0 && !on && builders.GetSize() > 1 && !exchanged) {
            std::swap(builders[0], builders[1]);
            exchanged = true;
            counted = 0;
            // The loop's increment brings this back to 0, so the count starts afresh with the new
            // first builder. If A is off the regions and B on one, the order becomes B, A and the
            // count ends at 1.
            i = -1;
            continue;
        }
        counted += on;
    }
    bool requested = false;
    if ((features & kAITwoBuilders) && (status & kAIEconomyRunning) && counted + CountQueued(7, requested) < 2)
        AppendRequest(-1, 7);
}

void CAIPlayer::ManageRoleTwelveUnits()
{
    LogAIStep(*this, "RoleTwelveUnits");
    if ((status & kAIEconomyRunning) == 0 || !HasDesign(12))
        return;
    CObjectArray& units = lists[kRoleTwelveUnits];
    DropDeadObjects(units);
    CObjectArray* buildings = LiveBuildings();
    // One unit for up to 7 buildings and one more for each further 8: 7 gives 1, 8 gives 2, 16
    // gives 3.
    const int32_t target = ((buildings ? buildings->GetSize() : 0) + 8) / 8;
    bool requested = false;
    if ((features & kAIRoleTwelveUnits) && units.GetSize() + CountQueued(12, requested) < target)
        AppendRequest(-1, 12);
}

void CAIPlayer::ManageScouts()
{
    LogAIStep(*this, "Scouts");
    if ((status & kAIEconomyRunning) == 0)
        return;
    CObjectArray& scouts = lists[kScouts];
    DropDeadObjects(scouts);
    if ((controls & kAIFourScouts) == 0)
        return;
    bool requested = false;
    if (scouts.GetSize() + CountQueued(5, requested) < 4)
        AppendRequest(-1, 5);
    std::vector<CObjectHolder> held(scouts.begin(), scouts.end());
    for (CObjectHolder& entry : held) {
        auto* scout = dynamic_cast<CActive*>(entry.Get());
        // A scout still under way is left alone, and no random numbers are drawn for it.
        if (!scout || IsUnitBusy(scout))
            continue;
        // The offset runs from -4 to 3 cells. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp requires.
        const int32_t x = std::clamp(scout->GetCellX() + (GameRandom() & 7) - 4, scout->GetLevelLeft(),
                                     std::max(scout->GetLevelLeft(), scout->GetLevelRight()));
        const int32_t y = std::clamp(scout->GetCellY() + (GameRandom() & 7) - 4, scout->GetLevelTop(),
                                     std::max(scout->GetLevelTop(), scout->GetLevelBottom()));
        COrder* order = COrder::COrderWithCode(82);
        order->args[0] = uint8_t(x);
        order->args[1] = uint8_t(y);
        order->args[2] = 0;
        scout->ExecuteOrder(order);
        order->Release();
    }
}

// Races 1 and 2 deal with consumers that have no network one by one, while race 3 balances totals
// over the whole side. The enough bit is set first and cleared again where an add-on task is
// queued.
void CAIPlayer::ManagePower()
{
    LogAIStep(*this, "Power");
    if ((features & kAIPower) == 0) {
        status |= kAIPowerEnough;
        return;
    }
    status |= kAIPowerEnough;
    CObjectArray* list = LiveBuildings();
    if (!list)
        return;
    std::vector<CObjectHolder> buildings(list->begin(), list->end());
    const int32_t race = GetRace();
    if (race == 1 || race == 2) {
        for (CObjectHolder& held : buildings) {
            auto* building = dynamic_cast<CBuilding*>(held.Get());
            if (!building || IsPowerProducer(building->buildingType))
                continue;
            const int32_t need = RecordWord(*building, kBuildingWordPowerNeed);
            // Passes over buildings that need nothing, are switched off or already belong to a
            // network.
            if (need <= 0 || building->powerSwitch == 0 || building->powerNetwork)
                continue;
            int32_t index = -1;
            for (CBuilding* source = building->FindNetworkInReachHere(index); source;
                 source = building->FindNetworkInReachHere(index))
                if (source->GetAddOnCount() < source->MaxAddOns() &&
                    source->GetChainTotal() - source->GetPowerDemand() < need) {
                    AddAddOnTask(GetBuildKey(source), source->GetAddOnCount() + 1, kPriority);
                    status &= ~uint32_t(kAIPowerEnough);
                    return;
                }
            const int32_t plants = CountBuildingsOfKind(1);
            // The number of draws is part of the lockstep sequence, whatever kind comes of them.
            const int32_t draws = plants <= 1 ? 3 : plants == 2 ? 2 : 1;
            int32_t last = 0;
            for (int32_t i = 0; i < draws; ++i)
                last = GameRandom();
            // Only the last draw counts. Kind 4 needs an odd draw, race 1 and at least one plant
            // of kind 1 already standing; otherwise it is another kind 1.
            const int32_t kind = ((last & 1) && race == 1) ? (plants < 1 ? 1 : 4) : 1;
            // The consumer's cell is passed as the site, so the new source is wanted near the
            // building that lacks power. The loop goes on, so several consumers can each bring a
            // task.
            AddBuildTask(kind, -1, building->GetCellX(), building->GetCellY(), kPriority);
        }
        return;
    }
    if (race != 3)
        return;
    int32_t produced = 0, storage = 0, need = 0;
    for (CObjectHolder& held : buildings) {
        auto* building = dynamic_cast<CBuilding*>(held.Get());
        if (!building)
            continue;
        if (IsPowerProducer(building->buildingType)) {
            produced += building->GetPowerOutput();
            // Add-ons are not part of the plant's own output and are summed apart, dead ones left
            // out.
            for (CRefPersistentObject* entry : building->addOns)
                if (auto* addOn = dynamic_cast<CBuilding*>(entry); addOn && IsLive(addOn))
                    produced += addOn->GetPowerOutput();
        } else if (building->buildingType == 4) {
            storage += RecordWord(*building, kBuildingWordAccumulatorCapacity);
        } else {
            need += RecordWord(*building, kBuildingWordPowerNeed);
        }
    }
    if (storage < need)
        AddBuildTask(5, -1, -1, -1, kPriority);
    // Production has to exceed twice the need: with a need of 50, an output of 100 still asks for
    // more and 101 does not.
    if (need * 2 < produced)
        return;
    // Walks the plants by serial up to the first gap and fills the earliest one with fewer than
    // seven add-ons, so plants are completed one after another.
    for (uint32_t serial = 0; serial <= 0xFFFF; ++serial) {
        CBuilding* plant = FindBuildingByKey(kPowerPlantKey + serial);
        if (!plant)
            break;
        if (plant->GetAddOnCount() <= 6) {
            AddAddOnTask(kPowerPlantKey + serial, 7, kPriority);
            status &= ~uint32_t(kAIPowerEnough);
            return;
        }
    }
    // The plants reached are full, so a new one is planned. Both tasks carry the same unused key,
    // which ties the seven add-ons to the plant that is yet to be built.
    const uint32_t key = FirstFreeKey(1);
    AddAddOnTask(key, 7, kPriority);
    AddBuildTask(1, int32_t(key), -1, -1, kPriority);
    status &= ~uint32_t(kAIPowerEnough);
}

void CAIPlayer::ManageLongRangeWeapons()
{
    LogAIStep(*this, "LongRangeWeapons");
    if ((features & kAILongRangeWeapons) == 0 || !IsKindBuildable(23))
        return;
    const int32_t count = CountBuildingsOfKind(23);
    // Race 3 goes up to four separate buildings. The others keep one building and bring it to four
    // add-ons instead.
    if (GetRace() == 3) {
        if (count <= 3)
            AddBuildTask(23);
        return;
    }
    if (count == 0) {
        AddBuildTask(23);
        return;
    }
    if (CBuilding* first = FindBuildingByKey(kAiEconomyLongRangeKey); first && first->GetAddOnCount() <= 3)
        AddAddOnTask(kAiEconomyLongRangeKey, 4, 0);
}

void CAIPlayer::ManageFactories()
{
    LogAIStep(*this, "Factories");
    if (features & kAIGroundFactories) {
        const int32_t e13 = EnemyCount(13), e11 = EnemyCount(11);
        // At most two of the enemy's kind 13 count: 3 of kind 13 and 1 of kind 11 make a need of
        // 3. A result of 0, with or without an enemy, becomes 1 below.
        const int32_t enemyNeed = e13 >= 0 ? std::min(e13, 2) + e11 : 0;
        const int32_t need = enemyNeed != 0 ? enemyNeed : 1;
        if (CountBuildingsOfKind(11) + CountBuildingsOfKind(13) < need) {
            AddBuildTask(13);
            AddBuildTask(11);
        }
    }
    if (features & kAIFlyingFactories) {
        const int32_t e13 = EnemyCount(13), e12 = EnemyCount(12);
        // The enemy's sum is matched from 2 upwards and 2 is the floor otherwise. Kind 13 counts
        // here as well as in the ground check, so one such factory serves both needs.
        const int32_t need = e13 >= 0 && e13 + e12 > 1 ? e13 + e12 : 2;
        if (CountBuildingsOfKind(12) + CountBuildingsOfKind(13) < need) {
            AddBuildTask(13);
            AddBuildTask(12);
        }
    }
    // There is no minimum here: without a known enemy, or with one that has no kind 14, none is
    // asked for.
    if (features & kAIWaterFactories)
        if (const int32_t e14 = EnemyCount(14); e14 >= 0 && CountBuildingsOfKind(14) < e14)
            AddBuildTask(14);
}
