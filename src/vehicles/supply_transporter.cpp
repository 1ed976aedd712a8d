/*
 * Runs a unit that loads goods at a supply centre and brings them to a list of clients. The load
 * command turns the unit at its home point, waits there and lets the centre dispatch it, which
 * fills the list; StartRoute then puts the list in order of distance. The deliver command turns it
 * at the current client, plays the lowering frames, waits, hands over and lifts again. Both
 * commands share the first states, with serviceMode telling them apart, and currentIndex marks the
 * client being served. A request that was not served goes back to the centre or the player.
 */
#include "vehicles/supply_transporter.h"

#include "buildings/building.h"
#include "buildings/building_passages.h"
#include "foundation/class_registry.h"
#include "objectclasses/supply_vehicle_services.h"
#include "objectclasses/weapon.h"
#include "objects/map_object.h"
#include "objects/mode_table.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/sapper_vehicle.h"
#include "world/world_grids.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

REGISTER_CLASS(CVehicle1C00101, CVehicle1C00101::kClassId);

namespace {

constexpr uint8_t kSupplyKindBit = 0x10;
constexpr int kSupplyTransporterActionFrame = 2;
// The word numbers index type records, and each class numbers its own: word 52 is the lowered
// frame of this unit but the capacity of a sapper.
constexpr int kSupplyTransporterCapacityWord = 49;
constexpr int kSupplyTransporterLowerToWord = 51;
constexpr int kSupplyTransporterLoweredFrameWord = 52;
constexpr int kSupplyTransporterLiftToWord = 53;
constexpr int kSapperCapacityWord = 52;
constexpr int kWeaponCapacityWord = 34;
constexpr uint32_t kSupplyTransporterBuildingKind = 0x10101;
constexpr uint32_t kSapperKind = 0x8C00101;
constexpr uint32_t kWeaponKind = 0x102;
constexpr uint32_t kPlaced = kGameObjectInPlay | kGameObjectOnMap;
constexpr int32_t kSiloBuildingType = 20;
constexpr int32_t kHomeWaitTicks = 40;
constexpr int32_t kHandOverTicks = 30;
constexpr int32_t kFlyerServeHeight = 48;
// Three cells of 256 position units each.
constexpr int32_t kHoldReach = 768;

bool SupplyTransporterIs(const CGameObject* object, uint32_t kind)
{
    // Every bit of the kind must be in the class id, and further bits do no harm: 0x30101 also
    // counts as kind 0x10101.
    return object && (object->GetClassId() & kind) == kind;
}

bool IsPlaced(const CGameObject* object)
{
    return object && (object->flags & kPlaced) == kPlaced;
}

bool LivesOn(CGameObject* object, const CWorld* world)
{
    // Ownership decides: an object without a player lives on no world, so ForgetObject keeps its
    // reference.
    CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
    return owner && owner->GetWorld() == world;
}

int32_t OctagonalDistance(int32_t dx, int32_t dy)
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    // The longer side plus half the shorter approximates the straight distance without a root: 300
    // and -100 give 300 + 50 = 350.
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// Where the object's mesh point 0 stands (its own position for objects without one).
CPoint3 MeshPoint0(CGameObject& object)
{
    CPoint3 point = object.position;
    if (auto* active = dynamic_cast<CActive*>(&object)) {
        uint8_t direction = 0;
        active->GetMeshPointPosition(point, direction);
    }
    return point;
}

// One point shared by all units: GetTargetPointX fills it, GetTargetPointY and GetTargetPointZ
// only read it. The three must be called in that order for one unit, with no call for another unit
// in between.
CPoint3& SharedTargetPoint()
{
    static CPoint3 point;
    return point;
}

void SupplyTransporterWritePoint(CStream& stream, const CPoint3& p)
{
    stream.WriteU16(p.x).WriteU16(p.y).WriteU16(p.z);
}

void SupplyTransporterReadPoint(CStream& stream, CPoint3& p)
{
    stream.ReadU16(p.x).ReadU16(p.y).ReadU16(p.z);
    if (!StreamOk(stream))
        FailStream(stream);
}

template <class T> void Drop(T*& object)
{
    // The pointer is cleared before the release, so code that the release sets off finds null and
    // not a dying object.
    ReleaseRef(std::exchange(object, nullptr));
}

} // namespace

// ---- the delivery list ----

void CSupplyEntryArray::Add(const SupplyEntry& entry)
{
    // The list holds a reference of its own to each target, given up by ReleaseTarget or Clear.
    if (entry.target)
        entry.target->AddRef();
    entries_.push_back(entry);
}

void CSupplyEntryArray::MoveTo(int32_t from, int32_t to)
{
    // Needs from >= to. The entries between move up by one and keep their order: MoveTo(3, 1)
    // turns A B C D into A D B C.
    std::rotate(entries_.begin() + to, entries_.begin() + from, entries_.begin() + from + 1);
}

void CSupplyEntryArray::ReleaseTarget(int32_t i)
{
    // The entry itself stays with a null target, so currentIndex and the other indices remain
    // valid.
    Drop(entries_[size_t(i)].target);
}

