// What unit scripts ask of a vehicle through their natives: movement commands, queries of its cell, weapons and
// supply centre, and settings. Commands only set the pending command; the vehicle's state machine starts it.
// Queries that give several values fill a record of the game session that the script reads right after.
#include "vehicles/vehicle.h"

#include "buildings/building_owner_services.h"
#include "buildings/building_passages.h"
#include "buildings/building_services.h"
#include "buildings/vehicle_dock_services.h"
#include "objectclasses/weapon.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "world/world_grids.h"

namespace {

constexpr uint32_t kTransporterClassId = 0x4040101;
constexpr uint32_t kAreaEffectClassId = 0x802;
constexpr int kAreaEffectBitsWord = 19; // of the area-effect equipment's type record

// Gives 0 when the object has no type record or the record is too short, so a caller testing bits
// sees none set.
int32_t TypeWord(const CGameObject& object, int word)
{
    const CRecordField* record = object.GetTypeRecord();
    return record && word < record->FieldCount() ? record->Word(word) : 0;
}

// The records belong to the session, not to the vehicle. A query on a second vehicle overwrites
// what the first one stored, so a script must read its values before it asks again.
VehicleQueryRecords& Records()
{
    return GetSessionTables().vehicleQueries;
}

// Turns an object from a weapon slot into a weapon, or null when the slot is empty or holds
// something else.
CWeapon* AsWeapon(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), 0x102) ? dynamic_cast<CWeapon*>(object) : nullptr;
}

// The eighth of a turn that holds the direction from the vehicle to a point (the eighth, not the nearest one).
int32_t EighthToward(const CPoint3& from, int32_t x, int32_t y)
{
    return DirectionEighth(DirectionByte(x - from.x, y - from.y));
}

// The turn from the weapon's present heading to the point, as a byte angle with 256 to the full
// turn, rounded to the nearest eighth. With a wanted direction of 0x50 and a heading of 0x3C the
// difference is 20, adding 16 gives 36, and the mask leaves 32, one eighth. The byte casts make
// the difference wrap: 5 minus 10 is 251, which rounds to 0.
int32_t RelativeTurn(CWeapon& weapon, int32_t x, int32_t y)
{
    CPoint3 origin;
    uint8_t heading = 0;
    weapon.GetFiringOrigin(origin, heading);
    const uint8_t wanted = DirectionByte(x - origin.x, y - origin.y);
    return uint8_t(uint8_t(wanted - heading) + 16) & 0xE0;
}

// The building standing on a cell when it is a supply centre, else none (a counted reference).
CMapObject* SupplyCentreAt(int32_t x, int32_t y, int32_t layer)
{
    CMapObject* found = nullptr;
    GetObjectAtCell(x, y, layer, found);
    // An object that is not a supply centre has its reference given back here. One that is
    // returned keeps it, and the caller must release it.
    if (found &&
        (!IsKindOf(found->GetClassId(), 0x10101) || GetCurrentBuildingKind(*found) != kSupplyCentreBuildingType)) {
        ReleaseRef(found);
        found = nullptr;
    }
    return found;
}

} // namespace

template <class Visit> void CVehicle::ForEachChosenWeapon(int32_t weapon, Visit&& visit)
{
    // An index of 0 or more picks one slot, and nothing happens if that slot holds no weapon. A
    // negative index picks every weapon.
    if (weapon >= 0) {
        if (CWeapon* chosen = AsWeapon(GetWeapon(weapon)))
            visit(*chosen, weapon);
        return;
    }
    // The first empty slot ends the walk. Objects that are not weapons are passed over but still
    // use up an index, so with a weapon, another object and a weapon the visits get 0 and 2.
    for (int32_t n = 0;; ++n) {
        CGameObject* object = GetWeapon(n);
        if (!object)
            return;
        if (CWeapon* chosen = AsWeapon(object))
            visit(*chosen, n);
    }
}

