// The platoon's life: identity and script, members joining and leaving, merging, orders run through the
// platoon script, the tick that keeps moves going and dissolves an abandoned platoon, reports, the owner
// change and the saved form.
#include "vehicles/platoon.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/string.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "objects/command_list.h"
#include "objects/mode_table.h"
#include "objects/object_creation.h"
#include "objects/object_id_table.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "platform/log.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/script_module.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"
#include "vehicles/unit_script.h"
#include "vehicles/vehicle.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

REGISTER_CLASS(CPlatoon, CPlatoon::kClassId);

namespace {

// Record words are addressed by index, hence the byte offsets divided by 4: 152 gives word 38 and
// 124 gives word 31. The seven terrain times therefore fill words 31 to 37, right before the
// movement word.
constexpr int kMovementWord = 152 / 4;
constexpr int kFirstTerrainTimeWord = 124 / 4;
constexpr int32_t kHumanPlayer = 1;
constexpr int32_t kComputerPlayer = 2;
constexpr int32_t kReportPlatoonEmpty = 12;

uint32_t RecordWordOf(const CGameObject& object, int word)
{
    const CRecordField* record = object.GetTypeRecord();
    return record ? uint32_t(record->Word(word)) : 0;
}

int32_t OwnerKind(CActive& object)
{
    CPlayer* owner = object.player ? object.player->owner : nullptr;
    // An object without an owner answers 0, which matches neither kHumanPlayer nor
    // kComputerPlayer.
    return owner ? owner->kind : 0;
}

// The kind bit a movement kind needs; 0 for kinds that pass any platoon.
uint32_t KindBitOf(int32_t movementKind)
{
    switch (movementKind) {
    case 0:
    case 1:
        return kPlatoonGround;
    case 2:
        return kPlatoonWater;
    case 3:
    case 4:
    case 5:
        return kPlatoonAir;
    default:
        return 0;
    }
}

bool OwnedOn(CGameObject* object, CWorld* world)
{
    CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
    return owner && owner->GetWorld() == world;
}

} // namespace

void GetBuiltInPlatoonScriptGuid(bool computer, uint8_t out[16])
{
    GetDefaultUnitScript(CPlatoon::kClassId, false, false, out, !computer);
}

int32_t MovementKindOf(const CGameObject& object)
{
    // The movement kind is held in bits 3 to 5: a word of 26, binary 11010, shifted right by 3
    // gives kind 3. An object without a type record reads as word 0 and so counts as kind 0, a
    // ground unit.
    return int32_t((RecordWordOf(object, kMovementWord) >> 3) & 7);
}

CPlatoon::CPlatoon() = default;

CPlatoon::~CPlatoon()
{
    // The members leave as a forced removal would take them out; no reference guard may run on a platoon that
    // is being deleted.
    const bool selected = IsMarked80() != 0;
    for (PlatoonMember& member : members) {
        CActive* unit = member.unit;
        unit->flags &= ~kVehicleInPlatoon;
        if (unit->GetPlatoon() == this)
            unit->SetPlatoonPointer(nullptr);
        if (selected)
            unit->SetSelected(0, 0);
        unit->Release();
    }
    members.clear();
    // The base version is called by name because CPlatoon's own Detach would destroy the script
    // before the stop event below could reach it. The member list is already empty when the script
    // gets that event.
    CActive::Detach();
    if (script) {
        CallEvent(kPlatoonEventStop, nullptr, 0);
        DestroyScript();
    }
    DropCurrentOrder();
}

void CPlatoon::DestroyScript()
{
    delete std::exchange(script, nullptr);
}

void CPlatoon::DropCurrentOrder()
{
    // The field is emptied before the release, so code that runs during the release cannot find a
    // pointer to a dying order here.
    ReleaseRef(std::exchange(currentOrder, nullptr));
}

int32_t CPlatoon::CallEvent(uint32_t event, const uint32_t* args, uint32_t count)
{
    // Without a script the answer is 0, the same value ExecuteOrder takes to mean that an order is
    // over.
    return script ? int32_t(script->CallEvent(event, args, count)) : 0;
}

// Identity and script.

int32_t CPlatoon::Init(int32_t newTypeId, int32_t platoonNumber)
{
    if (!CActive::InitFromType(newTypeId))
        return 0;
    // A plain assignment, so earlier kind bits go too and the next unit with a kind bit to join
    // chooses the platoon's kind.
    platoonFlags = kPlatoonInitialised;
    number = platoonNumber;
    AssignObjectId(*this);
    return 1;
}

