/*
 * Raises a construction site, charges for the structure it stands for and finally puts that
 * structure in its place. LinkTo takes a counted reference to the structure, reads its cost and
 * building time and starts the rising phase. Tick then drives the phases: rising plays the
 * appearance frames, building calls BuildStep for one tick of payment and progress, and finished
 * plays the frames backwards until the site leaves the map. SetCellOccupancy depends on sitePhase
 * to know whether the cells are still the site's to clear. Save and Load must keep the same field
 * order.
 */
#include "objectclasses/passive_variant.h"

#include "foundation/class_registry.h"
#include "objectclasses/effect.h"
#include "objectclasses/object_field.h"
#include "objectclasses/passive_services.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kRiseEffectWord = 9;
constexpr int kSiteKindWord = 21;
constexpr int32_t kSiteBridgePiece = 0x100;
constexpr int32_t kSiteJoinsNeighbours = 0x2;
constexpr int kCostWord = 4;
constexpr int kPassiveVariantBuildTimeWord = 5;
constexpr int32_t kConstructionSpending = 7;
// Below this many ticks left the rest of the cost is due at once.
constexpr int32_t kLastStretch = 19;

// At least 1, so the last frame index, count minus one, is never negative, as the clamp in
// BuildStep requires.
int32_t FrameCount(uint8_t frames)
{
    return frames == 0 ? 1 : frames;
}

} // namespace

// The division rounds down, so one is added to make the portions of all periods cover the cost:
// 500 over 100 ticks gives 5 periods of 101, the last cut to 96 by BuildStep. The sum is done in
// 64 bits because INT32_MAX plus one would overflow before the clamp.
int32_t SitePaymentStep(int32_t totalCost, int32_t buildTime)
{
    if (buildTime == 0)
        return 0;
    // A building time of 1 to 19 ticks has no whole period: it is paid as one.
    const int64_t periods = std::max<int64_t>(1, buildTime / CPassiveVariant::kPaymentPeriod);
    return int32_t(std::clamp<int64_t>(totalCost / periods + 1, INT32_MIN, INT32_MAX));
}

CPassiveVariant::~CPassiveVariant()
{
    // The field is emptied before the release, so code run by the release finds no stale pointer
    // in it.
    ReleaseRef(std::exchange(builtObject, nullptr));
}

void CPassiveVariant::RemoveFromMap(int32_t mode)
{
    // Keeps the site alive through the call: leaving the map may drop another reference while the
    // cells still have to be freed.
    AddRef();
    // Read before the base call, which may change the flag. A site that was not on the map holds
    // no cells to free.
    const bool wasOnMap = (flags & kGameObjectOnMap) != 0;
    CMapObject::RemoveFromMap(mode);
    if (wasOnMap)
        SetCellOccupancy(0, -1, -1, -1, -1);
    Release();
}

void CPassiveVariant::Detach()
{
    // With the structure gone the site can still run to its end; BuildStep then finishes without
    // placing anything.
    ReleaseRef(std::exchange(builtObject, nullptr));
}

bool CPassiveVariant::IsBridgePiece() const
{
    return typeRecord && (typeRecord->Word(kSiteKindWord) & kSiteBridgePiece);
}

void CPassiveVariant::LinkTo(CGameObject* structure, int32_t, int32_t, int32_t, int32_t)
{
    // The new structure is counted before the old one is released, so linking the same object
    // again cannot destroy it in between.
    if (structure)
        structure->AddRef();
    ReleaseRef(std::exchange(builtObject, structure));
    // Without a structure both cost and time are 0, and the first building tick finishes the site.
    const CRecordField* record = structure ? structure->GetTypeRecord() : nullptr;
    buildTime = buildTicksLeft = record ? record->Word(kPassiveVariantBuildTimeWord) : 0;
    sitePhase = kRising;
    animation[1] = animation[2] = 0;
    SetFlagsAndStamp(2);
    payCountdown = 0;
    amountPaid = 0;
    totalCost = record ? record->Word(kCostWord) : 0;
    paymentStep = SitePaymentStep(totalCost, buildTime);
}

int32_t CPassiveVariant::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    const int32_t result = CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    // z must be settled before SetCellOccupancy, which takes the layer, and for a bridge piece the
    // floor itself, from position.z.
    if (IsBridgePiece())
        position.z = uint16_t(placementValue);
    else if (layer > 0)
        position.z = uint16_t(kGroundLevel + layer * 8192);
    else
        position.z = HeightGrid.Get(x & 0xFF, y & 0xFF);
    if (moveFlags & 1)
        SetCellOccupancy(kOccupancyStructure, -1, -1, -1, -1);
    if (typeRecord && (typeRecord->Word(kSiteKindWord) & kSiteJoinsNeighbours))
        ::UpdateAdjacentWalls(*this);
    return result;
}

