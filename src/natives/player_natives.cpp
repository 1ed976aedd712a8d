// The player natives of money, limits, diplomacy, script slots, hand-over and counting. Every player value
// comes as a script handle looked up at each call, so a side that left reads as none; the script's own
// arguments go into the reports as the script passed them.
#include "natives/player_natives.h"

#include "ai/ai_player.h"
#include "buildings/building.h"
#include "foundation/saturate.h"
#include "natives/player_native_calls.h"
#include "objects/active.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

using namespace player_natives;

namespace {

constexpr uint32_t kUnitKind = 0xC00101;
constexpr uint32_t kBuildingKind = 0x10101;
// Both kinds above hold all the bits of this one: 0xC00101 adds 0xC00000 and 0x10101 adds 0x10000.
// GiveTo tests against this wider kind, so units and buildings both fit it.
constexpr uint32_t kActiveKind = 0x101;
// Counted in 32-bit words from the byte offset 152, which makes it word 38 of the type record.
constexpr int kMovementWord = 152 / 4;

// Counters of the side's money flow that the natives read.
constexpr int kMoneyReceived = 0;
constexpr int kMoneySentToBase = 14;

// Walks a list from the front, dropping entries that are no longer live as it meets them.
template <class Visit> void WalkLive(CObjectArray* list, Visit&& visit)
{
    for (int32_t i = 0; list && i < list->GetSize();) {
        CRefPersistentObject* entry = (*list)[i];
        if (!IsLive(entry)) {
            // After a removal the index stays, as the next entry has moved into the gap: in a list
            // of A, dead, B, the removal at 1 brings B to 1. Advancing here would skip B.
            RemoveObjectAt(*list, i);
            continue;
        }
        visit(entry);
        ++i;
    }
}

// The sector scan over the part's world: every live object of a kind and of the side in the sectors where the
// side is present,
// dead entries dropped as the walk meets them. A visit must not change the sector lists.
template <class Visit> void ScanSides(CWorldPlayer* part, uint32_t kind, Visit&& visit)
{
    // The part must exist, as it is used before any test. The bound on its index protects counts,
    // which is read with it for each sector below.
    CWorld* world = part->GetWorld();
    if (!world || part->index < 0 || part->index >= 16)
        return;
    // The first column and row are inclusive, the ends exclusive. Adding 3 before the division
    // lets an edge up to three short of a sector boundary still take in the sector that ends
    // there. The loops then clamp to the grid, so a world reaching past it reads no cell outside.
    const int c0 = world->left / kSectorSize, c1 = (world->right + 3) / kSectorSize;
    const int r0 = world->top / kSectorSize, r1 = (world->bottom + 3) / kSectorSize;
    for (int c = std::max(c0, 0); c < c1 && c < kSectorGridSize; ++c)
        for (int r = std::max(r0, 0); r < r1 && r < kSectorGridSize; ++r) {
            if (SectorPlayerGrid.Get(c, r).counts[part->index] == 0)
                continue;
            // The visits leave the lists alone, so the walk holds no references of its own.
            CObjectArray* list = SectorGrid.Get(c, r);
            for (int32_t i = 0; list && i < list->GetSize();) {
                CRefPersistentObject* entry = (*list)[i];
                if (!entry || !entry->IsInitialized()) {
                    RemoveSectorListEntry(*list, i);
                    continue;
                }
                // From here on the entry stays in the list, so the index moves before the tests
                // that may skip it; only the removal above leaves it in place.
                ++i;
                if (!IsKindOf(entry->GetClassId(), kind))
                    continue;
                CGameObject* object = LiveSectorEntry(entry);
                if (object && object->GetPlayer() == part)
                    visit(object);
            }
        }
}

// On failure the comma expression first reports and then yields 0 as the native's result; the
// natives below use the same form. The report has 0 in the object's place and the amount as the
// script passed it.
uint32_t NativeAddMoney(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptErrorI("AddMoney", 0, Int(call, 1)), 0;
    part->AddMoney(Int(call, 1));
    return 0;
}

uint32_t NativeSetMoney(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptErrorI("SetMoney", 0, Int(call, 1)), 0;
    part->SetMoney(Int(call, 1));
    return 0;
}

uint32_t NativeGetMoney(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError("GetMoney", 0), 0;
    // Starts from the side's own money and adds what its transport buildings hold, so the answer
    // can be higher than the value last given to SetMoney. The sum runs in 64 bits because
    // 2,000,000,000 plus 500,000,000 is beyond the 32-bit maximum of 2,147,483,647; Saturate32
    // narrows it only at the end.
    int64_t money = part->GetMoney();
    WalkLive(part->buildings, [&](CRefPersistentObject* entry) {
        auto* building = dynamic_cast<CBuilding*>(entry);
        if (building &&
            (building->buildingType == kResourceTransportBase || building->buildingType == kMineWithTransportBase))
            money += building->resources;
    });
    return static_cast<uint32_t>(Saturate32(money));
}

template <int Counter, const char* Name> uint32_t NativeMoneyCounter(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError(Name, 0), 0;
    return static_cast<uint32_t>(part->counters.Word(Counter));
}
// The names are arrays of their own because a string literal cannot be a template argument.
constexpr char kGetMoneyCollectedByNow[] = "GetMoneyCollectedByNow";
constexpr char kGetMoneySentToBase[] = "GetMoneySentToBase";

uint32_t NativeMoneySentToOrbitTotal(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptError("GetMoneySentToOrbit", 0), 0;
    return static_cast<uint32_t>(part->GetOwner()->moneySentToOrbit);
}

// Adds up the shipments now in the owner's list, where the native above reads a stored total. Both
// report under the same name, so a message alone does not tell which of them was called. An empty
// list gives 0.
uint32_t NativeMoneySentToOrbitShipments(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptError("GetMoneySentToOrbit", 0), 0;
    int64_t sum = 0;
    for (const OrbitShipment& shipment : part->GetOwner()->orbitShipments.items)
        sum += shipment.amount;
    return static_cast<uint32_t>(static_cast<int32_t>(sum));
}

uint32_t NativeEnableSendingToBase(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError("EnableSendingToBase", 0), 0;
    const int32_t on = Int(call, 1);
    // The switch is kept on the side and also handed to each live building in its list. The
    // script's value goes on as it came, not reduced to 0 or 1.
    part->sendingToBase = on;
    WalkLive(part->buildings, [&](CRefPersistentObject* entry) {
        if (auto* building = dynamic_cast<CBuilding*>(entry))
            building->SetSendingToBase(on);
    });
    return 0;
}

uint32_t NativeEnableMilitaryUnitsLimit(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    // The limit belongs to the part's owner, and a part may have none, so both are tested, the
    // part first because the second test goes through it.
    if (!part || !part->GetOwner())
        return ScriptError("EnableMilitaryUnitsLimit", 0), 0;
    part->GetOwner()->EnableMilitaryUnitsLimit(Int(call, 1));
    return 0;
}

uint32_t NativeSetMilitaryUnitsLimit(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptError("SetMilitaryUnitsLimit", 0), 0;
    part->GetOwner()->SetMilitaryUnitsLimit(Int(call, 1));
    return 0;
}

uint32_t NativeGetMilitaryUnitsLimit(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptError("GetMilitaryUnitsLimit", 0), 0;
    return static_cast<uint32_t>(part->GetOwner()->unitsLimit);
}

// Diplomacy: the side's own order, carried out at once; it passes neither the side's queue nor the network.
template <uint16_t Code, const char* Name> uint32_t NativeDiplomacy(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    if (!part || !other)
        return ScriptErrorP(Name, Word(call, 0), Word(call, 1)), 0;
    // The order names the two sides by index, one byte each, and the code from the template
    // argument is what tells the three diplomacy natives apart. This function's reference is
    // dropped only once the command has been carried out.
    COrder* order = COrder::COrderWithCode(Code);
    order->args[0] = static_cast<uint8_t>(part->index);
    order->args[1] = static_cast<uint8_t>(other->index);
    part->ExecuteCommand(order);
    order->Release();
    return 0;
}
constexpr char kSetEnemy[] = "SetEnemy";
constexpr char kSetNeutral[] = "SetNeutral";
constexpr char kSetAlly[] = "SetAlly";

uint32_t NativeChooseEnemy(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    if (!part || !other || part == other)
        return ScriptErrorP("ChooseEnemy", Word(call, 0), Word(call, 1)), 0;
    // Even past the report the choice may do nothing: a side without a controller, or an enemy
    // whose index FindPlayer does not know, is passed over in silence.
    if (FindPlayer(other->index) && part->GetController())
        part->GetController()->enemy = other->index;
    return 0;
}

// Script slots. Indexes outside the twenty slots are reported and change nothing.
bool IsSlot(int32_t index)
{
    return index >= 0 && index < CPlayer::kScriptSlots;
}

uint32_t NativeSetScriptData(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    const int32_t index = Int(call, 1);
    // The tests run from left to right, so the owner is reached only through a part that exists
    // and the array is indexed only after IsSlot has agreed.
    if (!part || !part->GetOwner() || !IsSlot(index))
        return ScriptErrorII("SetScriptData", 0, index, Int(call, 2)), 0;
    part->GetOwner()->scriptData[index] = Int(call, 2);
    return 0;
}

uint32_t NativeGetScriptData(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    const int32_t index = Int(call, 1);
    if (!part || !part->GetOwner() || !IsSlot(index))
        return ScriptErrorI("GetScriptData", 0, index), 0;
    return static_cast<uint32_t>(part->GetOwner()->scriptData[index]);
}

uint32_t NativeGetScriptUnit(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    const int32_t index = Int(call, 1);
    if (!part || !part->GetOwner() || !IsSlot(index))
        return ScriptErrorI("GetScriptUnit", 0, index), 0;
    return ScriptHandles().FromObject(part->GetOwner()->GetScriptUnit(index));
}

uint32_t NativeSetScriptUnit(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    const int32_t index = Int(call, 1);
    if (!part || !part->GetOwner() || index < 0)
        return ScriptErrorI("GetScriptUnit", 0, index), 0;
    // Slots past the last, missing and unfit units are refused without a word.
    part->GetOwner()->SetScriptUnit(index, ScriptHandles().ToObjectAs<CGameObject>(Word(call, 2)));
    return 0;
}

// Hand-over of every unit or building of the side on its world. The objects are gathered first: a new owner's
// script hears of each change and may change the sector lists while the scan runs.
void GiveAll(CWorldPlayer* part, CWorldPlayer* other, uint32_t kind)
{
    std::vector<CActive*> taken;
    ScanSides(part, kind, [&](CGameObject* object) {
        if (auto* active = dynamic_cast<CActive*>(object)) {
            // Each object gets a reference of its own, because the script run for one change may
            // end an object further down the list, and the vector would then hold a dangling
            // pointer.
            active->AddRef();
            taken.push_back(active);
        }
    });
    for (CActive* active : taken) {
        // Each object is checked again at its turn: if the script run for the first unit ends the
        // second or hands it to another side, the second is left as it is.
        if (IsLive(active) && active->GetPlayer() == part)
            active->ChangePlayer(other, 1);
        // Stands outside the test so that skipped objects give back their reference too.
        ReleaseAfterScriptCall(active);
    }
}

template <uint32_t Kind, const char* Name> uint32_t NativeGiveAll(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    if (!part || !other)
        return ScriptErrorP(Name, Word(call, 0), Word(call, 1)), 0;
    GiveAll(part, other, Kind);
    return 0;
}

template <const char* Name> uint32_t NativeGiveAllChecked(const SScriptNativeCall& call)
{
    if (!Self(call) || !PartOf(Word(call, 1)))
        ScriptErrorPIII(Name, Word(call, 0), Word(call, 1), Int(call, 2), Int(call, 3), Int(call, 4));
    return 0;
}
constexpr char kGiveAllUnitsTo[] = "GiveAllUnitsTo";
constexpr char kGiveAllBuildingsTo[] = "GiveAllBuildingsTo";

uint32_t NativeGiveTo(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    CGameObject* object = ScriptHandles().ToObjectAs<CGameObject>(Word(call, 2));
    auto* target = object && IsKindOf(object->GetClassId(), kActiveKind) ? dynamic_cast<CActive*>(object) : nullptr;
    if (!part || !other || !target)
        return ScriptErrorPP("GiveTo", Word(call, 0), Word(call, 1), Word(call, 2)), 0;
    // The change of owner may run scripts that end the target, so it is held across the call and
    // until those scripts have returned.
    target->AddRef();
    target->ChangePlayer(other, 1);
    ReleaseAfterScriptCall(target);
    return 0;
}

uint32_t NativeBuildingCount(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError("GetNumberOfBuildings", 0), 0;
    // Gives the list's size as it stands, without the walk that drops dead entries, so it can
    // differ from a count of live buildings. A missing list counts as 0.
    return part->buildings ? static_cast<uint32_t>(part->buildings->GetSize()) : 0;
}

uint32_t NativeBuildingCountOfType(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    const int32_t type = Int(call, 1);
    if (!part)
        return ScriptErrorI("GetNumberOfBuildings", 0, type), 0;
    int32_t count = 0;
    WalkLive(part->buildings, [&](CRefPersistentObject* entry) {
        auto* building = dynamic_cast<CBuilding*>(entry);
        if (!building)
            return;
        // Both values are compared in 64 bits, so the sign of the script's number survives: -1
        // does not match a type stored as 4294967295.
        if (int64_t(building->buildingType) == type)
            ++count;
        // Add-ons count one by one beside the building that carries them: a building of the asked
        // type with two add-ons of that type adds 3. Add-ons of add-ons are not looked at.
        for (CRefPersistentObject* addOn : building->addOns)
            if (auto* a = dynamic_cast<CBuilding*>(addOn); a && int64_t(a->buildingType) == type)
                ++count;
    });
    return static_cast<uint32_t>(count);
}

uint32_t NativeBuildingCountOfThree(const SScriptNativeCall& call)
{
    if (!Self(call))
        ScriptErrorIII("GetNumberOfBuildings", 0, Int(call, 1), Int(call, 2), Int(call, 3));
    return 0;
}

uint32_t NativeUnitCount(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError("GetNumberOfUnits", 0), 0;
    return static_cast<uint32_t>(CountPlayerUnits(part, 0, false));
}

uint32_t NativeUnitCountOfMask(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptErrorI("GetNumberOfUnits", 0, Int(call, 1)), 0;
    return static_cast<uint32_t>(CountPlayerUnits(part, Word(call, 1), true));
}

uint32_t NativeUnitCountOfThree(const SScriptNativeCall& call)
{
    if (!Self(call))
        ScriptErrorIII("GetNumberOfUnits", 0, Int(call, 1), Int(call, 2), Int(call, 3));
    return 0;
}

// The computer player's switches. Bits 0, 2 and 3 of the first word and bit 0 of the second are the
// controller's own; a script may clear bit 31 of the second but never set it.
uint32_t NativeAIEnable(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetController())
        return ScriptErrorI("AIEnable", Word(call, 0), Int(call, 1)), 0;
    if (Int(call, 1))
        part->GetController()->features |= CAIPlayer::kFeatureActing;
    else
        part->GetController()->features &= ~CAIPlayer::kFeatureActing;
    return 0;
}