void CPlatoon::SetTypeAndNumber(int32_t newTypeId, int32_t platoonNumber)
{
    // A failed type change leaves the old number in place; the same type again only renumbers the
    // platoon.
    if (newTypeId == typeId || CActive::InitFromType(newTypeId))
        number = platoonNumber;
}

void CPlatoon::AttachScript(int32_t computer)
{
    uint8_t guid[16];
    GetBuiltInPlatoonScriptGuid(computer != 0, guid);
    // The old script goes without a stop event and before the new module is loaded, so a failed
    // load leaves the platoon with no script.
    DestroyScript();
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    if (!module) {
        plat::Log("platoon: the built-in %s platoon script did not load", computer ? "computer" : "human");
        return;
    }
    script = UnitScriptHost().Create(module, this);
    // Gives back the reference obtained from LoadByGuid. The start event comes last because
    // CallEvent reaches the script through the field set just above.
    module->Release();
    CallEvent(kPlatoonEventStart, nullptr, 0);
}

int32_t CPlatoon::ChangeScript(const uint8_t guid[16])
{
    static const uint8_t kZero[16] = {};
    if (std::memcmp(guid, kZero, 16) == 0)
        return 0;
    // Choosing the script that already runs counts as success without a restart, so its state is
    // kept.
    if (script && script->GetModule() && std::memcmp(script->GetModule()->GetGuid(), guid, 16) == 0)
        return 1;
    if (!IsUnitScriptFor(this, guid))
        return 0;
    // The file says platoon script; the module itself must say so too before the old script goes.
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    if (module && module->KindTag() != kScriptKindPlatoon) {
        plat::Log("platoon: a script module of kind %u cannot drive a platoon", module->KindTag());
        module->Release();
        return 0;
    }
    if (script) {
        CallEvent(kPlatoonEventStop, nullptr, 0);
        DestroyScript();
    }
    if (module) {
        script = UnitScriptHost().Create(module, this);
        module->Release();
        CallEvent(kPlatoonEventStart, nullptr, 0);
        flags |= kGameObjectChanged;
    }
    return 1;
}

void CPlatoon::GetScriptGuid(uint8_t out[16]) const
{
    GetScriptModuleGuid(script, out);
}

void CPlatoon::GetDisplayName(CString& out) const
{
    out = CString("");
    const CTypeRecord* record = ParDatabase().GetRecord(typeId);
    if (!record || !record->HasName())
        return;
    CString text;
    if (!TryTranslate(text, ("translate" + record->Name()).c_str()))
        return;
    out = text;
    // Numbers count from 0 and the first platoon carries no suffix: 0 gives the bare name, 1 gives
    // the name followed by " 2". The -1 that Load uses for a missing number also gives the bare
    // name.
    if (number >= 1) {
        CString suffix;
        suffix.Format(" %d", number + 1);
        out += suffix;
    }
}

// Members.

int32_t CPlatoon::FindMember(const CGameObject* unit) const
{
    if (!unit)
        return -1;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].unit == unit)
            return int32_t(i);
    return -1;
}

CActive* CPlatoon::MemberAt(int32_t index) const
{
    return index >= 0 && index < GetUnitCount() ? members[size_t(index)].unit : nullptr;
}

CActive* CPlatoon::GetCurrentUnit() const
{
    return currentIndex >= 0 ? MemberAt(currentIndex) : nullptr;
}

int32_t CPlatoon::GetLeaderCellX() const
{
    // A cell is 256 position units wide, so x = 2700 lies in cell 10. An empty platoon answers
    // with its target, which is already stored in cells.
    return members.empty() ? target[0] : members[0].unit->position.x / 256;
}

int32_t CPlatoon::GetLeaderCellY() const
{
    return members.empty() ? target[1] : members[0].unit->position.y / 256;
}

int32_t CPlatoon::GetLeaderLayer() const
{
    // A layer is 8192 units of z: 8191 still gives layer 0 and 8192 gives layer 1.
    return members.empty() ? target[2] : members[0].unit->position.z >> 13;
}

