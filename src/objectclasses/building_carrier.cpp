/*
 * Delivers a building by air as a small state machine that Tick drives. StartDelivery creates the
 * building, tests the site and places the carriers; Lower brings everything down, SetDownBuilding
 * hands the building over one tick later, and FlyAway climbs until the carriers leave the map. The
 * leader runs these states and moves the side carriers, and OnDestroy passes the lead on when it
 * is lost. GiveUp ends a delivery that has lost one of its parts. A carrier holds the objects it
 * works with by counted references and its link holds it in turn, so links are undone before
 * references are dropped.
 */
#include "objectclasses/building_carrier.h"

#include "buildings/building.h"
#include "buildings/building_free_place.h"
#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/object_link.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/line_plans.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

REGISTER_CLASS(CActive1040101, CActive1040101::kClassId);

namespace {

constexpr int kLinkTypeWord = 34;
constexpr int kBuildingTypeWord = 31;
constexpr int kHookPoint = 45;
constexpr int32_t kHangBelow = 768;
constexpr int32_t kSideRadius = 384;
constexpr int32_t kDustReach = 30;
// Bearings of side carrier 1, side carrier 2 and the leader around the hook point, in 256ths of a turn.
constexpr int32_t kSideBearings[2] = {64, -107};
// With direction 0 the three bearings become 64, 149 and 234 once wrapped to a byte. They lie 85,
// 85 and 86 steps apart, so the carriers share the circle almost evenly.
constexpr int32_t kLeaderBearing = -22;

bool InPlay(const CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay);
}

// Empties the field before the release, so code that runs while the object is being freed finds
// null there and not a dying object.
template <class T> void Drop(T*& object)
{
    ReleaseRef(std::exchange(object, nullptr));
}

// The mesh point turned by the direction; nothing when the mesh has none.
CPoint3 HookOffset(const CGameObject& object, uint8_t direction)
{
    CPoint3 offset;
    if (!CMesh::GetSlotTransformed(object.mesh, kHookPoint, direction, offset) || offset.x == 0x8000)
        return CPoint3{};
    return offset;
}

int32_t RecordBuildingType(const CGameObject& building)
{
    return building.typeRecord ? building.typeRecord->Word(kBuildingTypeWord) : -1;
}

CPoint3 AtHeight(const CPoint3& point, int32_t z)
{
    return CPoint3{point.x, point.y, uint16_t(z)};
}

} // namespace

CActive1040101::~CActive1040101()
{
    ReleaseAll();
}

// Gives up references only and does not unlink. A linked carrier has to call DropLink first, as
// Detach does.
void CActive1040101::ReleaseAll()
{
    Drop(carriedBuilding);
    Drop(carrierLink);
    Drop(sideCarriers[0]);
    Drop(sideCarriers[1]);
    Drop(orderingBuilding);
}

void CActive1040101::Detach()
{
    // The link holds this carrier: let it go first, or neither would ever be freed.
    DropLink();
    ReleaseAll();
    CActive::Detach();
}

CBuilding* CActive1040101::Building() const
{
    return dynamic_cast<CBuilding*>(carriedBuilding);
}

CActive1040101* CActive1040101::Side(int32_t i) const
{
    return dynamic_cast<CActive1040101*>(sideCarriers[i]);
}

void CActive1040101::MoveHovering(const CPoint3& point, const uint8_t direction[3])
{
    CActive40101::MoveHovering(point, direction);
    if (auto* link = dynamic_cast<CObjectLink*>(carrierLink))
        link->UpdateEnds();
}

CGameObject* CActive1040101::MakeLink()
{
    auto* link = new CObjectLink;
    link->flags |= kGameObjectInitialized | kGameObjectInPlay;
    if (!link->InitFromType(typeRecord ? typeRecord->Word(kLinkTypeWord) : -1)) {
        ReleaseRef(link);
        return nullptr;
    }
    return link;
}

void CActive1040101::DropLink()
{
    if (auto* link = dynamic_cast<CObjectLink*>(carrierLink))
        link->Unlink();
    Drop(carrierLink);
}

