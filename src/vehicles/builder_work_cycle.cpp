// The construction vehicle's work cycle: one piece of work per command, from turning to the work through the
// start animation, the wait for money and the work itself to the end animation; and the cancel that cuts it short.
#include "buildings/building.h"
#include "buildings/building_free_place.h"
#include "objectclasses/passive_variant.h"
#include "objectclasses/piece_joining.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/angles.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/trail_emitter_services.h"
#include "world/world_grids.h"

#include <utility>

namespace {

// These are byte offsets into a type record. BuilderWorkCycleTypeField divides them by 4 to get a
// word index, so 200 reads word 50. An offset that is not a multiple of 4 would silently read the
// word before it.
constexpr int32_t kBuilderWorkCycleWallTypeField = 200;
constexpr int32_t kBuilderWorkCycleCostField = 16;
constexpr int32_t kBuilderWorkCycleSiteTypeField = 172;
constexpr int32_t kBuilderWorkCyclePlaceholderTypeField = 92;
constexpr int32_t kEffectTypeField = 320;
// First-frame fields of the start animation of each group; work and end follow 8 and 16 bytes on.
constexpr int32_t kAnimationGroupField[3] = {244, 268, 292};
constexpr int32_t kEffectSlots[2] = {36, 37};
constexpr uint8_t kStateFlagWorking = 0x20;
constexpr uint8_t kStateFlagAnimated = 0x01;
constexpr int32_t kMoneyNoticeTicks = 20;
constexpr uint32_t kPlaceholderClassId = 0x10201;
constexpr uint8_t kEffectOwnFlag = 0x20;

// A type without a record reads as 0. For the cost field that means free, but for the site and
// placeholder fields it differs from -1, the value the callers take as none.
int32_t BuilderWorkCycleTypeField(int32_t typeId, int32_t byteOffset)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    return record ? record->Word(byteOffset / 4) : 0;
}

// The slot is emptied before the reference is dropped, so code that runs during the release no
// longer finds the old pointer in it.
void BuilderWorkCycleReleaseSlot(CGameObject*& slot)
{
    ReleaseRef(std::exchange(slot, nullptr));
}

bool StillInGame(const CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay);
}

// Whether the object on the map is still being built: a construction site, or a placeholder that has not yet
// put its structure down; a structure placed directly never is.
bool IsStillBuilding(CGameObject& object)
{
    // Buildings are settled here by their type alone; the class id test below is reached only by
    // objects that are not a CBuilding.
    if (auto* building = dynamic_cast<CBuilding*>(&object))
        return building->buildingType == kConstructionSite;
    return object.GetClassId() == kPlaceholderClassId;
}

} // namespace

bool CBuilderVehicle::IsAnimatedMode() const
{
    switch (mode) {
    case kBuildTrench:
    case kBuildFlatTerrain:
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
    case kBuildConvertCell:
        return true;
    // A bridge counts as animated only while it is at a start or end ramp; its ordinary pieces
    // raise no animation flag.
    case kBuildWideBridge:
    case kBuildNarrowBridge:
        return startRamp || endRamp;
    default:
        return false;
    }
}

// Picks the row of kAnimationGroupField and also decides about effects: group 0, which covers
// buildings, walls and bridge pieces without a ramp, gets none. The result depends on mode and the
// ramp flags, so these must still be intact when the end animation starts.
int32_t CBuilderVehicle::AnimationGroup() const
{
    if (mode == kBuildWideTunnel || mode == kBuildNarrowTunnel || mode == kBuildConvertCell)
        return 1;
    if (mode == kBuildTrench || mode == kBuildFlatTerrain || (IsBridgeMode() && (startRamp || endRamp)))
        return 2;
    return 0;
}

