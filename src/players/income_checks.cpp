// Whether a side can still raise money on a world, how much, and whether its opponents there are gone: the
// campaign's shipments to orbit and the end-of-mission question ask them.
#include "buildings/building.h"
#include "objects/active.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/saved_game.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <vector>

namespace {

// The ids are compared for equality in CountUsable, so a unit whose class id has further bits set
// is not counted.
constexpr uint32_t kHarvesterClass = 0x4C00101;
constexpr uint32_t kMinerClass = 0x10C00101;

// Both conditions are required: a building that is switched off, or switched on but not active,
// counts for nothing in the sums below.
bool IsWorking(const CBuilding& building)
{
    return building.powerSwitch != 0 && building.active != 0;
}

// Live buildings of the list (dead entries dropped on the way) that work and are of one of the types.
template <class Test> int32_t CountBuildings(CObjectArray* list, Test&& test)
{
    if (!list)
        return 0;
    DropDeadObjects(*list);
    int32_t count = 0;
    for (CRefPersistentObject* item : *list)
        if (auto* building = dynamic_cast<CBuilding*>(item); building && IsWorking(*building) && test(*building))
            ++count;
    return count;
}

bool IsTransportBase(const CBuilding& b)
{
    return b.buildingType == kResourceTransportBase || b.buildingType == kMineWithTransportBase;
}

bool IsMine(const CBuilding& b)
{
    return b.buildingType == kMine || b.buildingType == kMineWithRefinery || b.buildingType == kMineWithTransportBase;
}

// Counts units of exactly this class whose electronics value is not kMaxElectronics; a unit at
// that value is passed over. A null list counts as zero.
int32_t CountUsable(CObjectArray* list, uint32_t classId)
{
    if (!list)
        return 0;
    DropDeadObjects(*list);
    int32_t count = 0;
    for (CRefPersistentObject* item : *list) {
        auto* unit = dynamic_cast<CActive*>(item);
        if (unit && unit->GetClassId() == classId && unit->electronics != kMaxElectronics)
            ++count;
    }
    return count;
}

// Drops the dead entries; a list left without a live object is freed. True when it still holds one.
bool KeepsLiveObjects(CObjectArray*& list)
{
    // The list pointer is taken by reference so that freeing an emptied list also clears the
    // owner's field.
    if (!list)
        return false;
    DropDeadObjects(*list);
    if (list->IsEmpty()) {
        FreeOptional(list);
        return false;
    }
    return true;
}

} // namespace

int32_t CWorldPlayer::CountWorkingMines()
{
    return CountBuildings(buildings, IsMine);
}

int32_t CWorldPlayer::CountWorkingTransportBases()
{
    return CountBuildings(buildings, IsTransportBase);
}

int32_t CWorldPlayer::CountUsableUnits4C00101()
{
    return CountUsable(units, kHarvesterClass);
}

int32_t CWorldPlayer::CountUsableUnits10C00101()
{
    return CountUsable(units, kMinerClass);
}

// Walks the world in sectors of 4 by 4 cells and skips a sector whole when its fog mask holds this
// side's bit. The right and bottom bounds are exclusive, hence the -1 before dividing: left 4 and
// right 12 give columns 1 and 2, which are cells 4 to 11.
int32_t CWorldPlayer::SumUncoveredResources()
{
    if (!world)
        return 0;
    int32_t sum = 0;
    for (int32_t row = world->top / 4; row <= (world->bottom - 1) / 4; ++row)
        for (int32_t column = world->left / 4; column <= (world->right - 1) / 4; ++column) {
            if (SectorFogMask(0, row, column) & sideMask)
                continue;
            for (int32_t y = row * 4; y < row * 4 + 4; ++y)
                for (int32_t x = column * 4; x < column * 4 + 4; ++x)
                    sum += DetailGrid.Get(x, y);
        }
    return sum;
}