// Movement commands.

void CVehicle::MoveTo(int32_t x, int32_t y, int32_t z)
{
    // A flyer's z is not tested as a layer: the bounds are checked with 0, while the command still
    // receives the z that was given. A target off the map leaves the pending command as it was.
    // The other moves to a cell follow the same rule.
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAt(2, x, y, z);
}

void CVehicle::MoveToAndHold(int32_t x, int32_t y, int32_t z)
{
    // The holding form of a move is numbered one above the plain form: 2 and 3 here, 4 and 5 for
    // low moves, 6 and 7 for high ones.
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAt(3, x, y, z);
}

void CVehicle::MoveLowTo(int32_t x, int32_t y, int32_t z)
{
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAt(4, x, y, z);
}

void CVehicle::MoveLowToAndHold(int32_t x, int32_t y, int32_t z)
{
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAt(5, x, y, z);
}

void CVehicle::MoveHighTo(int32_t x, int32_t y, int32_t z)
{
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAt(6, x, y, z);
}

void CVehicle::MoveHighToAndHold(int32_t x, int32_t y, int32_t z)
{
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAt(7, x, y, z);
}

void CVehicle::MoveHighToOnce(int32_t x, int32_t y, int32_t z)
{
    // Shares its command with MoveHighToWithLimit; this is the same as a limit of 1.
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAtWithCount(kVehicleCommandLastMove, x, y, z, 1);
}

void CVehicle::MoveHighToWithLimit(int32_t x, int32_t y, int32_t z, int32_t limit)
{
    if (IsInsideMap(x, y, IsFlyer() ? 0 : z))
        SetCommandAtWithCount(kVehicleCommandLastMove, x, y, z, limit);
}

void CVehicle::MoveToObject(CGameObject* object)
{
    if (!object)
        return;
    // The position is read once, now. If the object moves afterwards, the command still leads to
    // the old place.
    CPoint3 target = object->position;
    uint16_t command = 2;
    const uint32_t id = object->GetClassId();
    if (IsKindOf(id, 0x10101)) {
        const int32_t kind = GetCurrentBuildingKind(*object);
        if (kind == 16 || kind == 25) {
            // Teleports and passages are entered at their entrance.
            GetEntryPoint(*object, target);
            command = 3;
        }
    } else if (IsKindOf(id, kTransporterClassId)) {
        // A transporter is approached with a holding move, which for a flyer is the low one.
        command = IsFlyer() ? 5 : 3;
    }
    // Positions have 256 units to a cell and 8192 to a layer, so an x of 2688 is cell 10 and a z
    // of 8192 is layer 1.
    SetCommandAt(command, target.x / 256, target.y / 256, target.z / 8192);
}

void CVehicle::Stop()
{
    SetCommand(kVehicleCommandStop);
}

void CVehicle::Descend()
{
    SetCommand(kVehicleCommandDescend);
}

// The facing travels in the command's count.
void CVehicle::TurnToFacing(int32_t facing)
{
    SetCommandWithCount(kVehicleCommandTurn, facing);
}

void CVehicle::LandOnSupplyCentre()
{
    SetCommand(kVehicleCommandLandOnSupplyCentre);
}

// Queries and settings.

int32_t CVehicle::IsAtSupplyCentre()
{
    // A vehicle that is still landing already counts as being at the centre.
    return commandState == kVehicleStateLanding || commandState == kVehicleStateDocked ? 1 : 0;
}

// Works out the whole stop cell and stores it. The getters for y, layer and facing only read that
// record, so a script has to call this one first.
int32_t CVehicle::GetStopCellX()
{
    int32_t x = 0, y = 0, layer = 0;
    uint8_t facing = 0;
    GetStopCell(x, y, layer, facing);
    VehicleQueryRecords& r = Records();
    r.stopCell[0] = x;
    r.stopCell[1] = y;
    r.stopCell[2] = layer;
    r.stopCell[3] = facing;
    return x;
}