uint32_t NativeAIEnableFeatures(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetController())
        return ScriptErrorI("AIEnableFeatures", Word(call, 0), Int(call, 1)), 0;
    // The mask lacks bits 0, 2 and 3, so a script word of 0xF is cut down to 0x2, and the
    // controller's own bits are neither set nor cleared.
    const uint32_t mask = Word(call, 1) & 0xFFFFFFF2u;
    if (Int(call, 2))
        part->GetController()->features |= mask;
    else
        part->GetController()->features &= ~mask;
    return 0;
}

uint32_t NativeAIEnableFeatures2(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetController())
        return ScriptErrorI("AIEnableFeatures2", Word(call, 0), Int(call, 1)), 0;
    // The two masks differ only in bit 31. With a word of 0x80000001, switching on sets nothing,
    // as both bits are masked out, while switching off clears bit 31 and leaves bit 0 alone.
    if (Int(call, 2))
        part->GetController()->controls |= Word(call, 1) & 0x7FFFFFFEu;
    else
        part->GetController()->controls &= ~(Word(call, 1) & 0xFFFFFFFEu);
    return 0;
}

// Point lists: a list grows to reach the index, up to the controller's cap; negative and larger indexes are
// reported and change nothing.
template <int32_t List, const char* Name> uint32_t NativeSetPoint(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    // A missing side, a missing controller and a refusal by SetPoint all end in the same report,
    // which carries neither the index nor the values.
    if (!part || !part->GetController() ||
        !part->GetController()->SetPoint(List, Int(call, 1), Int(call, 2), Int(call, 3), Int(call, 4)))
        ScriptError(Name, 0);
    return 0;
}
constexpr char kSetPointToAssemble[] = "SetPointToAssemble";
constexpr char kSetPointToGuard[] = "SetPointToGuard";
constexpr char kSetPointToQuarter[] = "SetPointToQuarter";
constexpr char kSetPointToAvoid[] = "SetPointToAvoid";

