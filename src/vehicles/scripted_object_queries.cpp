// The scripted object's script interface and the object tests of unit scripts.
#include "vehicles/scripted_object_queries.h"

#include "buildings/building_passages.h"
#include "buildings/building_services.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/scripted_active.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

// Answers the questions scripts ask about objects, players and the map. The free functions accept
// a null object and lean on the small helpers that find its owner, cell and way of moving, while
// the CScriptedActive methods answer from the side of the unit's own player, checking map bounds
// and fog before revealing what stands on a cell. Sides are compared as bit masks, so an object
// without an owner has mask 0 and matches nobody. Positions count 256 units to a cell, whereas
// coordinates passed in by scripts are already cells. The target functions share a found list:
// fill it, optionally sort it, rewind it, then walk it.
constexpr int kScriptedObjectQueriesMovementWord = 152 / 4;
constexpr int kPassiveFlagsWord = 21;
constexpr uint32_t kConstructionVehicleKind = 0x2C00101;

CActive* AsActive(CGameObject* object)
{
    // Gives null both for a null object and for one that is not active, so callers need only one
    // test.
    return dynamic_cast<CActive*>(object);
}

bool IsVehicle(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindVehicle);
}

bool FliesByType(CGameObject* object)
{
    // The object must not be null; callers test IsVehicle first. A vehicle without a type record
    // counts as not flying, and so as a ground vehicle.
    const CRecordField* record = object->GetTypeRecord();
    return record && IsFlyingMovementClass(record->Word(kScriptedObjectQueriesMovementWord));
}

// Buildings whose cell is their entrance: teleports and passages.
bool UsesEntrance(CGameObject* object)
{
    if (!IsKindOf(object->GetClassId(), kKindBuilding))
        return false;
    const int32_t type = GetCurrentBuildingKind(*object);
    return type == 16 || type == 25;
}

CPoint3 ObjectCellPoint(CGameObject* object)
{
    // Starts from the raw position, which is replaced only for buildings that use their entrance.
    // The object must not be null.
    CPoint3 point = object->position;
    if (UsesEntrance(object))
        GetEntryPoint(*object, point);
    return point;
}

uint16_t OwnerBit(CGameObject* object)
{
    CActive* active = AsActive(object);
    return active && active->player ? active->player->sideMask : 0;
}

CPlayer* OwnerPlayer(CGameObject* object)
{
    CActive* active = AsActive(object);
    return active && active->player ? active->player->owner : nullptr;
}

} // namespace

bool IsFlyingMovementClass(int32_t movementWord)
{
    // Only bits 3 to 5 carry the class, so the other bits have to be masked off first: 0x2B gives
    // 40, which flies, and 0x13 gives 16, which does not.
    const int32_t move = movementWord & 0x38;
    return move == 24 || move == 32 || move == 40;
}

int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The larger coordinate is always the one subtracted from, so no sign has to be removed. From
    // (10, 4) to (3, 7) the differences are 7 and 3, giving 7 + 3 / 2 = 8.
    const int32_t dx = x1 > x2 ? x1 - x2 : x2 - x1;
    const int32_t dy = y1 > y2 ? y1 - y2 : y2 - y1;
    return dx < dy ? dy + dx / 2 : dx + dy / 2;
}

int32_t GetLastPlayerIndex()
{
    // Counting down makes the first hit the highest slot. With players in slots 0, 2 and 5 the
    // answer is 5, which bounds a loop but does not count the players.
    for (int32_t i = 15; i >= 0; --i)
        if (FindPlayer(i))
            return i;
    return -1;
}

int32_t IsPlayerIndexValid(int32_t index)
{
    return index >= 0 && index <= 15 && FindPlayer(index) ? 1 : 0;
}

int32_t GetCellX(CGameObject* object)
{
    // The division turns position units into cells: x 1000 lies in cell 3, which spans 768 to
    // 1023.
    return object ? ObjectCellPoint(object).x / 256 : 0;
}

int32_t GetCellY(CGameObject* object)
{
    return object ? ObjectCellPoint(object).y / 256 : 0;
}

int32_t GetLayer(CGameObject* object)
{
    // Each layer is 8192 units high and the mask keeps the result within 0 to 7: z 20000 gives
    // layer 2.
    return object ? (ObjectCellPoint(object).z >> 13) & 7 : 0;
}

int32_t GetPositionCellX(CGameObject* object)
{
    // The raw position even for buildings that use their entrance, so this can differ from
    // GetCellX for the same object.
    return object ? object->position.x / 256 : 0;
}

int32_t GetPositionCellY(CGameObject* object)
{
    return object ? object->position.y / 256 : 0;
}

int32_t GetPositionLayer(CGameObject* object)
{
    return object ? (object->position.z >> 13) & 7 : 0;
}