int32_t CVehicle::GetStopCellY()
{
    return Records().stopCell[1];
}

int32_t CVehicle::GetStopCellLayer()
{
    return Records().stopCell[2];
}

int32_t CVehicle::GetStopCellFacing()
{
    return Records().stopCell[3] & 0xFF;
}

void CVehicle::SetLightMode(int32_t mode)
{
    // A mode outside 0 to 2 is ignored and the present one stays.
    if (mode >= 0 && mode <= 2)
        CActive::SetLightMode(mode);
}

int32_t CVehicle::CanStandAt(int32_t x, int32_t y, int32_t z)
{
    // Any occupancy but 0 refuses the cell, so vehicles standing there block it whether they are
    // held (3) or not (2). Off the map or on another layer this test is skipped and the cell kind
    // alone decides.
    if ((z == 0 || z == 1) && CCellWordGrid::Contains(x, y) && CellOccupancy(CellGrid.Get(x, y), z) != 0)
        return 0;
    const int32_t kind = CellKindAt(x, y, z);
    // Kinds 8 to 10 separate the classes: kind 9 refuses class 0 but suits classes 8 and 16, while
    // kind 5 suits 0 and 8 but not 16. Any other class can stand only if it flies.
    switch (GetMovementClass()) {
    case 0:
        return kind <= 7 ? 1 : 0;
    case 8:
        return kind <= 10 ? 1 : 0;
    case 16:
        return kind >= 8 && kind <= 10 ? 1 : 0;
    default:
        return IsFlyer() ? 1 : 0;
    }
}

void CVehicle::RequestSupplyByScript()
{
    // Supply is asked for only by a vehicle that has a player, does not fly and has something in
    // its first weapon slot.
    if (player && !IsFlyer() && GetWeapon(0))
        RequestSupply(*player, this);
}

// Counts the filled slots up to the first empty one, including objects that AsWeapon would turn
// down.
int32_t CVehicle::GetWeaponCount()
{
    int32_t n = 0;
    while (GetWeapon(n))
        ++n;
    return n;
}

// In the single-weapon queries a negative index means no weapon, not every weapon as in the firing
// commands. The result 0 therefore stands for state 0 as well as for a missing weapon.
int32_t CVehicle::GetWeaponStateOf(int32_t weapon)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    return w ? w->state : 0;
}

int32_t CVehicle::GetWeaponTurn(int32_t weapon)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    // Keeps the high byte of the angle: 16384 becomes 64, a quarter turn.
    return w ? w->orientation[kDirection] / 256 : 0;
}

int32_t CVehicle::GetWeaponRange(int32_t weapon)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    // Scripts receive four times the weapon's own range figure.
    return w ? w->GetRange() * 4 : 0;
}

void CVehicle::FireAt(int32_t weapon, CGameObject* object, int32_t value)
{
    if (!object)
        return;
    // Each weapon is told its own slot index along with the target, also when a negative index
    // sends the target to all of them.
    ForEachChosenWeapon(weapon, [&](CWeapon& w, int32_t n) { w.SetTarget(object, value, n); });
}

void CVehicle::FireAtPoint(int32_t weapon, int32_t x, int32_t y, int32_t z, int32_t value)
{
    if (!IsInsideMap(x, y, z))
        return;
    ForEachChosenWeapon(weapon, [&](CWeapon& w, int32_t n) { w.AttackPoint(x, y, z, value, n); });
}

int32_t CVehicle::TestRange(int32_t weapon, CGameObject* object)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    // A missing weapon or object is answered as out of range, so a script needs no separate test
    // for it.
    return w && object ? w->TestTarget(object) : kFireNotInRange;
}

int32_t CVehicle::TestRangeAtPoint(int32_t weapon, int32_t x, int32_t y, int32_t z)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    return w && IsInsideMap(x, y, z) ? w->TestPoint(x, y, z) : kFireNotInRange;
}

