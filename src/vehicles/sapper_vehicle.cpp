/*
 * Plants cell watchers from a carried load and keeps a plan of the cells where a script wants
 * them. The two halves are only loosely tied: the plan methods move a cursor or shorten a point
 * list without moving the vehicle, while a lay command works on whatever cell the vehicle stands
 * on. ProcessCommand starts the laying, and Update then carries it through lowering, laying and
 * lifting, with a descent first for flying classes. These steps share commandState, framesLeft and
 * frameStep, so framesLeft must be set before a counting state is entered. Separately, PreUpdate
 * destroys hostile watchers just ahead, and AfterSightScan marks those in a wider disc as seen.
 */
#include "vehicles/sapper_vehicle.h"

#include "buildings/building_owner_services.h"
#include "foundation/class_registry.h"
#include "objectclasses/cell_watcher.h"
#include "objects/cell_lines.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

REGISTER_CLASS(CVehicle8C00101, CVehicle8C00101::kClassId);

namespace {

constexpr uint8_t kSapperKindBit = 0x40;
constexpr uint8_t kLayingFlag = 0x20;
constexpr int kSapperVehicleActionFrame = 2;
// These are indexes into the type record, read through Word(), which gives 0 when there is no
// record.
constexpr int kRevealRadiusWord = 49;
constexpr int kWatcherTypeWord = 51;
constexpr int kCapacityWord = 52;
constexpr int kRestFrameWord = 53;
constexpr int kLowerToWord = 54;
constexpr int kLoweredFrameWord = 55;
constexpr int kLiftToWord = 56;
constexpr int kLayEffectWord = 58;

// Walk directions of the eight walking states: along the row or column, and across to the next one.
struct WalkDirections
{
    // True when a row runs along x and the next row lies across in y; false swaps the two axes.
    bool byRows;
    int32_t along;
    int32_t across;
};
// The index works as three bits: 4 walks by columns, 2 makes along negative and 1 makes across
// negative. PlanArea picks states by these positions, so the order of the entries matters.
constexpr WalkDirections kWalks[8] = {{true, 1, 1},  {true, 1, -1},  {true, -1, 1}, {true, -1, -1},
                                      {false, 1, 1}, {false, 1, -1}, {false, -1, 1}, {false, -1, -1}};
// The state a row's end turns into: 0 and 2 alternate, 1 and 3, 4 and 6, 5 and 7.
constexpr uint8_t kTurned[8] = {2, 3, 0, 1, 6, 7, 4, 5};

void WriteSapperPoint(CStream& stream, const CPoint3& p)
{
    stream.WriteU16(p.x).WriteU16(p.y).WriteU16(p.z);
}

void ReadSapperPoint(CStream& stream, CPoint3& p)
{
    stream.ReadU16(p.x).ReadU16(p.y).ReadU16(p.z);
    if (!StreamOk(stream))
        FailStream(stream);
}

bool IsFlyingClass(int32_t movement)
{
    return movement == 24 || movement == 32 || movement == 40;
}

// Rounds down, so 24 gives 4; the two loops correct a root that the floating-point result put one
// off. The value must not be negative.
int32_t IntSqrt(int32_t value)
{
    int32_t root = int32_t(std::sqrt(double(value)));
    while (root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

} // namespace

CVehicle8C00101::CVehicle8C00101()
{
    equipmentFlags = uint8_t(equipmentFlags | kSapperKindBit);
}

int32_t CVehicle8C00101::Word(int n) const
{
    return typeRecord ? typeRecord->Word(n) : 0;
}

// A missing mesh or one with no action frames counts as one frame, so SetFrame still accepts frame
// 0.
int32_t CVehicle8C00101::FrameCount() const
{
    const int32_t frames = mesh ? mesh->actionFrames : 0;
    return frames == 0 ? 1 : frames;
}

// A frame outside the mesh's range is ignored and the previous one stays, so type words that do
// not fit the mesh do no harm to the animation index.
void CVehicle8C00101::SetFrame(int32_t frame)
{
    if (frame >= 0 && frame < FrameCount())
        animation[kSapperVehicleActionFrame] = uint8_t(frame);
}

bool CVehicle8C00101::InitFromType(int32_t typeId)
{
    if (!CVehicle::InitFromType(typeId))
        return false;
    // A newly initialised vehicle starts with its load at the type's full capacity.
    load = Word(kCapacityWord);
    SetFrame(Word(kRestFrameWord));
    return true;
}

int16_t CVehicle8C00101::GetAmmo()
{
    return int16_t(CVehicle::GetAmmo() + load);
}

int16_t CVehicle8C00101::GetMaxAmmo()
{
    return int16_t(CVehicle::GetMaxAmmo() + Word(kCapacityWord));
}

// The type id is ignored, and the sum is not held to the capacity; the amount is the caller's to
// choose.
void CVehicle8C00101::AddLoad(int32_t, int32_t amount)
{
    load += amount;
}

// The state for breaking off a descent lies between these values and is left out on purpose:
// nothing will be laid from it.
int32_t CVehicle8C00101::IsLaying() const
{
    return commandState == kSapperStateFlyingDown || (commandState >= kSapperStateLowering &&
                                                      commandState <= kSapperStateLifting)
               ? 1
               : 0;
}

// The cell must suit the movement class and be free. The range check comes first because x and y
// go straight into the grid.
int32_t CVehicle8C00101::CanLayOn(int32_t x, int32_t y, int32_t layer)
{
    if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize || layer < 0 || layer > 3)
        return 0;
    const uint32_t word = CellGrid.Get(x, y);
    int32_t kind;
    // Layer 0 has its surface kind in the low four bits. Upper layers have one bit each, 19 for
    // layer 1 up to 21 for layer 3: set counts as ground kind 0, clear as 15, which no class
    // passes.
    if (layer == 0)
        kind = int32_t(word & 15);
    else
        kind = (word & (1u << (18 + layer))) ? 0 : 15;
    const bool ground = kind <= 7;
    const bool water = kind >= 8 && kind <= 10;
    bool passes;
    switch (GetMovementClass()) {
    case 0:
        passes = ground;
        break;
    case 16:
        passes = water;
        break;
    case 8:
    case 24:
    case 32:
    case 40:
        passes = ground || water;
        break;
    default:
        passes = false;
        break;
    }
    if (!passes)
        return 0;
    if (CellOccupancy(word, layer) == 0)
        return 1;
    // An occupied cell is still accepted when it is the one this vehicle stands on, since that is
    // where it lays.
    return x == (position.x >> 8) && y == (position.y >> 8) && layer == (position.z >> 13) ? 1 : 0;
}

int32_t CVehicle8C00101::CanLayAt(int32_t x, int32_t y, int32_t layer)
{
    return IsInsideMap(x, y, layer) && CanLayOn(x, y, layer) ? 1 : 0;
}

// Without a plan this falls back to the vehicle's own cell. Positions have 256 units to a cell and
// 8192 to a layer, hence the shifts by 8 and 13.
int32_t CVehicle8C00101::PlanValue(int axis) const
{
    CPoint3 p{uint16_t(position.x >> 8), uint16_t(position.y >> 8), uint16_t(position.z >> 13)};
    if (planKind >= 1 && planKind <= 3)
        p = planCell;
    else if (planKind == kSapperPlanList && planPoints.GetSize() > 0)
        p = planPoints[0];
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The output list is emptied even when the result is 0.
int32_t CVehicle8C00101::GetPlanPoints(CPoint3Array& out) const
{
    out.SetSize(0);
    if (planKind != kSapperPlanList || planPoints.GetSize() == 0)
        return 0;
    for (const CPoint3& p : planPoints)
        out.Add(p);
    return 1;
}

int32_t CVehicle8C00101::GetFirstPlanPoint(CPoint3& out) const
{
    if (planKind != kSapperPlanList || planPoints.GetSize() == 0)
        return 0;
    out = planPoints[0];
    return 1;
}

int32_t CVehicle8C00101::GetPlanCursor(CPoint3& out, int32_t& walking) const
{
    if (planKind < 1 || planKind > 3)
        return 0;
    out = planCell;
    walking = walkState;
    return 1;
}

void CVehicle8C00101::ClearPlan()
{
    planPoints.SetSize(0);
    planKind = kSapperPlanNone;
}

// Starts an area walk at the corner nearest the vehicle, with rows along the longer side. An
// existing plan is not replaced, so the caller clears it first. The walk stays on layer l1; l2 is
// only checked and stored.
int32_t CVehicle8C00101::PlanArea(int32_t pattern, int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2,
                                  int32_t l2)
{
    if (!IsInsideMap(x1, y1, l1) || !IsInsideMap(x2, y2, l2) || planKind != kSapperPlanNone)
        return 0;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    areaMin = CPoint3{uint16_t(x1), uint16_t(y1), uint16_t(l1)};
    areaMax = CPoint3{uint16_t(x2), uint16_t(y2), uint16_t(l2)};
    // For a vehicle at (12, 5) and the area (10, 4) to (20, 8), left holds (2 < 8), bottom does
    // not (3 against 1) and rows win (10 >= 4). That gives state 0 from (10, 4): rightwards, then
    // on to higher y. Ties go to x2 and y1.
    const int32_t vx = position.x >> 8, vy = position.y >> 8;
    const bool left = std::abs(vx - x1) < std::abs(vx - x2);
    const bool bottom = std::abs(vy - y2) < std::abs(vy - y1);
    const bool byRows = x2 - x1 >= y2 - y1;
    if (left)
        walkState = bottom ? (byRows ? 1 : 6) : (byRows ? 0 : 4);
    else
        walkState = bottom ? (byRows ? 3 : 7) : (byRows ? 2 : 5);
    planCell = CPoint3{uint16_t(left ? x1 : x2), uint16_t(bottom ? y2 : y1), uint16_t(l1)};
    // The corner is tested by itself because Walk steps before it tests. planKind is set only once
    // a usable cell is found, so a failed call leaves no plan.
    if (CanLayOn(planCell.x, planCell.y, l1) || Walk(pattern)) {
        planKind = pattern;
        return 1;
    }
    return 0;
}

bool CVehicle8C00101::StepWalk(int32_t pattern)
{
    const WalkDirections& w = kWalks[walkState & 7];
    const int32_t step = pattern == kSapperPlanSpaced ? 2 : 1;
    // These are references into planCell, so one body serves both row and column walks and writes
    // the cursor directly.
    uint16_t& along = w.byRows ? planCell.x : planCell.y;
    uint16_t& across = w.byRows ? planCell.y : planCell.x;
    const int32_t lo = w.byRows ? areaMin.x : areaMin.y;
    const int32_t hi = w.byRows ? areaMax.x : areaMax.y;
    // Computed as a signed int, so a step below cell 0 gives -1 and fails the range test instead
    // of wrapping to 65535.
    const int32_t next = along + w.along * step;
    if (next >= lo && next <= hi) {
        along = uint16_t(next);
        return true;
    }
    const int32_t crossLo = w.byRows ? areaMin.y : areaMin.x;
    const int32_t crossHi = w.byRows ? areaMax.y : areaMax.x;
    const int32_t nextRow = across + w.across;
    if (nextRow < crossLo || nextRow > crossHi)
        return false;
    // The next row starts at the edge where this one ended. In a spaced walk over 0 to 4, the
    // first row visits 0, 2, 4 and ends on the edge, so the next visits 3, 1; that one stops short
    // of 0, so the third starts at 0 again.
    const int32_t edge = w.along > 0 ? hi : lo;
    int32_t start = edge;
    // Spaced rows are staggered: a row that ended on the edge leaves the edge cell of the next row out.
    if (step == 2 && along == edge && hi > lo)
        start = edge - w.along;
    across = uint16_t(nextRow);
    along = uint16_t(start);
    // Turning reverses along and keeps across, which makes the walk go back and forth over the
    // area.
    walkState = kTurned[walkState & 7];
    return true;
}

// Moves planCell to the next cell that can be laid on, or returns 0 when the area is used up. The
// random pattern takes each such cell with a chance of one in three and the fourth at the latest;
// unusable cells do not count.
int32_t CVehicle8C00101::Walk(int32_t pattern)
{
    int32_t passing = 0;
    while (StepWalk(pattern)) {
        if (!CanLayOn(planCell.x, planCell.y, planCell.z))
            continue;
        if (pattern != kSapperPlanRandom)
            return 1;
        ++passing;
        if (GameRandom() % 3 == 0 || passing == 4)
            return 1;
    }
    return 0;
}

void CVehicle8C00101::RemoveFirstPoint()
{
    const int32_t size = planPoints.GetSize();
    for (int32_t i = 1; i < size; ++i)
        planPoints[i - 1] = planPoints[i];
    planPoints.SetSize(size > 0 ? size - 1 : 0);
}

// The head of the list is the current target, so it is dropped before the next one is tested.
// Points that cannot be laid on are discarded for good.
int32_t CVehicle8C00101::NextListPoint()
{
    for (;;) {
        RemoveFirstPoint();
        if (planPoints.GetSize() == 0) {
            planPoints.SetSize(0);
            return 0;
        }
        const CPoint3& p = planPoints[0];
        if (CanLayOn(p.x, p.y, p.z))
            return 1;
    }
}

// A point joining an existing list is not tested for laying here; NextListPoint does that when its
// turn comes. An area plan refuses points.
int32_t CVehicle8C00101::PlanPoint(int32_t x, int32_t y, int32_t layer)
{
    if (!IsInsideMap(x, y, layer))
        return 0;
    if (planKind == kSapperPlanList) {
        planPoints.Add(CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)});
        return 1;
    }
    if (planKind != kSapperPlanNone)
        return 0;
    planPoints.Add(CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)});
    const CPoint3& first = planPoints[0];
    if (CanLayOn(first.x, first.y, first.z) || NextListPoint()) {
        planKind = kSapperPlanList;
        return 1;
    }
    return 0;
}