void CBuilderVehicle::StartWorkAnimation(int32_t phase, bool withEffects)
{
    // Each phase is a pair of words, first and last frame. Group 1 in phase 2 reads its first
    // frame at 268 + 16 = 284 and its last at 288.
    const int32_t field = kAnimationGroupField[AnimationGroup()] + phase * 8;
    const int32_t first = RecordAt(field), last = RecordAt(field + 4);
    // A first frame outside the mesh leaves the shown frame alone, but the countdown below is
    // still set, so the phase keeps its length. Without a mesh only frame 0 passes.
    if (first >= 0 && first < (mesh ? mesh->IdleFrameCount() : 1))
        animation[0] = uint8_t(first);
    // Only the end animation may run backwards.
    if (phase == kWorkAnimationEnd && first >= last) {
        // With first 12 and last 8 the step is -1 and the countdown 4, which shows 11, 10, 9 and
        // 8. In the other phases such a pair gives a negative countdown, and AdvanceWorkAnimation
        // reports the end at once.
        animStep = -1;
        animCountdown = first - last;
    } else {
        animStep = 1;
        animCountdown = last - first;
    }
    if (phase == kWorkAnimationWork && withEffects && AnimationGroup() != 0)
        MakeWorkEffects();
    // The end animation of the ground and ramp work takes the effects away.
    if (phase == kWorkAnimationEnd && AnimationGroup() != 0)
        ReleaseWorkEffects();
}

// Returns true on each tick that used up a step and false once none is left. A countdown of 4
// therefore gives four true results, and the caller moves on at the fifth call.
bool CBuilderVehicle::AdvanceWorkAnimation()
{
    if (animCountdown < 1)
        return false;
    --animCountdown;
    // Computed as a signed int so that stepping below frame 0 gives -1 and is rejected, rather
    // than wrapping to 255 in the byte.
    const int32_t frame = animation[0] + animStep;
    if (frame >= 0 && frame < (mesh ? mesh->IdleFrameCount() : 1))
        animation[0] = uint8_t(frame);
    return true;
}

// Winds work down early, for a cancel or a new build command. It only sets the state; the end
// animation started here is then played by the finishing cases of Update, which choose between
// going idle and facing the next piece.
void CBuilderVehicle::EndWork(bool raiseAnimated, int32_t state)
{
    if (raiseAnimated && IsAnimatedMode())
        SetFlagsAndStamp(kStateFlagAnimated);
    StartWorkAnimation(kWorkAnimationEnd);
    ClearStateFlags(kStateFlagWorking);
    SetState(state);
}

// The hold set here is the counterpart of the SetHold(0) made when a build command is accepted, so
// each cycle that runs out leaves the vehicle held and idle.
void CBuilderVehicle::FinishCycle()
{
    SetHold(1);
    SetStateAndRun(kCommandStateIdle);
}

void CBuilderVehicle::MakeWorkEffects()
{
    const int32_t type = RecordAt(kEffectTypeField);
    if (type == -1)
        return;
    for (int i = 0; i < 2; ++i) {
        CPoint3 offset;
        // A mesh that lacks the slot skips it before the old effect is touched.
        if (!CMesh::GetSlotTransformed(mesh, kEffectSlots[i], orientation[kDirection], offset))
            continue;
        // The old emitter is stopped and released first, so calling this again, as Resume may,
        // replaces effects instead of piling them up.
        if (CGameObject* old = std::exchange(workEffects[i], nullptr)) {
            StopTrailEmitter(*old);
            ReleaseRef(old);
        }
        // A pool that gives none leaves this place without an effect.
        CGameObject* effect = CreateTrailEmitter(type);
        if (!effect)
            continue;
        // The sums are cut back to 16 bits, which lets negative offsets work: an offset held as
        // 65506, that is -30, added to 100 gives 70.
        const CPoint3 at{uint16_t(position.x + offset.x), uint16_t(position.y + offset.y),
                         uint16_t(position.z + offset.z)};
        // Subtracting 128 is half of the 256-step circle, so the effect points opposite to the
        // vehicle: direction 32 becomes 160.
        const uint8_t angles[3] = {uint8_t(orientation[kDirection] - 128), 0, 0};
        SetTrailEmitterFlags(*effect, kEffectOwnFlag);
        if (auto* mapEffect = dynamic_cast<CMapObject*>(effect))
            mapEffect->SetVisibilityMask(GetVisibilityMask());
        effect->SetPosition(at, angles, 1);
        SetTrailEmitterFlags(*effect, 0x01);
        SetTrailEmitterTarget(*effect, this);
        workEffects[i] = effect;
    }
}