// Picks one of three site tests. It reads carriedBuilding, orderingBuilding and the target fields,
// so StartDelivery fills those in first. An ordering building judges the site itself; without one,
// a laser wall tower is tested as a build cell and other buildings go through FindFreePlace.
bool CActive1040101::CanPlace()
{
    CBuilding* building = Building();
    if (!building)
        return false;
    if (auto* ordering = dynamic_cast<CBuilding*>(orderingBuilding))
        return ordering->TestCell(building, targetCellX, targetCellY, 0, 1, 0) != 0;
    if (RecordBuildingType(*building) == kLaserWallTower || building->buildingType == kLaserWallTower) {
        const CWorld* world = player ? player->GetWorld() : nullptr;
        const int32_t rect[4] = {world ? world->left : 0, world ? world->top : 0, world ? world->right : 0,
                                 world ? world->bottom : 0};
        return TestBuildCell(2, targetCellX, targetCellY, 0, position, rect, 0, 0) != 0;
    }
    // The point holds cell numbers here, not map units. The low byte of the direction is cut to a
    // quarter turn from 0 to 3: 64 gives 1 and 200 gives 3.
    return FindFreePlace(*building, CPoint3{uint16_t(targetCellX), uint16_t(targetCellY), 0},
                         (targetDirection & 0xFF) >> 6, 0) != 0;
}

// Needs the carried building for its type and passes the ordering building on, so it has to run
// before either reference is dropped.
void CActive1040101::TellController()
{
    CBuilding* building = Building();
    if (!player || !building)
        return;
    player->QueryController(targetCellX, targetCellY, 0, targetDirection, building->GetTypeId(), orderingBuilding);
}

