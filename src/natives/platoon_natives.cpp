// The platoon natives: the formation, the member table and the vehicle operations a platoon script hands to one
// member by index (or, where allowed, to every member with -1). The platoon checks each index before it reads
// its member table, so a script that names a member that has left gets 0 or nothing.
#include "natives/native_arguments.h"

#include "script/native_registration.h"
#include "script/script_machine.h"
#include "vehicles/platoon.h"

namespace {

using Call = const SScriptNativeCall&;

// ObjectOfKind is asked for the platoon class id and the cast then checks the C++ type as well. A
// null from the first step stays null through the cast, so callers have a single test to make
// before they touch the platoon.
CPlatoon* PlatoonOf(const SNativeArgs& a)
{
    CGameObject* object = a.ObjectOfKind(0, CPlatoon::kClassId);
    return dynamic_cast<CPlatoon*>(object);
}

// Work that may run a member's script, which may end the platoon: it stays alive until the outermost script
// call is over.
template <class Work> void Holding(CPlatoon* platoon, Work&& work)
{
    if (!platoon)
        return;
    // The reference has to be taken before the work starts, since the work itself may drop the
    // last other one. Nothing between this and the release may leave early, or the platoon would
    // keep a reference nobody gives back.
    platoon->AddRef();
    work(*platoon);
    ReleaseAfterScriptCall(platoon);
}

// Opens a native's body: it declares a and p right in the lambda that uses it, so the lambda's
// parameter must be called c. When the handle gives no platoon, it leaves the native with 0. The
// suffix in 0u matters, because these lambdas deduce their result type and every return in one of
// them must agree on it.
#define PLATOON                                                                                                        \
    const SNativeArgs a{c};                                                                                            \
    CPlatoon* p = PlatoonOf(a);                                                                                        \
    if (!p)                                                                                                            \
        return 0u;

// For natives that change something or may run a script. The body sees the platoon as q; capturing
// a by reference works because Holding runs the body before it returns. Commas in the body must
// sit inside parentheses, as in a call's argument list, or the preprocessor would split the body
// into several macro arguments. The script gets 0 whatever the body does.
#define HOLD(body)                                                                                                     \
    PLATOON Holding(p, [&](CPlatoon& q) { body; });                                                                    \
    return 0u;

// The bindings are made as a side effect of initialising this constant, so nothing has to call a
// function to install them. The value is true once the list has run and does not reflect what the
// single bindings returned.
const bool kPlatoonNativesBound = [] {
    // Formation and member table.
    BindScriptNative(285, [](Call c) { PLATOON return Answer(p->GetPlatoonType()); });
    // Word 0 is the platoon, so the script's own arguments start at 1: members 2 and 5 arrive as
    // a.Int(1) = 2 and a.Int(2) = 5.
    BindScriptNative(286, [](Call c) { HOLD(q.SwapMembersByScript(a.Int(1), a.Int(2))) });
    BindScriptNative(287, [](Call c) { HOLD(q.TurnFormationByScript(a.Int(1))) });
    BindScriptNative(288, [](Call c) { HOLD(q.SetPlatoonFlags(a.Word(1), a.Int(2))) });
    // Natives that only ask go through PLATOON alone and take no extra reference. One that comes
    // to run a member's script belongs under HOLD instead.
    BindScriptNative(289, [](Call c) { PLATOON return Answer(p->HasMember(a.Object(1))); });
    BindScriptNative(290, [](Call c) { HOLD(q.MakeLeaderByScript(a.Int(1))) });
    BindScriptNative(291, [](Call c) { PLATOON return Answer(p->GetMemberOffsetY(a.Int(1))); });
    BindScriptNative(292, [](Call c) { PLATOON return Answer(p->GetMemberOffsetX(a.Int(1))); });
    BindScriptNative(293, [](Call c) { HOLD(q.SetMemberOffset(a.Int(1), a.Int(2), a.Int(3))) });
    // Objects go back to the script through HandleOf, plain values through Answer.
    BindScriptNative(294, [](Call c) { PLATOON return HandleOf(p->GetMember(a.Int(1))); });
    BindScriptNative(295, [](Call c) { PLATOON return Answer(p->GetMemberCount()); });

    // Members' cannons, attackers and state.
    BindScriptNative(296, [](Call c) {
        PLATOON return Answer(p->MemberGetWeaponTurnToCell(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
    });
    BindScriptNative(297,
                     [](Call c) { PLATOON return Answer(p->MemberGetWeaponTurnTo(a.Int(1), a.Int(2), a.Object(3))); });
    BindScriptNative(298, [](Call c) { HOLD(q.MemberForgetLastAttacker(a.Int(1))) });
    BindScriptNative(299, [](Call c) { PLATOON return HandleOf(p->MemberGetLastAttacker(a.Int(1))); });
    BindScriptNative(300, [](Call c) { PLATOON return Answer(p->IsAnyMemberWaiting()); });
    BindScriptNative(301, [](Call c) { PLATOON return Answer(p->GetPlatoonLayer()); });
    BindScriptNative(302, [](Call c) { PLATOON return Answer(p->GetPlatoonCellY()); });
    BindScriptNative(303, [](Call c) { PLATOON return Answer(p->GetPlatoonCellX()); });
    // Answers 0 without looking at the handle, so a stale platoon and a live one give the same
    // result.
    BindScriptNative(304, [](Call) { return 0u; });
    BindScriptNative(305, [](Call c) { HOLD(q.StopAndRegroup()) });
    BindScriptNative(306, [](Call c) { PLATOON return Answer(p->IsMoving()); });
    BindScriptNative(307, [](Call c) { HOLD(q.MoveTo(a.Int(1), a.Int(2), a.Int(3))) });
    BindScriptNative(308, [](Call c) { HOLD(q.RemoveVehicle(a.Object(1))) });
    BindScriptNative(309, [](Call c) { HOLD(q.AddVehicle(a.Object(1))) });
    // Written without the macros because the mode is tested together with the platoon. Only 0, 1
    // and 2 go on to the member; a mode of 3 or -1 changes nothing, and the script gets 0 either
    // way.
    BindScriptNative(310, [](Call c) {
        const SNativeArgs a{c};
        CPlatoon* p = PlatoonOf(a);
        const int32_t mode = a.Int(2);
        if (p && mode >= 0 && mode < 3)
            Holding(p, [&](CPlatoon& q) { q.MemberSetLightMode(a.Int(1), mode); });
        return 0u;
    });
    BindScriptNative(311, [](Call c) { HOLD(q.MemberRequestSupply(a.Int(1))) });
    BindScriptNative(312, [](Call c) { HOLD(q.MemberStopFiring(a.Int(1), a.Int(2))) });
    // 349 is the same function: its third word is the mode too.
    for (uint32_t index : {313u, 349u})
        BindScriptNative(index, [](Call c) { HOLD(q.MemberSetWeaponMode(a.Int(1), a.Int(2), a.Int(3))) });
    BindScriptNative(314, [](Call c) {
        PLATOON return Answer(p->MemberTestRangeAtPoint(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
    });
    BindScriptNative(315, [](Call c) { PLATOON return Answer(p->MemberTestRange(a.Int(1), a.Int(2), a.Object(3))); });
    BindScriptNative(
        316, [](Call c) { HOLD(q.MemberFireAtPoint(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6))) });
    BindScriptNative(317, [](Call c) { HOLD(q.MemberFireAt(a.Int(1), a.Int(2), a.Object(3), a.Int(4))) });
    BindScriptNative(318, [](Call c) { PLATOON return Answer(p->MemberGetWeaponRange(a.Int(1), a.Int(2))); });
    BindScriptNative(319, [](Call c) { PLATOON return Answer(p->MemberGetWeaponTurn(a.Int(1), a.Int(2))); });
    BindScriptNative(320, [](Call c) { PLATOON return Answer(p->MemberGetWeaponState(a.Int(1), a.Int(2))); });
    BindScriptNative(321, [](Call c) { PLATOON return Answer(p->MemberGetWeaponCount(a.Int(1))); });
    BindScriptNative(322, [](Call c) { HOLD(q.DissolvePlatoon()) });
    BindScriptNative(323, [](Call c) { HOLD(q.RetakeFormation(a.Int(1))) });

    // Members' searches, within the leader's range, and the shared found-objects list reached through one.
    BindScriptNative(324,
                     [](Call c) { PLATOON return HandleOf(p->MemberFindNearestEnemyOfKinds(a.Int(1), a.Int(2))); });
    BindScriptNative(325, [](Call c) { PLATOON return HandleOf(p->MemberFindNearestEnemy(a.Int(1))); });
    BindScriptNative(326, [](Call c) { HOLD(q.MemberClearTargets(a.Int(1))) });
    BindScriptNative(327, [](Call c) { PLATOON return HandleOf(p->MemberNextTarget(a.Int(1))); });
    BindScriptNative(328, [](Call c) { PLATOON return Answer(p->MemberFirstTarget(a.Int(1))); });
    BindScriptNative(329, [](Call c) { PLATOON return Answer(p->MemberGetTargetCount(a.Int(1))); });
    BindScriptNative(330, [](Call c) { HOLD(q.MemberSortTargets(a.Int(1))) });
    BindScriptNative(331, [](Call c) { HOLD(q.MemberFindTargets(a.Int(1), a.Int(2), a.Int(3), a.Int(4))) });
    BindScriptNative(332, [](Call c) {
        PLATOON return HandleOf(p->MemberFindTarget(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
    });

    // The platoon's own forms of the object natives.
    BindScriptNative(333, [](Call c) { PLATOON return Answer(p->HasEquipmentMode3()); });
    // The indexes 333 to 336 count the mode down, so the mode is 336 minus the index: 334 asks for
    // mode 2.
    BindScriptNative(334, [](Call c) { PLATOON return Answer(p->HasEquipmentMode2()); });
    BindScriptNative(335, [](Call c) { PLATOON return Answer(p->HasEquipmentMode1()); });
    BindScriptNative(336, [](Call c) { PLATOON return Answer(p->HasEquipmentMode0()); });
    BindScriptNative(337, [](Call c) { PLATOON return Answer(p->GetDistanceTo(a.Int(1), a.Int(2))); });
    BindScriptNative(338, [](Call c) { PLATOON return Answer(p->GetLevelBottom()); });
    BindScriptNative(339, [](Call c) { PLATOON return Answer(p->GetLevelRight()); });
    BindScriptNative(340, [](Call c) { PLATOON return Answer(p->GetLevelTop()); });
    BindScriptNative(341, [](Call c) { PLATOON return Answer(p->GetLevelLeft()); });
    BindScriptNative(342, [](Call c) { PLATOON return Answer(p->IsVisible(a.Object(1))); });
    BindScriptNative(343, [](Call c) { PLATOON return Answer(p->IsFriendly(a.Object(1))); });
    BindScriptNative(344, [](Call c) { PLATOON return Answer(p->IsNeutral(a.Object(1))); });
    BindScriptNative(345, [](Call c) { PLATOON return Answer(p->IsEnemy(a.Object(1))); });
    // A platoon has no owner state of its own.
    BindScriptNative(346, [](Call) { return 0u; });
    // The answer comes from member 0 and is not gathered over the platoon. A platoon without that
    // member gives 0, the same value as a stale platoon handle, so a script cannot tell the two
    // apart by it.
    BindScriptNative(347, [](Call c) {
        PLATOON CActive* first = p->GetMember(0);
        return first ? Answer(first->GetExperienceLevel()) : 0u;
    });
    BindScriptNative(348, [](Call c) { HOLD(q.EndCurrentOrder(a.Int(1))) });
    BindScriptNative(350, [](Call c) { HOLD(q.FireAllAt(a.Object(1))) });
    return true;
}();

#undef HOLD
#undef PLATOON

} // namespace