void CBuilderVehicle::Resume()
{
    CActive::Resume();
    // Only work in progress gets its effects again. In the other states they either have not been
    // made yet or are already being taken away.
    if (commandState == kBuilderStateWorking && AnimationGroup() != 0 && !IsBridgeMode())
        MakeWorkEffects();
}

// Gives the heading the vehicle must turn to: the direction from its own cell to the work, less an
// angle from the type record that depends on the mode. A mode without a target or piece uses
// direction 0.
uint8_t CBuilderVehicle::WorkDirection()
{
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    int32_t direction = 0;
    int32_t offsetField = 232;
    // Cancel leaves pieceIndex at -1, so both ends of the range are tested before the line is
    // indexed.
    const bool hasPiece = pieceIndex >= 0 && pieceIndex < line.GetSize();
    switch (mode) {
    case kBuildBuilding:
        if (auto* target = dynamic_cast<CMapObject*>(site)) {
            // A site not yet on the map has no position of its own to look at; its cell stands in.
            direction = (target->flags & kGameObjectOnMap) ? target->GetDirectionFromCell(ownX, ownY)
                                                           : DirectionByte(siteX - ownX, siteY - ownY);
        }
        break;
    case kBuildWall:
    case kBuildTrench:
    case kBuildFlatTerrain:
    case kBuildConvertCell:
        offsetField = mode == kBuildWall ? 232 : mode == kBuildTrench ? 240 : 236;
        if (line.GetSize() > 0)
            direction = DirectionByte(line[0].x - ownX, line[0].y - ownY);
        break;
    case kBuildWideBridge:
    case kBuildNarrowBridge:
        // A ramp has a fixed facing, returned as it is, without the record's angle or the rounding
        // below.
        if (startRamp || endRamp)
            return rampFacing;
        if (hasPiece)
            direction = DirectionByte(line[pieceIndex].x - ownX, line[pieceIndex].y - ownY);
        break;
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
        offsetField = 236;
        if (hasPiece)
            direction = DirectionByte(line[pieceIndex].x - ownX, line[pieceIndex].y - ownY);
        break;
    default:
        break;
    }
    // The mask rounds down to one of eight headings, 32 apart, after the difference has wrapped
    // into a byte. Direction 16 with an angle of 64 gives -48, which is 208 as a byte and 192
    // after the mask.
    return uint8_t((direction - RecordAt(offsetField)) & 0xE0);
}

// The command handlers.

int32_t CBuilderVehicle::ProcessCommand()
{
    const uint16_t code = pending.code;
    // Both this range and the animating range in the Take methods compare state numbers, so they
    // depend on the order of the constants. A new cycle state has to be placed inside them to be
    // recognised.
    const bool inCycle = commandState >= kBuilderStateFaceSite && commandState <= kBuilderStateCancelled;
    if (code == kBuilderCommandBuildAtSite || code == kBuilderCommandBuildLinePiece) {
        // While the vehicle is busy with something outside the work cycle, the base class decides
        // what to do with the build command.
        if (commandState != kCommandStateIdle && !inCycle)
            return CVehicle::ProcessCommand();
        ScriptCommand command;
        TakeCommand(command);
        // Only the command's code matters here. The job itself is read from members such as mode,
        // site and line, so the object reference that came along is dropped.
        ReleaseRef(std::exchange(command.object, nullptr));
        if (code == kBuilderCommandBuildAtSite)
            TakeBuildAtSite();
        else
            TakeBuildLinePiece();
        return commandState;
    }
    if (code != 0 && inCycle) {
        // The other command waits until the work has wound down.
        Cancel(false);
        return commandState;
    }
    return CVehicle::ProcessCommand();
}

void CBuilderVehicle::TakeBuildAtSite()
{
    const bool animating = commandState >= kBuilderStateStartAnimation && commandState <= kBuilderStateFinishingNext;
    if (mode == kBuildBuilding && site && CanWorkHere()) {
        SetHold(0);
        // A running animation must be played out first. kBuilderStateFinishingNext then leads back
        // to kBuilderStateFaceSite, where the new site is checked and faced.
        if (animating) {
            RefreshTerrainWork();
            EndWork(false, kBuilderStateFinishingNext);
        } else {
            SetState(kBuilderStateFaceSite);
        }
    } else if (animating) {
        RefreshTerrainWork();
        EndWork(false, kBuilderStateFinishing);
        SetHold(0);
    } else {
        SetHold(1);
        SetState(kCommandStateIdle);
    }
}

