// The natives of the six vehicle kinds with work of their own: harvester tasks and load, carrier cargo and
// found point, loader store and targets, equipment-carrier target choice, servicer clients and base, builder
// jobs. A native acts only on an object of its own kind (the class id holds the kind's bits and the class
// offers the kind's block); anything else answers 0. Cells are tested against the map before a block sees them.
#include "natives/native_arguments.h"

#include "buildings/building_passages.h"
#include "buildings/building_services.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "script/native_registration.h"
#include "script/script_machine.h"
#include "vehicles/scripted_active.h"
#include "vehicles/vehicle_kind_operations.h"

namespace {

using Call = const SScriptNativeCall&;

// Values one kind's vehicles share: a script reads them right after the native that fills them.
struct SKindRecords
{
    // Filled by native 163 and read back by 162 (x), 161 (y) and 160 (z). It is zero until the
    // first search.
    int32_t foundPoint[3] = {};
    // Filled by native 186, which answers x itself; 185 and 184 read y and z.
    int32_t foundCell[3] = {};
    // Filled by native 212, then read by 211 (x) and 210 (y). It has no layer.
    int32_t approachPoint[2] = {};
    // Filled by native 241, which answers x; 240 and 239 then read y and z.
    int32_t clientPoint[3] = {};
};

// One set serves every vehicle, so a search by a second vehicle overwrites what the first one
// found. A script must read the remaining parts before another vehicle runs the same search.
SKindRecords& Records()
{
    static SKindRecords records;
    return records;
}

// Takes the object from word 0 in two steps: the class id must hold the kind's bits, then the
// dynamic cast looks for the block among the object's bases. Null when either step fails, so
// callers test the result before using it.
template <class Block> Block* BlockOf(Call c, uint32_t kind)
{
    CGameObject* object = SNativeArgs{c}.ObjectOfKind(0, kind);
    return object ? dynamic_cast<Block*>(object) : nullptr;
}

// The same lookup as BlockOf, but it yields the unit's command and state side instead of the
// kind's block.
CScriptedActive* UnitOf(Call c, uint32_t kind)
{
    CGameObject* object = SNativeArgs{c}.ObjectOfKind(0, kind);
    return object ? dynamic_cast<CScriptedActive*>(object) : nullptr;
}

// Tests the cell in three words from `first` on: x, y and layer. The object in word 0 goes along
// with the cell. Calls that name a line test its start with first = 1 and its end with first = 4.
bool OnMap(Call c, uint32_t first)
{
    const SNativeArgs a{c};
    return IsCellOnMap(a.Object(0), a.Int(first), a.Int(first + 1), a.Int(first + 2));
}

// The -1 for a wrong object lies outside all the state lists tested below, so those natives answer
// 0 without a check of their own.
int32_t StateOf(Call c, uint32_t kind)
{
    CScriptedActive* unit = UnitOf(c, kind);
    return unit ? unit->GetState() : -1;
}

uint32_t Flag(bool value)
{
    return value ? 1u : 0u;
}

// Part 0 is x, 1 is y, and any other number gives the layer.
uint32_t PointPart(const CPoint3& cell, int part)
{
    return Answer(part == 0 ? cell.x : part == 1 ? cell.y : cell.z);
}

// A command set on a unit of the kind; it may start at once and run the unit's script.
template <class Command> uint32_t Commanding(Call c, uint32_t kind, Command&& command)
{
    CScriptedActive* unit = UnitOf(c, kind);
    if (!unit)
        return 0;
    // The command may run the unit's script, which may end the unit. The reference taken here
    // keeps the object alive until the command has returned, and ReleaseAfterScriptCall gives it
    // back.
    unit->AddRef();
    command(*unit);
    ReleaseAfterScriptCall(unit);
    return 0;
}

// The owner's nearest building of a building type whose type flags (word 61) meet the mask (0: any).
constexpr int kBuildingFlagsWord = 61;
uint32_t NearestOwnBuilding(Call c, uint32_t kind, int32_t buildingType, int32_t flagMask)
{
    // The search is an operation of active objects, so this goes through CActive and not through
    // the kind's block. An object of another kind leaves it null and the answer is no building.
    auto* active = dynamic_cast<CActive*>(SNativeArgs{c}.ObjectOfKind(0, kind));
    CGameObject* found = active ? active->FindNearestOwnObject(buildingType) : nullptr;
    // The mask is tested on the one building the search gave. A single shared bit is enough: mask
    // 0x11 accepts flags 0x10 as well as 0x01. Mask 0 skips the test, and with it the need for a
    // type record.
    if (found && flagMask) {
        const CRecordField* record = found->GetTypeRecord();
        // The field count is checked before the word is read, because a record of 61 words or
        // fewer has no word 61. Such a building fails the mask.
        if (!record || kBuildingFlagsWord >= record->FieldCount() || !(record->Word(kBuildingFlagsWord) & flagMask))
            found = nullptr;
    }
    return HandleOf(found);
}

// Natives 134 to 154. The block's task mode drives most of them: 0 means no task, 1 to 3 have
// tests of their own in 137 to 135, and 4 is tested by 134. The kind is a constexpr local, so the
// lambdas can use it without a capture and still convert to plain functions.
void BindHarvester()
{
    constexpr uint32_t k = kHarvesterClassId;
    using B = IHarvesterOperations;
    BindScriptNative(134, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetTaskMode() == 4);
    });
    BindScriptNative(135, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetTaskMode() == 3);
    });
    BindScriptNative(136, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetTaskMode() == 2);
    });
    BindScriptNative(137, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetTaskMode() == 1);
    });
    // True for modes 1 to 3 only; mode 4 is left out here, though native 143 counts it as a task.
    // An object of another kind is treated as mode 0.
    BindScriptNative(138, [](Call c) {
        B* b = BlockOf<B>(c, k);
        const int32_t mode = b ? b->GetTaskMode() : 0;
        return Flag(mode >= 1 && mode <= 3);
    });
    BindScriptNative(139, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->StepTask()) : 0u;
    });
    // Natives 140 to 142 answer z, y and x of the same task point. Each asks the block afresh, so
    // they need no filling call before them and may come in any order. Without a block the zeros
    // stand.
    BindScriptNative(140, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t x = 0, y = 0, z = 0;
        if (b)
            b->GetTaskPoint(x, y, z);
        return Answer(z);
    });
    BindScriptNative(141, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t x = 0, y = 0, z = 0;
        if (b)
            b->GetTaskPoint(x, y, z);
        return Answer(y);
    });
    BindScriptNative(142, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t x = 0, y = 0, z = 0;
        if (b)
            b->GetTaskPoint(x, y, z);
        return Answer(x);
    });
    BindScriptNative(143, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetTaskMode() != 0);
    });
    BindScriptNative(144, [](Call c) {
        if (B* b = BlockOf<B>(c, k))
            b->ClearTask();
        return 0u;
    });
    // The block is tested first, so the cell is looked at only for a real harvester.
    BindScriptNative(145, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) ? Answer(b->AddTaskPoint(a.Int(1), a.Int(2), a.Int(3))) : 0u;
    });
    // Words 1 to 3 are the line's start and 4 to 6 its end. Both must lie on the map, or nothing
    // is added and the answer is 0.
    BindScriptNative(146, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) && OnMap(c, 4)
                   ? Answer(b->AddTaskLine(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6)))
                   : 0u;
    });
    // Line tasks start only while no task runs.
    static constexpr ScriptNativeFunction kLineTask[3] = {
        [](Call c) -> uint32_t {
            const SNativeArgs a{c};
            B* b = BlockOf<B>(c, k);
            // The three functions differ only in the first number given to SetLineTask, 1 to 3.
            // While the mode is not 0 the call changes nothing and answers 0.
            return b && b->GetTaskMode() == 0 && OnMap(c, 1) && OnMap(c, 4)
                       ? Answer(b->SetLineTask(1, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6)))
                       : 0u;
        },
        [](Call c) -> uint32_t {
            const SNativeArgs a{c};
            B* b = BlockOf<B>(c, k);
            return b && b->GetTaskMode() == 0 && OnMap(c, 1) && OnMap(c, 4)
                       ? Answer(b->SetLineTask(2, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6)))
                       : 0u;
        },
        [](Call c) -> uint32_t {
            const SNativeArgs a{c};
            B* b = BlockOf<B>(c, k);
            return b && b->GetTaskMode() == 0 && OnMap(c, 1) && OnMap(c, 4)
                       ? Answer(b->SetLineTask(3, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6)))
                       : 0u;
        },
    };
    // The indexes run against the array: 149 starts line task 1, 148 task 2 and 147 task 3.
    BindScriptNative(149, kLineTask[0]);
    BindScriptNative(148, kLineTask[1]);
    BindScriptNative(147, kLineTask[2]);
    BindScriptNative(150, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) ? Answer(b->CanWorkAt(a.Int(1), a.Int(2), a.Int(3))) : 0u;
    });
    BindScriptNative(151, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->GetLoad()) : 0u;
    });
    BindScriptNative(152, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetLoad() > 0);
    });
    // State 9 is not in the list, so this must not be shortened to a range from 8 to 12.
    BindScriptNative(153, [](Call c) {
        const int32_t s = StateOf(c, k);
        return Flag(s == 8 || s == 10 || s == 11 || s == 12);
    });
    BindScriptNative(154, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(13); }); });
}