// Appends to a point list or starts a new one; an area plan refuses it. Every traced cell gets
// layer l1, while l2 is only checked.
int32_t CVehicle8C00101::PlanLine(int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2)
{
    if (!IsInsideMap(x1, y1, l1) || !IsInsideMap(x2, y2, l2))
        return 0;
    if (planKind != kSapperPlanNone && planKind != kSapperPlanList)
        return 0;
    static CPoint3Array traced; // one scratch list for every sapper
    TraceLine(PackCell(x1, y1), 0, PackCell(x2, y2), 0, kTraceThin, traced);
    if (planKind == kSapperPlanList) {
        for (const CPoint3& p : traced)
            planPoints.Add(CPoint3{p.x, p.y, uint16_t(l1)});
        return 1;
    }
    planPoints.SetSize(0);
    for (const CPoint3& p : traced)
        planPoints.Add(CPoint3{p.x, p.y, uint16_t(l1)});
    if (planPoints.GetSize() == 0)
        return 0;
    const CPoint3& first = planPoints[0];
    // If no point can be laid on, NextListPoint has emptied the list and planKind stays none. The
    // result 1 only says that the line gave points, so HasPlan tells whether there is a plan.
    if (CanLayOn(first.x, first.y, first.z) || NextListPoint())
        planKind = kSapperPlanList;
    return 1;
}

