// The construction vehicle's life cycle, its construction operations and what others ask of its work.
#include "vehicles/builder_vehicle.h"

#include "buildings/building_type_ids.h"
#include "foundation/class_registry.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/trail_emitter_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

// Keeps the builder's job in step with its life cycle and answers questions about it. A job begins
// in SetBuildingSite or SetBuildMode, which both cancel earlier work before setting the new mode.
// The queries then choose by mode where the current target lies: the front of line, the cell at
// pieceIndex, or the stored work cell during a bridge ramp. The operations here request the work
// through SetCommand, and IsBuilding reads its progress back from commandState. Counted pointers
// are given up through ReleaseSlot, which also empties the slot.
REGISTER_CLASS(CBuilderVehicle, kBuilderVehicleClassId);

namespace {

// Byte offsets of the type record.
constexpr int32_t kWallTypeField = 200;
constexpr int32_t kBuilderVehicleBridgeTypeField = 208;
constexpr int32_t kBuilderVehicleCostField = 16;
constexpr int32_t kBuildingKindField = 124;
constexpr int32_t kSiteTypeField = 172;
constexpr int32_t kPassageBuildingKind = 25;

// Record words are four bytes wide, so byte offset 172 reads word 43. A type without a record
// reads as 0, which is not the -1 that marks an absent type.
int32_t TypeField(int32_t typeId, int32_t byteOffset)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    return record ? record->Word(byteOffset / 4) : 0;
}

// The slot is emptied before the reference is dropped, so nothing that runs during the release can
// find the old pointer in it.
void ReleaseSlot(CGameObject*& slot)
{
    ReleaseRef(std::exchange(slot, nullptr));
}

// A missing object or one without an owner counts as not owned.
bool OwnedOnWorld(CGameObject* object, CWorld* world)
{
    CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
    return owner && owner->GetWorld() == world;
}

} // namespace

CBuilderVehicle::CBuilderVehicle() = default;

CBuilderVehicle::~CBuilderVehicle()
{
    ReleaseSlot(workEffects[1]);
    ReleaseSlot(workEffects[0]);
    ReleaseSlot(currentWallBuilding);
    ReleaseSlot(previousWallBuilding);
    heightChanges.SetSize(0);
    line.SetSize(0);
    ReleaseSlot(site);
    ReleaseSlot(building);
}

int32_t CBuilderVehicle::RecordAt(int32_t byteOffset) const
{
    return typeRecord ? typeRecord->Word(byteOffset / 4) : 0;
}

bool CBuilderVehicle::InitFromType(int32_t typeId)
{
    if (!CVehicle::InitFromType(typeId))
        return false;
    const int32_t wallType = RecordAt(kWallTypeField);
    const CRecordField* wall = wallType == -1 ? nullptr : ParDatabase().GetRecord(wallType);
    // Settled once from the wall type's record and then saved with the vehicle. When it is 1,
    // NextWorkPiece spaces the wall cells out and the work-cell tests keep off the link line.
    wallIsBuilding = wall && IsKindOf(uint32_t(wall->Word(0)), 0x10101) ? 1 : 0;
    return true;
}

void CBuilderVehicle::ReleaseWorkEffects()
{
    for (CGameObject*& effect : workEffects)
        if (CGameObject* old = std::exchange(effect, nullptr)) {
            // The emitter is stopped while the reference taken from the slot still holds the
            // object; releasing first could leave nothing to stop.
            StopTrailEmitter(*old);
            ReleaseRef(old);
        }
}

void CBuilderVehicle::ReleaseHeldObjects()
{
    ReleaseSlot(building);
    ReleaseSlot(site);
    ReleaseSlot(previousWallBuilding);
    ReleaseSlot(currentWallBuilding);
}

void CBuilderVehicle::Detach()
{
    ReleaseHeldObjects();
    ReleaseWorkEffects();
    CVehicle::Detach();
}

void CBuilderVehicle::RemoveFromMap(int32_t removeMode)
{
    // Must come before the base call, while the vehicle is still on the map.
    RefreshTerrainWork();
    CVehicle::RemoveFromMap(removeMode);
}