// Natives 158 to 176. The target point goes through the shared record, while the dock cell and the
// target object are asked from the block at each call. The last natives test the unit's state or
// set a command on it.
void BindCarrier()
{
    constexpr uint32_t k = kCarrierClassId;
    using B = ICarrierOperations;
    // Building type 11, and type 10 in the next native, each with bit 0x20 set in its type flags.
    BindScriptNative(158, [](Call c) { return NearestOwnBuilding(c, k, 11, 0x20); });
    BindScriptNative(159, [](Call c) { return NearestOwnBuilding(c, k, 10, 0x20); });
    // Natives 160 to 162 only read the record, so native 163 must have run before them. The object
    // is still checked, so a unit of another kind gets 0 and not the carrier's values.
    BindScriptNative(160, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().foundPoint[2]) : 0u; });
    BindScriptNative(161, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().foundPoint[1]) : 0u; });
    BindScriptNative(162, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().foundPoint[0]) : 0u; });
    // Writes straight into the shared record and answers only whether a point was found. The
    // script takes the coordinates from natives 160 to 162 afterwards.
    BindScriptNative(163, [](Call c) {
        B* b = BlockOf<B>(c, k);
        if (!b)
            return 0u;
        int32_t* p = Records().foundPoint;
        return Flag(b->FindTargetPoint(p[0], p[1], p[2]));
    });
    BindScriptNative(164, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetCargo() != 0);
    });
    // A load at or above the capacity counts as full; so does an empty carrier whose capacity is
    // 0.
    BindScriptNative(165, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->GetCargo() >= b->GetCargoCapacity());
    });
    // Natives 166 to 168 answer z, y and x of the target's dock cell, which is asked anew for each
    // part.
    BindScriptNative(166, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? PointPart(b->GetTargetDockCell(), 2) : 0u;
    });
    BindScriptNative(167, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? PointPart(b->GetTargetDockCell(), 1) : 0u;
    });
    BindScriptNative(168, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? PointPart(b->GetTargetDockCell(), 0) : 0u;
    });
    BindScriptNative(169, [](Call c) {
        if (B* b = BlockOf<B>(c, k))
            b->SetTaskState(2);
        return 0u;
    });
    // A cell off the map leaves the task point as it was, and the script gets 0 in either case.
    BindScriptNative(170, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        if (b && OnMap(c, 1))
            b->SetTaskPoint(a.Int(1), a.Int(2), a.Int(3));
        return 0u;
    });
    BindScriptNative(171, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? HandleOf(b->GetTargetObject()) : 0u;
    });
    // The object in word 1 is passed on without a null test, so the block decides what a call
    // without a target means.
    BindScriptNative(172, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->SetTargetObject(SNativeArgs{c}.Object(1))) : 0u;
    });
    BindScriptNative(173, [](Call c) {
        const int32_t s = StateOf(c, k);
        return Flag(s >= 18 && s <= 24);
    });
    // States 13 and 15 to 17; 14 is left out on purpose of the test. States 18 to 24 belong to
    // native 173, so the two never both answer 1.
    BindScriptNative(174, [](Call c) {
        const int32_t s = StateOf(c, k);
        return Flag(s == 13 || (s >= 15 && s <= 17));
    });
    BindScriptNative(175, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(15); }); });
    BindScriptNative(176, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(14); }); });
}

