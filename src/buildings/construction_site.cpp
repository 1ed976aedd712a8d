// The construction site: the frame that covers an object while it is being built. It opens, pays the object's
// price in instalments while the build time runs (levelling the ground when asked), then puts the object on the
// map and goes, after a closing animation when its type has one. A passage's site starts a second site for the
// partner passage on the other layer.
#include "buildings/building.h"
#include "buildings/building_world_clip.h"

#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "players/world_player.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// These are word indexes into a type record. Price and build time are read from the object being
// built, the site words from a site's own record, and the site type from the partner passage's
// record.
constexpr int kWordPrice = 4;
constexpr int kWordBuildTime = 5;
constexpr int kConstructionSiteWordSiteType = 43;
constexpr int kConstructionSiteWordDustEffect = 76;
constexpr int kWordSiteFlags = 77;
constexpr int kWordSiteFrame = 78;
// Bits of the site flags word. The four bits of kDustAllSides choose one side each, and all four
// together mean dust all round.
constexpr int32_t kSecondAnimation = 0x1;
constexpr int32_t kProgressAnimation = 0x2;
constexpr int32_t kDustAllSides = 0x3C;
constexpr int32_t kMoneyBuildings = 5;
constexpr int32_t kMoneyAddOns = 9;
constexpr int32_t kMoneyOther = 7;
constexpr int32_t kKindShore = 5;

int32_t ConstructionSiteWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

bool ConstructionSiteIsWaterKind(int32_t kind)
{
    return kind >= 8 && kind <= 10;
}

// How far from the body's first column (or row) the dust of one side is split, by the body's span.
int32_t SplitOffset(int32_t span, int32_t side, int32_t open)
{
    // The span is the last column minus the first, so 2 means three columns. Opening and closing
    // dust come from opposite sides and share the body between them: opening from side 1 takes
    // columns 1 and 2, closing from side 3 takes column 0. A single column goes wholly to the
    // opening.
    const bool firstHalf = side == 0 || side == 3;
    switch (span) {
    case 0:
        return firstHalf ? (open ? 0 : -1) : (open ? -1 : 0);
    case 1:
        return 0;
    case 2:
        return firstHalf ? (open ? 1 : 0) : (open ? 0 : 1);
    default:
        return 1;
    }
}

} // namespace

void CBuilding::StartConstruction(CGameObject* object, const CPoint3& cell, int32_t value, int32_t level,
                                  int32_t noPartner)
{
    // The new reference is taken before the old one is released, so passing the object already
    // held does not free it.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(baseBuilding, object));
    const int32_t time = object ? ConstructionSiteWord(*object, kWordBuildTime) : 0;
    // remainsDelay keeps the full build time for working out progress, while workCounter counts
    // down what is left.
    remainsDelay = workCounter = time;
    baseCell = cell;
    baseValue = uint32_t(value);
    levelGround = uint32_t(level);
    const int32_t siteFlags = ConstructionSiteWord(*this, kWordSiteFlags);
    // The states run 19 opening, 20 building, 21 handing over, 22 closing. A site with neither
    // animation starts at 20 and never closes.
    if (siteFlags & (kSecondAnimation | kProgressAnimation)) {
        workState = 19;
        AnimationFrame(*this, 1) = 0;
        if (siteFlags & kProgressAnimation)
            AnimationFrame(*this, 0) = 0;
        SetFlagsAndStamp(2);
    } else {
        SetFlagsAndStamp2(32);
        workState = 20;
    }
    paymentCountdown = 0;
    totalCost = object ? ConstructionSiteWord(*object, kWordPrice) : 0;
    amountPaid = 0;
    paymentStep = InstalmentStep(totalCost, time);

    auto* passage = dynamic_cast<CBuilding*>(object);
    // The partner's site is started with noPartner set, which stops the two sites from creating
    // partners for each other without end.
    if (noPartner || !passage || passage->buildingType != kPassage)
        return;
    pairedPassage = passage->pairedPassage = 1;
    // The low 16 bits of a passage's type id select its layer variant: a passage on layer 0 with
    // id 0x120000 gets a partner with id 0x120001.
    const uint32_t entry = cell.z == 0 ? 1 : 0;
    const int32_t partnerType = int32_t((uint32_t(passage->GetTypeId()) & 0xFFFF0000u) | entry);
    auto* partner = dynamic_cast<CBuilding*>(CreateObjectOfType(partnerType, player, true));
    if (!partner)
        return;
    // Both passages, and below both sites, are linked in each direction before the second site
    // starts.
    passage->SetLinkedBuilding(partner);
    partner->SetLinkedBuilding(passage);
    if (auto* site = dynamic_cast<CBuilding*>(CreateObjectOfType(ConstructionSiteWord(*partner, kConstructionSiteWordSiteType), player, true))) {
        SetLinkedBuilding(site);
        site->SetLinkedBuilding(this);
        const CPoint3 other{cell.x, cell.y, uint16_t(cell.z == 0 ? 1 : 0)};
        site->StartConstruction(partner, other, value, level, 1);
        site->Release();
    }
    // Drops the reference from the creation; the second site, if there is one, took its own in
    // StartConstruction.
    partner->Release();
}