void CSupplyEntryArray::Clear()
{
    // Releasing may reach back into this list; empty it first.
    std::vector<SupplyEntry> old;
    old.swap(entries_);
    for (SupplyEntry& entry : old)
        Drop(entry.target);
}

void CSupplyEntryArray::Save(CStream& stream) const
{
    // Load reads these values in the same order; a change here needs the same change there.
    stream.WriteU32(uint32_t(entries_.size())).WriteI32(growBy);
    for (const SupplyEntry& entry : entries_) {
        WriteObjectRef(stream, entry.target);
        stream.WriteI32(entry.priority).WriteI32(entry.requestValue);
        stream.WriteU32(uint32_t(entry.records.items.size())).WriteI32(entry.records.growBy);
        for (const SupplyRecord& record : entry.records.items) {
            stream.WriteI32(record.slotCode);
            WriteTypeName(stream, record.supplyType);
            stream.WriteI32(record.amount);
        }
    }
}

bool CSupplyEntryArray::Load(CStream& stream)
{
    Clear();
    uint32_t count = 0;
    int32_t step = -1;
    stream.ReadU32(count).ReadI32(step);
    // An entry takes at least a reference, two values and an empty record list.
    if (!StreamOk(stream) || !stream.CheckReadCount(count, 20, kMaxLoadedArraySize))
        return false;
    // A stored step of -1 leaves the present growth step as it is.
    if (step != -1)
        growBy = step;
    for (uint32_t i = 0; i < count; ++i) {
        SupplyEntry entry;
        ReadObjectRefAs(stream, entry.target);
        stream.ReadI32(entry.priority).ReadI32(entry.requestValue);
        uint32_t records = 0;
        int32_t recordStep = -1;
        stream.ReadU32(records).ReadI32(recordStep);
        // Pushed directly and not through Add, so no further reference is counted, and before the
        // record count is checked, so that Clear covers the target even if loading stops below.
        entries_.push_back(entry);
        if (!StreamOk(stream) || !stream.CheckReadCount(records, 12, kMaxLoadedArraySize))
            return false;
        if (recordStep != -1)
            entries_.back().records.growBy = recordStep;
        for (uint32_t r = 0; r < records; ++r) {
            SupplyRecord record;
            stream.ReadI32(record.slotCode);
            ReadTypeName(stream, record.supplyType);
            stream.ReadI32(record.amount);
            if (!StreamOk(stream))
                return false;
            // The slot code indexes the unit's four equipment slots when the record is delivered.
            if (record.slotCode < -1 || record.slotCode > 7)
                continue;
            // A record left out for its slot code has been read in full by now, so the stream
            // still stands at the next record.
            entries_.back().records.items.push_back(record);
        }
    }
    return StreamOk(stream);
}

// ---- the vehicle ----

CVehicle1C00101::CVehicle1C00101()
{
    equipmentFlags = uint8_t(equipmentFlags | kSupplyKindBit);
}

CVehicle1C00101::~CVehicle1C00101()
{
    // Only references are given up here. Returning requests and leaving the home's list of
    // suppliers is done earlier, by RemoveFromMap or ChangePlayer.
    deliveries.Clear();
    Drop(loadingCentre);
    Drop(homeCentre);
}

int32_t CVehicle1C00101::Word(int n) const
{
    // Without a type record every word is 0, so the capacity is 0 too and AddDelivery refuses any
    // positive load.
    return typeRecord ? typeRecord->Word(n) : 0;
}

int32_t CVehicle1C00101::FrameCount() const
{
    // At least one frame is reported, so that frame 0 is valid even without a mesh.
    const int32_t frames = mesh ? mesh->actionFrames : 0;
    return frames == 0 ? 1 : frames;
}

void CVehicle1C00101::MoveFrame()
{
    const int32_t frame = animation[kSupplyTransporterActionFrame] + frameStep;
    // A step out of range leaves the frame where it is. The caller counts framesLeft down all the
    // same, so the state still comes to its end.
    if (frame >= 0 && frame < FrameCount())
        animation[kSupplyTransporterActionFrame] = uint8_t(frame);
}

void CVehicle1C00101::StartLifting()
{
    // Counts from the present frame, so lifting can start in the middle of lowering. With lowered
    // frame 10 and lift-to frame 0, a start at frame 4 runs 4 frames backwards; with lift-to frame
    // 19 it runs 15 frames forwards.
    const int32_t frame = animation[kSupplyTransporterActionFrame];
    if (Word(kSupplyTransporterLoweredFrameWord) < Word(kSupplyTransporterLiftToWord)) {
        frameStep = 1;
        framesLeft = Word(kSupplyTransporterLiftToWord) - frame;
    } else {
        frameStep = -1;
        framesLeft = frame - Word(kSupplyTransporterLiftToWord);
    }
}

void CVehicle1C00101::ReleaseLoadingCentre()
{
    Drop(loadingCentre);
}

void CVehicle1C00101::LeaveHome()
{
    // The home strikes the unit off its list while the reference still keeps the building alive.
    if (auto* home = dynamic_cast<CBuilding*>(homeCentre))
        home->RemoveSupplier(this);
    Drop(homeCentre);
}