// One function for six natives. Which picks target 0 or 1 and Part the coordinate, so <1, 2> is
// the layer of target 1's dock cell and <0, 0> is the x of target 0's.
template <int Which, int Part> uint32_t LoaderTargetCell(Call c)
{
    auto* b = BlockOf<ILoaderOperations>(c, kLoaderClassId);
    return b ? PointPart(b->GetTargetDockCell(Which), Part) : 0u;
}

// Natives 180 to 202. The loader has two targets: number 1 is served by natives 187 to 191 and
// number 0 by 192 to 196, each with its dock cell, a getter and a setter.
void BindLoader()
{
    constexpr uint32_t k = kLoaderClassId;
    using B = ILoaderOperations;
    BindScriptNative(180, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? HandleOf(b->FindStore()) : 0u;
    });
    // Building types 11, 10 and 9 in natives 181 to 183. Mask 0x11 asks for either of two flag
    // bits, not for both.
    BindScriptNative(181, [](Call c) { return NearestOwnBuilding(c, k, 11, 0x11); });
    BindScriptNative(182, [](Call c) { return NearestOwnBuilding(c, k, 10, 0x11); });
    BindScriptNative(183, [](Call c) { return NearestOwnBuilding(c, k, 9, 0x11); });
    // The answer comes from the record left by native 186. The cell in words 1 to 3 is only tested
    // against the map here; it does not choose the result, so native 186 must run first with the
    // cell that is meant.
    BindScriptNative(184, [](Call c) { return BlockOf<B>(c, k) && OnMap(c, 1) ? Answer(Records().foundCell[2]) : 0u; });
    BindScriptNative(185, [](Call c) { return BlockOf<B>(c, k) && OnMap(c, 1) ? Answer(Records().foundCell[1]) : 0u; });
    // Starts from the cell in words 1 to 3 and fills the record. Unlike the carrier's search it
    // answers the x it found instead of a success flag, so only y and z are left for natives 185
    // and 184.
    BindScriptNative(186, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        if (!b || !OnMap(c, 1))
            return 0u;
        int32_t* p = Records().foundCell;
        return b->FindCell(a.Int(1), a.Int(2), a.Int(3), p[0], p[1], p[2]) ? Answer(p[0]) : 0u;
    });
    BindScriptNative(187, &LoaderTargetCell<1, 2>);
    BindScriptNative(188, &LoaderTargetCell<1, 1>);
    BindScriptNative(189, &LoaderTargetCell<1, 0>);
    BindScriptNative(190, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? HandleOf(b->GetTarget(1)) : 0u;
    });
    BindScriptNative(191, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->SetTarget(1, SNativeArgs{c}.Object(1))) : 0u;
    });
    BindScriptNative(192, &LoaderTargetCell<0, 2>);
    BindScriptNative(193, &LoaderTargetCell<0, 1>);
    BindScriptNative(194, &LoaderTargetCell<0, 0>);
    BindScriptNative(195, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? HandleOf(b->GetTarget(0)) : 0u;
    });
    BindScriptNative(196, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->SetTarget(0, SNativeArgs{c}.Object(1))) : 0u;
    });
    BindScriptNative(197, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->GetHeldCount()) : 0u;
    });
    // States 32 to 38 and 40. State 39 belongs to native 199 along with 25 to 31, so the two
    // ranges must stay split around it.
    BindScriptNative(198, [](Call c) {
        const int32_t s = StateOf(c, k);
        return Flag((s >= 32 && s <= 38) || s == 40);
    });
    BindScriptNative(199, [](Call c) {
        const int32_t s = StateOf(c, k);
        return Flag((s >= 25 && s <= 31) || s == 39);
    });
    // The cell is tested before the unit is held, so a bad cell sets no command. The lambda may
    // take the arguments by reference because Commanding runs it before it returns.
    BindScriptNative(200, [](Call c) {
        const SNativeArgs a{c};
        if (!OnMap(c, 1))
            return 0u;
        return Commanding(c, k, [&](CScriptedActive& u) { u.SetCommandAt(18, a.Int(1), a.Int(2), a.Int(3)); });
    });
    BindScriptNative(201, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(17); }); });
    BindScriptNative(202, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(16); }); });
}