// The inner parentheses keep the preprocessor from taking the comma between the template arguments
// as one between macro arguments; instances with a single template argument do without them.
SCRIPT_NATIVE_BINDING(432, (NativeSetPoint<CAIPlayer::kQuarterPoints, kSetPointToQuarter>));
SCRIPT_NATIVE_BINDING(433, (NativeSetPoint<CAIPlayer::kAvoidPoints, kSetPointToAvoid>));
SCRIPT_NATIVE_BINDING(434, (NativeSetPoint<CAIPlayer::kGuardPoints, kSetPointToGuard>));
SCRIPT_NATIVE_BINDING(435, (NativeSetPoint<CAIPlayer::kAssemblePoints, kSetPointToAssemble>));
SCRIPT_NATIVE_BINDING(436, NativeGetMilitaryUnitsLimit);
SCRIPT_NATIVE_BINDING(437, NativeSetMilitaryUnitsLimit);
SCRIPT_NATIVE_BINDING(438, NativeEnableMilitaryUnitsLimit);
SCRIPT_NATIVE_BINDING(439, NativeEnableSendingToBase);
SCRIPT_NATIVE_BINDING(440, NativeMoneySentToOrbitTotal);
SCRIPT_NATIVE_BINDING(441, (NativeMoneyCounter<kMoneySentToBase, kGetMoneySentToBase>));
SCRIPT_NATIVE_BINDING(442, (NativeMoneyCounter<kMoneyReceived, kGetMoneyCollectedByNow>));
SCRIPT_NATIVE_BINDING(453, NativeAIEnableFeatures2);
SCRIPT_NATIVE_BINDING(454, NativeAIEnableFeatures);
SCRIPT_NATIVE_BINDING(455, NativeAIEnable);
SCRIPT_NATIVE_BINDING(456, NativeBuildingCountOfThree);
SCRIPT_NATIVE_BINDING(457, NativeBuildingCountOfType);
SCRIPT_NATIVE_BINDING(458, NativeBuildingCount);
SCRIPT_NATIVE_BINDING(459, NativeUnitCountOfThree);
SCRIPT_NATIVE_BINDING(460, NativeUnitCountOfMask);
SCRIPT_NATIVE_BINDING(461, NativeUnitCount);
SCRIPT_NATIVE_BINDING(462, NativeGiveTo);
SCRIPT_NATIVE_BINDING(463, NativeGiveAllChecked<kGiveAllBuildingsTo>);
SCRIPT_NATIVE_BINDING(464, (NativeGiveAll<kBuildingKind, kGiveAllBuildingsTo>));
SCRIPT_NATIVE_BINDING(465, NativeGiveAllChecked<kGiveAllUnitsTo>);
SCRIPT_NATIVE_BINDING(466, (NativeGiveAll<kUnitKind, kGiveAllUnitsTo>));
SCRIPT_NATIVE_BINDING(467, NativeGetScriptUnit);
SCRIPT_NATIVE_BINDING(468, NativeSetScriptUnit);
SCRIPT_NATIVE_BINDING(469, NativeGetScriptData);
SCRIPT_NATIVE_BINDING(470, NativeSetScriptData);
// The order codes run against the indexes: 471 has code 287 and 473 has code 285, so index and
// code add up to 758 in all three.
SCRIPT_NATIVE_BINDING(471, (NativeDiplomacy<287, kSetAlly>));
SCRIPT_NATIVE_BINDING(472, (NativeDiplomacy<286, kSetNeutral>));
SCRIPT_NATIVE_BINDING(473, (NativeDiplomacy<285, kSetEnemy>));
SCRIPT_NATIVE_BINDING(474, NativeGetMoney);
SCRIPT_NATIVE_BINDING(475, NativeSetMoney);
SCRIPT_NATIVE_BINDING(476, NativeAddMoney);
SCRIPT_NATIVE_BINDING(419, NativeChooseEnemy);
SCRIPT_NATIVE_BINDING(1003, NativeMoneySentToOrbitShipments);

} // namespace

