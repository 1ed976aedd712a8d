// What platoon scripts ask of a platoon: its kind and flags, its members and their offsets, where it stands,
// joining and leaving, dissolving, and the vehicle operations handed to one member or (index -1, where that is
// allowed) to every member in order.
#include "vehicles/platoon.h"

#include "objects/record_types.h"
#include "players/player_notifications.h"
#include "players/world_player.h"
#include "vehicles/vehicle.h"
#include "world/world.h"

namespace {

constexpr uint32_t kScriptFlagsMask = platoonFreeUnits | platoonKeepFormation | platoonHQDefense;
constexpr int32_t kReportDissolved = 14;

// Null gives false, so the result of a failed dynamic_cast can be passed in directly and needs no
// test of its own.
bool IsVehicle(const CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), kVehicleClassId);
}

// The class id is tested before the cast. Null and objects of other kinds both give null, which
// lets the free functions below answer 0 or do nothing for whatever object a script hands them.
CPlatoon* AsPlatoon(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), CPlatoon::kClassId) ? dynamic_cast<CPlatoon*>(object) : nullptr;
}

} // namespace

int32_t GetPlatoonCellX(CGameObject* object)
{
    CPlatoon* platoon = AsPlatoon(object);
    return platoon ? platoon->GetPlatoonCellX() : 0;
}

int32_t GetPlatoonCellY(CGameObject* object)
{
    CPlatoon* platoon = AsPlatoon(object);
    return platoon ? platoon->GetPlatoonCellY() : 0;
}

int32_t GetPlatoonLayer(CGameObject* object)
{
    CPlatoon* platoon = AsPlatoon(object);
    return platoon ? platoon->GetPlatoonLayer() : 0;
}

int32_t IsAnyMemberWaiting(CGameObject* object)
{
    CPlatoon* platoon = AsPlatoon(object);
    return platoon ? platoon->IsAnyMemberWaiting() : 0;
}

void MovePlatoon(CGameObject* object, int32_t x, int32_t y, int32_t layer)
{
    if (CPlatoon* platoon = AsPlatoon(object))
        platoon->MoveTo(x, y, layer);
}

void CPlatoon::SetPlatoonFlags(uint32_t mask, int32_t on)
{
    // Bits outside the script mask are dropped before either branch. A script that passes such a
    // bit, with on or off, leaves it in platoonFlags as it was.
    mask &= kScriptFlagsMask;
    if (on)
        platoonFlags |= mask;
    else
        platoonFlags &= ~mask;
}

// A null result means there is no such member. The helpers Each and One further down rely on this
// to skip a bad index.
CActive* CPlatoon::GetMember(int32_t index) const
{
    return MemberAt(index);
}

int32_t CPlatoon::GetMemberOffsetX(int32_t index) const
{
    // MemberAt is asked before the index is converted to size_t, since that conversion would turn
    // -1 into a huge position in the list.
    return MemberAt(index) ? members[size_t(index)].offset[0] : 0;
}

int32_t CPlatoon::GetMemberOffsetY(int32_t index) const
{
    return MemberAt(index) ? members[size_t(index)].offset[1] : 0;
}

void CPlatoon::SetMemberOffset(int32_t index, int32_t dx, int32_t dy)
{
    if (!MemberAt(index))
        return;
    // Offsets are kept in 16 bits, so the values that can be held run from -32768 to 32767.
    members[size_t(index)].offset[0] = int16_t(dx);
    members[size_t(index)].offset[1] = int16_t(dy);
}

void CPlatoon::MakeLeaderByScript(int32_t index)
{
    // The index is checked here, so MakeLeader runs only for a member that exists.
    if (MemberAt(index))
        MakeLeader(index);
}

void CPlatoon::SwapMembersByScript(int32_t a, int32_t b)
{
    // Both indices must name a member; if either does not, the order stays as it was.
    if (MemberAt(a) && MemberAt(b))
        SwapMembers(a, b);
}

int32_t CPlatoon::GetPlatoonCellX() const
{
    // A platoon has no position of its own in these calls: cell and layer are those of the leader.
    return GetLeaderCellX();
}

int32_t CPlatoon::GetPlatoonCellY() const
{
    return GetLeaderCellY();
}

int32_t CPlatoon::GetPlatoonLayer() const
{
    return GetLeaderLayer();
}

int32_t CPlatoon::IsAnyMemberWaiting()
{
    // Only an answer of exactly 1 counts as waiting. The first such member ends the search, and an
    // empty platoon gives 0.
    for (PlatoonMember& member : members)
        if (member.unit->IsWaiting() == 1)
            return 1;
    return 0;
}

int32_t CPlatoon::GetLeaderColor()
{
    // The leader is the member at position 0, so the list must not be empty when it is read.
    return members.empty() ? 0 : members[0].unit->GetPlayerColor();
}