// The bit number is fixed when the native is bound; word 1 carries the value for it. Natives 206,
// 207 and 208 stand for bits 2, 1 and 0.
template <int Bit> uint32_t SetSelectBit(Call c)
{
    if (auto* b = BlockOf<IEquipmentCarrierOperations>(c, kEquipmentCarrierClassId))
        b->SetSelectBit(Bit, SNativeArgs{c}.Int(1));
    return 0;
}

// Tests one bit of the equipment's type flags. Natives 219 to 224 go from 0x20 down to 0x01, one
// bit each.
template <int Mask> uint32_t EquipmentTypeFlag(Call c)
{
    auto* b = BlockOf<IEquipmentCarrierOperations>(c, kEquipmentCarrierClassId);
    return Flag(b && (b->GetEquipmentTypeFlags() & Mask));
}

// Both the task and the unit's state must agree. States 42 to 46 count for every task, the others
// only for their own. State 51 is listed for task 4 and for the default, so the task test before
// the switch is what tells those two apart.
template <int Task> uint32_t IsDoingTask(Call c)
{
    auto* b = BlockOf<IEquipmentCarrierOperations>(c, kEquipmentCarrierClassId);
    if (!b || b->GetTask() != Task)
        return 0;
    const int32_t s = StateOf(c, kEquipmentCarrierClassId);
    const bool common = s >= 42 && s <= 46;
    switch (Task) {
    case 4:
        return Flag(common || (s >= 50 && s <= 52));
    case 3:
        return Flag(common || s == 49);
    case 2:
        return Flag(common || s == 48);
    // Reached by task 1 alone, the only other value bound below.
    default:
        return Flag(common || s == 47 || s == 51);
    }
}