void CVehicle::SetWeaponMode(int32_t weapon, int32_t mode)
{
    if (mode != 0 && mode != 1)
        return;
    ForEachChosenWeapon(weapon, [&](CWeapon& w, int32_t) { w.SetAutoFire(mode); });
}

void CVehicle::StopFiring(int32_t weapon)
{
    ForEachChosenWeapon(weapon, [&](CWeapon& w, int32_t) { w.StopAttack(); });
}

// For a negative index the bits of all weapons are joined, so 1 means at least one weapon has the
// flag. IsWeaponFlag1 does the same with the next bit.
int32_t CVehicle::IsWeaponFlag0(int32_t weapon)
{
    int32_t any = 0;
    ForEachChosenWeapon(weapon, [&](CWeapon& w, int32_t) { any |= w.weaponFlags & 1; });
    return any;
}

int32_t CVehicle::IsWeaponFlag1(int32_t weapon)
{
    int32_t any = 0;
    ForEachChosenWeapon(weapon, [&](CWeapon& w, int32_t) { any |= (w.weaponFlags >> 1) & 1; });
    return any;
}

int32_t CVehicle::HasEquipmentMode(int32_t bit)
{
    // An empty slot does not end this search, unlike the walk over the weapons.
    for (int32_t slot = 0; slot < 4; ++slot) {
        CGameObject* equipment = GetEquipment(slot);
        if (!equipment)
            continue;
        // Looks at the equipment itself and at what sits in its own first slot, which may be
        // empty. A type word of 4 has bit 2 set, so asking for bit 2 finds it and asking for bit 1
        // does not.
        for (CGameObject* candidate : {equipment, equipment->GetEquipment(0)})
            if (candidate && IsKindOf(candidate->GetClassId(), kAreaEffectClassId) &&
                ((TypeWord(*candidate, kAreaEffectBitsWord) >> bit) & 1))
                return 1;
    }
    return 0;
}

void CVehicle::PlayResponse(int32_t kind)
{
    if (kind >= 0 && kind <= 6)
        PlayVoice(kind);
}

// Without an object the result is 0, which is also a real direction.
int32_t CVehicle::GetDirectionTo(CGameObject* object)
{
    return object ? EighthToward(position, object->position.x, object->position.y) : 0;
}

int32_t CVehicle::GetDirectionToCell(int32_t x, int32_t y, int32_t z)
{
    // The direction is taken to the cell's low corner, not its middle: cell 10 is the point 2560.
    // GetWeaponTurnToCell does the same.
    return IsInsideMap(x, y, z) ? EighthToward(position, x * 256, y * 256) : 0;
}

int32_t CVehicle::GetWeaponTurnTo(int32_t weapon, CGameObject* object)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    return w && object ? RelativeTurn(*w, object->position.x, object->position.y) : 0;
}

int32_t CVehicle::GetWeaponTurnToCell(int32_t weapon, int32_t x, int32_t y, int32_t z)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    return w && IsInsideMap(x, y, z) ? RelativeTurn(*w, x * 256, y * 256) : 0;
}

int32_t CVehicle::GetWeaponValue(int32_t weapon)
{
    CWeapon* w = AsWeapon(weapon >= 0 ? GetWeapon(weapon) : nullptr);
    return w ? w->ammunition : 0;
}

