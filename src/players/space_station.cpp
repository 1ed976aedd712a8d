// A side's space station logistics: carriers fetch goods from the side's buildings on every world, wait out
// the flight to the station's world and unload there one at a time; the station's shuttle takes full loads to
// orbit, and every so many deliveries the side is shown a video. Also the transporter between the base world
// and the mission worlds, and the campaign's shipments of money to orbit.
#include "buildings/building.h"
#include "objectclasses/projectile_services.h"
#include "objectclasses/service_craft_services.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kWordCraftSpeed = 31;
constexpr int kWordCarrierKind = 33;
constexpr int kWordClearance = 34;
constexpr int kWordVideoPeriod = 35;
// Limit for carriersActive: with five carriers under way, the next building goes to the waiting
// list.
constexpr int32_t kMaxCarriers = 5;
constexpr int32_t kShipmentStep = 2000;
constexpr uint16_t kCallTransporter = 274;

int32_t SpaceStationTypeWord(const CGameObject* object, int n)
{
    return object && object->GetTypeRecord() ? object->GetTypeRecord()->Word(n) : 0;
}

// Gives -1 for a null object or one without a part, so callers must check the range 0 to 3 before
// using the result as an index.
int32_t WorldIndexOfObject(CGameObject* object)
{
    CWorldPlayer* part = object ? object->GetPlayer() : nullptr;
    return part ? part->worldIndex : -1;
}

bool SpaceStationIsOnMap(const CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay) != 0;
}

bool Contains(CObjectArray* list, const CGameObject* object)
{
    if (!list)
        return false;
    // Dead entries go first, so a match can only be with an entry that is still alive.
    DropDeadObjects(*list);
    return FindObject(*list, object) >= 0;
}

// The craft takes over the building's player mask, so that it is seen as the building is.
void TakeMaskOf(CGameObject& craft, CGameObject& building)
{
    auto* mapCraft = dynamic_cast<CMapObject*>(&craft);
    auto* mapBuilding = dynamic_cast<CMapObject*>(&building);
    if (mapCraft && mapBuilding)
        mapCraft->SetVisibilityMask(mapBuilding->GetVisibilityMask());
}

// Runs with the session's current world switched to the part's, and restores it.
template <class Work> void OnStationWorldOf(CWorldPlayer* part, Work&& work)
{
    // A null part or one without a world leaves the current world as it is. An early return inside
    // the work leaves just the lambda, so the former world is still restored afterwards.
    SessionTables& session = GetSessionTables();
    CWorld* remembered = session.currentWorld;
    if (part && part->world)
        session.currentWorld = part->world;
    work();
    session.currentWorld = remembered;
}

void CheckStock(CGameObject* station)
{
    if (auto* building = dynamic_cast<CBuilding*>(station))
        building->CheckStockDispatch();
}

} // namespace

void CPlayer::SetSpaceStation(CGameObject* station)
{
    // The new station is referenced before the old one is released; setting the same station again
    // therefore cannot drop its last reference.
    if (station)
        station->AddRef();
    if (CGameObject* old = std::exchange(spaceStation, station))
        old->Release();
}

void CPlayer::ClearSpaceStation(CGameObject* station)
{
    // A station that has already been replaced is ignored, so its late removal does not clear its
    // successor.
    if (spaceStation == station && station) {
        spaceStation->Release();
        spaceStation = nullptr;
    }
}

// Books the change under the world the object's part belongs to at this moment, so the order of
// this call and a change of part matters. Objects without a world in the range 0 to 3 are not
// counted.
void CPlayer::CountCarrier(CGameObject* craft, int32_t change)
{
    const int32_t w = WorldIndexOfObject(craft);
    if (w >= 0 && w < 4)
        carriersPerWorld[w] += change;
}