// Plays one tick of the site's current state. With kSecondAnimation the second animation opens and
// closes the site; otherwise the first one plays forwards to open and backwards to close, the
// second shows progress and the third loops during the work.
void CBuilding::ConstructionSiteRoutine()
{
    const int32_t siteFlags = ConstructionSiteWord(*this, kWordSiteFlags);
    uint8_t& first = AnimationFrame(*this, 0);
    uint8_t& second = AnimationFrame(*this, 1);
    uint8_t& third = AnimationFrame(*this, 2);
    switch (workState) {
    case 19:
        if (siteFlags & kSecondAnimation) {
            const int32_t openedAt = ConstructionSiteWord(*this, kWordSiteFrame);
            if (second == 5)
                SpawnOpeningDust();
            // The closing side's dust comes five frames before building starts: with openedAt at
            // 20 it is spawned at frame 14, and the state changes at frame 19.
            if (openedAt == second + 6)
                SpawnClosingDust();
            if (second + 1 >= openedAt) {
                workState = 20;
                SetFlagsAndStamp2(32);
            }
            // This also runs on the tick that changes the state, so the animation rests on frame
            // openedAt while the work goes on.
            if (second + 1 < AnimationFrameCount(*this, 1))
                ++second;
        } else {
            if (first == 0)
                SpawnCellEffects(position.x >> 8, position.y >> 8, position.z >> 13, orientation[kDirection]);
            if (first + 1 >= AnimationFrameCount(*this, 0)) {
                workState = 20;
                SetFlagsAndStamp2(32);
                third = 0;
            } else {
                ++first;
            }
        }
        return;
    case 20:
        if (siteFlags & kProgressAnimation)
            third = uint8_t(third + 1 >= AnimationFrameCount(*this, 2) ? 0 : third + 1);
        ConstructionStep();
        return;
    case 22:
        if (siteFlags & kSecondAnimation) {
            if (second + 1 >= AnimationFrameCount(*this, 1))
                FinishClosing();
            else
                ++second;
        } else if (first > 0) {
            --first;
        } else {
            FinishClosing();
        }
        return;
    default:
        return;
    }
}

// The end of the closing animation: the site goes and the object it built starts working.
void CBuilding::FinishClosing()
{
    // Site and object are both held, because the removal may drop other references and both are
    // used after it.
    AddRef();
    CGameObject* object = baseBuilding;
    if (object)
        object->AddRef();
    RemoveFromMap(0);
    auto* building = dynamic_cast<CBuilding*>(object);
    // The object has stood on the map since the closing began and may have been removed meanwhile;
    // then it is not started.
    if (building && (building->flags & kGameObjectOnMap)) {
        // ConstructionStep placed the building as kPlainAddOn. Its real type comes back from the
        // record, and the work handler must be chosen again before it enters the world.
        building->buildingType = uint32_t(ConstructionSiteWord(*building, kBuildingWordType));
        building->SelectWorkHandler();
        building->MarkChanged();
        building->EnterWorld();
    }
    ReleaseRef(object);
    Release();
}