void CVehicle1C00101::Detach()
{
    // References are dropped without telling the home and without giving requests back, unlike in
    // RemoveFromMap.
    Drop(homeCentre);
    Drop(loadingCentre);
    deliveries.Clear();
    currentIndex = -1;
    CVehicle::Detach();
}

void CVehicle1C00101::ForgetObject(CWorld* world)
{
    CVehicle::ForgetObject(world);
    if (LivesOn(homeCentre, world))
        Drop(homeCentre);
    if (LivesOn(loadingCentre, world))
        Drop(loadingCentre);
    // The entries stay in place with a null target; IsCurrentTargetGone then reports such a client
    // as gone.
    for (int32_t i = 0; i < deliveries.GetSize(); ++i)
        if (LivesOn(deliveries[i].target, world))
            deliveries.ReleaseTarget(i);
    // With no client left in any entry the route is over.
    if (!HasClients())
        currentIndex = -1;
}

void CVehicle1C00101::RemoveFromMap(int32_t mode)
{
    // Keeps the unit alive to the end of this method, as the calls below may give up the last
    // other reference to it.
    AddRef();
    // Mode 1 keeps the deliveries and the home; in every other mode both are given back while the
    // unit still has its player.
    if (mode != 1) {
        ReturnDeliveries();
        LeaveHome();
    }
    CVehicle::RemoveFromMap(mode);
    Release();
}

void CVehicle1C00101::FillModeTable(CModeTable& table)
{
    CVehicle::FillModeTable(table);
    table.SetCounted(40, 36);
    table.SetCounted(41, 36);
}

void CVehicle1C00101::ChangePlayer(CWorldPlayer* newOwner)
{
    // Must come before the base changes the owner: GiveBackRequest may turn to the player, and
    // these requests belong to the old one.
    ReturnDeliveries();
    LeaveHome();
    CVehicle::ChangePlayer(newOwner);
}

void CVehicle1C00101::CutShort()
{
    // Each state gets the shortest way out that leaves nothing half done: waiting ends at once, a
    // turn is finished first, and lowered gear is lifted first. States not named here are already
    // on their way out or are not part of the service.
    switch (commandState) {
    case kSupplyStateFacing:
    case kSupplyStateWaitingAtHome:
        SetState(kSupplyStateEnd);
        break;
    case kSupplyStateTurning:
        SetState(kSupplyStateEndAfterMove);
        break;
    case kSupplyStateLowering:
    case kSupplyStateHandingOver:
        StartLifting();
        SetState(kSupplyStateLiftingThenEnd);
        break;
    case kSupplyStateLiftingThenFacing:
        // The lifting goes on with the frames it has left; only what follows it changes.
        SetState(kSupplyStateLiftingThenEnd);
        break;
    default:
        break;
    }
}

void CVehicle1C00101::StopCommand()
{
    CVehicle::StopCommand();
    CutShort();
    serviceMode = kSupplyModeNone;
    // Deliveries still in the list are kept. With the loading centre gone, GiveBackRequest will
    // pass them to the player.
    ReleaseLoadingCentre();
    LeaveHome();
}

// ---- home ----

CPoint3 CVehicle1C00101::ApproachPoint(CGameObject& object)
{
    // The object's own cell is the fallback when it is no map object or no adjacent cell is found.
    int32_t x = object.position.x >> 8, y = object.position.y >> 8;
    if (auto* mapObject = dynamic_cast<CMapObject*>(&object)) {
        const int32_t movement = GetMovementClass();
        const int32_t passKind = movement == 16 ? 2 : (movement == 0 ? 0 : 1);
        int32_t cell = -1;
        if (mapObject->FindAdjacentCell(position, passKind, -1, -1, cell)) {
            x = PackedCellX(cell);
            y = PackedCellY(cell);
        }
    }
    // The point is the middle of the cell: cell 5 gives 5 * 256 + 128 = 1408.
    CPoint3 point{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 2048};
    if ((object.position.z >> 13) == 0) {
        CPoint3 ground = point;
        point.z = uint16_t(GetTerrainHeight(ground));
    }
    return point;
}

int32_t CVehicle1C00101::SetHomeCentre(CGameObject* building)
{
    // Naming the present home again must not disturb the list of suppliers or a loading in
    // progress.
    if (building && building == homeCentre)
        return 1;
    auto* centre = dynamic_cast<CBuilding*>(building);
    // Only a supply centre on the same side as the unit will do; otherwise the old home stays and
    // 0 is returned.
    if (!centre || !SupplyTransporterIs(centre, kSupplyTransporterBuildingKind) || centre->buildingType != uint32_t(kSupplyCentreBuildingType) ||
        !centre->player || !player || centre->player->sideMask != player->sideMask)
        return 0;
    if (auto* old = dynamic_cast<CBuilding*>(homeCentre))
        old->RemoveSupplier(this);
    // The unit counts its own reference, which passes to homeCentre in the next line as the old
    // home's is released.
    centre->AddRef();
    ReleaseRef(std::exchange(homeCentre, centre));
    centre->AddSupplier(this);
    // A flyer takes the centre's exit cell. A ground unit takes a cell beside the building, with
    // the direction cut down to a step of an eighth: 0x5F & 0xE0 is 0x40.
    if (IsFlyer()) {
        centre->GetExitCell(homePoint, homeDirection);
    } else {
        homePoint = ApproachPoint(*centre);
        homeDirection = uint8_t(centre->GetDirectionFromCell(homePoint.x >> 8, homePoint.y >> 8) & 0xE0);
    }
    // Called for its side effect: it refreshes all of baseEntry for the new home.
    GetHomeEntryX();
    // Facing, turning and waiting are broken off, even if the turn was meant for a client.
    // Lowering, handing over and lifting run on.
    if (commandState == kSupplyStateFacing || commandState == kSupplyStateTurning)
        SetState(kSupplyStateEndAfterMove);
    else if (commandState == kSupplyStateWaitingAtHome)
        SetState(kSupplyStateEnd);
    return 1;
}

