// The global and object natives: distances, locations, the found-objects list and target searches, the
// equipment and class tests, and the movement commands a unit script gives its own unit. Almost every native
// forwards to a virtual operation of the object, so each class answers for itself (most with 0 or nothing).
#include "natives/native_arguments.h"

#include "buildings/building_services.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "script/native_registration.h"
#include "script/script_machine.h"
#include "shell/session_services.h"
#include "vehicles/scripted_active.h"
#include "vehicles/scripted_object_queries.h"
#include "vehicles/vehicle.h"

// Registers the script natives that ask about or command a single game object, and answers each
// one in a single script word. The usual path reads argument word 0 as a handle, looks the object
// up afresh, passes the remaining words to it or to a helper, and turns the result into a number
// or a handle. A handle that names no object gives 0 wherever the OBJ macro or a local test stands
// in front. Commands run under an extra reference, because they can start the object's own script.
// The destination natives share one session record, so the x native has to run before the other
// three parts are read.
bool IsCellOnMap(CGameObject* object, int32_t x, int32_t y, int32_t layer)
{
    // The cast yields null both for a null object and for one that is not a CActive, so callers
    // may pass a failed handle lookup straight in and get false.
    auto* active = dynamic_cast<CActive*>(object);
    return active && active->IsInsideMap(x, y, layer);
}

namespace {

using Call = const SScriptNativeCall&;

// A command may start at once and run the unit's script, which may end the unit: it stays alive until the
// outermost script call is over.
template <class Command> void Commanding(CGameObject* object, Command&& command)
{
    // Nothing is counted or run for a null object, so the command can take its argument by
    // reference.
    if (!object)
        return;
    // The reference must be taken before the command runs: the command itself may drop the last
    // other one, and the object is still needed for the release below.
    object->AddRef();
    command(*object);
    // This release is put off rather than done here, because this native may itself have been
    // called from a script of the same object that is still running.
    ReleaseAfterScriptCall(object);
}

// The class id is tested before the cast, and both must agree; null, a non-vehicle id or a failed
// cast all come back as null.
CVehicle* VehicleOf(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindVehicle) ? dynamic_cast<CVehicle*>(object) : nullptr;
}

// The stop cell of a vehicle into the shared record; other active objects put their own cell there.
uint32_t GetDestinationX(Call c)
{
    CGameObject* object = SNativeArgs{c}.Object(0);
    // A vehicle answers for itself and takes this early way out, so the position arithmetic below
    // is only for other active objects.
    if (CVehicle* vehicle = VehicleOf(object))
        return Answer(vehicle->GetStopCellX());
    // A null object also fails this cast. The answer is then 0 and the shared record keeps
    // whatever an earlier call left in it.
    if (!dynamic_cast<CActive*>(object))
        return 0;
    int32_t* record = GetSessionTables().vehicleQueries.stopCell;
    // Positions are fixed point with 256 units to a cell, so an x of 1300 gives cell 5 (1300 >>
    // 8).
    record[0] = object->position.x >> 8;
    record[1] = object->position.y >> 8;
    // A layer is 8192 units high and the mask keeps the result within 0 to 7: a z of 20000 gives
    // layer 2, while 70000 would give 8 and wrap to 0.
    record[2] = (object->position.z >> 13) & 7;
    // The fourth part has no meaning taken from a position, so it is cleared; otherwise native 47
    // would read the value of an earlier object.
    record[3] = 0;
    return Answer(record[0]);
}

// Reads one slot of the shared record without computing anything. The object is only checked for
// being a CActive, not for being the one the record was filled for, so a script must call
// GetDestinationX on the same object first, with no such call for another object in between.
template <int Slot> uint32_t GetDestinationPart(Call c)
{
    return dynamic_cast<CActive*>(SNativeArgs{c}.Object(0)) ? Answer(GetSessionTables().vehicleQueries.stopCell[Slot])
                                                            : 0;
}

// Tells whether the object found at a given cell is a building. The first argument only supplies
// the map against which the cell is checked; its own position plays no part.
uint32_t IsBuildingAt(Call c)
{
    const SNativeArgs a{c};
    CGameObject* self = a.Object(0);
    const int32_t x = a.Int(1), y = a.Int(2), layer = a.Int(3);
    // The cell comes straight from the script, so it must pass the map test before it is used for
    // the lookup. A null or non-active first object fails here as well.
    if (!IsCellOnMap(self, x, y, layer))
        return 0;
    CMapObject* found = nullptr;
    GetObjectAtCell(x, y, layer, found);
    // The result is worked out before the release, since found may no longer be usable afterwards.
    const bool building = found && IsKindOf(found->GetClassId(), kKindBuilding);
    ReleaseRef(found);
    return building ? 1 : 0;
}