int32_t IsInGame(CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay) ? 1 : 0;
}

int32_t IsSuspended(CGameObject* object)
{
    // An object that is not active answers 0 even when its flag is set.
    return AsActive(object) && (object->flags & kGameObjectSuspended) ? 1 : 0;
}

int32_t GetHitPoints(CGameObject* object)
{
    // The value is cut to 16 unsigned bits before widening, so the script never receives a
    // negative number.
    return object ? int32_t(uint16_t(object->GetHP())) : 0;
}

int32_t GetMaxHitPoints(CGameObject* object)
{
    return object ? int32_t(uint16_t(object->GetMaxHP())) : 0;
}

int32_t IsInPlatoon(CGameObject* object)
{
    CActive* active = AsActive(object);
    return active && active->GetPlatoon() ? 1 : 0;
}

int32_t IsBuilding(CGameObject* object)
{
    // Compares the whole class id, unlike the kind tests elsewhere, which also accept more
    // specific kinds.
    return object && object->GetClassId() == kKindBuilding ? 1 : 0;
}

int32_t IsGroundObject(CGameObject* object)
{
    if (!object)
        return 0;
    // For a vehicle the way it moves settles the answer; the building and passive tests are for
    // everything else.
    if (IsVehicle(object))
        return FliesByType(object) ? 0 : 1;
    return IsBuilding(object) || IsPassive(object) ? 1 : 0;
}

int32_t IsGroundVehicle(CGameObject* object)
{
    return IsVehicle(object) && !FliesByType(object) ? 1 : 0;
}

int32_t IsFlyingVehicle(CGameObject* object)
{
    return IsVehicle(object) && FliesByType(object) ? 1 : 0;
}

int32_t IsObjectOfClass(CGameObject* object, uint32_t kind)
{
    return object && IsKindOf(object->GetClassId(), kind) ? 1 : 0;
}

int32_t IsConstructionVehicle(CGameObject* object)
{
    return IsObjectOfClass(object, kConstructionVehicleKind);
}

int32_t IsPassive(CGameObject* object)
{
    return IsObjectOfClass(object, kKindPassive);
}

int32_t GetPlayerNumber(CGameObject* object)
{
    CActive* active = AsActive(object);
    return active && active->player ? LowestSideIndex(active->player->sideMask) : -1;
}

int32_t GetPlayerBit(CGameObject* object)
{
    return OwnerBit(object);
}

int32_t GetBuildingType(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindBuilding) ? GetCurrentBuildingKind(*object) : 0;
}

int32_t GetDirection(CGameObject* object)
{
    return object ? object->orientation[0] : 0;
}

void SetChanged(CGameObject* object)
{
    if (object)
        object->MarkChanged();
}

// The virtual operations of the scripted object.

int32_t CScriptedActive::GetPlayerColor()
{
    return player ? player->colourIndex : 0;
}

int32_t CScriptedActive::IsPointHidden(int32_t x, int32_t y, int32_t z)
{
    // A point off the map answers 0, meaning not hidden, so callers that go on to read the cell
    // must test the bounds themselves.
    if (!IsInsideMap(x, y, z))
        return 0;
    // Fog is kept per sector and indexed by layer, row and column, hence y before x. A set bit
    // means the sector is hidden from that side.
    return (SectorFogMask(z, y / kSectorSize, x / kSectorSize) & OwnerBit(this)) ? 1 : 0;
}

int32_t CScriptedActive::GetResourceAt(int32_t x, int32_t y, int32_t z)
{
    // Resources are only reported on layer 0. A hidden cell answers 0 just like an empty one, so
    // the script learns nothing about what the fog covers.
    if (!IsInsideMap(x, y, z) || IsPointHidden(x, y, z) || z != 0)
        return 0;
    return DetailGrid.Get(x, y);
}

int32_t CScriptedActive::HasResourceAt(int32_t x, int32_t y, int32_t z)
{
    return GetResourceAt(x, y, z) > 0 ? 1 : 0;
}

int32_t CScriptedActive::IsFlaggedPassiveAt(int32_t x, int32_t y, int32_t z)
{
    if (!IsInsideMap(x, y, z) || IsPointHidden(x, y, z))
        return 0;
    // GetObjectAtCell hands back a counted reference here, so every path after it has to reach the
    // release below, including the one where nothing was found.
    CMapObject* found = nullptr;
    GetObjectAtCell(x, y, z, found);
    int32_t answer = 0;
    if (found && IsPassive(found)) {
        const CRecordField* record = found->GetTypeRecord();
        // Being on an unhidden cell is not enough: the object itself must also be visible to this
        // unit's side, and its type must carry the flag.
        answer = record && (record->Word(kPassiveFlagsWord) & 0x20) && found->IsVisibleTo(OwnerBit(this)) ? 1 : 0;
    }
    ReleaseRef(found);
    return answer;
}