// Advances the work by one tick: payment, levelling, progress frame, then the hand-over. The
// result is 1 only on the tick that puts the object on the map.
int32_t CBuilding::ConstructionStep()
{
    CGameObject* object = baseBuilding;
    if (!object || !(flags & kGameObjectOnMap))
        return 0;
    auto* building = dynamic_cast<CBuilding*>(object);
    // Laser wall towers and objects that are not buildings stay in the kMoneyOther category.
    int32_t category = kMoneyOther;
    if (building && building->buildingType >= kSiloAddOn && building->buildingType <= kSolarAddOn)
        category = kMoneyAddOns;
    else if (building && building->buildingType != kLaserWallTower)
        category = kMoneyBuildings;
    // A due instalment that cannot be paid halts everything below, so neither the levelling nor
    // the build time moves on without money.
    if (!PayDueInstalment(category))
        return 0;
    if (levelGround)
        LevelGroundStep();
    --workCounter;
    const int32_t siteFlags = ConstructionSiteWord(*this, kWordSiteFlags);
    if (siteFlags & kProgressAnimation) {
        const int64_t count = AnimationFrameCount(*this, 1);
        // With a build time of 100, 25 ticks left and 11 frames, this gives 75 * 10 / 100 = frame
        // 7. The last frame is reached when the counter is 0. The 64-bit type keeps the product
        // from overflowing, and the range test rejects the frames that a counter below 0 could
        // give.
        const int64_t frame = remainsDelay > 0 ? (int64_t(remainsDelay) - workCounter) * (count - 1) / remainsDelay : 0;
        if (frame >= 0 && frame < count)
            AnimationFrame(*this, 1) = uint8_t(frame);
    }
    if (workCounter > 0)
        return 0;
    if (amountPaid < totalCost) {
        // The build time ran out before the price was paid: the next due instalment takes the rest.
        workCounter = 0;
        return 0;
    }
    const int32_t layer = position.z >> 13;
    if (siteFlags & (kSecondAnimation | kProgressAnimation)) {
        // ConstructionSiteRoutine does nothing in state 21; it only marks the hand-over, which
        // ends below within the same call.
        workState = 21;
        // The site stays on the map for its closing, so its cell is marked unoccupied here to let
        // the object move into it.
        uint32_t& cell = CellGrid.At(position.x >> 8, position.y >> 8);
        cell = WithCellOccupancy(cell, layer, 0);
        if (building) {
            // The building stands on the map as kPlainAddOn while the site closes over it;
            // FinishClosing gives it its own type back.
            building->buildingType = kPlainAddOn;
            building->SelectWorkHandler();
            building->MarkChanged();
            building->baseHeight = position.z;
        }
        auto* mapObject = dynamic_cast<CMapObject*>(object);
        if (mapObject) {
            mapObject->SetVisibilityMask(GetVisibilityMask());
            // Damage to the site carries over in proportion: 50 of 200 hit points on the site give
            // 100 to an object with a maximum of 400.
            if ((siteFlags & kProgressAnimation) && maxHitPoints > 0 && hitPoints < maxHitPoints)
                mapObject->SetHitPoints(int16_t(int32_t(mapObject->maxHitPoints) * hitPoints / maxHitPoints));
        }
        object->MoveToCell(baseCell.x, baseCell.y, layer, uint8_t(baseValue), 1);
        if (mapObject && (siteFlags & kProgressAnimation))
            mapObject->snow = snow;
        workState = 22;
        // The closing goes on from the frame where the opening stopped. A value outside the
        // animation leaves the current frame alone.
        const int32_t closingFrom = ConstructionSiteWord(*this, kWordSiteFrame);
        if (closingFrom >= 0 && closingFrom < AnimationFrameCount(*this, 1))
            AnimationFrame(*this, 1) = uint8_t(closingFrom);
        AnimationFrame(*this, 2) = 0;
        ClearStateFlags(32);
        SetFlagsAndStamp(4);
        return 1;
    }
    // Without a closing animation the site leaves the map first, which frees the cell for the
    // object. Both references are needed because the removal may release either one.
    AddRef();
    object->AddRef();
    RemoveFromMap(0);
    if (auto* mapObject = dynamic_cast<CMapObject*>(object))
        mapObject->SetVisibilityMask(GetVisibilityMask());
    if (building)
        building->baseHeight = position.z;
    object->MoveToCell(baseCell.x, baseCell.y, layer, uint8_t(baseValue), 1);
    // The field is emptied before its reference is released, so the site never points at an object
    // it no longer holds.
    ReleaseRef(std::exchange(baseBuilding, nullptr));
    object->Release();
    Release();
    return 1;
}

// One step of the ground under the site towards its level, at most `destroyArgs` a tick. Only the surface is
// levelled: a site below ground never levels (its placement clears the request).
void CBuilding::LevelGroundStep()
{
    if ((position.z >> 13) != 0)
        return;
    const WorldClip clip(*this);
    const auto* building = dynamic_cast<const CBuilding*>(baseBuilding);
    // A shipyard keeps the water cells in its rectangle at their height.
    const bool shipyard = building && building->buildingType == kShipyard;
    // The minimum of 1 lets the ground move even when destroyArgs is zero or negative.
    const int32_t step = std::max(destroyArgs, 1);
    // Every corner point of the rectangle's cells, its right and bottom edges too: heights belong to corner
    // points, and the building stands on all of them.
    for (int32_t y = footprintRect[1]; y <= footprintRect[3]; ++y)
        for (int32_t x = footprintRect[0]; x <= footprintRect[2]; ++x) {
            if (!clip.Has(x, y))
                continue;
            const uint32_t word = CellGrid.Get(x, y);
            if (shipyard && ConstructionSiteIsWaterKind(CellKind(word)))
                continue;
            const int32_t height = HeightGrid.Get(x, y);
            const int32_t difference = baseHeight - height;
            if (difference == 0)
                continue;
            // The last step lands exactly on the level: from 100 towards 130 with a step of 20 the
            // height becomes 120, then 130.
            const int32_t level = std::abs(difference) < step ? baseHeight
                                  : difference > 0            ? height + step
                                                              : height - step;
            HeightGrid.At(x, y) = uint16_t(level);
            WorldMapUpdateArea(2, x, y, 0);
            // The floor follows the new height only where nothing occupies the surface and the
            // cell is not shore; other cells keep their floor value.
            if (CellOccupancy(word, 0) == 0 && CellKind(word) != kKindShore)
                FloorGrid[0].At(x, y) = uint16_t(level);
        }
}