// Natives 206 to 232: the choice of targets, the approach point, tests of a target's side, the
// equipment's type flags, the running task and the commands. Where a second object is involved it
// stands in word 1, so cells begin at word 2 here.
void BindEquipmentCarrier()
{
    constexpr uint32_t k = kEquipmentCarrierClassId;
    using B = IEquipmentCarrierOperations;
    BindScriptNative(206, &SetSelectBit<2>);
    BindScriptNative(207, &SetSelectBit<1>);
    BindScriptNative(208, &SetSelectBit<0>);
    BindScriptNative(209, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->SetTargetPlayer(SNativeArgs{c}.Int(1))) : 0u;
    });
    BindScriptNative(210, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().approachPoint[1]) : 0u; });
    BindScriptNative(211, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().approachPoint[0]) : 0u; });
    // Fills the record that natives 211 (x) and 210 (y) read, and answers whether a point was
    // found. Without an object in word 1 the record keeps its earlier values.
    BindScriptNative(212, [](Call c) {
        B* b = BlockOf<B>(c, k);
        CGameObject* object = SNativeArgs{c}.Object(1);
        if (!b || !object)
            return 0u;
        int32_t* p = Records().approachPoint;
        return Flag(b->FindApproachPoint(object, p[0], p[1]));
    });
    BindScriptNative(213, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        CGameObject* object = a.Object(1);
        return b && object && OnMap(c, 2) ? Answer(b->CanObjectStandAt(object, a.Int(2), a.Int(3), a.Int(4))) : 0u;
    });
    BindScriptNative(214, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        // Uses the vehicle's own cell in place of the one native 213 takes from the call. Reading
        // its position below needs no further null test, since a found block means that word 0
        // holds an object.
        CGameObject* self = a.Object(0);
        CGameObject* object = a.Object(1);
        if (!b || !object)
            return 0u;
        // Positions are finer than cells: 256 steps make a cell and 8192 a layer, with the layer
        // cut to three bits. An x of 4736 gives cell 18 and a z of 8192 gives layer 1.
        const int32_t x = self->position.x >> 8, y = self->position.y >> 8, z = (self->position.z >> 13) & 7;
        return IsCellOnMap(self, x, y, z) ? Answer(b->CanObjectStandAt(object, x, y, z)) : 0u;
    });
    BindScriptNative(215, [](Call c) {
        B* b = BlockOf<B>(c, k);
        CGameObject* o = SNativeArgs{c}.Object(1);
        return b && o ? Answer(b->IsOwnTarget(o)) : 0u;
    });
    BindScriptNative(216, [](Call c) {
        B* b = BlockOf<B>(c, k);
        CGameObject* o = SNativeArgs{c}.Object(1);
        return b && o ? Answer(b->IsAlliedTarget(o)) : 0u;
    });
    BindScriptNative(217, [](Call c) {
        B* b = BlockOf<B>(c, k);
        CGameObject* o = SNativeArgs{c}.Object(1);
        return b && o ? Answer(b->IsHostileTarget(o)) : 0u;
    });
    BindScriptNative(218, [](Call c) {
        B* b = BlockOf<B>(c, k);
        CGameObject* o = SNativeArgs{c}.Object(1);
        return b && o ? Answer(b->IsPlayerTarget(o)) : 0u;
    });
    BindScriptNative(219, &EquipmentTypeFlag<0x20>);
    BindScriptNative(220, &EquipmentTypeFlag<0x10>);
    BindScriptNative(221, &EquipmentTypeFlag<0x08>);
    BindScriptNative(222, &EquipmentTypeFlag<0x04>);
    BindScriptNative(223, &EquipmentTypeFlag<0x02>);
    BindScriptNative(224, &EquipmentTypeFlag<0x01>);
    BindScriptNative(225, &IsDoingTask<4>);
    BindScriptNative(226, &IsDoingTask<3>);
    BindScriptNative(227, &IsDoingTask<2>);
    BindScriptNative(228, &IsDoingTask<1>);
    // The object is looked up before the command and handed over as it is, even when there is
    // none. Natives 231 and 232 do the same with commands 20 and 19.
    BindScriptNative(229, [](Call c) {
        CGameObject* object = SNativeArgs{c}.Object(1);
        return Commanding(c, k, [&](CScriptedActive& u) { u.SetCommandWithObject(22, object); });
    });
    // Command 21 is the one that also takes a count, from word 2.
    BindScriptNative(230, [](Call c) {
        const SNativeArgs a{c};
        CGameObject* object = a.Object(1);
        return Commanding(c, k, [&](CScriptedActive& u) { u.SetCommandWithObjectAndCount(21, object, a.Int(2)); });
    });
    BindScriptNative(231, [](Call c) {
        CGameObject* object = SNativeArgs{c}.Object(1);
        return Commanding(c, k, [&](CScriptedActive& u) { u.SetCommandWithObject(20, object); });
    });
    BindScriptNative(232, [](Call c) {
        CGameObject* object = SNativeArgs{c}.Object(1);
        return Commanding(c, k, [&](CScriptedActive& u) { u.SetCommandWithObject(19, object); });
    });
}