void CBuilderVehicle::TakeBuildLinePiece()
{
    const bool animating = commandState >= kBuilderStateStartAnimation && commandState <= kBuilderStateFinishingNext;
    const bool workable = HasLineMode() && HasWorkLeft() && CanWorkHere();
    if (animating) {
        SetHold(0);
        RefreshTerrainWork();
        // Even with nothing workable the end animation is played; kBuilderStateFinishing then goes
        // idle through FinishCycle, which restores the hold cleared above.
        EndWork(true, workable ? kBuilderStateFinishingNext : kBuilderStateFinishing);
    } else if (workable) {
        SetHold(0);
        SetState(kBuilderStateFaceSite);
    } else {
        SetHold(1);
        SetState(kCommandStateIdle);
    }
}

void CBuilderVehicle::StopCommand()
{
    CVehicle::StopCommand();
    Cancel(true);
}

// Moves the current state onto its way out. Without reset the job's data is kept; with reset it is
// dropped too. The state switch has to come first, because EndWork picks the end animation and the
// effects by mode. Once started, that animation needs only the stored frame, step and countdown,
// so it survives the reset.
void CBuilderVehicle::Cancel(bool reset)
{
    switch (commandState) {
    case kBuilderStateFaceSite:
        SetState(kBuilderStateCancelled);
        break;
    case kBuilderStateTurning:
        // The turn is not broken off: Update keeps stepping it in this state and ends the cycle
        // when it is complete.
        SetState(kBuilderStateTurnCancelled);
        break;
    case kBuilderStateStartAnimation:
    case kBuilderStateWaitForMoney:
    case kBuilderStateWorking:
        RefreshTerrainWork();
        EndWork(true, kBuilderStateFinishing);
        break;
    case kBuilderStateFinishingNext:
        // The end animation is already running, so it is not restarted; only the return to the
        // next piece is called off.
        ClearStateFlags(kStateFlagWorking);
        SetState(kBuilderStateFinishing);
        break;
    default:
        break;
    }
    // EndWork releases effects only for the non-zero animation groups and is not reached from each
    // state, so they are released here whatever the case.
    ReleaseWorkEffects();
    if (!reset)
        return;
    mode = kBuildNone;
    BuilderWorkCycleReleaseSlot(building);
    BuilderWorkCycleReleaseSlot(site);
    line.SetSize(0);
    lastCell.z = 0;
    previousCell.z = 0;
    BuilderWorkCycleReleaseSlot(previousWallBuilding);
    BuilderWorkCycleReleaseSlot(currentWallBuilding);
    pieceIndex = -1;
    workCounter = -1;
    startRamp = endRamp = 0;
}

// The tick.