void CPlatoon::RecomputeTerrainTimes()
{
    // Keeps the lowest value of all members for each terrain: 4, 0 and 7 leave 0. The first member
    // sets the starting value, so older results do not take part; an empty platoon keeps what it
    // had.
    for (size_t i = 0; i < members.size(); ++i)
        for (int k = 0; k < 7; ++k) {
            const uint32_t value = RecordWordOf(*members[i].unit, kFirstTerrainTimeWord + k);
            terrainTimes[k] = i == 0 ? value : std::min(terrainTimes[k], value);
        }
}

// Answers 1 when the unit is a member afterwards, including when it already was one, and 0 when it
// is null, moving or of a kind that does not fit. Only the list and the unit's flag are written
// here, not the unit's own platoon pointer.
int32_t CPlatoon::AddUnit(CActive* unit)
{
    if (!unit || unit->IsMoving())
        return 0;
    if (FindMember(unit) >= 0)
        return 1;
    const int32_t x = unit->position.x, y = unit->position.y;
    const int32_t kind = MovementKindOf(*unit);
    const uint32_t bit = KindBitOf(kind);
    // The first unit with a kind bit fixes the kind for those that follow. Movement kinds 6 and 7
    // have no bit, so they neither set the kind nor fail the test below.
    if ((platoonFlags & kPlatoonKindBits) == 0 && bit)
        platoonFlags = (platoonFlags & ~kPlatoonKindBits) | bit;
    if (bit && !(platoonFlags & bit))
        return 0;
    if (members.empty()) {
        currentIndex = 0;
        // Target and waypoint start out equal, at the first unit's cell, so TickMembers finds no
        // leg left to travel and does not send the platoon off.
        target[0] = waypoint[0] = x / 256;
        target[1] = waypoint[1] = y / 256;
        target[2] = waypoint[2] = unit->position.z >> 13;
    }
    PlatoonMember member;
    // This reference belongs to the list entry; RemoveUnit or the destructor gives it back.
    unit->AddRef();
    member.unit = unit;
    if (!members.empty()) {
        const CActive* leader = members[0].unit;
        // Offsets are whole cells from the leader and the shift rounds down: with the leader at x
        // = 2560 and the unit at 2050, -510 >> 8 gives -2.
        member.offset[0] = int16_t((x - leader->position.x) >> 8);
        member.offset[1] = int16_t((y - leader->position.y) >> 8);
    }
    members.push_back(member);
    unit->flags |= kVehicleInPlatoon;
    if (auto* vehicle = dynamic_cast<CVehicle*>(unit))
        vehicle->savedPathQueue = 0;
    RecomputeTerrainTimes();
    // For a computer player's unit the light mode goes to the platoon and every member, not just
    // to the newcomer.
    if ((HasEquipmentMode3() || HasEquipmentMode2() || HasEquipmentMode1()) && OwnerKind(*unit) == kComputerPlayer) {
        CActive::SetLightMode(2);
        for (PlatoonMember& m : members)
            m.unit->SetLightMode(2);
    }
    return 1;
}

// Answers 0 only for a moving unit that is not forced out. A null unit or one that is not a member
// counts as already gone and gives 1.
int32_t CPlatoon::RemoveUnit(CActive* unit, int32_t force, int32_t notify, int32_t defer)
{
    if (!unit)
        return 1;
    const int32_t index = FindMember(unit);
    if (!force && unit->IsMoving()) {
        // The mark leaves the removal to TickMembers, which tries again once the unit stands
        // still.
        if (defer && index >= 0)
            members[size_t(index)].memberFlags |= kMemberLeaveWhenStopped;
        return 0;
    }
    // Copied while there still is a leader, because the report about an emptied platoon below is
    // placed at this position.
    if (!members.empty())
        position = members[0].unit->position;
    if (index >= 0) {
        AddRef();
        // The list's reference is released before the last use of the unit in SetSelected, so this
        // extra one has to keep the unit alive until then.
        unit->AddRef();
        unit->flags &= ~kVehicleInPlatoon;
        if (unit->GetPlatoon() == this)
            unit->SetPlatoon(nullptr, 0);
        int32_t at = index;
        // A leaving leader hands over to member 1 first. MakeLeader swaps the two, so the leaver
        // now sits at index 1; erasing index 0 directly would leave the offsets measured from a
        // unit that is gone.
        if (index == 0 && members.size() > 1) {
            MakeLeader(1);
            at = 1;
        }
        CActive* gone = members[size_t(at)].unit;
        members.erase(members.begin() + at);
        if (members.empty())
            currentIndex = -1;
        gone->Release();
        if (IsMarked80())
            unit->SetSelected(0, 0);
        unit->Release();
        Release();
    }
    if (members.empty() && OwnerKind(*this) == kHumanPlayer) {
        // Without this flag the next Tick goes to Dissolve, which takes the platoon off the map.
        // Empty platoons of other owners are not retired here.
        flags &= ~kGameObjectInPlay;
        if (notify)
            PlayerTalkAt(kReportPlatoonEmpty, position, 0);
    }
    return 1;
}