void CVehicle1C00101::LoseHome()
{
    // The building is not told, unlike in LeaveHome, and the script function runs when the home is
    // already null.
    Drop(homeCentre);
    CallScriptFunction(8);
}

void CVehicle1C00101::GetHomePoint(int32_t& x, int32_t& y, int32_t& layer)
{
    // Without a home the unit's own position becomes the home point, and it is stored, not just
    // returned.
    if (!homeCentre)
        homePoint = position;
    x = homePoint.x >> 8;
    y = homePoint.y >> 8;
    // A cell is 256 units wide and a layer 8192 units high, so a height of 9000 lies in layer 1.
    layer = homePoint.z >> 13;
}

int32_t CVehicle1C00101::GetHomeEntryX()
{
    // Fills all three values of baseEntry but returns only the x cell. Without a home they
    // describe the unit's own position.
    CPoint3 point = position;
    if (homeCentre)
        GetEntryPoint(*homeCentre, point);
    baseEntry[0] = point.x >> 8;
    baseEntry[1] = point.y >> 8;
    baseEntry[2] = (point.z >> 13) & 7;
    return baseEntry[0];
}

CGameObject* CVehicle1C00101::FindNearestSupplyCentre()
{
    return FindNearestOwnObject(kSupplyCentreBuildingType);
}

// ---- the delivery list, as the centre fills it ----

void CVehicle1C00101::GiveBackRequest(SupplyEntry& entry)
{
    if (!entry.target)
        return;
    // A loading centre still in play takes the request back into its own queue; failing that, the
    // player gets it. Either way it keeps its request value.
    if (auto* centre = dynamic_cast<CBuilding*>(loadingCentre); centre && (centre->flags & kGameObjectInPlay))
        centre->RequeueRequestInService(this, entry.target, uint32_t(entry.requestValue));
    else if (player)
        player->RequestSupplyFor(entry.target, uint32_t(entry.requestValue));
}

void CVehicle1C00101::ReturnDeliveries()
{
    // The requests go first: GiveBackRequest needs both the targets, which Clear drops, and the
    // loading centre, which is released after that.
    for (int32_t i = 0; i < deliveries.GetSize(); ++i)
        GiveBackRequest(deliveries[i]);
    deliveries.Clear();
    ReleaseLoadingCentre();
    currentIndex = -1;
}

void CVehicle1C00101::ClearForLoading(int32_t& capacity)
{
    // Holds the unit while the calls into centre and player run.
    AddRef();
    for (int32_t i = 0; i < deliveries.GetSize(); ++i)
        GiveBackRequest(deliveries[i]);
    // The home takes back the goods in the records, also from entries whose target is null:
    // DeliverCurrent leaves there what a client had no room for.
    if (auto* home = dynamic_cast<CBuilding*>(homeCentre))
        for (int32_t i = 0; i < deliveries.GetSize(); ++i)
            for (const SupplyRecord& record : deliveries[i].records.items)
                home->RefundSupply(record.supplyType, record.amount);
    deliveries.Clear();
    currentIndex = -1;
    usedCapacity = 0;
    capacity = Word(kSupplyTransporterCapacityWord);
    Release();
}

int32_t CVehicle1C00101::AddDelivery(const SupplyEntry& entry, int32_t amount, int32_t& room)
{
    const int64_t capacity = Word(kSupplyTransporterCapacityWord);
    // Summed in 64 bits so that a large amount can't overflow. With capacity 100 and 80 used, an
    // amount of 30 is refused and room becomes 20; an amount of 20 is taken and room becomes 0.
    if (capacity < int64_t(usedCapacity) + amount) {
        room = int32_t(capacity - usedCapacity);
        return 0;
    }
    deliveries.Add(entry);
    usedCapacity += amount;
    room = int32_t(capacity - usedCapacity);
    return 1;
}

int32_t CVehicle1C00101::AddDelivery(const SupplyDelivery& delivery, int32_t& room)
{
    SupplyEntry entry;
    entry.target = delivery.object;
    entry.priority = delivery.priority;
    // The tick is kept as the request value, which GiveBackRequest hands on if the client isn't
    // served.
    entry.requestValue = int32_t(delivery.tick);
    for (const SupplyDeliveryItem& item : delivery.items)
        entry.records.items.push_back(SupplyRecord{item.slot, item.typeId, item.count});
    // The target is only borrowed up to here; the list counts a reference once the entry is
    // accepted.
    return AddDelivery(entry, delivery.load, room);
}