// The base's entry point into the vehicle's own record (its own cell without a base).
uint32_t GetBaseEntryX(Call c)
{
    // Must run before natives 247 and 246, which only read the y and layer stored here. The values
    // are kept in the vehicle's own block, so one servicer's call does not disturb another's,
    // unlike the shared records.
    auto* b = BlockOf<IServicerOperations>(c, kServicerClassId);
    if (!b)
        return 0;
    CGameObject* self = SNativeArgs{c}.Object(0);
    CGameObject* base = b->GetBase();
    // The vehicle's own position is the fallback. GetEntryPoint replaces it only when the base is
    // a building; with no base, or one of another kind, it stands.
    CPoint3 point = self->position;
    if (base && IsKindOf(base->GetClassId(), kKindBuilding))
        GetEntryPoint(*base, point);
    // Stored as cell numbers, by the same shifts as in native 214, so the readers need no
    // conversion.
    b->baseEntry[0] = point.x >> 8;
    b->baseEntry[1] = point.y >> 8;
    b->baseEntry[2] = (point.z >> 13) & 7;
    return Answer(b->baseEntry[0]);
}

template <int Part> uint32_t BaseEntryPart(Call c)
{
    auto* b = BlockOf<IServicerOperations>(c, kServicerClassId);
    return b ? Answer(b->baseEntry[Part]) : 0u;
}

// Asks the block for the whole point at each call and picks one part, so natives 249 to 251 do not
// depend on any order, as BaseEntryPart does.
template <int Part> uint32_t BasePointPart(Call c)
{
    auto* b = BlockOf<IServicerOperations>(c, kServicerClassId);
    if (!b)
        return 0;
    int32_t p[3] = {};
    b->GetBasePoint(p[0], p[1], p[2]);
    return Answer(p[Part]);
}