// Packs two facts about a unit into one word: its kind, which CountPlayerUnits reads above the low
// byte, and its way of moving, in the low four bits. No unit gives 0, which passes no filter.
uint32_t GetUnitCountBits(CGameObject* unit)
{
    if (!unit)
        return 0;
    const uint32_t id = unit->GetClassId();
    uint32_t kind;
    // The first match wins, so the order of the tests decides. The class ids come first, each of
    // them kUnitKind with one more bit: 0x8C00101 is 0xC00101 plus 0x8000000. Equipment follows
    // and weapons come last, so a unit with equipment mode 2 and a cannon counts by its equipment,
    // not as armed.
    if (IsKindOf(id, 0x8C00101))
        kind = kUnitCountScout;
    else if (IsKindOf(id, 0x2C00101))
        kind = kUnitCountBuilder;
    else if (IsKindOf(id, 0x4C00101))
        kind = kUnitCountHarvester;
    else if (IsKindOf(id, 0x1C00101))
        kind = kUnitCountSupplier;
    else if (IsKindOf(id, 0x10C00101))
        kind = kUnitCountKind10;
    else if (IsKindOf(id, 0x20C00101))
        kind = kUnitCountKind20;
    else if (unit->HasEquipmentMode2())
        kind = kUnitCountEquipment4;
    else if (unit->HasEquipmentMode3())
        kind = kUnitCountEquipment8;
    else if (unit->HasEquipmentMode1())
        kind = kUnitCountEquipment2;
    else if (unit->GetWeaponCount() != 0)
        kind = kUnitCountArmed;
    else
        kind = kUnitCountPlain;
    const CRecordField* record = unit->GetTypeRecord();
    // The number sits in bits 3 to 5 of the word: 26 shifted right by 3 gives 3. Masking with 7
    // also keeps the index within the table's eight entries. A missing record, or one too short to
    // hold the word, falls back to 0 and so to bit 0x1.
    const int32_t movement =
        record && kMovementWord < record->FieldCount() ? (record->Word(kMovementWord) >> 3) & 7 : 0;
    // Values 3, 4 and 5 share bit 0x8. Values 6 and 7 give no bit, so such a unit is counted
    // without a filter but passes no filtered count.
    static constexpr uint32_t kMovementBits[8] = {0x1, 0x2, 0x4, 0x8, 0x8, 0x8, 0, 0};
    return kind | kMovementBits[movement];
}

// The count is made afresh at each call by scanning the sectors of the side's world, not read from
// a stored number, so frequent calls cost a scan each.
int32_t CountPlayerUnits(CWorldPlayer* part, uint32_t mask, bool filtered)
{
    // A filter without a kind bit or without a movement bit passes no unit.
    if (!part || (filtered && ((mask & 0xFu) == 0 || (mask & ~0xFFu) == 0)))
        return 0;
    int32_t count = 0;
    ScanSides(part, kUnitKind, [&](CGameObject* object) {
        if (!filtered) {
            ++count;
            return;
        }
        const uint32_t bits = GetUnitCountBits(object);
        const uint32_t kindBits = bits & ~0xFFu, moveBits = bits & 0xFFu;
        // Bits within a group are alternatives, but both groups have to match. With movement bits
        // 0x6 in the mask, a unit with movement bit 0x2 passes if its kind bit is set there too,
        // while one with 0x8 fails whatever its kind.
        if ((kindBits & mask) != 0 && (moveBits & mask) != 0)
            ++count;
    });
    return count;
}