// A plan that runs out is cleared here, so HasPlan turns 0 and a new area can be planned.
int32_t CVehicle8C00101::NextPlanCell()
{
    int32_t found = 0;
    if (planKind >= 1 && planKind <= 3)
        found = Walk(planKind);
    else if (planKind == kSapperPlanList)
        found = NextListPoint();
    if (!found)
        ClearPlan();
    return found;
}

// Counts from the present frame, not from the lowered one, because lowering may have been cut
// short. With lowered frame 10 and lift target 0, a cut at frame 4 gives step -1 and 4 frames; a
// target of 20 gives step 1 and 16 frames.
void CVehicle8C00101::StartLifting()
{
    const int32_t frame = animation[kSapperVehicleActionFrame];
    if (Word(kLoweredFrameWord) < Word(kLiftToWord)) {
        frameStep = 1;
        framesLeft = Word(kLiftToWord) - frame;
    } else {
        frameStep = -1;
        framesLeft = frame - Word(kLiftToWord);
    }
}

// Ends the work through its closing states, so that the laying flag and the hold are restored
// there. A lift already under way is left to finish.
void CVehicle8C00101::CutLayingShort()
{
    if (commandState == kSapperStateLowering || commandState == kSapperStateLaying) {
        StartLifting();
        SetState(kSapperStateLifting);
    } else if (commandState == kSapperStateFlyingDown || commandState == kSapperStateEndAfterMove) {
        SetState(kSapperStateEndAfterMove);
    }
}