// A release of 0 sets the hold and any other value lifts it. Besides the flag, the vehicle's cell
// has to show the change: 3 for a held vehicle, 2 for one that is not.
void CVehicle::SetHeldByOrder(int32_t release)
{
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    // The cell is touched only when the vehicle really stands on it. A moving vehicle or a flyer
    // in the air gets -1 below, which matches neither 2 nor 3, so only its flag changes.
    const bool standing = (flags & kGameObjectOnMap) && !(flags & kVehicleMoving) && (!IsFlyer() || IsLandedFlyer()) &&
                          (layer == 0 || layer == 1) && CCellWordGrid::Contains(x, y);
    const int32_t occupancy = standing ? CellOccupancy(CellGrid.Get(x, y), layer) : -1;
    if (release == 0) {
        flags |= kVehicleHeldByOrder;
        if (occupancy == 2)
            SetCellOccupancy(3, x, y, layer, 1);
    } else {
        flags &= ~kVehicleHeldByOrder;
        // The cell stays at 3 while the other hold, kObjectHolding, is still set. SetHold makes
        // the matching test of this flag, so neither release undoes the other hold.
        if (occupancy == 3 && !(flags & kObjectHolding))
            SetCellOccupancy(2, x, y, layer, 1);
    }
}

int32_t CVehicle::IsNotHeld()
{
    return (flags & (kObjectHolding | kVehicleHeldByOrder)) ? 0 : 1;
}

// Stores the exit cell for the three getters that follow and returns whether there was one.
int32_t CVehicle::FindSupplyCentreExit()
{
    VehicleQueryRecords& r = Records();
    CGameObject* centre = FindNearestOwnObject(kSupplyCentreBuildingType);
    CPoint3 exit;
    uint8_t direction = 0;
    if (centre && GetBuildingExitCell(*centre, exit, direction)) {
        r.supplyExit[0] = exit.x >> 8;
        r.supplyExit[1] = exit.y >> 8;
        r.supplyExit[2] = (exit.z >> 13) & 7;
        return 1;
    }
    // Without an exit the vehicle's own cell is stored, so a script that ignores the result is
    // sent nowhere else.
    r.supplyExit[0] = position.x >> 8;
    r.supplyExit[1] = position.y >> 8;
    r.supplyExit[2] = (position.z >> 13) & 7;
    return 0;
}

int32_t CVehicle::GetSupplyCentreExitX()
{
    return Records().supplyExit[0];
}

int32_t CVehicle::GetSupplyCentreExitY()
{
    return Records().supplyExit[1];
}

int32_t CVehicle::GetSupplyCentreExitLayer()
{
    return Records().supplyExit[2];
}

// Fills the entry record from the centre under the vehicle, or with the vehicle's own cell when
// there is none. It must be called before the getters for y and layer.
int32_t CVehicle::GetSupplyCentreEntryX()
{
    VehicleQueryRecords& r = Records();
    CMapObject* centre = SupplyCentreAt(position.x >> 8, position.y >> 8, (position.z >> 13) & 7);
    if (centre) {
        CPoint3 entry;
        GetEntryPoint(*centre, entry);
        r.supplyEntry[0] = entry.x / 256;
        r.supplyEntry[1] = entry.y / 256;
        r.supplyEntry[2] = (entry.z >> 13) & 7;
        // Gives back the reference from SupplyCentreAt, after the last use of the centre.
        ReleaseRef(centre);
    } else {
        r.supplyEntry[0] = position.x >> 8;
        r.supplyEntry[1] = position.y >> 8;
        r.supplyEntry[2] = (position.z >> 13) & 7;
    }
    return r.supplyEntry[0];
}

int32_t CVehicle::GetSupplyCentreEntryY()
{
    return Records().supplyEntry[1];
}

int32_t CVehicle::GetSupplyCentreEntryLayer()
{
    return Records().supplyEntry[2];
}

int32_t CVehicle::IsOnServingSupplyCentre()
{
    return IsServingSupplyCentreAt(position.x >> 8, position.y >> 8, (position.z >> 13) & 7);
}

int32_t CVehicle::IsServingSupplyCentreAt(int32_t x, int32_t y, int32_t z)
{
    CMapObject* centre = SupplyCentreAt(x, y, z);
    // The answer is taken before the reference is given back, since the centre may not be used
    // after that.
    const bool serving = centre && IsSupplyCentreServing(*centre);
    ReleaseRef(centre);
    return serving ? 1 : 0;
}