void CPlatoon::MakeLeader(int32_t index)
{
    if (index <= 0 || index >= GetUnitCount())
        return;
    // Shifts all offsets so that the new leader takes over the old leader's offset. With x offsets
    // 0, 3 and 5 and index 1, dx is -3, the offsets become -3, 0 and 2, and the swap puts the 0 in
    // front.
    const int32_t dx = members[0].offset[0] - members[size_t(index)].offset[0];
    const int32_t dy = members[0].offset[1] - members[size_t(index)].offset[1];
    for (PlatoonMember& member : members) {
        member.offset[0] = int16_t(member.offset[0] + dx);
        member.offset[1] = int16_t(member.offset[1] + dy);
    }
    std::swap(members[0], members[size_t(index)]);
}

int32_t CPlatoon::SetPlatoon(CPlatoon* other, int32_t)
{
    if (!other || other == this)
        return 0;
    AddRef();
    for (size_t i = 0; i < members.size();) {
        CActive* unit = members[i].unit;
        // Moving units stay behind, since an unforced RemoveUnit would refuse them. The index
        // advances only past these, because a removal brings the next member into the same slot.
        if (unit->IsMoving()) {
            ++i;
            continue;
        }
        // Between leaving this list and joining the other, no list entry holds the unit, so this
        // reference bridges the gap.
        unit->AddRef();
        RemoveUnit(unit, 0, 0, 0);
        unit->SetPlatoon(other, 1);
        unit->Release();
    }
    if (members.empty())
        RemoveFromMap(0);
    // From now on Tick calls Dissolve, which lets out the members left behind as they come to a
    // stop.
    flags &= ~kGameObjectInPlay;
    Release();
    return 1;
}

void CPlatoon::GetStatusTotals(int32_t& hitPoints, int32_t& maxHitPoints, int32_t& memberCount, int32_t& ammunition)
{
    hitPoints = maxHitPoints = 0;
    memberCount = GetUnitCount();
    ammunition = -1;
    for (PlatoonMember& member : members) {
        hitPoints += member.unit->GetHP();
        maxHitPoints += member.unit->GetMaxHP();
        const int32_t ammo = member.unit->GetAmmo();
        // Members that answer -1 are left out, and the total stays -1 only if all of them do: -1,
        // 4 and 6 give 10, while -1 and 0 give 0.
        if (ammo != -1)
            ammunition = (ammunition == -1 ? 0 : ammunition) + ammo;
    }
}

void CPlatoon::IssueOrderToMembers(COrder* order)
{
    // An order can change the membership or cost the platoon its last other reference. The extra
    // reference keeps the object valid, and the loop reads the size again on every pass.
    AddRef();
    for (size_t i = 0; i < members.size(); ++i)
        members[i].unit->ExecuteOrder(order);
    Release();
}

int32_t CPlatoon::AnyMember(int32_t (CGameObject::*query)())
{
    for (PlatoonMember& member : members)
        if ((member.unit->*query)() == 1)
            return 1;
    return 0;
}

int32_t CPlatoon::IsMoving()
{
    return AnyMember(&CGameObject::IsMoving);
}

int32_t CPlatoon::IsSeenBySide(uint16_t sideMask)
{
    // Members that are not in play are passed over, even if the side could see them.
    int32_t seen = 0;
    for (PlatoonMember& member : members)
        if (member.unit->flags & kGameObjectInPlay)
            seen |= member.unit->IsVisibleTo(sideMask) ? 1 : 0;
    return seen;
}

void CPlatoon::SetSelected(int32_t on, int32_t speak)
{
    // Only the platoon passes the speak request on; its members are selected silently, so a large
    // group does not answer many times over.
    CActive::SetSelected(on, speak);
    for (size_t i = 0; i < members.size(); ++i)
        members[i].unit->SetSelected(on, 0);
}