void CVehicle8C00101::StopCommand()
{
    CVehicle::StopCommand();
    CutLayingShort();
    ClearPlan();
}

void CVehicle8C00101::ChangePlayer(CWorldPlayer* newOwner)
{
    // Work and plan survive only a change to an owner the present one counts as a friend. The test
    // comes before the base call, while player is still the previous owner.
    if (!newOwner || !player || !(player->friends & newOwner->sideMask)) {
        CutLayingShort();
        ClearPlan();
    }
    CVehicle::ChangePlayer(newOwner);
}

int32_t CVehicle8C00101::ProcessCommand()
{
    // Unlike IsLaying, this includes the broken-off descent, so a new lay command can take that
    // over as well.
    const bool laying = commandState >= kSapperStateFlyingDown && commandState <= kSapperStateLifting;
    if (pending.code == kSapperCommandLay && (commandState == kCommandStateIdle || laying)) {
        ScriptCommand command;
        TakeCommand(command);
        // Laying needs no target object, so the reference that came with the command is released
        // at once.
        ReleaseRef(std::exchange(command.object, nullptr));
        const int32_t x = position.x >> 8, y = position.y >> 8, layer = position.z >> 13;
        // Bits 3 to 6 of the effect cell stand for watchers on layers 0 to 3; layer 2 tests 32.
        // With one already here, or no load, the command is used up without effect.
        const bool watcherHere = (EffectGrid.Get(x, y) & (8 << (layer & 3))) != 0;
        if (load > 0 && !watcherHere) {
            if (IsFlyingClass(GetMovementClass())) {
                SetHold(0);
                SetMoveGoal(x, y, 1, 255, 255, -1);
                SetState(kSapperStateFlyingDown);
            } else {
                // Measured from the present frame, so a lay command given during lifting lowers
                // again from where the animation is.
                framesLeft = Word(kLowerToWord) - animation[kSapperVehicleActionFrame];
                SetFlagsAndStamp2(kLayingFlag);
                SetHold(0);
                SetState(kSapperStateLowering);
            }
        }
        return commandState;
    }
    // Any other command stays pending, as it is not taken here. The laying winds down first, and
    // the base class handles the command once the vehicle is out of these states.
    if (pending.code != 0 && laying) {
        if (commandState == kSapperStateFlyingDown || commandState == kSapperStateEndAfterMove) {
            SetState(kSapperStateEndAfterMove);
        } else if (commandState != kSapperStateLifting) {
            StartLifting();
            SetState(kSapperStateLifting);
        }
        return commandState;
    }
    return CVehicle::ProcessCommand();
}