// A building holds at most one place: while it waits or is being served, further requests are
// dropped. SendCarrier does not repeat this check.
void CPlayer::RequestCarrier(CGameObject* building)
{
    if (!building || Contains(waitingForCarrier, building) || Contains(servedByCarrier, building))
        return;
    SendCarrier(building);
}

void CPlayer::SendCarrier(CGameObject* building)
{
    if (!spaceStation || !building)
        return;
    if (carriersActive >= kMaxCarriers) {
        AppendToOptional(waitingForCarrier, building);
        return;
    }
    CWorldPlayer* part = building->GetPlayer();
    OnStationWorldOf(part, [&] {
        // The carrier's type comes from the building's own type record, so different building
        // types can call different carriers.
        CGameObject* carrier = CreateObjectOfType(SpaceStationTypeWord(building, kBuildingWordCarrierType), part, true);
        if (!carrier)
            return; // no carrier could be made: the building is not counted as served
        ++carriersActive;
        CountCarrier(building, 1);
        AppendToOptional(servedByCarrier, building);
        TakeMaskOf(*carrier, *building);
        DockCarrier(*carrier, *building);
        // Gives up this function's own reference once the carrier has been docked.
        carrier->Release();
    });
}

// Ends the visit to the source building. A loaded carrier moves to the station's part and waits
// out the flight in idleCarriers; an empty one, or one whose side has no station, gives its place
// to the next waiting building.
void CPlayer::OnCarrierUnloaded(CGameObject* carrier, CGameObject* building, int32_t loaded)
{
    if (!carrier)
        return;
    if (building)
        RemoveFromOptional(servedByCarrier, building, true);
    // This must come before SetCraftWorldPlayer, because CountCarrier looks up the carrier's
    // present part and would otherwise lower the station world's count.
    CountCarrier(carrier, -1);
    if (loaded && spaceStation) {
        SetCraftWorldPlayer(*carrier, spaceStation->GetPlayer());
        AppendToOptional(idleCarriers, carrier);
        // Without a source building the travel time is 0.
        StartCarrierTransit(*carrier, GetTravelTime(spaceStation, building));
        // The building has just left servedByCarrier, so a new request from it is accepted again
        // at once.
        if (auto* source = dynamic_cast<CBuilding*>(building); source && SpaceStationIsOnMap(source))
            source->CheckCarrierRequest();
        // carriersActive stays unchanged here, since the carrier is still under way;
        // OnCarrierFinished lowers it after the unloading at the station.
        return;
    }
    --carriersActive;
    ServeNextWaiting();
}

// Moves carriers from the idle list to the station. At most one gets through per call, because the
// first one marks the station busy and the others stay in the list until it is free again.
void CPlayer::DispatchIdleCarriers()
{
    if (!idleCarriers)
        return;
    DropDeadObjects(*idleCarriers);
    for (int32_t i = 0; idleCarriers && i < idleCarriers->GetSize();) {
        auto* carrier = static_cast<CGameObject*>((*idleCarriers)[i]);
        // Tick stands first in the condition, so the carriers in the list are ticked even while
        // the station is busy or absent. Swapping the tests would stop their ticks during that
        // time.
        if (carrier->Tick(0) == 0 || stationCarrierBusy || !spaceStation) {
            ++i;
            continue;
        }
        stationCarrierBusy = 1;
        // This reference keeps the carrier alive between its removal from the list and the end of
        // docking.
        carrier->AddRef();
        // The index is not advanced, since the next carrier moves into the freed slot.
        RemoveObjectAt(*idleCarriers, i);
        CGameObject* station = spaceStation;
        OnStationWorldOf(station->GetPlayer(), [&] {
            SetCraftWorldPlayer(*carrier, station->GetPlayer());
            // The carrier now counts for the station's world; OnCarrierFinished takes it off
            // again.
            CountCarrier(station, 1);
            TakeMaskOf(*carrier, *station);
            DockCarrier(*carrier, *station);
        });
        carrier->Release();
    }
    if (idleCarriers && idleCarriers->IsEmpty())
        FreeOptional(idleCarriers);
}