int32_t CBuilderVehicle::Update()
{
    // A non-zero result means the base class has used this tick, and the work cycle waits.
    if (CVehicle::Update())
        return 1;
    switch (commandState) {
    case kBuilderStateFaceSite:
        // The piece is checked before turning, and again by StartPiece, since the map can change
        // during the turn, the animation and the wait for money.
        if (!CheckPiece()) {
            FinishCycle();
            return 1;
        }
        TurnTo(WorkDirection());
        SetStateAndRun(kBuilderStateTurning);
        return 1;
    case kBuilderStateTurning:
    case kBuilderStateTurnCancelled:
        if (StepMove())
            return 1;
        if (commandState == kBuilderStateTurnCancelled) {
            FinishCycle();
            return 1;
        }
        if (IsAnimatedMode())
            SetFlagsAndStamp(kStateFlagAnimated);
        StartWorkAnimation(kWorkAnimationStart);
        SetStateAndRun(kBuilderStateStartAnimation);
        return 1;
    case kBuilderStateStartAnimation:
        if (AdvanceWorkAnimation())
            return 1;
        BeginPiece();
        return 1;
    case kBuilderStateWaitForMoney:
        // The animation countdown serves as the wait timer here. After a notice it is set to 20,
        // so twenty ticks count down and the next one looks at the money again, which makes one
        // notice every 21 ticks.
        if (animCountdown > 0) {
            --animCountdown;
            return 1;
        }
        if (!player || player->GetMoney() < 1) {
            PlayerSideTalk();
            animCountdown = kMoneyNoticeTicks;
            return 1;
        }
        BeginPiece();
        return 1;
    case kBuilderStateWorking: {
        // The work step runs on every tick, but its result counts only when the animation has run
        // out. Work that ends in mid-animation is therefore asked again until the last frame, so a
        // step must keep returning 0 once it is done.
        const int32_t working = WorkStep();
        if (AdvanceWorkAnimation())
            return 1;
        if (working) {
            // The work animation repeats for as long as the work lasts. Effects are not made
            // again, as those from the first round are still attached.
            StartWorkAnimation(kWorkAnimationWork, false);
            return 1;
        }
        ClearStateFlags(kStateFlagWorking);
        if (IsAnimatedMode())
            SetFlagsAndStamp(kStateFlagAnimated);
        StartWorkAnimation(kWorkAnimationEnd);
        SetStateAndRun(kBuilderStateFinishing);
        return 1;
    }
    case kBuilderStateFinishing:
    case kBuilderStateFinishingNext:
        if (AdvanceWorkAnimation())
            return 1;
        ClearStateFlags(kStateFlagWorking);
        // The two finishing states differ only here: one ends the cycle, the other starts over
        // with the next piece.
        if (commandState == kBuilderStateFinishing)
            FinishCycle();
        else
            SetStateAndRun(kBuilderStateFaceSite);
        return 1;
    case kBuilderStateCancelled:
        ClearStateFlags(kStateFlagWorking);
        FinishCycle();
        return 1;
    default:
        return 0;
    }
}

// Turns the result of StartPiece into the next state: 2 means the piece is placed and work begins,
// 1 means wait for money and try again, and 0 means nothing can be built, so the end animation
// follows.
void CBuilderVehicle::BeginPiece()
{
    switch (StartPiece()) {
    case 2:
        if (IsAnimatedMode())
            SetFlagsAndStamp2(kStateFlagWorking);
        StartWorkAnimation(kWorkAnimationWork);
        SetStateAndRun(kBuilderStateWorking);
        break;
    case 1:
        // Zero makes the wait state look at the player's money on its first run instead of sitting
        // through a notice interval.
        animCountdown = 0;
        SetStateAndRun(kBuilderStateWaitForMoney);
        break;
    default:
        ClearStateFlags(kStateFlagWorking);
        if (IsAnimatedMode())
            SetFlagsAndStamp(kStateFlagAnimated);
        StartWorkAnimation(kWorkAnimationEnd);
        SetStateAndRun(kBuilderStateFinishing);
        break;
    }
}

// The mode-specific steps.

int32_t CBuilderVehicle::CheckPiece()
{
    switch (mode) {
    case kBuildBuilding:
        // Dividing by 64 turns the direction byte into a quarter turn from 0 to 3; 192 becomes 3.
        if (building && FindFreePlace(*building, CPoint3{siteX, siteY, siteLayer}, siteDirection / 64, 0))
            return 1;
        GiveUpSite();
        return 0;
    case kBuildWall:
        // The size test must come first, as an emptied line has no first cell to read.
        return line.GetSize() > 0 && TestCell(line[0].x, line[0].y, position.z >> kLayerShift, 1) ? 1 : 0;
    case kBuildWideBridge:
    case kBuildNarrowBridge:
        return CheckBridgePiece();
    case kBuildTrench:
    case kBuildFlatTerrain:
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
    case kBuildConvertCell:
        return CheckGroundPiece();
    default:
        return 0;
    }
}

int32_t CBuilderVehicle::StartPiece()
{
    switch (mode) {
    case kBuildBuilding:
        return StartBuildingPiece();
    case kBuildWall:
        return StartWallPiece();
    case kBuildWideBridge:
    case kBuildNarrowBridge:
        return StartBridgePiece();
    case kBuildTrench:
    case kBuildFlatTerrain:
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
    case kBuildConvertCell:
        return StartGroundPiece();
    default:
        return 0;
    }
}