int32_t CActive1040101::StartDelivery(int32_t x, int32_t y, int32_t direction, int32_t buildingType,
                                      CGameObject* ordering, const int32_t extra[4])
{
    // The new reference is taken before the old one is released, so passing the object already
    // held cannot free it in between.
    if (ordering)
        ordering->AddRef();
    ReleaseRef(std::exchange(orderingBuilding, ordering));
    hasOrderingBuilding = ordering ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        extraArguments[i] = extra ? extra[i] : -1;
    targetDirection = direction;
    targetCellX = x;
    targetCellY = y;
    deliveryActive = 1;

    CGameObject* made = CreateObjectOfType(buildingType, player, true);
    ReleaseRef(std::exchange(carriedBuilding, dynamic_cast<CBuilding*>(made)));
    if (made && !carriedBuilding)
        made->Release();
    CBuilding* building = Building();
    // The site is tested on the cells of the world, which hold only whole cells.
    const bool onMap = x >= 0 && y >= 0 && x < kMapSize && y < kMapSize;
    if (!building || !onMap || !CanPlace()) {
        if (auto* host = dynamic_cast<CBuilding*>(orderingBuilding)) {
            host->RemoveReservedPoint(x, y);
            TellController();
        } else if (building && building->buildingType != kLaserWallTower &&
                   RecordBuildingType(*building) != kLaserWallTower) {
            TellController();
        }
        deliveryActive = 0;
        Drop(carriedBuilding);
        Drop(orderingBuilding);
        return 0;
    }

    const uint8_t facing = uint8_t(direction);
    const uint8_t angles[3] = {facing, 0, 0};
    placementHeight = building->GetGroundLevel(x, y, facing);
    CPoint3 centre{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
    CPoint3 ground = centre;
    const int32_t cruise = std::min(GetTerrainHeight(ground) + kCruiseRise, kCruiseCeiling);
    building->BeginCarry(AtHeight(centre, cruise - kHangBelow), facing, placementHeight);
    deliveryState = kCarrierLowering;

    const CPoint3 buildingHook = HookOffset(*building, facing);
    const CPoint3 ownHook = HookOffset(*this, facing);
    // The offsets are read as signed: -10 is stored as 65526 and the cast to int16_t brings it
    // back. Adding the building's hook and taking away the carrier's puts one hook over the other:
    // from centre 2688 with offsets 40 and -10 the result is 2738.
    const int32_t hookX = centre.x + int16_t(buildingHook.x) - int16_t(ownHook.x);
    const int32_t hookY = centre.y + int16_t(buildingHook.y) - int16_t(ownHook.y);
    // Carrier and building have the same distance to descend. With cruise 4000 and placementHeight
    // 500 the carrier goes from 4000 to 1268 and the building from 3232 to 500, both 2732.
    const int32_t lowest = placementHeight + kHangBelow;

    if (building->singleCell) {
        const CPoint3 hook{uint16_t(hookX), uint16_t(hookY), 0};
        SetFlightTarget(AtHeight(hook, lowest), angles);
        PlaceAt(AtHeight(hook, cruise), angles);
        carrierLink = MakeLink();
    } else {
        auto around = [&](int32_t bearing) {
            const uint8_t a = uint8_t((direction + bearing) & 0xFF);
            return CPoint3{uint16_t(int32_t(float(hookX) + float(kSideRadius) * CosTable[a])),
                           uint16_t(int32_t(float(hookY) + float(kSideRadius) * SinTable[a])), 0};
        };
        for (int i = 0; i < 2; ++i) {
            CGameObject* made = CreateObjectOfType(GetTypeId(), player, true);
            auto* side = dynamic_cast<CActive1040101*>(made);
            if (!side) {
                ReleaseRef(made);
                continue;
            }
            const CPoint3 point = around(kSideBearings[i]);
            side->JoinAsSideCarrier(AtHeight(point, cruise), angles, building);
            side->SetFlightTarget(AtHeight(point, lowest), angles);
            sideCarriers[i] = side;
        }
        const CPoint3 point = around(kLeaderBearing);
        SetFlightTarget(AtHeight(point, lowest), angles);
        PlaceAt(AtHeight(point, cruise), angles);
        carrierLink = MakeLink();
    }
    if (auto* link = dynamic_cast<CObjectLink*>(carrierLink))
        link->Link(this, building);
    return building->singleCell ? 1 : 3;
}

// Makes this carrier a follower. The side state has no step of its own in Tick, so the leader
// moves it through MoveSides, and with deliveryActive at 0 its OnDestroy does not give the
// delivery up.
void CActive1040101::JoinAsSideCarrier(const CPoint3& point, const uint8_t direction[3], CGameObject* building)
{
    if (building)
        building->AddRef();
    ReleaseRef(std::exchange(carriedBuilding, building));
    PlaceAt(point, direction);
    carrierLink = MakeLink();
    if (auto* link = dynamic_cast<CObjectLink*>(carrierLink))
        link->Link(this, building);
    deliveryState = kCarrierSide;
    hasOrderingBuilding = 0;
    deliveryActive = 0;
}

// ---- the flight ----

void CActive1040101::MoveSides(int32_t z)
{
    for (int i = 0; i < 2; ++i)
        if (CActive1040101* side = Side(i))
            side->MoveHovering(AtHeight(side->position, z), side->orientation);
}

// The undoing steps use the building and the ordering building, so each reference is dropped only
// after its last use. Lower passes keepSides false; OnDestroy passes true because it still has to
// pick a new leader among the side carriers.
void CActive1040101::GiveUp(bool keepSides)
{
    CBuilding* building = Building();
    const int32_t typeId = building ? building->GetTypeId() : -1;
    if (building && RecordBuildingType(*building) != kLaserWallTower)
        TellController();
    if (player)
        player->RemoveRunningConstruction(targetCellX, targetCellY, 0, targetDirection, typeId);
    if (auto* host = dynamic_cast<CBuilding*>(orderingBuilding))
        host->RemoveReservedPoint(targetCellX, targetCellY);
    Drop(orderingBuilding);
    if (building && InPlay(building))
        building->StartFalling(placementHeight);
    Drop(carriedBuilding);
    for (int i = 0; i < 2; ++i) {
        if (!keepSides && !InPlay(sideCarriers[i]))
            Drop(sideCarriers[i]);
        if (CActive1040101* side = Side(i))
            side->DropLink();
    }
    DropLink();
}

void CActive1040101::StartFlyingAway()
{
    SetCruiseHeight();
    deliveryState = kCarrierFlyingAway;
    climbStep = 2 * RecordClimbStep();
}

void CActive1040101::Lower()
{
    CBuilding* building = Building();
    // The building must still be in play; the ordering building and the side carriers are checked
    // only where there is one. A single loss ends the delivery.
    bool placed = InPlay(building) && (!orderingBuilding || InPlay(orderingBuilding));
    for (CGameObject* side : sideCarriers)
        placed = placed && (!side || InPlay(side));
    if (!placed) {
        GiveUp(false);
        StartFlyingAway();
        return;
    }
    const uint8_t facing = uint8_t(targetDirection);
    CPoint3 point = building->position;
    // DescendStep answers true while the carrier is still on its way. Meanwhile the building's own
    // height falls by climbStep and stops at 0, because the stored value is unsigned: 30 - 50
    // would otherwise wrap to 65516.
    if (DescendStep()) {
        point.z = uint16_t(std::max(int32_t(point.z) - climbStep, 0));
        building->LowerTo(point, facing);
    } else {
        point.z = uint16_t(std::max(placementHeight, 0));
        building->LowerTo(point, facing);
        deliveryState = kCarrierSetDown;
    }
    MoveSides(position.z);
    // The dust comes once, when the building is at most 30 above its final height: with
    // placementHeight 500 that is from 530 down. The flag is saved, so a loaded game does not
    // raise it again.
    if (!loweringStarted && int32_t(building->position.z) - placementHeight <= kDustReach) {
        loweringStarted = 1;
        building->SpawnLandingDust(targetCellX, targetCellY, 0, facing);
    }
}

// Links a newly set down wall post to posts at up to two cells, kept in extraArguments as x, y
// pairs: values 0 and 1, then 2 and 3. A post without a player has the friends mask 0 and so joins
// nothing.
void CActive1040101::JoinWallPosts(CBuilding& post)
{
    const uint16_t friends = post.player ? post.player->friends : 0;
    for (int i = 0; i < 2; ++i) {
        const int32_t x = extraArguments[2 * i], y = extraArguments[2 * i + 1];
        if (x == -1 || x < 0 || y < 0 || x >= kMapSize || y >= kMapSize)
            continue;
        CMapObject* found = nullptr;
        GetObjectAtCell(x, y, 0, found);
        auto* other = dynamic_cast<CBuilding*>(found);
        // Posts already in a linkObjects slot are skipped, so ToggleLink is called only to make a
        // new link.
        if (other && other != &post && other->buildingType == kLaserWallTower && other->player &&
            (other->player->sideMask & friends) && post.linkObjects[0] != other && post.linkObjects[1] != other)
            post.ToggleLink(other);
        ReleaseRef(found);
    }
}

void CActive1040101::SetDownBuilding()
{
    CBuilding* building = Building();
    if (player && building)
        player->RemoveRunningConstruction(targetCellX, targetCellY, 0, targetDirection, building->GetTypeId());
    if (building) {
        auto* host = dynamic_cast<CBuilding*>(orderingBuilding);
        if (hasOrderingBuilding == 1 && host) {
            // The building gets its own reference to the host, since the carrier gives its own up
            // below. It is stored before SetDown, so the building already has its host when it is
            // set down.
            host->AddRef();
            ReleaseRef(std::exchange(building->hostBuilding, host));
            host->RemoveReservedPoint(targetCellX, targetCellY);
        }
        building->SetDown(targetCellX, targetCellY, uint8_t(targetDirection));
        if (building->buildingType == kLaserWallTower)
            JoinWallPosts(*building);
    }
    Drop(carriedBuilding);
    Drop(orderingBuilding);
    for (int i = 0; i < 2; ++i)
        if (CActive1040101* side = Side(i))
            side->DropLink();
    DropLink();
    StartFlyingAway();
}

void CActive1040101::FlyAway()
{
    if (AscendStep()) {
        for (CGameObject*& side : sideCarriers)
            if (!InPlay(side))
                Drop(side);
        MoveSides(position.z);
        return;
    }
    // The count starts at 1 for the leader and grows by one for each side carrier, so the player
    // is told of 1 to 3.
    int32_t done = 1;
    for (int i = 0; i < 2; ++i)
        if (CActive1040101* side = Side(i)) {
            side->RemoveFromMap(0);
            ++done;
        }
    if (player)
        player->OnSitesFinished(this, done);
    RemoveFromMap(0);
}

int32_t CActive1040101::Tick(int32_t)
{
    // FlyAway can take the carrier off the map in this call, so a reference of its own keeps the
    // object alive until the end.
    AddRef();
    const int32_t frames = MeshChannelFrameCount(*this, 0);
    animation[0] = uint8_t((animation[0] + 1) % frames);
    UpdateLightByDayTime();
    switch (deliveryState) {
    case kCarrierLowering:
        Lower();
        break;
    case kCarrierSetDown:
        SetDownBuilding();
        break;
    case kCarrierFlyingAway:
        FlyAway();
        break;
    default:
        break;
    }
    Release();
    return 1;
}

void CActive1040101::OnDestroy()
{
    AddRef();
    DropLink();
    if (player)
        player->OnServiceCraftRemoved(this);
    // The flag stays 1 after the building is set down, so a leader lost while flying away also
    // passes its side carriers on. Side carriers have 0 and skip this.
    if (deliveryActive == 1) {
        GiveUp(true);
        // The first side carrier still flying leads the others away.
        CActive1040101* heir = nullptr;
        for (int i = 0; i < 2 && !heir; ++i)
            if (InPlay(sideCarriers[i]))
                heir = Side(i);
        if (heir) {
            // When the first side carrier leads, the second goes into its slot 0 with a reference
            // of its own, because this carrier drops both of its references below. When the second
            // leads, the first was out of play and is not passed on.
            if (heir == Side(0) && sideCarriers[1]) {
                sideCarriers[1]->AddRef();
                ReleaseRef(std::exchange(heir->sideCarriers[0], sideCarriers[1]));
            }
            heir->SetCruiseHeight();
            heir->climbStep = 2 * heir->RecordClimbStep();
            heir->deliveryActive = 1;
            heir->deliveryState = kCarrierFlyingAway;
            heir->placementHeight = placementHeight;
        }
        Drop(sideCarriers[0]);
        Drop(sideCarriers[1]);
    }
    CActive40101::OnDestroy();
    Release();
}

// ---- saved form ----

bool CActive1040101::Save(CStream& stream)
{
    if (!CActive40101::Save(stream))
        return false;
    stream.WriteI32(deliveryState).WriteI32(hasOrderingBuilding).WriteI32(deliveryActive);
    for (CGameObject* object : {orderingBuilding, sideCarriers[0], sideCarriers[1], carrierLink, carriedBuilding})
        WriteObjectRef(stream, object);
    stream.WriteI32(loweringStarted).WriteI32(placementHeight).WriteI32(targetCellX).WriteI32(targetCellY);
    stream.WriteI32(targetDirection);
    for (int32_t value : extraArguments)
        stream.WriteI32(value);
    return StreamOk(stream);
}

bool CActive1040101::Load(CStream& stream)
{
    if (!CActive40101::Load(stream))
        return false;
    // The old references are released before the reads overwrite the fields, or they would leak.
    ReleaseAll();
    stream.ReadI32(deliveryState).ReadI32(hasOrderingBuilding).ReadI32(deliveryActive);
    // Each reference must be of the kind the carrier uses it as.
    auto read = [&stream](CGameObject*& out, auto* kind) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        // The typed null pointer passed as kind only names the class to read. The typed local is
        // needed because a CGameObject* cannot bind to a reference to a derived class pointer.
        Kind* loaded = nullptr;
        ReadObjectRefAs(stream, loaded);
        out = loaded;
    };
    read(orderingBuilding, static_cast<CBuilding*>(nullptr));
    read(sideCarriers[0], static_cast<CActive1040101*>(nullptr));
    read(sideCarriers[1], static_cast<CActive1040101*>(nullptr));
    read(carrierLink, static_cast<CObjectLink*>(nullptr));
    read(carriedBuilding, static_cast<CBuilding*>(nullptr));
    // The carriers beside this one are others; the reference to itself goes with the refusal.
    for (CGameObject*& side : sideCarriers)
        if (side == this) {
            ReleaseRef(std::exchange(side, nullptr));
            FailStream(stream);
        }
    stream.ReadI32(loweringStarted).ReadI32(placementHeight).ReadI32(targetCellX).ReadI32(targetCellY);
    stream.ReadI32(targetDirection);
    for (int32_t& value : extraArguments)
        stream.ReadI32(value);
    // The site is a cell of the map; a saved game that says otherwise cannot set a building down.
    if (targetCellX < 0 || targetCellY < 0 || targetCellX >= kMapSize || targetCellY >= kMapSize)
        FailStream(stream);
    return StreamOk(stream);
}