void CBuilding::SpawnOpeningDust()
{
    const int32_t siteFlags = ConstructionSiteWord(*this, kWordSiteFlags);
    const uint8_t direction = orientation[kDirection];
    if ((siteFlags & kDustAllSides) == kDustAllSides) {
        SpawnLandingDust(position.x >> 8, position.y >> 8, position.z >> 13, direction);
        return;
    }
    // The flag gives the side for an unturned site and direction / 64 adds its quarter turns: flag
    // 0x4 with direction 64 gives (1 + 2) % 4 = side 3.
    const int32_t turn = (siteFlags & 0x4) ? 2 : (siteFlags & 0x8) ? 3 : (siteFlags & 0x10) ? 0 : 1;
    SpawnSideDust(1, (direction / 64 + turn) % 4);
}

void CBuilding::SpawnClosingDust()
{
    const int32_t siteFlags = ConstructionSiteWord(*this, kWordSiteFlags);
    // With all four bits set SpawnOpeningDust has already covered the whole site, so nothing
    // follows here.
    if ((siteFlags & kDustAllSides) == kDustAllSides)
        return;
    // Each turn is two away from the one in SpawnOpeningDust, which puts this dust on the opposite
    // side.
    const int32_t turn = (siteFlags & 0x4) ? 0 : (siteFlags & 0x8) ? 1 : (siteFlags & 0x10) ? 2 : 3;
    SpawnSideDust(0, (turn + orientation[kDirection] / 64) % 4);
}

void CBuilding::SpawnSideDust(int32_t open, int32_t side)
{
    const int32_t effect = ConstructionSiteWord(*this, kConstructionSiteWordDustEffect);
    if (effect == -1)
        return;
    const uint32_t word = GetDirectionMask(orientation[kDirection]);
    const int32_t x = position.x >> 8, y = position.y >> 8, layer = position.z >> 13;
    // The bounds start inside out so that the first footprint cell sets all four; x1 still at -1
    // means there was none.
    int32_t x0 = kMapSize, x1 = -1, y0 = kMapSize, y1 = -1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (FootprintHasCell(word, r, c)) {
                const int32_t cx = x + c - FootprintAnchorColumn(word), cy = y + r - FootprintAnchorRow(word);
                x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
            }
    if (x1 < 0)
        return;
    const int32_t sx = x0 + SplitOffset(x1 - x0, side, open);
    const int32_t sy = y0 + SplitOffset(y1 - y0, side, open);
    const WorldClip clip(*this);
    // Column and row steps for edges 0 to 3: -y, +x, +y and -x. Sides use the same numbering.
    static const int8_t kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!FootprintHasCell(word, r, c))
                continue;
            const int32_t cx = x + c - FootprintAnchorColumn(word), cy = y + r - FootprintAnchorRow(word);
            if (!clip.Has(cx, cy))
                continue;
            for (int edge = 0; edge < 4; ++edge) {
                // An edge shared with another footprint cell lies inside the body and gets no
                // dust.
                if (FootprintHasCell(word, r + kStep[edge][1], c + kStep[edge][0]))
                    continue;
                bool spawn = false;
                switch (edge) {
                case 0:
                case 2:
                    // Besides the chosen side itself, the adjoining edges get dust on that side's
                    // part of the body. For columns 10 to 12 opening from side 1, sx is 10, so the
                    // top and bottom edges of columns 11 and 12 qualify.
                    spawn = side == edge || (side == 1 && cx > sx) || (side == 3 && cx <= sx);
                    break;
                default:
                    // The same split for the left and right edges, by rows against sy.
                    spawn = side == edge || (side == 2 && cy > sy) || (side == 0 && cy <= sy);
                    break;
                }
                if (spawn)
                    SpawnEdgeEffect(cx, cy, layer, edge, effect);
            }
        }
}