// Orders.

int32_t CPlatoon::ExecuteOrder(COrder* order)
{
    if (!order || order->code < kFirstOrderCode || order->code > kLastOrderCode)
        return 0;
    // The new order is referenced before the old one is released, as both may be the same object
    // and releasing first could destroy it.
    order->AddRef();
    ReleaseRef(std::exchange(currentOrder, order));
    const COrderDescriptor* descriptor = FindOrderDescriptor(order->code);
    if (!descriptor)
        return 0;
    AddRef();
    int32_t answer = 0;
    const int32_t kind = descriptor->argumentKind;
    if (script && kind <= 6) {
        uint32_t words[6] = {};
        const uint32_t count = OrderEventWords(*order, kind, words);
        // The order's code doubles as the script's event number, with the argument unpacked into
        // words.
        answer = CallEvent(uint32_t(order->code), words, count);
        if (kind == 1 || kind == 2)
            flags |= kGameObjectChanged;
    }
    // An answer of 0 means the order is over. The script may have ended or replaced it during the
    // call, and the pointer comparison keeps a newer order from being dropped in its place.
    if (answer == 0 && currentOrder == order) {
        OnOrderDone(order, 0);
        DropCurrentOrder();
    }
    Release();
    return answer;
}

void CPlatoon::EndCurrentOrder(int32_t keep)
{
    // The field is cleared before the report, so an order given from inside OnOrderDone becomes
    // the current one and is not touched by the release below.
    COrder* order = std::exchange(currentOrder, nullptr);
    OnOrderDone(order, keep);
    ReleaseRef(order);
}

void CPlatoon::BuildCommandList(CCommandList& list)
{
    BuildScriptCommandList(script, list);
}

int32_t CPlatoon::GetCommandText(int32_t code, CString& out)
{
    return GetScriptCommandText(script, code, out);
}

// The tick.

int32_t CPlatoon::Tick(int32_t)
{
    AddRef();
    int32_t answer = 1;
    try {
        // The queue slot is emptied first, so an order queued while this one runs waits for the
        // next tick. ExecuteOrder takes a reference of its own, which is why the slot's reference
        // is released afterwards.
        if (COrder* order = std::exchange(nextOrder, nullptr)) {
            ExecuteOrder(order);
            order->Release();
        }
        // The script runs before the members are checked, so TickMembers already sees the moves
        // and departures it caused.
        if (!members.empty()) {
            if (script)
                script->RunState();
            TickMembers();
        }
        if (members.empty())
            platoonFlags &= ~kPlatoonOrdered;
        // A platoon in play answers 1; otherwise Dissolve decides, and it answers 0 only when no
        // member is left.
        answer = (flags & kGameObjectInPlay) ? 1 : Dissolve();
    } catch (const CVehicleFault& fault) {
        // A check inside a member's or the platoon's step failed: the platoon is dropped from its side's list.
        plat::Log("platoon %d (type %d) is dropped: %s", objectId, typeId, fault.what());
        if (NetSessionFlags.load() & 4)
            plat::Log("desync: platoon %d was dropped on this machine only", objectId);
        answer = 0;
    }
    Release();
    return answer;
}

void CPlatoon::TickMembers()
{
    bool allArrived = true;
    for (size_t i = 0; i < members.size();) {
        PlatoonMember& member = members[i];
        if (member.unit->IsMoving()) {
            member.memberFlags &= ~kMemberBlocked;
        } else if (member.memberFlags & kMemberLeaveWhenStopped) {
            member.memberFlags &= ~kMemberLeaveWhenStopped;
            // A smaller list shows that the unit really left. The next member then sits at the
            // same index, so the loop goes on without advancing.
            const size_t before = members.size();
            RemoveUnit(member.unit, 0, 0, 0);
            if (members.size() < before)
                continue;
        }
        if (!(members[i].memberFlags & kMemberArrived))
            allArrived = false;
        ++i;
    }
    // With nobody left allArrived may still be true, and an empty platoon would go on to order a
    // move.
    if (members.empty())
        return;
    if (allArrived) {
        // Once everyone has arrived there are two cases: the waypoint was the final target and at
        // most the formation is restored, or it was a stop on the way and the platoon moves on
        // towards the target.
        if (target[0] == waypoint[0] && target[1] == waypoint[1] && target[2] == waypoint[2]) {
            if ((platoonFlags & platoonKeepFormation) && !(platoonFlags & (kPlatoonAir | platoonFreeUnits)))
                KeepFormation();
        } else {
            MoveTo(target[0], target[1], target[2]);
        }
    }
    for (size_t i = 0; i < members.size(); ++i) {
        PlatoonMember& member = members[i];
        if (!(member.memberFlags & kMemberBlocked))
            continue;
        // Each blocked member that stands still is sent to the cell it is already in. The mark is
        // cleared before the call, so a mark set anew during the move is not wiped out.
        member.memberFlags = (member.memberFlags & ~kMemberBlocked) | kMemberPlatoonMoved;
        CActive* unit = member.unit;
        unit->MoveTo(unit->position.x / 256, unit->position.y / 256, unit->position.z >> 13);
    }
}