void CPlatoon::AddVehicle(CGameObject* object)
{
    auto* unit = dynamic_cast<CActive*>(object);
    // The kind test comes first because it also catches a null unit before GetPlayer is called on
    // it. Unit and platoon must have the same owner, and a platoon without an owner takes nobody
    // in.
    if (!IsVehicle(unit) || unit->GetPlayer() != player || !player)
        return;
    // Both references are held until the notification has been made, so platoon and unit outlive
    // whatever SetPlatoon lets go of.
    AddRef();
    unit->AddRef();
    // The owner is told only if SetPlatoon reports success and the platoon is marked.
    if (unit->SetPlatoon(this, 1) && IsMarked80())
        if (CPlayerNotifications* notifications = player->Notifications())
            notifications->OnPlatoonMemberJoined(unit);
    unit->Release();
    Release();
}

void CPlatoon::RemoveVehicle(CGameObject* object)
{
    auto* unit = dynamic_cast<CActive*>(object);
    // A vehicle that belongs to another platoon, or to none, is left alone.
    if (IsVehicle(unit) && unit->GetPlatoon() == this)
        RemoveUnit(unit, 0, 0, 0);
}

void CPlatoon::DissolvePlatoon()
{
    // The report goes out while the platoon still counts as in play. Clearing the flag is the only
    // other step: the member list is not touched here.
    PlayerTalk(kReportDissolved, 0);
    flags &= ~kGameObjectInPlay;
}

void CPlatoon::FireAllAt(CGameObject* object)
{
    // The size is read again on each pass and members are reached by position, so a list that
    // changes length during FireAt leaves no stale iterator behind.
    for (size_t i = 0; i < members.size(); ++i)
        members[i].unit->FireAt(-1, object, -1);
}

int32_t CPlatoon::GetLeaderRange()
{
    return members.empty() ? 0 : members[0].unit->GetWeaponRange();
}

// Operations handed to members. `Each` runs on one member, or on all for -1 when `all` allows it.
namespace {

// With `all` false, -1 has no special meaning and goes to the plain lookup like other indices. An
// index without a member runs nothing.
template <class Visit> void Each(CPlatoon& platoon, int32_t index, bool all, Visit&& visit)
{
    if (index == -1 && all) {
        // The reference keeps the platoon alive if a visit lets go of the last other one; the loop
        // still reads the member count after each visit.
        platoon.AddRef();
        for (int32_t i = 0; i < platoon.GetMemberCount(); ++i)
            visit(*platoon.GetMember(i));
        platoon.Release();
        return;
    }
    if (CActive* unit = platoon.GetMember(index))
        visit(*unit);
}

// The return type is taken from the question itself. A missing member gives that type's empty
// value: 0 for a number, null for a pointer.
template <class Ask> auto One(CPlatoon& platoon, int32_t index, Ask&& ask) -> decltype(ask(*platoon.GetMember(0)))
{
    CActive* unit = platoon.GetMember(index);
    return unit ? ask(*unit) : decltype(ask(*unit))();
}

} // namespace

void CPlatoon::MemberSetLightMode(int32_t index, int32_t mode)
{
    // For -1 the platoon object takes the mode as well as its members. The qualified call runs the
    // CActive version directly.
    if (index == -1)
        CActive::SetLightMode(mode);
    Each(*this, index, true, [mode](CActive& unit) { unit.SetLightMode(mode); });
}

void CPlatoon::MemberRequestSupply(int32_t index)
{
    Each(*this, index, true, [](CActive& unit) { unit.RequestSupplyByScript(); });
}

int32_t CPlatoon::MemberGetWeaponCount(int32_t index)
{
    int32_t sum = 0;
    // For -1 this adds up all members: counts of 2, 1 and 3 give 6. For one index it is that
    // member's count, and 0 if there is no such member.
    Each(*this, index, true, [&sum](CActive& unit) { sum += unit.GetWeaponCount(); });
    return sum;
}

int32_t CPlatoon::MemberGetWeaponState(int32_t index, int32_t weapon)
{
    return One(*this, index, [weapon](CActive& unit) { return unit.GetWeaponStateOf(weapon); });
}

int32_t CPlatoon::MemberGetWeaponTurn(int32_t index, int32_t weapon)
{
    return One(*this, index, [weapon](CActive& unit) { return unit.GetWeaponTurn(weapon); });
}

int32_t CPlatoon::MemberGetWeaponRange(int32_t index, int32_t weapon)
{
    // The cast makes the lookup start in CGameObject, where the form that takes a weapon is found;
    // GetLeaderRange uses the form without an argument.
    return One(*this, index,
               [weapon](CActive& unit) { return static_cast<CGameObject&>(unit).GetWeaponRange(weapon); });
}