// The same test as IsBuildingAt, but for the cell the object itself stands in, derived from its
// position with the shifts used in GetDestinationX.
uint32_t IsOnBuilding(Call c)
{
    CGameObject* self = SNativeArgs{c}.Object(0);
    // This test cannot be left to IsCellOnMap, because the position is read before that call.
    if (!self)
        return 0;
    const int32_t x = self->position.x >> 8, y = self->position.y >> 8, layer = (self->position.z >> 13) & 7;
    if (!IsCellOnMap(self, x, y, layer))
        return 0;
    CMapObject* found = nullptr;
    GetObjectAtCell(x, y, layer, found);
    // The object may find itself in its own cell. Without the comparison with self, a building
    // would report that it stands on a building.
    const bool building = found && found != self && IsKindOf(found->GetClassId(), kKindBuilding);
    ReleaseRef(found);
    return building ? 1 : 0;
}

// Natives whose whole work is one call on the object named by the first word.
#define OBJ                                                                                                            \
    const SNativeArgs a{c};                                                                                            \
    CGameObject* o = a.Object(0);                                                                                      \
    if (!o)                                                                                                            \
        return 0u;

// Initialising this constant runs the lambda once at start-up, and that run does the binding; the
// value true carries no information. The numbers are the indices the natives are bound under, so
// changing one changes which native a script reaches. In the lambdas, OBJ declares a and o and
// leaves with 0u when there is no object. Value returns must therefore be unsigned too, or the
// lambda's return type could not be deduced.
const bool kBound = [] {
    // Globals.
    BindScriptNative(1, [](Call) { return Answer(GetLastPlayerIndex()); });
    // Natives like this one, without OBJ, hand the looked-up object on even when it is null, so
    // the null case is decided in the called function.
    BindScriptNative(2, [](Call c) { return Answer(GetLayer(SNativeArgs{c}.Object(0))); });
    BindScriptNative(3, [](Call c) { return Answer(GetCellY(SNativeArgs{c}.Object(0))); });
    BindScriptNative(4, [](Call c) { return Answer(GetCellX(SNativeArgs{c}.Object(0))); });
    BindScriptNative(1236, [](Call c) { return Answer(IsPlayerIndexValid(SNativeArgs{c}.Int(0))); });

    // Object natives, in index order.
    BindScriptNative(14, [](Call c) { return Answer(IsInPlatoon(SNativeArgs{c}.Object(0))); });
    // Plays only for a CActive and a number from 0 to 6; anything else is passed over quietly. A
    // missing second word reads as 0, which is in range, so voice 0 is then played.
    BindScriptNative(15, [](Call c) {
        const SNativeArgs a{c};
        auto* active = a.As<CActive>(0);
        if (active && a.Int(1) >= 0 && a.Int(1) < 7)
            active->PlayVoice(a.Int(1));
        return 0u;
    });
    BindScriptNative(16, [](Call c) { OBJ return Answer(o->HasEquipmentMode3()); });
    BindScriptNative(17, [](Call c) { OBJ return Answer(o->HasEquipmentMode2()); });
    BindScriptNative(18, [](Call c) { OBJ return Answer(o->HasEquipmentMode1()); });
    BindScriptNative(19, [](Call c) { OBJ return Answer(o->HasEquipmentMode0()); });
    BindScriptNative(20, [](Call c) { OBJ return Answer(o->GetSupplyCentreEntryLayer()); });
    BindScriptNative(21, [](Call c) { OBJ return Answer(o->GetSupplyCentreEntryY()); });
    BindScriptNative(22, [](Call c) { OBJ return Answer(o->GetSupplyCentreEntryX()); });
    BindScriptNative(23, [](Call c) { OBJ return Answer(o->GetSupplyCentreExitLayer()); });
    BindScriptNative(24, [](Call c) { OBJ return Answer(o->GetSupplyCentreExitY()); });
    BindScriptNative(25, [](Call c) { OBJ return Answer(o->GetSupplyCentreExitX()); });
    BindScriptNative(26, [](Call c) { OBJ return Answer(o->FindSupplyCentreExit()); });
    BindScriptNative(27, [](Call c) { OBJ return Answer(o->IsNotHeld()); });
    BindScriptNative(28, [](Call c) {
        OBJ o->SetHeldByOrder(a.Int(1));
        return 0u;
    });
    // Objects go back to the script as handles, and HandleOf turns "nothing found" into 0.
    BindScriptNative(29, [](Call c) { OBJ return HandleOf(FindNearest(o, a.Int(1))); });
    BindScriptNative(30, [](Call c) { OBJ return HandleOf(FindNearestEnemyOfKinds(o, a.Int(1))); });
    BindScriptNative(31, [](Call c) { OBJ return HandleOf(FindNearestEnemy(o)); });
    BindScriptNative(32, [](Call c) {
        OBJ ClearTargets(o);
        return 0u;
    });
    BindScriptNative(33, [](Call c) { OBJ return HandleOf(NextTarget(o)); });
    // Unlike NextTarget above, this result goes back as a plain number, not as an object handle.
    BindScriptNative(34, [](Call c) { OBJ return Answer(FirstTarget(o)); });
    BindScriptNative(35, [](Call c) { OBJ return Answer(GetTargetCount(o)); });
    BindScriptNative(36, [](Call c) {
        OBJ SortTargets(o);
        return 0u;
    });
    // Answers 0 whatever the search finds, whereas native 38 below returns its object as a handle.
    BindScriptNative(37, [](Call c) {
        OBJ FindTargets(o, a.Int(1), a.Int(2), a.Int(3));
        return 0u;
    });
    BindScriptNative(38, [](Call c) { OBJ return HandleOf(FindTarget(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4))); });
    BindScriptNative(39, [](Call c) { OBJ return Answer(o->GetDirectionToCell(a.Int(1), a.Int(2), a.Int(3))); });
    // OBJ guards only the first word. The second object may still be null when its handle names
    // nothing, and it is passed on that way, here and in the other natives that take a second
    // object.
    BindScriptNative(40, [](Call c) { OBJ return Answer(o->GetDirectionTo(a.Object(1))); });
    BindScriptNative(41, [](Call c) {
        OBJ o->SetAssignedObject(a.Object(1));
        return 0u;
    });
    BindScriptNative(42, [](Call c) {
        OBJ o->ClearLastAttacker();
        return 0u;
    });
    BindScriptNative(43, [](Call c) { OBJ return HandleOf(o->GetLastAttacker()); });
    BindScriptNative(44, [](Call c) {
        OBJ Commanding(o, [](CGameObject& u) { u.RequestSupplyByScript(); });
        return 0u;
    });
    // CanStandAt is asked only about cells on the object's map; any other cell answers 0, the same
    // as a cell where it cannot stand.
    BindScriptNative(45, [](Call c) {
        OBJ return IsCellOnMap(o, a.Int(1), a.Int(2), a.Int(3)) ? Answer(o->CanStandAt(a.Int(1), a.Int(2), a.Int(3)))
                                                                : 0u;
    });
    // Only modes 0 to 2 reach the object. Other values leave the light as it is, and the script
    // gets 0 either way.
    BindScriptNative(46, [](Call c) {
        OBJ if (a.Int(1) >= 0 && a.Int(1) < 3) o->SetLightMode(a.Int(1));
        return 0u;
    });
    // The indices run against the slots: 49 reads slot 1 (y), 48 slot 2 (layer) and 47 slot 3,
    // while 50 fills the record and answers x. A script that wants the whole cell calls 50 first.
    BindScriptNative(47, &GetDestinationPart<3>);
    BindScriptNative(48, &GetDestinationPart<2>);
    BindScriptNative(49, &GetDestinationPart<1>);
    BindScriptNative(50, &GetDestinationX);
    BindScriptNative(51, [](Call c) { return Answer(GetPositionLayer(SNativeArgs{c}.Object(0))); });
    BindScriptNative(52, [](Call c) { return Answer(GetPositionCellY(SNativeArgs{c}.Object(0))); });
    BindScriptNative(53, [](Call c) { return Answer(GetPositionCellX(SNativeArgs{c}.Object(0))); });
    BindScriptNative(54, [](Call c) { return Answer(GetMaxHitPoints(SNativeArgs{c}.Object(0))); });
    BindScriptNative(55, [](Call c) { return Answer(GetHitPoints(SNativeArgs{c}.Object(0))); });
    // The flag bits themselves, as the scripts have always read them.
    BindScriptNative(
        56, [](Call c) { return IsSuspended(SNativeArgs{c}.Object(0)) ? uint32_t(kGameObjectSuspended) : 0u; });
    BindScriptNative(57, [](Call c) { return IsInGame(SNativeArgs{c}.Object(0)) ? uint32_t(kGameObjectInPlay) : 0u; });
    BindScriptNative(58, [](Call c) { OBJ return Answer(o->IsAtSupplyCentre()); });
    BindScriptNative(59, [](Call c) { OBJ return Answer(o->IsMoving()); });
    BindScriptNative(60, [](Call c) {
        OBJ Commanding(o, [](CGameObject& u) { u.LandOnSupplyCentre(); });
        return 0u;
    });
    // The command captures the arguments by reference. That holds because Commanding runs it
    // before returning, while a is still alive; a command stored for later would need copies.
    BindScriptNative(61, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.TurnToFacing(a.Int(1)); });
        return 0u;
    });
    BindScriptNative(62, [](Call c) {
        OBJ Commanding(o, [](CGameObject& u) { u.Descend(); });
        return 0u;
    });
    BindScriptNative(63, [](Call c) {
        OBJ Commanding(o, [](CGameObject& u) { u.Stop(); });
        return 0u;
    });
    // The target is looked up inside the command, after the commanded object has been given its
    // extra reference. Only the commanded object is held, not the target.
    BindScriptNative(64, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveToObject(a.Object(1)); });
        return 0u;
    });
    BindScriptNative(65, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveHighToWithLimit(a.Int(1), a.Int(2), a.Int(3), a.Int(4)); });
        return 0u;
    });
    BindScriptNative(66, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveHighToOnce(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    BindScriptNative(67, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveHighToAndHold(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    BindScriptNative(68, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveHighTo(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    BindScriptNative(69, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveLowToAndHold(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    BindScriptNative(70, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveLowTo(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    BindScriptNative(71, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveToAndHold(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    BindScriptNative(72, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.MoveTo(a.Int(1), a.Int(2), a.Int(3)); });
        return 0u;
    });
    // Measured from the object's own cell to the given one in x and y only, so two cells on
    // different layers above each other have the same distance from it.
    BindScriptNative(
        73, [](Call c) { OBJ return Answer(Distance(o->position.x >> 8, o->position.y >> 8, a.Int(1), a.Int(2))); });
    BindScriptNative(74, [](Call c) { OBJ return Answer(o->GetLevelBottom()); });
    BindScriptNative(75, [](Call c) { OBJ return Answer(o->GetLevelRight()); });
    BindScriptNative(76, [](Call c) { OBJ return Answer(o->GetLevelTop()); });
    BindScriptNative(77, [](Call c) { OBJ return Answer(o->GetLevelLeft()); });
    BindScriptNative(78, [](Call c) { OBJ return Answer(o->IsVisible(a.Object(1))); });
    BindScriptNative(79, [](Call c) { OBJ return Answer(o->IsFriendly(a.Object(1))); });
    BindScriptNative(80, [](Call c) { OBJ return Answer(o->IsNeutral(a.Object(1))); });
    BindScriptNative(81, [](Call c) { OBJ return Answer(o->IsEnemy(a.Object(1))); });
    BindScriptNative(82, [](Call c) { OBJ return Answer(o->IsFlaggedPassiveAt(a.Int(1), a.Int(2), a.Int(3))); });
    BindScriptNative(83, [](Call c) { OBJ return Answer(o->GetResourceAt(a.Int(1), a.Int(2), a.Int(3))); });
    BindScriptNative(84, [](Call c) { OBJ return Answer(o->HasResourceAt(a.Int(1), a.Int(2), a.Int(3))); });
    BindScriptNative(85, [](Call c) { OBJ return Answer(o->IsPointHidden(a.Int(1), a.Int(2), a.Int(3))); });
    BindScriptNative(86, [](Call c) { OBJ return Answer(o->GetPlayerColor()); });
    BindScriptNative(87, [](Call c) { OBJ return Answer(o->GetActiveValue()); });
    BindScriptNative(88, [](Call c) { OBJ return Answer(o->IsCommandFree()); });
    BindScriptNative(89, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.EndCurrentOrder(a.Int(1)); });
        return 0u;
    });
    BindScriptNative(90, [](Call c) { OBJ return Answer(o->IsWaiting()); });
    BindScriptNative(91, [](Call c) {
        OBJ Commanding(o, [&](CGameObject& u) { u.Wait(a.Int(1)); });
        return 0u;
    });
    // Class tests by mask, so a kind passes the tests of its bases too.
    BindScriptNative(92, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), kKindPassive)); });
    // The masks of natives 93 to 98 share the bits 0xC00101 and differ in one higher bit each: 93
    // adds 0x1000000, 94 adds 0x8000000. The bits do not rise with the index, so a mask cannot be
    // worked out from its neighbour.
    BindScriptNative(93, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), 0x1C00101)); });
    BindScriptNative(94, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), 0x8C00101)); });
    BindScriptNative(95, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), 0x20C00101)); });
    BindScriptNative(96, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), 0x4C00101)); });
    BindScriptNative(97, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), 0x10C00101)); });
    BindScriptNative(98, [](Call c) { return Answer(IsObjectOfClass(SNativeArgs{c}.Object(0), 0x2C00101)); });
    BindScriptNative(99, [](Call c) { return Answer(IsFlyingVehicle(SNativeArgs{c}.Object(0))); });
    BindScriptNative(100, [](Call c) { return Answer(IsGroundVehicle(SNativeArgs{c}.Object(0))); });
    BindScriptNative(101, [](Call c) { return Answer(IsGroundObject(SNativeArgs{c}.Object(0))); });
    BindScriptNative(102, [](Call c) { return Answer(IsBuilding(SNativeArgs{c}.Object(0))); });
    BindScriptNative(103, [](Call c) { return Answer(GetPlayerNumber(SNativeArgs{c}.Object(0))); });
    // Only the low 16 bits go back to the script; a bit above them, such as 0x10000, comes out as
    // 0.
    BindScriptNative(104, [](Call c) { return Answer(GetPlayerBit(SNativeArgs{c}.Object(0)) & 0xFFFF); });

    // Vehicle natives: ammunition and cannons (weapons counted over the slots and what is mounted on them).
    BindScriptNative(111, [](Call c) { return Answer(GetAmmunition(SNativeArgs{c}.Object(0))); });
    BindScriptNative(112, [](Call c) { OBJ return Answer(o->NeedsAmmunition()); });
    // The weapon number goes to the object as the script gave it, with no range test here or in
    // the weapon natives that follow.
    BindScriptNative(113, [](Call c) { OBJ return Answer(o->GetWeaponValue(a.Int(1))); });
    BindScriptNative(114,
                     [](Call c) { OBJ return Answer(o->GetWeaponTurnToCell(a.Int(1), a.Int(2), a.Int(3), a.Int(4))); });
    BindScriptNative(115, [](Call c) { OBJ return Answer(o->GetWeaponTurnTo(a.Int(1), a.Object(2))); });
    BindScriptNative(116, [](Call c) { OBJ return Answer(o->IsWeaponFlag1(a.Int(1))); });
    BindScriptNative(117, [](Call c) { OBJ return Answer(o->IsWeaponFlag0(a.Int(1))); });
    BindScriptNative(118, [](Call c) {
        OBJ o->StopFiring(a.Int(1));
        return 0u;
    });
    BindScriptNative(119, [](Call c) {
        OBJ o->SetWeaponMode(a.Int(1), a.Int(2));
        return 0u;
    });
    BindScriptNative(120,
                     [](Call c) { OBJ return Answer(o->TestRangeAtPoint(a.Int(1), a.Int(2), a.Int(3), a.Int(4))); });
    BindScriptNative(121, [](Call c) { OBJ return Answer(o->TestRange(a.Int(1), a.Object(2))); });
    BindScriptNative(122, [](Call c) {
        OBJ o->FireAtPoint(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
        return 0u;
    });
    // The target is word 2, after the weapon number, and may be null when its handle names
    // nothing; the call is made all the same.
    BindScriptNative(123, [](Call c) {
        OBJ o->FireAt(a.Int(1), a.Object(2), a.Int(3));
        return 0u;
    });
    BindScriptNative(124, [](Call c) { OBJ return Answer(o->GetWeaponRange(a.Int(1))); });
    BindScriptNative(125, [](Call c) { OBJ return Answer(o->GetWeaponTurn(a.Int(1))); });
    BindScriptNative(126, [](Call c) { OBJ return Answer(o->GetWeaponStateOf(a.Int(1))); });
    BindScriptNative(127, [](Call c) { OBJ return Answer(o->GetWeaponCount()); });

    // Late additions.
    BindScriptNative(1231, [](Call c) {
        SetChanged(SNativeArgs{c}.Object(0));
        return 0u;
    });
    BindScriptNative(1234, [](Call c) { return Answer(GetBuildingType(SNativeArgs{c}.Object(0))); });
    BindScriptNative(1237, [](Call c) { return Answer(GetDirection(SNativeArgs{c}.Object(0))); });
    BindScriptNative(1238, &IsBuildingAt);
    BindScriptNative(1239, &IsOnBuilding);
    return true;
}();

#undef OBJ

} // namespace