// Frees two things at once: a place under the carrier limit for a waiting building, and the
// station itself for the next idle carrier.
void CPlayer::OnCarrierFinished(CGameObject* carrier)
{
    --carriersActive;
    CountCarrier(carrier, -1);
    stationCarrierBusy = 0;
    ServeNextWaiting();
}

// Works from the front of the list, discards buildings that are dead or off the map, and stops
// after the first usable one, since a caller has freed just one place.
void CPlayer::ServeNextWaiting()
{
    while (waitingForCarrier && !waitingForCarrier->IsEmpty()) {
        auto* building = dynamic_cast<CGameObject*>((*waitingForCarrier)[0]);
        const bool onMap = IsLive(building) && SpaceStationIsOnMap(building);
        if (building)
            building->AddRef();
        // The entry is removed before SendCarrier runs. If the limit is still reached, SendCarrier
        // appends the building again, which puts it at the end of the list.
        RemoveObjectAt(*waitingForCarrier, 0);
        if (waitingForCarrier->IsEmpty())
            FreeOptional(waitingForCarrier);
        if (onMap)
            SendCarrier(building);
        if (building)
            building->Release();
        if (onMap)
            return;
    }
}

void CPlayer::OnStationStockReady(CGameObject*)
{
    MakeStationShuttle();
}

void CPlayer::MakeStationShuttle()
{
    // One shuttle at a time: the flag stays set until AddOrbitDelivery or the removal of the
    // shuttle clears it.
    if (stationCarrierMade || !spaceStation)
        return;
    stationCarrierMade = 1;
    CGameObject* station = spaceStation;
    OnStationWorldOf(station->GetPlayer(), [&] {
        CGameObject* shuttle =
            CreateObjectOfType(SpaceStationTypeWord(station, kBuildingWordCarrierType), station->GetPlayer(), true);
        if (!shuttle)
            return;
        TakeMaskOf(*shuttle, *station);
        DockCarrier(*shuttle, *station);
        shuttle->Release();
    });
}

void CPlayer::AddOrbitDelivery(CGameObject* craft)
{
    if (!craft)
        return;
    moneySentToOrbit += GetCraftLoad(*craft);
    ++orbitDeliveries;
    // Cleared before the stock check, because MakeStationShuttle refuses while the flag is set and
    // a check that finds enough stock could then not start the next shuttle.
    stationCarrierMade = 0;
    if (spaceStation)
        CheckStock(spaceStation);
    PlayOrbitVideo(craft);
}

void CPlayer::PlayOrbitVideo(CGameObject* craft)
{
    const int32_t period = SpaceStationTypeWord(craft, kWordVideoPeriod);
    // The first video comes after half a period, later ones a full period apart. With a period of
    // 10 they fall due at deliveries 5, 15 and 25.
    if (deliveriesAtLastVideo == 0 ? orbitDeliveries < period / 2 : orbitDeliveries - deliveriesAtLastVideo < period)
        return;
    // The mark is set before the video is looked up, so a missing video is not tried again until
    // another period has passed.
    deliveriesAtLastVideo = orbitDeliveries;
    const int32_t section = ParDatabase().GetSpecialValue(16);
    if (section == -1 || race < 1)
        return;
    // The high half of the special value selects the section and the low half is replaced by race
    // - 1, so race 2 reads entry 1.
    const CRecordField* videos =
        ParDatabase().GetRecord(int32_t((uint32_t(section) & 0xFFFF0000u) | uint32_t(race - 1)));
    // The index runs from 0 to 4 and reads text fields 1 to 5. After the fifth video it stands at
    // 5 and no more are shown.
    if (!videos || nextOrbitVideo > 4 || nextOrbitVideo < 0)
        return;
    const char* name = videos->GetText(nextOrbitVideo + 1);
    if (!name || !*name)
        return;
    ++nextOrbitVideo;
    // The first part that has notifications plays the video, so it is shown once and not once per
    // world.
    for (CWorldPlayer* part : worldPlayers)
        if (CPlayerNotifications* notifications = part ? part->Notifications() : nullptr) {
            notifications->PlayNamedVideo(name);
            return;
        }
}