// Returns non-zero while the current piece still needs work. Update calls it on each working tick,
// including those after the piece is done.
int32_t CBuilderVehicle::WorkStep()
{
    switch (mode) {
    case kBuildBuilding:
        return BuildingWorkStep();
    case kBuildWall:
        return WallWorkStep();
    case kBuildWideBridge:
    case kBuildNarrowBridge:
        return BridgeWorkStep();
    case kBuildTrench:
    case kBuildFlatTerrain:
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
    case kBuildConvertCell:
        return GroundWorkStep();
    default:
        return 0;
    }
}

void CBuilderVehicle::GiveUpSite()
{
    // The type id is read from the building, so this call has to precede the release.
    if (building && player)
        player->QueryController(siteX, siteY, siteLayer, siteDirection, building->GetTypeId(), nullptr);
    BuilderWorkCycleReleaseSlot(building);
    BuilderWorkCycleReleaseSlot(site);
}

// The price is never compared with the balance: a piece costing 500 may start with 5 in hand, and
// only an empty purse holds it back. Free pieces and a vehicle without a player do not wait.
bool CBuilderVehicle::MustWaitForMoney(CGameObject& piece) const
{
    return BuilderWorkCycleTypeField(piece.GetTypeId(), kBuilderWorkCycleCostField) != 0 && player && player->GetMoney() == 0;
}

void CBuilderVehicle::ShareVisibility(CGameObject& object)
{
    if (auto* mapObject = dynamic_cast<CMapObject*>(&object))
        mapObject->SetVisibilityMask(GetVisibilityMask());
}

int32_t CBuilderVehicle::StartBuildingPiece()
{
    if (!building)
        return 1;
    if (MustWaitForMoney(*building))
        return 1;
    if (!site || !FindFreePlace(*building, CPoint3{siteX, siteY, siteLayer}, siteDirection / 64, 0)) {
        GiveUpSite();
        return 0;
    }
    ShareVisibility(*site);
    // When site and building are the same object, it is put down directly. Otherwise the site is a
    // separate object that is given the building before it is moved to its cell.
    if (site != building) {
        if (auto* frame = dynamic_cast<CBuilding*>(site))
            frame->StartConstruction(building, CPoint3{siteX, siteY, siteLayer}, siteDirection, 1, 0);
        else if (auto* frame = dynamic_cast<CMapObject*>(site))
            frame->LinkTo(building, siteX, siteY, siteDirection, 1);
    }
    site->MoveToCell(siteX, siteY, siteLayer, siteDirection, 1);
    // From here on only site is needed to follow the work. With building empty, CheckPiece cannot
    // accept the same job a second time.
    BuilderWorkCycleReleaseSlot(building);
    return 2;
}