int32_t CScriptedActive::IsEnemy(CGameObject* object)
{
    const uint16_t bit = OwnerBit(object);
    CPlayer* owner = OwnerPlayer(this);
    // The mask is that of this unit's player, so the answer tells how this side regards the other,
    // not the reverse. An ownerless object is neither enemy, neutral nor friendly.
    return bit && owner && (owner->enemies & bit) ? 1 : 0;
}

int32_t CScriptedActive::IsNeutral(CGameObject* object)
{
    const uint16_t bit = OwnerBit(object);
    CPlayer* owner = OwnerPlayer(this);
    return bit && owner && (owner->neutrals & bit) ? 1 : 0;
}

int32_t CScriptedActive::IsFriendly(CGameObject* object)
{
    const uint16_t bit = OwnerBit(object);
    // Friends are read from the world player directly, so unlike the two tests above this one does
    // not need the player behind it.
    return bit && player && (player->friends & bit) ? 1 : 0;
}

int32_t CScriptedActive::IsVisible(CGameObject* object)
{
    // Visibility is asked of map objects, so any other object answers 0, as does null.
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    return mapObject && mapObject->IsVisibleTo(OwnerBit(this)) ? 1 : 0;
}

namespace {

const CWorld* OwnWorld(CActive& object)
{
    // A unit without a player has no world here, and the four level bounds then all answer 0.
    return object.player ? object.player->GetWorld() : nullptr;
}

} // namespace

int32_t CScriptedActive::GetLevelLeft()
{
    const CWorld* world = OwnWorld(*this);
    // The border and one more cell are left out on each side. With left 0, right 127 and border 8,
    // the script sees 9 to 118.
    return world ? world->left + world->border + 1 : 0;
}

int32_t CScriptedActive::GetLevelTop()
{
    const CWorld* world = OwnWorld(*this);
    return world ? world->top + world->border + 1 : 0;
}

int32_t CScriptedActive::GetLevelRight()
{
    const CWorld* world = OwnWorld(*this);
    return world ? world->right - world->border - 1 : 0;
}

int32_t CScriptedActive::GetLevelBottom()
{
    const CWorld* world = OwnWorld(*this);
    return world ? world->bottom - world->border - 1 : 0;
}

int32_t CScriptedActive::GetDistanceTo(int32_t x, int32_t y)
{
    // The unit's position is brought down to cells first, because x and y already are cells;
    // mixing the units would make the distance meaningless.
    return Distance(position.x / 256, position.y / 256, x, y);
}

// Weapons and targets.

int32_t GetAmmunition(CGameObject* object)
{
    return object ? int32_t(uint16_t(object->GetAmmo())) : 0;
}

CGameObject* FindTarget(CGameObject* object, int32_t kinds, int32_t sides, int32_t choice, int32_t destinations)
{
    return object ? object->FindObjectsAround(kinds, sides, choice, destinations, object->GetSightRange()) : nullptr;
}

void FindTargets(CGameObject* object, int32_t kinds, int32_t sides, int32_t destinations)
{
    // The results stay in the found list rather than being returned, so scripts read them with
    // FirstTarget and NextTarget.
    if (object)
        object->FindObjectsInArea(kinds, sides, destinations, object->GetSightRange());
}

void SortTargets(CGameObject* object)
{
    if (object)
        object->SortFoundObjects();
}

int32_t GetTargetCount(CGameObject* object)
{
    return object ? object->GetFoundCount() : 0;
}

int32_t FirstTarget(CGameObject* object)
{
    // Call this before walking with NextTarget, since it moves back to the start of the list; its
    // 0 also tells an empty list from a filled one.
    return object ? object->FirstFoundObject() : 0;
}

CGameObject* NextTarget(CGameObject* object)
{
    return object ? object->NextFoundObject() : nullptr;
}

void ClearTargets(CGameObject* object)
{
    if (object)
        object->ClearFoundObjects();
}

CGameObject* FindNearestEnemy(CGameObject* object)
{
    // This search takes no filter from the script, only the sight range; the variant below narrows
    // it by target kinds.
    return object ? object->FindAllAround(object->GetSightRange()) : nullptr;
}

CGameObject* FindNearestEnemyOfKinds(CGameObject* object, int32_t kinds)
{
    return object ? object->FindKindAround(kinds, object->GetSightRange()) : nullptr;
}

CGameObject* FindNearest(CGameObject* object, int32_t value)
{
    // The script's value is handed on unchanged, with the object's own sight range as the limit.
    return object ? object->FindAroundExtra(value, object->GetSightRange()) : nullptr;
}