void CVehicle8C00101::LayOne()
{
    // The watcher first: one the pool cannot give leaves the load as it was.
    auto* watcher = new CCellWatcher();
    if (!watcher)
        return;
    // This reference keeps the watcher alive during the setup and is given back on both ways out.
    watcher->AddRef();
    watcher->flags |= kGameObjectInitialized | kGameObjectInPlay;
    if (!watcher->InitFromType(Word(kWatcherTypeWord))) {
        watcher->Release();
        return;
    }
    SpawnLayEffects();
    // The load drops only after the watcher has its type, so a failed setup costs nothing.
    --load;
    watcher->SetVisibilityMask(player ? player->friends : 0);
    watcher->MoveToCell(position.x >> 8, position.y >> 8, position.z >> 13, 0, 1);
    watcher->SetOwner(player);
    watcher->Release();
    // The last charge posts a script event, and a vehicle that does not fly also asks its player
    // for supply.
    if (load == 0) {
        PostScriptEvent(2, -1);
        if (player && !IsFlyer())
            RequestSupply(*player, this);
    }
}

void CVehicle8C00101::SpawnLayEffects()
{
    const int32_t type = Word(kLayEffectWord);
    if (type == -1)
        return;
    for (int point : {36, 37}) {
        CPoint3 offset;
        if (!CMesh::GetSlotTransformed(mesh, point, orientation[kDirection], offset))
            continue;
        CGameObject* effect = CreateObjectOfType(type, nullptr, false);
        if (!effect)
            continue;
        if (auto* mapObject = dynamic_cast<CMapObject*>(effect))
            mapObject->SetVisibilityMask(GetVisibilityMask());
        const CPoint3 at{uint16_t(position.x + offset.x), uint16_t(position.y + offset.y),
                         uint16_t(position.z + offset.z)};
        // Half a turn is 128, so the effect faces backwards: direction 32 gives 160.
        const uint8_t angles[3] = {uint8_t(orientation[kDirection] - 128), 0, 0};
        effect->SetPosition(at, angles, 1);
        effect->Release();
    }
}