int32_t CPlatoon::Dissolve()
{
    for (size_t i = 0; i < members.size();) {
        CActive* unit = members[i].unit;
        const size_t before = members.size();
        // Moving units stay for now and the answer is 1, so the removal is completed on later
        // ticks as they stop.
        if (!unit->IsMoving())
            RemoveUnit(unit, 0, 0, 0);
        if (members.size() == before)
            ++i;
    }
    if (!members.empty())
        return 1;
    RemoveFromMap(0);
    return 0;
}

// Reports.

void CPlatoon::PlayVoice(int32_t kind)
{
    if (members.empty() || !player || !HasTalkController(*player))
        return;
    // The leader speaks for the whole platoon, with its own voice and the variant for its own
    // health.
    CActive* leader = members[0].unit;
    PlayReport(*player, leader->voice, kind, leader->HealthVariant());
}

void CPlatoon::PlayVoiceAt(int32_t kind, const CPoint3& where)
{
    if (members.empty() || !player || !HasTalkController(*player))
        return;
    CActive* leader = members[0].unit;
    PlayObjectReport(*player, leader->voice, kind, where, leader->HealthVariant());
}

// Owner change and world removal.

void CPlatoon::ChangePlayer(CWorldPlayer* newOwner)
{
    // Held across the whole change, because between leaving the old owner's list and joining the
    // new one the platoon may have no other reference.
    AddRef();
    if (player)
        player->RemovePlatoon(this);
    for (size_t i = 0; i < members.size(); ++i) {
        CActive* unit = members[i].unit;
        // The members change owner with no platoon pointer and get it back once the platoon itself
        // has changed. The base version of ChangePlayer is named outright, so an override in the
        // unit's class does not run.
        unit->SetPlatoonPointer(nullptr);
        unit->CActive::ChangePlayer(newOwner, 0);
    }
    CActive::ChangePlayer(newOwner);
    for (PlatoonMember& member : members)
        member.unit->SetPlatoonPointer(this);
    if (newOwner)
        newOwner->AddPlatoon(this);
    Release();
}

void CPlatoon::Detach()
{
    // The script is taken down without a stop event here, unlike in the destructor.
    DestroyScript();
    // The order may aim at the platoon itself (a script's, a peer's or a damaged save's): held past the take-down,
    // it would keep the platoon and its members alive.
    DropCurrentOrder();
    CActive::Detach();
}

void CPlatoon::ForgetObject(CWorld* world)
{
    CActive::ForgetObject(world);
    AddRef();
    for (size_t i = 0; i < members.size();) {
        CActive* unit = members[i].unit;
        const size_t before = members.size();
        // Removal is forced, since a unit belonging to that world has to go even while it moves.
        if (OwnedOn(unit, world))
            RemoveUnit(unit, 1, 0, 0);
        if (members.size() == before)
            ++i;
    }
    // The order holds its target, so one aimed at an object of that world is let go as well.
    if (currentOrder && OwnedOn(currentOrder->GetTarget(), world))
        DropCurrentOrder();
    CallEvent(kPlatoonEventStop, nullptr, 0);
    Release();
}

// Object questions that scripts ask of the platoon.

int32_t CPlatoon::GetX()
{
    // An empty platoon answers with the centre of its target cell: cell 10 gives 10 * 256 + 128 =
    // 2688.
    if (members.empty())
        return target[0] * 256 + 128;
    // The average position of the members: 2560 and 3072 give 2816. Only the low 16 bits of each
    // coordinate enter the sum.
    uint32_t sum = 0;
    for (PlatoonMember& member : members)
        sum += uint16_t(member.unit->position.x);
    return int32_t(sum / uint32_t(members.size()));
}