void CVehicle1C00101::StartRoute()
{
    // Nearest next: the first client is the one closest to the unit, each later one the closest to
    // the client before it. From 0 with clients at 300, -200 and 500, all on one line, the route
    // is -200, 300, 500.
    CPoint3 reference = position;
    const int32_t n = deliveries.GetSize();
    for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t best = i;
        int32_t bestDistance = INT_MAX;
        for (int32_t k = i; k < n; ++k) {
            // Entries without a target are never chosen, so they end up behind all the others.
            const CGameObject* target = deliveries[k].target;
            if (!target)
                continue;
            const int32_t d = OctagonalDistance(int32_t(target->position.x) - reference.x,
                                                int32_t(target->position.y) - reference.y);
            if (d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
        // Moved, not swapped: the entries passed over keep their loading order for later ties.
        if (best != i)
            deliveries.MoveTo(best, i);
        if (deliveries[i].target)
            reference = deliveries[i].target->position;
    }
    if (n == 0) {
        currentIndex = -1;
        SetAssignedObject(nullptr);
    } else {
        currentIndex = 0;
        SetAssignedObject(deliveries[0].target);
    }
}

bool CVehicle1C00101::IsIdle()
{
    return !IsLoading() && !IsDelivering() && !HasDeliveries();
}

// ---- the script interface ----

int32_t CVehicle1C00101::IsLoading() const
{
    const int32_t s = commandState;
    // States 54, 55 and 61 occur in both services, so the state alone doesn't tell loading from
    // delivering.
    return serviceMode == kSupplyModeLoading && (s == 54 || s == 55 || s == 57 || s == 61) ? 1 : 0;
}

int32_t CVehicle1C00101::IsDelivering() const
{
    const int32_t s = commandState;
    return serviceMode == kSupplyModeDelivering && (s == 54 || s == 55 || (s >= 58 && s <= 61)) ? 1 : 0;
}

bool CVehicle1C00101::HasClients()
{
    // Looks at the whole list and not just from currentIndex on; clients already served have a
    // null target and don't count.
    for (int32_t i = 0; i < deliveries.GetSize(); ++i)
        if (deliveries[i].target)
            return true;
    return false;
}

int32_t CVehicle1C00101::HasDeliveries() const
{
    return HasCurrentIndex() && const_cast<CVehicle1C00101*>(this)->HasClients() ? 1 : 0;
}

bool CVehicle1C00101::HasOwnTargetOnMap() const
{
    for (int32_t i = 0; i < deliveries.GetSize(); ++i) {
        CGameObject* target = deliveries[i].target;
        // A client that has changed hands since the loading no longer counts.
        if (IsPlaced(target) && target->GetPlayer() == player)
            return true;
    }
    return false;
}

CGameObject* CVehicle1C00101::GetCurrentTarget() const
{
    return HasCurrentIndex() ? deliveries[currentIndex].target : nullptr;
}

bool CVehicle1C00101::AcceptsClient(CGameObject* client)
{
    // A flyer can only serve a client whose mesh point 0 lies in layer 0; a ground unit takes any.
    // No client at all also passes.
    return !client || !IsFlyer() || (MeshPoint0(*client).z >> 13) == 0;
}

int32_t CVehicle1C00101::IsCurrentTargetReady()
{
    CGameObject* target = GetCurrentTarget();
    return IsPlaced(target) && target->GetPlayer() == player && AcceptsClient(target) ? 1 : 0;
}

int32_t CVehicle1C00101::IsCurrentTargetGone() const
{
    if (!HasCurrentIndex())
        return 0;
    // A null target, as left by a delivery, counts as gone. A client on the map that changed owner
    // is neither gone nor ready.
    return IsPlaced(GetCurrentTarget()) ? 0 : 1;
}

int32_t CVehicle1C00101::NextTarget()
{
    if (HasCurrentIndex()) {
        // DeliverCurrent releases the target it serves, so one still held here was skipped, and
        // its request goes back.
        if (deliveries[currentIndex].target) {
            GiveBackRequest(deliveries[currentIndex]);
            deliveries.ReleaseTarget(currentIndex);
        }
        ++currentIndex;
        // The next entry may have a null target and still gives 1; IsCurrentTargetGone lets the
        // caller step on.
        if (currentIndex < deliveries.GetSize()) {
            SetAssignedObject(deliveries[currentIndex].target);
            return 1;
        }
    }
    currentIndex = -1;
    SetAssignedObject(nullptr);
    return 0;
}

int32_t CVehicle1C00101::GetTargetPointX()
{
    // Works out the whole point, not only x. A flyer heads for the client's mesh point, a ground
    // unit for a cell beside the client, and without a client the unit's own position is used.
    CPoint3& point = SharedTargetPoint();
    CGameObject* target = GetCurrentTarget();
    if (!target)
        point = position;
    else if (IsFlyer())
        point = MeshPoint0(*target);
    else
        point = ApproachPoint(*target);
    return point.x >> 8;
}

int32_t CVehicle1C00101::GetTargetPointY()
{
    return SharedTargetPoint().y >> 8;
}

int32_t CVehicle1C00101::GetTargetPointZ()
{
    return (SharedTargetPoint().z >> 13) & 7;
}

void CVehicle1C00101::GetClientPoint(int32_t& x, int32_t& y, int32_t& layer)
{
    // This call must come first, since the next two read the point it works out.
    x = GetTargetPointX();
    y = GetTargetPointY();
    layer = GetTargetPointZ();
}

int32_t CVehicle1C00101::IsAtCurrentTarget(uint16_t& height)
{
    CGameObject* target = GetCurrentTarget();
    if (!IsPlaced(target))
        return 0;
    // A ground unit has to stand in a cell next to the client and leaves height untouched; a flyer
    // has to be in the same cell and layer as the mesh point.
    if (!IsFlyer()) {
        auto* mapObject = dynamic_cast<CMapObject*>(target);
        return mapObject && mapObject->IsCellAdjacent(position.x >> 8, position.y >> 8, position.z >> 13) ? 1 : 0;
    }
    const CPoint3 point = MeshPoint0(*target);
    if ((point.x >> 8) != (position.x >> 8) || (point.y >> 8) != (position.y >> 8) ||
        (point.z >> 13) != (position.z >> 13))
        return 0;
    height = uint16_t(point.z + kFlyerServeHeight);
    return 1;
}

void CVehicle1C00101::TellTargetToHold(int32_t ticks)
{
    // Clients that are not vehicles are left out.
    if (auto* vehicle = dynamic_cast<CVehicle*>(GetCurrentTarget()))
        vehicle->PostScriptEvent(5, ticks);
}

void CVehicle1C00101::HoldCurrentTarget()
{
    CGameObject* target = GetCurrentTarget();
    if (!target || (target->position.z >> 13) != (position.z >> 13))
        return;
    // The distance must stay below the reach: offsets of 600 and 400 give 600 + 200 = 800, which
    // is too far.
    if (OctagonalDistance(int32_t(target->position.x) - position.x, int32_t(target->position.y) - position.y) <
        kHoldReach)
        TellTargetToHold(60);
}

// ---- handing over ----

void CVehicle1C00101::DeliverCurrent()
{
    if (!HasCurrentIndex())
        return;
    SupplyEntry& entry = deliveries[currentIndex];
    CGameObject* target = entry.target;
    if (!target)
        return;
    std::vector<SupplyRecord>& records = entry.records.items;
    // Hands over what fits: the whole amount removes the record, a part lowers it.
    auto hand = [](SupplyRecord& record, int32_t room, auto&& add) {
        // With an amount of 10 and room for 6, the client gets 6 and the record stays with 4. With
        // room for 10 or more the record is used up, and with none nothing changes.
        if (record.amount <= room) {
            add(record.amount);
            return true;
        }
        if (room > 0) {
            add(room);
            record.amount -= room;
        }
        return false;
    };
    // Erasing moves the next record to index i, so i only advances past a record that stays.
    for (size_t i = 0; i < records.size();) {
        SupplyRecord& record = records[i];
        bool delivered = false;
        // Slot code -1 is for the client itself and not for a weapon it carries: a silo gets one
        // missile per record, whatever the amount, and a sapper adds to its load.
        if (record.slotCode == -1) {
            auto* building = dynamic_cast<CBuilding*>(target);
            auto* sapper = dynamic_cast<CVehicle8C00101*>(target);
            if (building && SupplyTransporterIs(building, kSupplyTransporterBuildingKind) && building->buildingType == uint32_t(kSiloBuildingType)) {
                building->ReceiveMissile(record.supplyType);
                delivered = true;
            } else if (sapper && SupplyTransporterIs(sapper, kSapperKind)) {
                const int32_t room = sapper->typeRecord ? sapper->typeRecord->Word(kSapperCapacityWord) - sapper->load
                                                        : 0;
                delivered = hand(record, room, [&](int32_t n) { sapper->AddLoad(record.supplyType, n); });
            }
        } else if (record.slotCode >= 0 && record.slotCode <= 7) {
            auto* active = dynamic_cast<CActive*>(target);
            // Half the slot code is the equipment slot, and an odd code means the first equipment
            // of the item in it: code 5 is slot 2, then that item's equipment 0.
            CGameObject* item = active ? active->equipment[record.slotCode / 2] : nullptr;
            if (item && (record.slotCode & 1))
                item = item->GetEquipment(0);
            auto* weapon = dynamic_cast<CWeapon*>(item);
            if (weapon && SupplyTransporterIs(weapon, kWeaponKind)) {
                const int32_t room = weapon->Word(kWeaponCapacityWord) - weapon->ammunition;
                delivered = hand(record, room, [&](int32_t n) { weapon->AddAmmunition(record.supplyType, n); });
            }
        }
        if (delivered)
            records.erase(records.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // The centre is told while the target is still held; the release after it marks the client as
    // served, so NextTarget won't ask for it again.
    if (auto* centre = dynamic_cast<CBuilding*>(loadingCentre); centre && (centre->flags & kGameObjectInPlay))
        centre->RemoveRequestInService(this, target);
    deliveries.ReleaseTarget(currentIndex);
}

// ---- commands and states ----

void CVehicle1C00101::EndAwayFromGoal()
{
    // From lowering to lifting the gear may be down, so it is lifted before the unit goes idle.
    if (commandState >= kSupplyStateLowering && commandState <= kSupplyStateLiftingThenFacing) {
        StartLifting();
        SetHold(0);
        SetState(kSupplyStateLiftingThenEnd);
    } else {
        SetHold(1);
        SetState(kCommandStateIdle);
    }
    serviceMode = kSupplyModeNone;
}

int32_t CVehicle1C00101::ProcessCommand()
{
    const uint16_t code = pending.code;
    const bool ours = code == kSupplyCommandLoadAtHome || code == kSupplyCommandDeliver;
    const bool inService = commandState >= kSupplyStateFacing && commandState <= kSupplyStateEnd;
    if (!ours) {
        // The foreign command is not taken: it stays pending while the service winds down, and the
        // base class gets it once the unit is out of these states.
        if (inService) {
            CutShort();
            return commandState;
        }
        return CVehicle::ProcessCommand();
    }
    // In a state outside idle and service, the base class deals with the supply commands too.
    if (commandState != kCommandStateIdle && !inService)
        return CVehicle::ProcessCommand();
    ScriptCommand command;
    TakeCommand(command);
    // Neither supply command uses the object that came with it, so its reference is given up at
    // once.
    ReleaseRef(std::exchange(command.object, nullptr));
    const int32_t s = commandState;
    if (code == kSupplyCommandLoadAtHome) {
        // A list with no own client left on the map counts as empty, so the unit may load again.
        // If one is left, the command ends here without effect.
        if (currentIndex != -1 && (!HasCurrentIndex() || !HasOwnTargetOnMap()))
            currentIndex = -1;
        if (currentIndex != -1)
            return commandState;
        // Being in the right cell and layer is enough; the exact position within the cell doesn't
        // matter.
        const bool atHome = homeCentre && (position.x >> 8) == (homePoint.x >> 8) &&
                            (position.y >> 8) == (homePoint.y >> 8) && (position.z >> 13) == (homePoint.z >> 13);
        if (!atHome) {
            EndAwayFromGoal();
            return commandState;
        }
        // A turn or wait in progress isn't restarted when the command is repeated. If the gear may
        // be down, it is lifted before the unit faces its home direction.
        if (!((s == kSupplyStateFacing && serviceMode == kSupplyModeLoading) || s == kSupplyStateTurning ||
              s == kSupplyStateWaitingAtHome)) {
            if (s >= kSupplyStateLowering && s <= kSupplyStateLiftingThenFacing) {
                StartLifting();
                SetState(kSupplyStateLiftingThenFacing);
            } else {
                SetState(kSupplyStateFacing);
            }
        }
        serviceMode = kSupplyModeLoading;
        return commandState;
    }
    if (currentIndex == -1)
        return commandState;
    // For a flyer this check also stores deliveryHeight, which the facing state needs for landing.
    if (!GetCurrentTarget() || !IsAtCurrentTarget(deliveryHeight)) {
        EndAwayFromGoal();
        return commandState;
    }
    // These states already lead through the delivery or out of it, so a repeated command only sets
    // the mode.
    if (!((s == kSupplyStateFacing && serviceMode == kSupplyModeDelivering) || s == kSupplyStateTurning ||
          s == kSupplyStateLowering || s == kSupplyStateHandingOver || s == kSupplyStateLiftingThenEnd)) {
        if (s == kSupplyStateLiftingThenFacing)
            StartLifting();
        else
            SetState(kSupplyStateFacing);
    }
    serviceMode = kSupplyModeDelivering;
    return commandState;
}

int32_t CVehicle1C00101::Update()
{
    // A base update that returns non-zero has used up this tick.
    if (CVehicle::Update())
        return 1;
    switch (commandState) {
    case kSupplyStateFacing: {
        if (serviceMode == kSupplyModeLoading) {
            TurnAndLand(homeDirection, homePoint.z);
        } else {
            CGameObject* target = GetCurrentTarget();
            // A flyer keeps its present direction; a ground unit turns according to where the
            // client lies from its cell.
            uint8_t facing = orientation[kDirection];
            auto* mapObject = dynamic_cast<CMapObject*>(target);
            if (!IsFlyer() && mapObject)
                facing = uint8_t(mapObject->GetDirectionFromCell(position.x >> 8, position.y >> 8) & 0xE0);
            TellTargetToHold(30);
            TurnAndLand(facing, deliveryHeight);
        }
        SetStateAndRun(kSupplyStateTurning);
        return 1;
    }
    case kSupplyStateTurning:
        if (StepMove())
            return 1;
        if (IsFlyer())
            ClearLandingHeight();
        SetHold(0);
        // The two services part here: loading waits at home, delivering starts the lowering.
        if (serviceMode == kSupplyModeLoading) {
            waitTicks = kHomeWaitTicks;
            SetStateAndRun(kSupplyStateWaitingAtHome);
        } else {
            // Long enough for the frames down and up again plus 60 ticks, which include the
            // hand-over: 12 frames make 84 ticks.
            TellTargetToHold(2 * FrameCount() + 60);
            frameStep = 1;
            // Counted from the present frame at one frame a tick, so gear that is already partly
            // lowered needs fewer.
            framesLeft = Word(kSupplyTransporterLowerToWord) - animation[kSupplyTransporterActionFrame];
            SetStateAndRun(kSupplyStateLowering);
        }
        return 1;
    case kSupplyStateEndAfterMove:
        if (StepMove())
            return 1;
        if (IsFlyer())
            ClearLandingHeight();
        SetHold(0);
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    case kSupplyStateWaitingAtHome: {
        if (waitTicks > 0) {
            --waitTicks;
            return 1;
        }
        auto* home = dynamic_cast<CBuilding*>(homeCentre);
        // While the home is inactive, the wait starts over for another 40 ticks, as often as
        // needed.
        if (home && !home->active) {
            waitTicks = kHomeWaitTicks;
            return 1;
        }
        if (!home) {
            deliveries.Clear();
            currentIndex = -1;
        } else {
            // Unit and home are both held, because dispatching calls back into the unit to clear
            // and fill its list.
            AddRef();
            home->AddRef();
            home->DispatchSupplier(*this);
            // The reference counted above becomes the one of loadingCentre, so home must not be
            // released here.
            ReleaseRef(std::exchange(loadingCentre, home));
            Release();
        }
        serviceMode = kSupplyModeNone;
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    }
    case kSupplyStateLowering:
        if (framesLeft >= 1) {
            --framesLeft;
            MoveFrame();
            return 1;
        }
        waitTicks = kHandOverTicks;
        SetStateAndRun(kSupplyStateHandingOver);
        return 1;
    case kSupplyStateHandingOver: {
        // The old value is tested: starting at 30, thirty passes only check the client and the
        // next one delivers.
        if (waitTicks-- < 1) {
            DeliverCurrent();
            StartLifting();
            SetStateAndRun(kSupplyStateLiftingThenEnd);
            return 1;
        }
        // The height is thrown away; only the client's presence counts. If the client has moved
        // off, the gear lifts without a delivery, and the target stays for NextTarget to give
        // back.
        uint16_t height = 0;
        if (!IsAtCurrentTarget(height)) {
            StartLifting();
            SetStateAndRun(kSupplyStateLiftingThenEnd);
        }
        return 1;
    }
    case kSupplyStateLiftingThenEnd:
    case kSupplyStateLiftingThenFacing:
        if (framesLeft >= 1) {
            --framesLeft;
            MoveFrame();
            return 1;
        }
        // Both lifting states run the same frames and differ only here, in what comes next.
        if (commandState == kSupplyStateLiftingThenFacing) {
            SetStateAndRun(kSupplyStateFacing);
        } else {
            SetHold(1);
            SetStateAndRun(kCommandStateIdle);
        }
        return 1;
    case kSupplyStateEnd:
        serviceMode = kSupplyModeNone;
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    default:
        return 0;
    }
}

// ---- saved form ----

bool CVehicle1C00101::Save(CStream& stream)
{
    if (!CVehicle::Save(stream))
        return false;
    // Load reads the fields in exactly this order and these widths.
    WriteObjectRef(stream, homeCentre);
    SupplyTransporterWritePoint(stream, homePoint);
    stream.WriteU8(homeDirection).WriteU16(reserved16);
    for (int32_t v : baseEntry)
        stream.WriteU16(uint16_t(v));
    WriteObjectRef(stream, loadingCentre);
    deliveries.Save(stream);
    if (!StreamOk(stream))
        FailStream(stream);
    stream.WriteI32(currentIndex).WriteI32(usedCapacity).WriteU8(serviceMode);
    // The frame step goes out as a byte, so -1 is stored as 255, and Load turns it back through
    // int8_t.
    stream.WriteI32(waitTicks).WriteI32(framesLeft).WriteU8(uint8_t(frameStep)).WriteU16(deliveryHeight);
    return StreamOk(stream);
}

bool CVehicle1C00101::Load(CStream& stream)
{
    if (!CVehicle::Load(stream))
        return false;
    // References held from before are released first, since reading overwrites both pointers.
    Drop(homeCentre);
    Drop(loadingCentre);
    auto readBuilding = [&stream](CGameObject*& out) {
        // Only a building can be a centre.
        CBuilding* building = nullptr;
        ReadObjectRefAs(stream, building);
        out = building;
    };
    readBuilding(homeCentre);
    SupplyTransporterReadPoint(stream, homePoint);
    stream.ReadU8(homeDirection).ReadU16(reserved16);
    for (int32_t& v : baseEntry) {
        uint16_t value = 0;
        stream.ReadU16(value);
        v = value;
    }
    readBuilding(loadingCentre);
    if (!deliveries.Load(stream))
        FailStream(stream);
    uint8_t step = 0;
    stream.ReadI32(currentIndex).ReadI32(usedCapacity).ReadU8(serviceMode);
    stream.ReadI32(waitTicks).ReadI32(framesLeft).ReadU8(step).ReadU16(deliveryHeight);
    frameStep = int8_t(step);
    return StreamOk(stream);
}