// A client stands on the map and on the grid.
bool ClientOnMap(const CGameObject* client)
{
    // Both bits, 0x2 and 0x4, must be set. The comparison with the full mask matters: a plain
    // non-zero test would accept a client that has only one of them.
    constexpr uint32_t kOnMapBits = 0x6;
    return client && (client->flags & kOnMapBits) == kOnMapBits;
}

// Natives 236 to 258. Those that look at the current client first ask HasClientEntry, and only
// then fetch the client, which may still be null or off the map.
void BindServicer()
{
    constexpr uint32_t k = kServicerClassId;
    using B = IServicerOperations;
    BindScriptNative(236, [](Call c) { return NearestOwnBuilding(c, k, 8, 0); });
    BindScriptNative(237, [](Call c) {
        if (B* b = BlockOf<B>(c, k))
            b->AlignWithClient();
        return 0u;
    });
    BindScriptNative(238, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->FindClient()) : 0u;
    });
    BindScriptNative(239, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().clientPoint[2]) : 0u; });
    BindScriptNative(240, [](Call c) { return BlockOf<B>(c, k) ? Answer(Records().clientPoint[1]) : 0u; });
    // Fills the shared point and answers its x, so a script calls this before natives 240 and 239.
    BindScriptNative(241, [](Call c) {
        B* b = BlockOf<B>(c, k);
        if (!b)
            return 0u;
        int32_t* p = Records().clientPoint;
        b->GetClientPoint(p[0], p[1], p[2]);
        return Answer(p[0]);
    });
    BindScriptNative(242, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->ServeClient()) : 0u;
    });
    // True when there is an entry but its client is gone: null, or without both map bits. With no
    // entry at all the answer is 0, not 1.
    BindScriptNative(243, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->HasClientEntry() && !ClientOnMap(b->GetClient()));
    });
    BindScriptNative(244, [](Call c) {
        B* b = BlockOf<B>(c, k);
        if (!b || !b->HasClientEntry())
            return 0u;
        CGameObject* client = b->GetClient();
        CGameObject* self = SNativeArgs{c}.Object(0);
        // The order matters: ClientOnMap also rules out a null client, so the player comparison
        // after it can use the pointer. The client must have the servicer's own player and be
        // accepted by the block.
        return Flag(ClientOnMap(client) && client->GetPlayer() == self->GetPlayer() && b->AcceptsClient(client));
    });
    BindScriptNative(245, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b && b->HasClientEntry() ? HandleOf(b->GetClient()) : 0u;
    });
    BindScriptNative(246, &BaseEntryPart<2>);
    BindScriptNative(247, &BaseEntryPart<1>);
    BindScriptNative(248, &GetBaseEntryX);
    BindScriptNative(249, &BasePointPart<2>);
    BindScriptNative(250, &BasePointPart<1>);
    BindScriptNative(251, &BasePointPart<0>);
    BindScriptNative(252, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? HandleOf(b->GetBase()) : 0u;
    });
    // Without an object in word 1 the base stays as it is, so this native cannot be used to clear
    // it.
    BindScriptNative(253, [](Call c) {
        B* b = BlockOf<B>(c, k);
        CGameObject* object = SNativeArgs{c}.Object(1);
        return b && object ? Answer(b->SetBase(object)) : 0u;
    });
    BindScriptNative(254, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->HasClientEntry() && b->HasClients());
    });
    // Serve mode 2 with states 54, 55 or 58 to 61. Native 256 lists 54, 55, 57 and 61 for mode 1;
    // three states are in both lists, so the mode decides between them.
    BindScriptNative(255, [](Call c) {
        B* b = BlockOf<B>(c, k);
        const int32_t s = StateOf(c, k);
        return Flag(b && b->GetServeMode() == 2 && (s == 54 || s == 55 || (s >= 58 && s <= 61)));
    });
    BindScriptNative(256, [](Call c) {
        B* b = BlockOf<B>(c, k);
        const int32_t s = StateOf(c, k);
        return Flag(b && b->GetServeMode() == 1 && (s == 54 || s == 55 || s == 57 || s == 61));
    });
    BindScriptNative(257, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(24); }); });
    BindScriptNative(258, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(23); }); });
}