// Repairs the side's bookkeeping when a craft goes away, according to its class: site counts for
// builders, a replacement for the transporter, and counters, lists and flags for carriers and
// shuttles.
void CPlayer::OnServiceCraftRemoved(CGameObject* craft)
{
    if (!craft)
        return;
    const uint32_t classId = craft->GetClassId();
    if (classId == kFlyingBuilderClass) {
        --sitesInProgress;
        const int32_t w = WorldIndexOfObject(craft);
        if (w >= 0 && w < 4)
            --sitesPerWorld[w];
        return;
    }
    if (classId == kTransporterClass) {
        if (craft != transporter)
            return;
        // The old transporter is released and cleared before CreateTransporter is called, so the
        // side has none while its successor is made at the base world's transport centre.
        transporter->Release();
        transporter = nullptr;
        for (CWorldPlayer* part : worldPlayers)
            if (part && part->worldRole == 1 && part->transportCenter) {
                part->CreateTransporter(part->transportCenter);
                break;
            }
        return;
    }
    if (classId != kCarrierClass)
        return;
    const int32_t state = GetCraftState(*craft);
    switch (SpaceStationTypeWord(craft, kWordCarrierKind)) {
    case 1: {
        // The place is given back first, so that SendCarrier below can use it for a replacement.
        --carriersActive;
        CountCarrier(craft, -1);
        CGameObject* building = GetCraftDockBuilding(*craft);
        if (state == kCarrierDescendingToBase || state == kCarrierOnBase || state == kCarrierClimbingFromBase) {
            if (building) {
                // The reference keeps the building alive once servedByCarrier has let go of it.
                // The removal comes before SendCarrier, which enters the building in that list
                // again.
                building->AddRef();
                RemoveFromOptional(servedByCarrier, building, true);
                if (state != kCarrierClimbingFromBase)
                    SendCarrier(building);
                building->Release();
            }
        } else if (state == kCarrierDescendingToBuilding || state == kCarrierClimbingFromBuilding || state == kCarrierOnBuilding) {
            // The carrier went away while occupying the station, so the station is opened for the
            // next idle one.
            stationCarrierBusy = 0;
        } else {
            ServeNextWaiting();
        }
        break;
    }
    case 2:
        CheckStock(spaceStation);
        break;
    case 3:
    case 4:
        // The flag must be cleared first, or MakeStationShuttle would return at once. A shuttle
        // lost in one of the three states below is replaced directly; in other states the stock
        // check decides.
        stationCarrierMade = 0;
        if (state == kCarrierDescendingToBuilding || state == kCarrierOnBuilding || state == kCarrierDepartureAnimation)
            MakeStationShuttle();
        else
            CheckStock(spaceStation);
        break;
    default:
        break;
    }
}

void CPlayer::SetTransporter(CGameObject* object)
{
    if (object)
        object->AddRef();
    if (CGameObject* old = std::exchange(transporter, object))
        old->Release();
}

// Gives 0 when the transporter belongs to the building's own part. During take-off it counts as
// away unless it is heading for that part; in transit it does not count as away.
int32_t CPlayer::IsTransporterAway(CGameObject* building)
{
    if (!transporter || !building || transporter->GetPlayer() == building->GetPlayer())
        return 0;
    switch (GetCraftState(*transporter)) {
    case kTransporterTakingOff:
        return GetTransporterDestination(*transporter) == building->GetPlayer() ? 0 : 1;
    case kTransporterLanding:
    case kTransporterLanded:
    case kTransporterUnloading:
    case kTransporterPause:
        return 1;
    default:
        return 0;
    }
}