void CPassiveVariant::SetCellOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t direction)
{
    if (value == 0 && sitePhase == kFinished)
        return;
    // One missing coordinate replaces all three, so a caller cannot mix its own cell with the
    // site's layer.
    if (x == -1 || y == -1 || layer == -1) {
        x = position.x >> kCellShift;
        y = position.y >> kCellShift;
        layer = position.z >> kLayerShift;
    }
    if (layer != 0 && layer != 1)
        return;
    const uint8_t turn = direction == -1 ? orientation[kDirection] : uint8_t(direction);
    // The low 16 bits are a 4 by 4 cell mask, highest bit first, row by row; the top four bits
    // hold the anchor's column and row. Bit 0x0400 is cell 5, column 1 and row 1: with the anchor
    // at column 1, row 0, a site at (10, 20) covers (10, 21).
    const uint32_t word = GetDirectionMask(turn);
    const int32_t anchorRow = int32_t(word >> 28) & 3;
    const int32_t anchorColumn = int32_t(word >> 30) & 3;
    const bool bridge = IsBridgePiece();
    // Starts inside out, so the first covered cell sets all four sides, and an empty mask leaves
    // left beyond right and skips the update. A single cell (10, 20) gives 9, 19, 12, 22.
    CellRect grown{x + 4, y + 4, x - 4, y - 4};
    for (int32_t cell = 0; cell < 16; ++cell) {
        if (!(word & (0x8000u >> cell)))
            continue;
        const int32_t i = cell % 4;
        const int32_t j = cell / 4;
        const int32_t cx = x + i - anchorColumn;
        const int32_t cy = y + j - anchorRow;
        const int32_t base = layer > 0 ? kGroundLevel : HeightGrid.Get(cx, cy);
        int32_t floor = base;
        if (value != 0)
            floor = bridge ? position.z : base + MeshCellHeight(mesh, i, j, turn / 64);
        FloorGrid.At(layer, cx, cy) = uint16_t(floor);
        uint32_t& cellWord = CellGrid.At(cx, cy);
        cellWord = WithCellOccupancy(cellWord, layer, value);
        grown.left = std::min(grown.left, cx - 1);
        grown.top = std::min(grown.top, cy - 1);
        grown.right = std::max(grown.right, cx + 2);
        grown.bottom = std::max(grown.bottom, cy + 2);
    }
    if (grown.left < grown.right)
        if (CWorld* world = GetSessionTables().currentWorld)
            world->UpdateArea(grown.left, grown.top, grown.right, grown.bottom, layer);
}

bool CPassiveVariant::Pay(int32_t amount)
{
    // A portion of nothing, or below nothing from a damaged saved site, takes no money.
    if (amount <= 0) {
        waitingForMoney = 0;
        return true;
    }
    if (!payer) {
        // Nobody to pay: the site was put up without an owner's account (the editor, an object list).
        amountPaid += amount;
        return true;
    }
    const int32_t money = payer->GetMoney();
    // With 30 in hand and 101 due, 30 is spent and counted, and the remainder stays part of the
    // unpaid cost. A balance below zero spends nothing.
    if (money < amount) {
        const int32_t all = money > 0 ? money : 0;
        payer->SpendMoney(all, kConstructionSpending);
        amountPaid += all;
        waitingForMoney = 1;
        payer->PlayTalk(payer->owner && payer->owner->race == 1 ? 5 : 4, 0);
        return false;
    }
    payer->SpendMoney(amount, kConstructionSpending);
    amountPaid += amount;
    waitingForMoney = 0;
    return true;
}