int32_t CPlatoon::GetY()
{
    if (members.empty())
        return target[1] * 256 + 128;
    uint32_t sum = 0;
    for (PlatoonMember& member : members)
        sum += uint16_t(member.unit->position.y);
    return int32_t(sum / uint32_t(members.size()));
}

namespace {

uint16_t OwnerSideBit(CGameObject* object)
{
    CWorldPlayer* part = object ? object->GetPlayer() : nullptr;
    return part && part->owner ? part->owner->sideMask : 0;
}

} // namespace

int32_t CPlatoon::IsEnemy(CGameObject* object)
{
    // An object without an owner yields no side bit and is not an enemy; the same holds for the
    // neutral and friendly tests.
    const uint16_t bit = OwnerSideBit(object);
    CPlayer* owner = player ? player->owner : nullptr;
    return bit && owner && (owner->enemies & bit) ? 1 : 0;
}

int32_t CPlatoon::IsNeutral(CGameObject* object)
{
    const uint16_t bit = OwnerSideBit(object);
    CPlayer* owner = player ? player->owner : nullptr;
    return bit && owner && (owner->neutrals & bit) ? 1 : 0;
}

int32_t CPlatoon::IsFriendly(CGameObject* object)
{
    const uint16_t bit = OwnerSideBit(object);
    // The friends mask is read from the world player, while the enemy and neutral masks come from
    // the player behind it.
    return bit && player && (player->friends & bit) ? 1 : 0;
}

int32_t CPlatoon::IsVisible(CGameObject* object)
{
    auto* active = dynamic_cast<CActive*>(object);
    // Visibility is judged with the platoon's own side bit, which is 0 if the platoon has no
    // owner.
    return active && active->IsVisibleTo(OwnerSideBit(this)) ? 1 : 0;
}

int32_t CPlatoon::GetLevelLeft()
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    // The border and one more cell are taken off each edge: with left 0, right 128 and border 8,
    // the level runs from 9 to 119. Without a world the answer is 0.
    return world ? world->left + world->border + 1 : 0;
}

int32_t CPlatoon::GetLevelTop()
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    return world ? world->top + world->border + 1 : 0;
}

int32_t CPlatoon::GetLevelRight()
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    return world ? world->right - world->border - 1 : 0;
}

int32_t CPlatoon::GetLevelBottom()
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    return world ? world->bottom - world->border - 1 : 0;
}