void CPlayer::CallTransporter(CGameObject* building)
{
    auto* craft = dynamic_cast<CActive*>(transporter);
    if (!craft || !building)
        return;
    const int32_t w = WorldIndexOfObject(building);
    COrder* order = COrder::COrderWithCode(kCallTransporter);
    // The order carries the world index, for example 2, or 255 if the building's part has no valid
    // index or its world is not the session's world in that slot. An index of 0 or more also
    // proves that the part exists, so its world can be read.
    order->args[0] = uint8_t(w >= 0 && w < 4 && building->GetPlayer()->world == GetSessionTables().worlds[w] ? w : 255);
    craft->ReceiveOrder(order);
    order->Release();
}

int32_t CPlayer::IsTransporterAt(CGameObject* building)
{
    auto* centre = dynamic_cast<CBuilding*>(building);
    if (!transporter || !centre)
        return 0;
    // In flight the destination decides, and the flag picks the current centre on that world.
    // While landing the position decides. Other states, landed included, give 0.
    const int32_t state = GetCraftState(*transporter);
    if (state == kTransporterInTransit || state == kTransporterTakingOff)
        return GetTransporterDestination(*transporter) == centre->GetPlayer() && centre->isCurrentTransportCentre ? 1
                                                                                                                  : 0;
    if (state == kTransporterLanding && transporter->GetPlayer() == centre->GetPlayer()) {
        CPoint3 exit;
        uint8_t direction = 0;
        centre->GetExitPoint(exit, direction);
        // Positions are compared without their low eight bits, so 0x1234 and 0x12FF count as the
        // same place.
        return (transporter->position.x >> 8) == (exit.x >> 8) && (transporter->position.y >> 8) == (exit.y >> 8) ? 1
                                                                                                                  : 0;
    }
    return 0;
}

int32_t CPlayer::GetTransporterArrivalTime(CGameObject* building)
{
    if (!transporter || !building)
        return 0;
    // A type without a speed would never arrive; its times count as none rather than dividing by zero.
    const int32_t speed = SpaceStationTypeWord(transporter, kWordCraftSpeed);
    if (speed <= 0)
        return 0;
    const int32_t clearance = SpaceStationTypeWord(transporter, kWordClearance);
    const int32_t ground = HeightGrid.Get(building->position.x >> 8, building->position.y >> 8);
    const int32_t height = transporter->position.z;
    const int32_t cruise = GetTransporterCruiseHeight(*transporter);
    const int32_t state = GetCraftState(*transporter);
    // Once landing has begun just the remaining height matters, so neither flight nor full descent
    // is added.
    if (state == kTransporterLanding)
        return (height - cruise) / speed;
    // Ground below 3840 counts as if it were 3840, where both formulas agree. With clearance 96
    // and speed 40, low ground gives 4000 / 40 = 100, and ground at 4340 gives 3500 / 40 = 87.
    const int32_t descent = ground < 3840 ? (4096 - clearance) / speed : (7936 - clearance - ground) / speed;
    if (state == kTransporterInTransit)
        return descent + GetTransporterCountdown(*transporter);
    // Before the flight, the time is the climb to cruise height, the travel between the worlds and
    // the descent together.
    return descent + (cruise - height) / speed + GetTravelTime(transporter, building);
}

int32_t CPlayer::GetTravelTime(CGameObject* a, CGameObject* b)
{
    const int32_t i = WorldIndexOfObject(a), k = WorldIndexOfObject(b);
    // An object without a world, or with an index outside 0 to 3, gives 0, which callers cannot
    // tell from a journey that takes no time.
    if (i < 0 || k < 0 || i > 3 || k > 3)
        return 0;
    return CampaignTravelTime(i, k);
}

// Role 0 marks the main world, role 1 the base world and role 2 a mission world. The first part
// with the role is returned, or null if there is none.
CWorldPlayer* CPlayer::GetMainWorldPlayer() const
{
    for (CWorldPlayer* part : worldPlayers)
        if (part && part->worldRole == 0)
            return part;
    return nullptr;
}