int32_t CPassiveVariant::BuildStep()
{
    if (payCountdown < 1) {
        payCountdown = kPaymentPeriod;
        if (amountPaid < totalCost) {
            // The last portion is cut to what is still owed, so the payer is not charged above the
            // cost.
            if (!Pay(int32_t(std::min<int64_t>(paymentStep, int64_t(totalCost) - amountPaid))))
                return 0;
            // Near the end the whole rest is asked for at once. A building time of 0 is also paid
            // here: its step is 0, Pay accepts that, and the full cost falls due on the same tick.
            if (buildTicksLeft < kLastStretch && amountPaid < totalCost &&
                !Pay(int32_t(int64_t(totalCost) - amountPaid)))
                return 0;
        }
        if (amountPaid >= totalCost)
            waitingForMoney = 0;
    } else {
        // The countdown runs on while the site waits, so a failed payment is tried again when it
        // reaches 0; the building time stands still meanwhile.
        --payCountdown;
        if (waitingForMoney)
            return 0;
    }
    if (buildTicksLeft > 0)
        --buildTicksLeft;
    if (buildTime >= 1) {
        const int64_t last = FrameCount(mesh ? mesh->actionFrames : 0) - 1;
        // With 100 ticks and 5 frames, 50 ticks left gives 51 * 4 / 100 = frame 2. The clamp is
        // needed at the end: a building time of 1 with none left gives 2 * 4 / 1 = 8, held to 4.
        const int64_t frame = (int64_t(buildTime) - buildTicksLeft + 1) * last / buildTime;
        animation[2] = uint8_t(std::clamp<int64_t>(frame, 0, last));
    }
    if (buildTicksLeft > 0 || amountPaid < totalCost)
        return 0;
    if (builtObject) {
        if (auto* structure = dynamic_cast<CMapObject*>(builtObject))
            structure->SetVisibilityMask(GetVisibilityMask());
        const int32_t x = position.x >> kCellShift;
        const int32_t y = position.y >> kCellShift;
        if (IsBridgePiece()) {
            // A bridge piece holds its cell by the cell's kind, with no occupant, so that vehicles drive onto it:
            // the site lets its cells go before it puts the piece down, or the finished bridge stayed blocked.
            SetCellOccupancy(0, -1, -1, -1, -1);
            // The byte holds the piece's side, -1 for a span piece: read back signed, or every span piece was
            // refused as of no side.
            PlaceBridgeOnCell(*builtObject, x, y, orientation[kDirection], placementValue, int8_t(placementByte));
        } else
            builtObject->MoveToCell(x, y, position.z >> kLayerShift, orientation[kDirection], 1);
    }
    // Must follow the placement: a finished site no longer clears cells, so the bridge branch
    // above relies on the building phase still being in force.
    sitePhase = kFinished;
    animation[2] = 0;
    ClearStateFlags(32);
    SetFlagsAndStamp(4);
    return 1;
}

int32_t CPassiveVariant::Tick(int32_t tickFlags)
{
    CPassive::Tick(tickFlags);
    switch (sitePhase) {
    case kRising: {
        const int32_t effect = typeRecord ? typeRecord->Word(kRiseEffectWord) : -1;
        // Frame 0 lasts one tick of this phase, so the effect is made once.
        if (animation[1] == 0 && effect != -1)
            MakeEffect(effect, position, orientation, GetVisibilityMask());
        // With 5 frames the index climbs to 4 in four ticks and the fifth starts building; with 0
        // or 1 frame building starts on the first tick.
        if (animation[1] < FrameCount(mesh ? mesh->secondFrames : 0) - 1) {
            ++animation[1];
        } else {
            sitePhase = kBuilding;
            SetFlagsAndStamp2(32);
        }
        break;
    }
    case kBuilding:
        BuildStep();
        break;
    default:
        if (animation[1] > 0)
            --animation[1];
        // The site may lose its last reference here, so no member is used after this call.
        if (animation[1] == 0)
            RemoveFromMap(0);
        break;
    }
    return 1;
}

bool CPassiveVariant::Save(CStream& stream)
{
    if (!CPassive::Save(stream))
        return false;
    WritePlayerRef(stream, payer);
    WriteObjectRef(stream, builtObject);
    WriteInt32(stream, buildTicksLeft);
    WriteInt32(stream, buildTime);
    WriteUInt8(stream, sitePhase);
    for (int32_t value : {payCountdown, waitingForMoney, paymentStep, amountPaid, totalCost, placementValue})
        WriteInt32(stream, value);
    WriteUInt8(stream, placementByte);
    return StreamOk(stream);
}

bool CPassiveVariant::Load(CStream& stream)
{
    if (!CPassive::Load(stream))
        return false;
    ReadPlayerRef(stream, payer);
    ReadObjectField(stream, builtObject);
    // A site raises another object; the reference to itself goes with the refusal.
    if (builtObject != nullptr && builtObject == this) {
        // A counted reference to itself would keep the site's count from reaching zero.
        ReleaseRef(std::exchange(builtObject, nullptr));
        FailStream(stream);
    }
    ReadInt32(stream, buildTicksLeft);
    ReadInt32(stream, buildTime);
    ReadUInt8(stream, sitePhase);
    for (int32_t* value : {&payCountdown, &waitingForMoney, &paymentStep, &amountPaid, &totalCost, &placementValue})
        ReadInt32(stream, *value);
    ReadUInt8(stream, placementByte);
    return StreamOk(stream);
}

REGISTER_CLASS(CPassiveVariant, CPassiveVariant::kClassId);