void CBuilderVehicle::ForgetObject(CWorld* world)
{
    CVehicle::ForgetObject(world);
    // Losing even one of these four ends the whole job, because the mode goes back to kBuildNone.
    // Objects without an owner stay held.
    for (CGameObject** slot : {&building, &site, &previousWallBuilding, &currentWallBuilding})
        if (OwnedOnWorld(*slot, world)) {
            ReleaseSlot(*slot);
            mode = kBuildNone;
        }
}

void CBuilderVehicle::Suspend()
{
    CVehicle::Suspend();
    ReleaseWorkEffects();
}

void CBuilderVehicle::ChangePlayer(CWorldPlayer* newOwner)
{
    // Read before the base call replaces the owner. With friends 6 and a new owner's sideMask 4
    // the result is 4 and the work goes on; with sideMask 8 it is 0 and the work is cancelled.
    // Without an old owner the mask is 0, so the work is cancelled too.
    const uint16_t friendly = player ? player->friends : 0;
    if (!newOwner || !(newOwner->sideMask & friendly))
        Cancel(true);
    CVehicle::ChangePlayer(newOwner);
}

// The construction operations.

void CBuilderVehicle::BuildAtSite()
{
    SetCommand(kBuilderCommandBuildAtSite);
}

void CBuilderVehicle::BuildLinePiece()
{
    SetCommand(kBuilderCommandBuildLinePiece);
}

int32_t CBuilderVehicle::IsBuilding()
{
    if (mode == kBuildNone)
        return 0;
    // The two cancelled states lie in the same number range but fall to the default, so a
    // cancelled job is not reported as building.
    switch (commandState) {
    case kBuilderStateFaceSite:
    case kBuilderStateTurning:
    case kBuilderStateStartAnimation:
    case kBuilderStateWaitForMoney:
    case kBuilderStateWorking:
    case kBuilderStateFinishing:
    case kBuilderStateFinishingNext:
        return 1;
    default:
        return 0;
    }
}

void CBuilderVehicle::SetBuildingSite(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t type)
{
    // Bad arguments are refused before Cancel, so they leave the present job untouched.
    if (!IsInsideMap(x, y, layer) || direction < 0 || direction > 3 || !IsTypeOfOwnRace(type))
        return;
    Cancel(true);
    siteX = uint8_t(x);
    siteY = uint8_t(y);
    siteLayer = uint8_t(layer);
    // Quarter turns become a byte angle: direction 3 gives 192. The range test above keeps the
    // product within a byte.
    siteDirection = uint8_t(direction * 64);
    mode = kBuildBuilding;
    // A passage is made as the variant of its layer.
    if (TypeField(type, kBuildingKindField) == kPassageBuildingKind)
        type = PackIdWithFlag(type, layer == 1);
    ReleaseSlot(building);
    building = CreateObjectOfType(type, player, true);
    if (!building)
        return;
    const int32_t siteType = TypeField(building->GetTypeId(), kSiteTypeField);
    // Without a site type the building receives the work itself. Both slots then hold one object,
    // and since each slot is released separately, each needs its own reference.
    if (siteType == -1) {
        building->AddRef();
        site = building;
    } else {
        site = CreateObjectOfType(siteType, player, true);
    }
}

void CBuilderVehicle::SetBuildMode(int32_t value)
{
    // Runs even when the value is then refused. kBuildBuilding is not accepted here, as that mode
    // needs the site that SetBuildingSite prepares.
    Cancel(true);
    if (value > kBuildBuilding && value <= kBuildConvertCell)
        mode = uint16_t(value);
}

int32_t CBuilderVehicle::CanWorkHere()
{
    return CanWorkFrom(position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift);
}

void CBuilderVehicle::CancelBuilding()
{
    // The mode is kept across the reset, so a new line can be set without calling SetBuildMode
    // again.
    const uint16_t kept = mode;
    Cancel(true);
    mode = kept;
}

int32_t CBuilderVehicle::GetWorkTargetX()
{
    if (IsPointMode() && line.GetSize() > 0)
        return line[0].x;
    // Ramps are tested before pieces, because the line may already be freed while the end ramp is
    // being made.
    if (IsBridgeMode() && (startRamp || endRamp))
        return workCellX;
    // The index may equal the line's size, so it is checked: index 0 on an empty line falls
    // through to the vehicle's own cell.
    if ((IsBridgeMode() || IsTunnelMode()) && pieceIndex >= 0 && pieceIndex < line.GetSize())
        return line[pieceIndex].x;
    return position.x >> kCellShift;
}