CWorldPlayer* CPlayer::GetBaseWorldPlayer() const
{
    for (CWorldPlayer* part : worldPlayers)
        if (part && part->worldRole == 1)
            return part;
    return nullptr;
}

bool CPlayer::IsWorldAvailable(int32_t worldIndex) const
{
    // Both a part on the world and its bit in the campaign's mask are needed; world 2 tests the
    // bit with value 4.
    return GetWorldPlayer(worldIndex) && (GetCampaignState().availableWorlds & (1u << worldIndex)) != 0;
}

void CPlayer::CollectAvailableMissionWorlds(std::vector<CWorldPlayer*>& list) const
{
    // The caller's list is emptied first, then filled in the order of the world indices.
    list.clear();
    for (int32_t w = 0; w < 4; ++w)
        if (worldPlayers[w] && worldPlayers[w]->worldRole == 2 && IsWorldAvailable(w))
            list.push_back(worldPlayers[w]);
}

void CPlayer::SendMoneyToOrbit()
{
    CWorldPlayer* part = worldPlayers[0];
    int32_t amount = 0;
    // GetIncomePotential fills in the amount to ship, so it has to succeed before the shipment
    // below can be made.
    if (kind != 1 || !part || !part->GetIncomePotential(amount) || !part->AreOpponentsGone())
        return;
    int32_t n = 0;
    switch (race) {
    case 1:
        // The smaller count sets the pace: four units with two working bases give n = 2.
        n = std::min(part->CountUsableUnits4C00101(), part->CountWorkingTransportBases());
        break;
    case 2:
        n = std::min({part->CountUsableUnits10C00101(), part->CountWorkingMines(), part->CountWorkingTransportBases()});
        break;
    case 3:
        n = part->CountWorkingTransportBases();
        break;
    default:
        break;
    }
    // More working equipment shortens the period: n = 3 gives 200 ticks, n = 4 gives 150, and none
    // gives the full 600.
    const int32_t period = n > 0 ? 600 / n : 600;
    // The countdown starts at a whole period, so the first instalment is not sent at once.
    orbitShipments.items.push_back(OrbitShipment{amount, kShipmentStep, period, period});
}

void CPlayer::TickOrbitShipments()
{
    auto& items = orbitShipments.items;
    for (size_t i = 0; i < items.size();) {
        OrbitShipment& shipment = items[i];
        if (--shipment.countdown >= 1) {
            ++i;
            continue;
        }
        // The countdown restarts before the station is checked. A missing or inactive station
        // therefore delays the instalment by a period, but the amount stays whole.
        shipment.countdown = shipment.period;
        auto* station = dynamic_cast<CBuilding*>(spaceStation);
        if (!station || !station->active) {
            ++i;
            continue;
        }
        // An amount of 5000 with a step of 2000 leaves in parts of 2000, 2000 and 1000; the last
        // part equals what remains, so the entry is erased.
        const int32_t part = std::min(shipment.step, shipment.amount);
        const bool rest = part == shipment.amount;
        // Erasing invalidates the shipment reference, which is why the part and the flag are
        // worked out beforehand. The index stays, as the next entry moves into this place.
        if (rest)
            items.erase(items.begin() + std::ptrdiff_t(i));
        else
            shipment.amount -= shipment.step;
        // Adding stock may dispatch the shuttle, which calls back into the side: the shipment is settled first.
        station->AddStock(part);
        if (!rest)
            ++i;
    }
}

// Sums what the running shipments still have to deliver, so the result falls with each instalment;
// moneySentToOrbit is not included.
int32_t CPlayer::GetMoneySentToOrbit() const
{
    int32_t sum = 0;
    for (const OrbitShipment& shipment : orbitShipments.items)
        sum += shipment.amount;
    return sum;
}