// Natives 262 to 281. Questions about sites and points are tested against the map where the cell
// comes from the script; those about the builder's own job go straight to the block.
void BindBuilder()
{
    constexpr uint32_t k = kBuilderClassId;
    using B = IBuilderJobs;
    BindScriptNative(262, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->NextBuildPoint()) : 0u;
    });
    BindScriptNative(263, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->HasBuildWork() != 0);
    });
    // Not simply the opposite of native 263: for an object of another kind both answer 0.
    BindScriptNative(264, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return Flag(b && b->HasBuildWork() == 0);
    });
    // Natives 265 and 266 answer y and x of the build point, each with a call of its own, and 0
    // without a block.
    BindScriptNative(265, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t x = 0, y = 0;
        if (b)
            b->GetBuildPoint(x, y);
        return Answer(y);
    });
    BindScriptNative(266, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t x = 0, y = 0;
        if (b)
            b->GetBuildPoint(x, y);
        return Answer(x);
    });
    BindScriptNative(267, [](Call c) {
        if (B* b = BlockOf<B>(c, k))
            b->ClearJob();
        return 0u;
    });
    BindScriptNative(268, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) ? Answer(b->CanBuildAt(a.Int(1), a.Int(2), a.Int(3))) : 0u;
    });
    BindScriptNative(269, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) ? Answer(b->AddBuildPoint(a.Int(1), a.Int(2), a.Int(3))) : 0u;
    });
    // Both ends of the line, words 1 to 3 and 4 to 6, must be on the map before the block sees
    // either.
    BindScriptNative(270, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) && OnMap(c, 4)
                   ? Answer(b->SetBuildLine(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6)))
                   : 0u;
    });
    // The stored point gives only y and layer here, for natives 272 and 271.
    BindScriptNative(271, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t y = 0, z = 0;
        if (b)
            b->GetStoredBuildPoint(y, z);
        return Answer(z);
    });
    BindScriptNative(272, [](Call c) {
        B* b = BlockOf<B>(c, k);
        int32_t y = 0, z = 0;
        if (b)
            b->GetStoredBuildPoint(y, z);
        return Answer(y);
    });
    BindScriptNative(273, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->GetBuildDirection()) : 0u;
    });
    BindScriptNative(274, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        return b && OnMap(c, 1) ? Answer(b->IsBuildSiteValid(a.Int(1), a.Int(2), a.Int(3))) : 0u;
    });
    BindScriptNative(275, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->IsBuildSiteValidHere()) : 0u;
    });
    BindScriptNative(276, [](Call c) {
        B* b = BlockOf<B>(c, k);
        return b ? Answer(b->GetBuildKind()) : 0u;
    });
    // The job goes whatever the kind; only the line kinds 2 to 9 replace the kind.
    BindScriptNative(277, [](Call c) {
        B* b = BlockOf<B>(c, k);
        if (!b)
            return 0u;
        const int32_t kind = SNativeArgs{c}.Int(1);
        // Kinds such as 0, 1 or 10 end here with the job cleared and no new kind set. The clearing
        // comes first, so it cannot touch a kind set after it.
        b->ClearJob();
        if (kind > 1 && kind <= 9)
            b->SetBuildKind(kind);
        return 0u;
    });
    // Only the cell in words 1 to 3 is tested; words 4 and 5 reach the block unchecked.
    BindScriptNative(278, [](Call c) {
        const SNativeArgs a{c};
        B* b = BlockOf<B>(c, k);
        if (b && OnMap(c, 1))
            b->SetBuildingJob(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
        return 0u;
    });
    // State 65 is not in the list, and a build kind of 0 answers 0 in any state.
    BindScriptNative(279, [](Call c) {
        B* b = BlockOf<B>(c, k);
        const int32_t s = StateOf(c, k);
        return Flag(b && b->GetBuildKind() != 0 && (s == 63 || s == 64 || (s >= 66 && s <= 70)));
    });
    BindScriptNative(280, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(26); }); });
    BindScriptNative(281, [](Call c) { return Commanding(c, k, [](CScriptedActive& u) { u.SetCommand(25); }); });
}

// The constant exists for its initializer, which binds all six kinds while the program's static
// objects are set up. A new kind needs its call here, or its natives stay unbound.
const bool kVehicleClassNativesBound = [] {
    BindHarvester();
    BindCarrier();
    BindLoader();
    BindEquipmentCarrier();
    BindServicer();
    BindBuilder();
    return true;
}();

} // namespace