void CPlatoon::MemberFireAt(int32_t index, int32_t weapon, CGameObject* object, int32_t value)
{
    // Capturing by reference is fine because Each has finished with the visitor before it returns.
    Each(*this, index, true, [&](CActive& unit) { unit.FireAt(weapon, object, value); });
}

void CPlatoon::MemberFireAtPoint(int32_t index, int32_t weapon, int32_t x, int32_t y, int32_t z, int32_t value)
{
    Each(*this, index, true, [&](CActive& unit) { unit.FireAtPoint(weapon, x, y, z, value); });
}

int32_t CPlatoon::MemberTestRange(int32_t index, int32_t weapon, CGameObject* object)
{
    return One(*this, index, [&](CActive& unit) { return unit.TestRange(weapon, object); });
}

int32_t CPlatoon::MemberTestRangeAtPoint(int32_t index, int32_t weapon, int32_t x, int32_t y, int32_t z)
{
    return One(*this, index, [&](CActive& unit) { return unit.TestRangeAtPoint(weapon, x, y, z); });
}

void CPlatoon::MemberSetWeaponMode(int32_t index, int32_t weapon, int32_t mode)
{
    Each(*this, index, true, [&](CActive& unit) { unit.SetWeaponMode(weapon, mode); });
}

void CPlatoon::MemberStopFiring(int32_t index, int32_t weapon)
{
    Each(*this, index, true, [&](CActive& unit) { unit.StopFiring(weapon); });
}

CGameObject* CPlatoon::MemberGetLastAttacker(int32_t index)
{
    if (index != -1)
        return One(*this, index, [](CActive& unit) { return unit.GetLastAttacker(); });
    // For -1 the answer is the first attacker found in member order, which need not be the latest
    // one.
    for (PlatoonMember& member : members)
        if (CGameObject* attacker = member.unit->GetLastAttacker())
            return attacker;
    return nullptr;
}

void CPlatoon::MemberForgetLastAttacker(int32_t index)
{
    Each(*this, index, true, [](CActive& unit) { unit.ClearLastAttacker(); });
}

int32_t CPlatoon::MemberGetWeaponTurnTo(int32_t index, int32_t weapon, CGameObject* object)
{
    return One(*this, index, [&](CActive& unit) { return unit.GetWeaponTurnTo(weapon, object); });
}

int32_t CPlatoon::MemberGetWeaponTurnToCell(int32_t index, int32_t weapon, int32_t x, int32_t y, int32_t z)
{
    return One(*this, index, [&](CActive& unit) { return unit.GetWeaponTurnToCell(weapon, x, y, z); });
}

// The target searches reach as far as the leader does, for every member.
CGameObject* CPlatoon::MemberFindTarget(int32_t index, int32_t kinds, int32_t sides, int32_t choice,
                                        int32_t destinations)
{
    const int32_t range = GetLeaderRange();
    return One(*this, index,
               [&](CActive& unit) { return unit.FindObjectsAround(kinds, sides, choice, destinations, range); });
}

void CPlatoon::MemberFindTargets(int32_t index, int32_t a, int32_t b, int32_t c)
{
    // The range is read once, from member 0, even when the searching member is another one.
    const int32_t range = GetLeaderRange();
    // This operation takes a single member only, so `all` is false. The unit keeps what it found,
    // and the sort, count, first, next and clear calls below work on that unit's own result.
    Each(*this, index, false, [&](CActive& unit) { unit.FindObjectsInArea(a, b, c, range); });
}

void CPlatoon::MemberSortTargets(int32_t index)
{
    Each(*this, index, false, [](CActive& unit) { unit.SortFoundObjects(); });
}

int32_t CPlatoon::MemberGetTargetCount(int32_t index)
{
    return One(*this, index, [](CActive& unit) { return unit.GetFoundCount(); });
}

int32_t CPlatoon::MemberFirstTarget(int32_t index)
{
    return One(*this, index, [](CActive& unit) { return unit.FirstFoundObject(); });
}

CGameObject* CPlatoon::MemberNextTarget(int32_t index)
{
    // Stepping goes on from the unit's own position in its found objects, so MemberFirstTarget has
    // to come before it, with the same index.
    return One(*this, index, [](CActive& unit) { return unit.NextFoundObject(); });
}

void CPlatoon::MemberClearTargets(int32_t index)
{
    Each(*this, index, false, [](CActive& unit) { unit.ClearFoundObjects(); });
}

CGameObject* CPlatoon::MemberFindNearestEnemy(int32_t index)
{
    const int32_t range = GetLeaderRange();
    return One(*this, index, [range](CActive& unit) { return unit.FindAllAround(range); });
}

CGameObject* CPlatoon::MemberFindNearestEnemyOfKinds(int32_t index, int32_t kinds)
{
    const int32_t range = GetLeaderRange();
    // Kinds narrows the search; the reach is again the leader's, not that of the member asked.
    return One(*this, index, [&](CActive& unit) { return unit.FindKindAround(kinds, range); });
}