int32_t CPlatoon::GetDistanceTo(int32_t x, int32_t y)
{
    const int32_t dx = std::abs(GetLeaderCellX() - x);
    const int32_t dy = std::abs(GetLeaderCellY() - y);
    // Approximates the straight distance in cells without a square root: 6 across and 4 down give
    // 6 + 4 / 2 = 8.
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// Pointer shapes.

void CPlatoon::FillModeTable(CModeTable& table)
{
    // Entries are numbered as the vehicles number them.
    if (platoonFlags & kPlatoonGround) {
        for (int32_t entry : {1, 3, 6, 51})
            table.SetCounted(entry, 8);
        for (int32_t entry : {19, 21, 23, 24, 25, 44})
            table.SetCounted(entry, 9);
    }
    // The lowest value among the members is tested, so one member with 0 for this terrain
    // withholds both entries.
    if (terrainTimes[4] != 0) {
        table.SetCounted(4, 8);
        table.SetCounted(5, 8);
    }
    if (platoonFlags & kPlatoonAir) {
        for (int32_t entry : {1, 2, 3, 4, 5, 6, 51})
            table.SetCounted(entry, 8);
        table.SetCounted(44, 9);
    }
    // One armed member is enough for the whole platoon to get the attack entries.
    bool armed = false;
    for (PlatoonMember& member : members)
        armed = armed || (member.unit->GetActiveByte() & 0x01);
    if (armed)
        for (int32_t entry : {11, 12, 13, 17, 18, 48})
            table.SetCounted(entry, 15);
}

// The saved form.

bool CPlatoon::Save(CStream& stream)
{
    if (!CActive::Save(stream))
        return false;
    auto* archive = stream.AsArchive();
    if (!archive) {
        FailStream(stream);
        return false;
    }
    // The script is stored right after the base part, and Load has to read it at the same place.
    if (!UnitScriptHost().Save(*archive, script))
        return false;
    stream.WriteU32(uint32_t(members.size()));
    // Load reads this word into a local and does not use it, but it has to stay for the fields
    // after it to line up.
    stream.WriteU32(0); // growth step
    for (PlatoonMember& member : members) {
        WriteObjectRef(stream, member.unit);
        for (int16_t value : member.offset)
            stream.WriteU16(uint16_t(value));
        stream.WriteU32(member.savedOccupancy);
        stream.WriteU32(member.savedOccupancy2);
        stream.WriteU32(member.memberFlags);
    }
    if (!StreamOk(stream))
        stream.SetState(2);
    WriteInt32(stream, currentIndex);
    // The 64-bit path value is split into its low and high words, low word first.
    stream.WriteU32(uint32_t(path));
    stream.WriteU32(uint32_t(path >> 32));
    for (int32_t value : target)
        WriteInt32(stream, value);
    for (int32_t value : waypoint)
        WriteInt32(stream, value);
    stream.WriteU32(platoonFlags);
    WriteObjectRef(stream, currentOrder);
    for (uint32_t value : terrainTimes)
        stream.WriteU32(value);
    WriteInt32(stream, number);
    return StreamOk(stream);
}

bool CPlatoon::Load(CStream& stream)
{
    if (!CActive::Load(stream))
        return false;
    auto* archive = stream.AsArchive();
    if (!archive) {
        FailStream(stream);
        return false;
    }
    DestroyScript();
    if (!UnitScriptHost().Load(*archive, script, this))
        return false;
    // Loading into a platoon that already has members gives their references back first, as
    // clearing the list alone would not.
    for (PlatoonMember& member : members)
        ReleaseRef(member.unit);
    members.clear();
    uint32_t count = 0, step = 0;
    stream.ReadU32(count);
    stream.ReadU32(step);
    // A member takes at least twenty bytes.
    if (!StreamOk(stream) || !stream.CheckReadCount(count, 20, kMaxLoadedArraySize)) {
        // A bad count also sets the count to 0, so the loop below reads nothing.
        stream.SetState(2);
        count = 0;
    }
    for (uint32_t i = 0; i < count && StreamOk(stream); ++i) {
        PlatoonMember member;
        // Only vehicles stand in a platoon, and a platoon never in itself.
        ReadObjectRefAs(stream, member.unit, kVehicleClassId & 0x101);
        if (member.unit != nullptr && member.unit == static_cast<CActive*>(this)) {
            ReleaseRef(std::exchange(member.unit, nullptr));
            stream.SetState(2);
        }
        for (int16_t& value : member.offset) {
            uint16_t word = 0;
            stream.ReadU16(word);
            value = int16_t(word);
        }
        // The entry's fields are read even if its unit was rejected, because the next entry starts
        // right after them.
        stream.ReadU32(member.savedOccupancy);
        stream.ReadU32(member.savedOccupancy2);
        stream.ReadU32(member.memberFlags);
        // A vehicle stands in a platoon once; a repeated entry in a damaged save is dropped.
        if (member.unit && FindMember(member.unit) >= 0)
            ReleaseRef(std::exchange(member.unit, nullptr));
        if (member.unit)
            members.push_back(member);
    }
    ReadInt32(stream, currentIndex);
    uint32_t low = 0, high = 0;
    stream.ReadU32(low);
    stream.ReadU32(high);
    path = uint64_t(low) | (uint64_t(high) << 32);
    for (int32_t& value : target)
        ReadInt32(stream, value);
    for (int32_t& value : waypoint)
        ReadInt32(stream, value);
    stream.ReadU32(platoonFlags);
    // The old order has to be released before the read puts a new pointer into the field.
    DropCurrentOrder();
    archive->ReadObjectAs(currentOrder, COrder::kClassId);
    for (uint32_t& value : terrainTimes)
        stream.ReadU32(value);
    // Saves older than 0.14 hold no number, so reading one there would take bytes that belong to
    // something else; such platoons keep -1.
    number = -1;
    if (IsSaveVersionAtLeast(0, 14))
        ReadInt32(stream, number);
    // Rejected entries can leave fewer members than were saved, so an index past the end falls
    // back to the leader, or to -1 in an empty platoon.
    if (currentIndex >= GetUnitCount())
        currentIndex = members.empty() ? -1 : 0;
    return StreamOk(stream);
}