// Sums the resources that the working mines can reach and reports how many mines have any. Races
// other than 2 and 3 get 0, and each of the two looks at one building type only, so a mine with a
// refinery adds nothing here.
int32_t CWorldPlayer::CountMineResources(int32_t& mineCount)
{
    mineCount = 0;
    const int32_t race = owner ? owner->race : 0;
    if ((race != 2 && race != 3) || !world || !buildings)
        return 0;
    const uint32_t mineType = race == 2 ? kMine : kMineWithTransportBase;
    struct CellRect
    {
        int32_t left, top, right, bottom; // inclusive
    };
    std::vector<CellRect> areas;
    int32_t sum = 0;
    DropDeadObjects(*buildings);
    for (CRefPersistentObject* item : *buildings) {
        auto* mine = dynamic_cast<CBuilding*>(item);
        if (!mine || mine->buildingType != mineType || !IsWorking(*mine))
            continue;
        // An exhausted mine is left out of the count as well as the sum, so mineCount tells how
        // many still yield something.
        const int32_t around = mine->SumResourcesAroundSelf();
        if (around <= 0)
            continue;
        ++mineCount;
        sum += around;
        // Positions carry 8 fraction bits: 0x1480 >> 8 is cell 20, whose area runs from 17 to 23.
        // The area is clipped to the world, with the exclusive right and bottom turned into
        // inclusive limits.
        const int32_t x = mine->position.x >> 8, y = mine->position.y >> 8;
        areas.push_back({std::max(x - 3, world->left), std::max(y - 3, world->top), std::min(x + 3, world->right - 1),
                         std::min(y + 3, world->bottom - 1)});
    }
    // A single area cannot overlap another, so its own sum stands and the visited map is not
    // needed.
    if (mineCount <= 1)
        return sum;
    // Mines close together reach the same cells: count each cell once.
    std::vector<uint8_t> visited(kMapCellCount, 0);
    // The per-mine sums are discarded and the cells added afresh. With mines at x 20 and 24 in one
    // row, the areas 17 to 23 and 21 to 27 share three columns, which now count once.
    sum = 0;
    for (const CellRect& area : areas)
        for (int32_t y = area.top; y <= area.bottom; ++y)
            for (int32_t x = area.left; x <= area.right; ++x) {
                // Contains must come first: it keeps the index into visited within the map.
                if (!CCellWordGrid::Contains(x, y) || visited[size_t(y * kMapSize + x)])
                    continue;
                visited[size_t(y * kMapSize + x)] = 1;
                sum += DetailGrid.Get(x, y);
            }
    return sum;
}

// Each race has its own set of working buildings and usable units it needs to raise money. When
// one of them is lacking the answer is false and amount stays 0, even if the side has money left.
bool CWorldPlayer::GetIncomePotential(int32_t& amount)
{
    amount = 0;
    const int32_t race = owner ? owner->race : 0;
    int32_t reach = 0, mines = 0;
    switch (race) {
    case 1:
        if (CountWorkingTransportBases() == 0 || CountUsableUnits4C00101() == 0)
            return false;
        reach = SumUncoveredResources();
        break;
    case 2:
        if (CountWorkingTransportBases() == 0 || CountWorkingMines() == 0 || CountUsableUnits10C00101() == 0)
            return false;
        reach = CountMineResources(mines);
        break;
    case 3:
        if (CountWorkingTransportBases() == 0)
            return false;
        reach = CountMineResources(mines);
        break;
    default:
        return false;
    }
    // At least 1, so that the division below cannot be by zero.
    const int32_t perContainer = std::max(ResourcesPerContainer(), 1);
    // A last, partly filled container counts as a whole one: 250 resources at 100 per container
    // give 2 + 1 = 3.
    const int32_t containers = reach / perContainer + (reach % perContainer != 0 ? 1 : 0);
    int32_t stored = 0;
    // This walk removes nothing from the list, so it tests each entry for life itself.
    if (buildings)
        for (CRefPersistentObject* item : *buildings)
            if (auto* base = dynamic_cast<CBuilding*>(item);
                base && IsLive(base) && IsWorking(*base) && IsTransportBase(*base))
                stored += base->resources + base->depositedMoney;
    amount = containers * MoneyPerContainer() + money + stored;
    return amount > 0;
}

// Opponents are the enemies and the neutrals; allies are ignored. A side without a part on this
// world is skipped, and without an owner there is nobody to oppose, so the answer is true.
bool CWorldPlayer::AreOpponentsGone()
{
    if (!owner)
        return true;
    const uint16_t opponents = uint16_t(owner->enemies | owner->neutrals);
    for (int32_t i = 0; i < 16; ++i) {
        CPlayer* other = FindPlayer(i);
        CWorldPlayer* part = other ? other->GetWorldPlayer(worldIndex) : nullptr;
        if (!part || !(opponents & (1u << i)))
            continue;
        // Both calls are made before the test, so both lists are cleaned even when the first
        // already settles the answer. An emptied list is freed in the other side's part.
        const bool buildingsLeft = KeepsLiveObjects(part->buildings);
        const bool unitsLeft = KeepsLiveObjects(part->units);
        if (buildingsLeft || unitsLeft)
            return false;
    }
    return true;
}