// Works on the first cell of the line only. Objects are created before the money is tested,
// because the test reads the cost through the object's type; on a wait they are released and made
// afresh at the next try.
int32_t CBuilderVehicle::StartWallPiece()
{
    const int32_t layer = position.z >> kLayerShift;
    if (line.GetSize() == 0 || !TestCell(line[0].x, line[0].y, layer, 1))
        return 0;
    const int32_t x = line[0].x, y = line[0].y;
    const int32_t wallType = RecordAt(kBuilderWorkCycleWallTypeField);
    if (wallIsBuilding) {
        CGameObject* wall = CreateObjectOfType(wallType, player, true);
        if (!wall)
            return 0;
        if (MustWaitForMoney(*wall)) {
            ReleaseRef(wall);
            return 1;
        }
        BuilderWorkCycleReleaseSlot(site);
        BuilderWorkCycleReleaseSlot(currentWallBuilding);
        const int32_t siteType = BuilderWorkCycleTypeField(wallType, kBuilderWorkCycleSiteTypeField);
        CGameObject* frame = siteType == -1 ? nullptr : CreateObjectOfType(siteType, player, true);
        if (!frame) {
            // Built without a site: the wall building itself receives the work.
            ShareVisibility(*wall);
            wall->MoveToCell(x, y, layer, 0, 1);
            // The same wall is held by both site and currentWallBuilding, and each slot is
            // released on its own, so a second reference is needed.
            wall->AddRef();
            site = wall;
        } else {
            ShareVisibility(*frame);
            if (auto* frameBuilding = dynamic_cast<CBuilding*>(frame))
                frameBuilding->StartConstruction(wall, CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)}, 0, 0, 0);
            else if (auto* mapFrame = dynamic_cast<CMapObject*>(frame))
                mapFrame->LinkTo(wall, x, y, 0, 0);
            frame->MoveToCell(x, y, layer, 0, 1);
            site = frame;
        }
        // Takes over the reference from creation. WallWorkStep uses it later to join this wall to
        // the one before.
        currentWallBuilding = wall;
        return 2;
    }
    int32_t shape = 0;
    uint8_t facing = 0;
    const bool hasNext = line.GetSize() > 1;
    // The next cell of the line helps to choose shape and facing; -1, -1 is passed at the last
    // cell, where there is none.
    GetWallPieceForCell(wallType, x, y, hasNext ? line[1].x : -1, hasNext ? line[1].y : -1, shape, facing);
    // The upper 16 bits of the wall type are kept and the shape becomes the lower half: 0x30005
    // with shape 7 gives 0x30007.
    const int32_t pieceType = int32_t((uint32_t(wallType) & 0xFFFF0000u) + uint32_t(shape));
    CGameObject* piece = CreateObjectOfType(pieceType, nullptr, true);
    if (!piece)
        return 0;
    if (MustWaitForMoney(*piece)) {
        ReleaseRef(piece);
        return 1;
    }
    BuilderWorkCycleReleaseSlot(site);
    const int32_t placeholderType = BuilderWorkCycleTypeField(pieceType, kBuilderWorkCyclePlaceholderTypeField);
    CGameObject* placeholder = placeholderType == -1 ? nullptr : CreateObjectOfType(placeholderType, player, true);
    if (!placeholder) {
        ShareVisibility(*piece);
        piece->MoveToCell(x, y, layer, facing, 1);
        site = piece;
        return 2;
    }
    ShareVisibility(*placeholder);
    placeholder->SetPlayer(player);
    if (auto* variant = dynamic_cast<CPassiveVariant*>(placeholder))
        variant->SetPayer(player);
    if (auto* mapPlaceholder = dynamic_cast<CMapObject*>(placeholder))
        mapPlaceholder->LinkTo(piece, x, y, facing, 0);
    placeholder->MoveToCell(x, y, layer, facing, 1);
    // Unlike a wall building, this piece is not linked to a neighbour later, so the vehicle keeps
    // no reference to it and watches the placeholder alone.
    ReleaseRef(piece);
    site = placeholder;
    return 2;
}

int32_t CBuilderVehicle::BuildingWorkStep()
{
    if (!site)
        return 0;
    // The reference in site keeps the object readable after it has left play, which is how its end
    // is noticed here.
    if (StillInGame(site)) {
        int32_t working;
        if (auto* frame = dynamic_cast<CBuilding*>(site))
            working = frame->buildingType == kConstructionSite && frame->workState == 19 && frame->destroyFlags == 0;
        else
            working = IsStillBuilding(*site);
        if (working)
            return 1;
    }
    BuilderWorkCycleReleaseSlot(site);
    return 0;
}

int32_t CBuilderVehicle::WallWorkStep()
{
    if (!site)
        return 0;
    if (StillInGame(site) && IsStillBuilding(*site))
        return 1;
    // A site that finished has left the game with its wall building standing; one that was destroyed took
    // the wall building with it, and that is not linked.
    const bool finished = StillInGame(site) || (currentWallBuilding && StillInGame(currentWallBuilding) &&
                                           (currentWallBuilding->flags & kGameObjectOnMap));
    // Each finished wall is linked to the one before and then takes its place: B links to A, then
    // C to B. The first has no predecessor and is only remembered. A destroyed wall leaves
    // previousWallBuilding as it was and stays in currentWallBuilding until StartWallPiece or
    // Cancel releases it.
    if (wallIsBuilding && finished) {
        auto* current = dynamic_cast<CBuilding*>(currentWallBuilding);
        auto* previous = dynamic_cast<CBuilding*>(previousWallBuilding);
        if (current && previous)
            current->Link(previous, 0);
        BuilderWorkCycleReleaseSlot(previousWallBuilding);
        previousWallBuilding = std::exchange(currentWallBuilding, nullptr);
    }
    // With site empty, later calls during the same animation return 0 at the top and do not repeat
    // the linking.
    BuilderWorkCycleReleaseSlot(site);
    return 0;
}