// Returns 1 while one of the laying states is active and 0 otherwise, after the base class has had
// its turn. Each pass moves the animation by at most one frame.
int32_t CVehicle8C00101::Update()
{
    if (CVehicle::Update())
        return 1;
    switch (commandState) {
    case kSapperStateFlyingDown:
        if (StepMove())
            return 1;
        framesLeft = Word(kLowerToWord) - animation[kSapperVehicleActionFrame];
        SetFlagsAndStamp2(kLayingFlag);
        SetStateAndRun(kSapperStateLowering);
        return 1;
    case kSapperStateEndAfterMove:
        if (!StepMove()) {
            SetHold(1);
            ClearStateFlags(kLayingFlag);
            SetStateAndRun(kCommandStateIdle);
        }
        return 1;
    case kSapperStateLowering:
        // A count of zero or less, as when the frame is already past the target, ends the lowering
        // at once.
        if (framesLeft >= 1) {
            --framesLeft;
            SetFrame(animation[kSapperVehicleActionFrame] + 1);
            return 1;
        }
        SetFrame(Word(kLoweredFrameWord));
        SetStateAndRun(kSapperStateLaying);
        return 1;
    case kSapperStateLaying:
        // With no load left, StartLifting is skipped; framesLeft is then still below 1 from the
        // lowering, so the lift ends on its first pass.
        if (load >= 1) {
            LayOne();
            StartLifting();
        }
        SetStateAndRun(kSapperStateLifting);
        return 1;
    case kSapperStateLifting:
        if (framesLeft >= 1) {
            --framesLeft;
            SetFrame(animation[kSapperVehicleActionFrame] + frameStep);
            return 1;
        }
        // Undoes what the start of the laying set: the rest frame returns, the laying flag goes
        // and the hold is back on before the vehicle is idle.
        SetFrame(Word(kRestFrameWord));
        ClearStateFlags(kLayingFlag);
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    default:
        return 0;
    }
}

void CVehicle8C00101::PreUpdate()
{
    // The old value is tested, so the first call clears and after that every twelfth one does.
    if (clearCountdown-- <= 0) {
        ClearAhead();
        clearCountdown = 11;
    }
}

// Looks at three points, straight ahead and 32 units (45 degrees) to either side, and destroys at
// most one hostile watcher in each cell.
void CVehicle8C00101::ClearAhead()
{
    const uint16_t friends = player ? player->friends : 0;
    const int32_t layer = position.z >> 13;
    const uint8_t d = orientation[kDirection];
    const uint8_t directions[3] = {uint8_t(d + 32), d, uint8_t(d - 32)};
    for (int i = 0; i < 3; ++i) {
        // The diagonals reach 362, about 256 times the root of two. For direction 0 the three
        // points thus lie one cell up, and one up and one to either side.
        const float r = i == 1 ? 256.0f : 362.0f;
        const float a = float(directions[i]) * (6.2831853f / 256.0f);
        const int32_t px = position.x + int32_t(std::nearbyint(std::sin(a) * r));
        const int32_t py = position.y - int32_t(std::nearbyint(std::cos(a) * r));
        const int32_t x = px >> 8, y = py >> 8;
        if (px < 0 || py < 0 || x >= kMapSize || y >= kMapSize)
            continue;
        // The effect bit rules out cells without a watcher before the sector's object list is
        // searched.
        if (!(EffectGrid.Get(x, y) & (8 << (layer & 3))))
            continue;
        CObjectArray* list = SectorGrid.Get(x >> 2, y >> 2);
        if (!list)
            continue;
        for (int32_t n = 0; n < list->GetSize(); ++n) {
            auto* watcher = dynamic_cast<CCellWatcher*>((*list)[n]);
            if (!watcher || (watcher->position.x >> 8) != x || (watcher->position.y >> 8) != y ||
                (watcher->position.z >> 13) != layer)
                continue;
            CWorldPlayer* owner = watcher->GetOwner();
            // A watcher without an owner counts as hostile, and without a player of its own the
            // vehicle spares none.
            if (owner && (owner->sideMask & friends))
                continue;
            watcher->TakeDamage(watcher->position, 0, 32767, 2);
            break;
        }
    }
}