// The cases must stay the same as in GetWorkTargetX, or GetBuildPoint would join an x and a y from
// different cells.
int32_t CBuilderVehicle::GetWorkTargetY()
{
    if (IsPointMode() && line.GetSize() > 0)
        return line[0].y;
    if (IsBridgeMode() && (startRamp || endRamp))
        return workCellY;
    if ((IsBridgeMode() || IsTunnelMode()) && pieceIndex >= 0 && pieceIndex < line.GetSize())
        return line[pieceIndex].y;
    return position.y >> kCellShift;
}

int32_t CBuilderVehicle::GetWorkTargetLayer()
{
    if (IsPointMode() && line.GetSize() > 0)
        return 0;
    if (IsBridgeMode() && ((startRamp || endRamp) || (pieceIndex >= 0 && pieceIndex < line.GetSize())))
        return 0;
    if (IsTunnelMode() && pieceIndex >= 0 && pieceIndex < line.GetSize())
        return 1;
    return position.z >> kLayerShift;
}

int32_t CBuilderVehicle::HasWorkLeft()
{
    // Point modes take finished cells off the front, so a nonempty line means work. Bridges and
    // tunnels keep their cells and move pieceIndex, so there the index is compared with the size.
    if (IsPointMode())
        return line.GetSize() > 0 ? 1 : 0;
    if (IsBridgeMode())
        return startRamp || endRamp || pieceIndex < line.GetSize() ? 1 : 0;
    if (IsTunnelMode())
        return pieceIndex < line.GetSize() ? 1 : 0;
    return 0;
}

// What others ask of the work.

int32_t CBuilderVehicle::IsBuildSiteReady()
{
    if (mode == kBuildBuilding && site)
        return (site->flags & kGameObjectOnMap) ? 1 : 0;
    return 1;
}

int32_t CBuilderVehicle::CopyLine(CPoint3Array& out)
{
    out.SetSize(0);
    int32_t from = 0;
    if (IsBridgeMode() || IsTunnelMode())
        from = pieceIndex;
    else if (!IsPointMode())
        return 0;
    // With 5 cells and pieceIndex 3 the last two are copied; with pieceIndex 5 the result is 0 and
    // out stays empty.
    if (from < 0 || from >= line.GetSize())
        return 0;
    for (int32_t i = from; i < line.GetSize(); ++i)
        out.Add(line[i]);
    return 1;
}

int32_t CBuilderVehicle::GetCurrentLineCell(CPoint3& out)
{
    int32_t index = 0;
    if (IsBridgeMode() || IsTunnelMode())
        index = pieceIndex;
    else if (!IsPointMode())
        return 0;
    // On failure out is left as the caller had it.
    if (index < 0 || index >= line.GetSize())
        return 0;
    out = line[index];
    return 1;
}

int32_t CBuilderVehicle::GetLinePieceCost(int32_t orderCode)
{
    int32_t type = -1;
    if (orderCode == kOrderBuildWall)
        type = RecordAt(kWallTypeField);
    else if (orderCode == kOrderBuildWideBridge || orderCode == kOrderBuildNarrowBridge)
        type = RecordAt(kBuilderVehicleBridgeTypeField);
    if (type == -1 || !ParDatabase().GetRecord(type))
        return 0;
    return TypeField(type, kBuilderVehicleCostField);
}

void CBuilderVehicle::WorldRect(int32_t rect[4]) const
{
    // Without an owner or world the rectangle is all zeros, which callers see as empty: right and
    // bottom are exclusive, so a loop up to right - 1 visits no cell.
    const CWorld* world = player ? player->GetWorld() : nullptr;
    rect[0] = world ? world->left : 0;
    rect[1] = world ? world->top : 0;
    rect[2] = world ? world->right : 0;
    rect[3] = world ? world->bottom : 0;
}

// A result of 0 means the cell cannot be worked. Planning a line passes skipKindTest 0, while
// NextWorkPiece passes 1 when it tests a planned cell again.
int32_t CBuilderVehicle::TestCell(int32_t x, int32_t y, int32_t layer, int32_t skipKindTest)
{
    int32_t rect[4];
    WorldRect(rect);
    return TestBuildCell(mode, x, y, layer, position, rect, 1, skipKindTest);
}