// Goes through the disc row by row, clipped to the world's sectors, and marks hostile or unowned
// watchers on the vehicle's layer as seen by all of its player's friends.
void CVehicle8C00101::AfterSightScan()
{
    CVehicle::AfterSightScan();
    CWorld* world = player ? player->GetWorld() : nullptr;
    if (!world)
        return;
    const uint16_t friends = player->friends;
    // The type's radius is bounded so that a bad record cannot make the disc walk the whole map many times.
    const int32_t r = std::clamp(Word(kRevealRadiusWord), 0, kSapperMaxRevealRadius);
    const int32_t cx = position.x >> 10, cy = position.y >> 10, layer = position.z >> 13;
    const int32_t left = world->left / kSectorSize, top = world->top / kSectorSize;
    const int32_t right = (world->right + kSectorSize - 1) / kSectorSize;
    const int32_t bottom = (world->bottom + kSectorSize - 1) / kSectorSize;
    for (int32_t sy = std::max(cy - r, top); sy <= std::min(cy + r, bottom - 1); ++sy) {
        // Half the disc's width in this row: radius 5 at a distance of 3 rows gives 4. The loop
        // bounds keep the difference within r, so the root's argument is not negative.
        const int32_t half = IntSqrt(r * r - (sy - cy) * (sy - cy));
        for (int32_t sx = std::max(cx - half, left); sx <= std::min(cx + half, right - 1); ++sx) {
            CObjectArray* list = SectorGrid.Get(sx, sy);
            if (!list)
                continue;
            for (int32_t n = 0; n < list->GetSize(); ++n) {
                auto* object = dynamic_cast<CGameObject*>((*list)[n]);
                // The exact class id is what makes the static_cast below valid.
                if (!object || object->GetClassId() != CCellWatcher::kClassId)
                    continue;
                auto* watcher = static_cast<CCellWatcher*>(object);
                CWorldPlayer* owner = watcher->GetOwner();
                if ((owner && (owner->sideMask & friends)) || (watcher->position.z >> 13) != layer)
                    continue;
                watcher->AddSeenBy(friends);
            }
        }
    }
}

// Load reads these fields in the same order and widths, so a change here needs the same change
// there.
bool CVehicle8C00101::Save(CStream& stream)
{
    if (!CVehicle::Save(stream))
        return false;
    WriteInt32(stream, load);
    WriteInt32(stream, planKind);
    WriteInt32(stream, clearCountdown);
    WriteInt32(stream, framesLeft);
    WriteInt32(stream, frameStep);
    WriteSapperPoint(stream, areaMin);
    WriteSapperPoint(stream, areaMax);
    WriteSapperPoint(stream, planCell);
    WriteUInt8(stream, walkState);
    return planPoints.Save(stream);
}

bool CVehicle8C00101::Load(CStream& stream)
{
    if (!CVehicle::Load(stream))
        return false;
    ReadInt32(stream, load);
    ReadInt32(stream, planKind);
    ReadInt32(stream, clearCountdown);
    ReadInt32(stream, framesLeft);
    ReadInt32(stream, frameStep);
    ReadSapperPoint(stream, areaMin);
    ReadSapperPoint(stream, areaMax);
    ReadSapperPoint(stream, planCell);
    ReadUInt8(stream, walkState);
    // The walking state indexes the walk table.
    walkState = uint8_t(walkState & 7);
    if (!planPoints.Load(stream))
        FailStream(stream);
    return StreamOk(stream);
}
