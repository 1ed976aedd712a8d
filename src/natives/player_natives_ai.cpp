// The player natives that steer the side's computer player: its attack period, target lists, group and platoon
// sizes, its script, its attack groups, the side's script values and the reading of its relations. They do
// nothing (or answer 0) for no player; the attack forms and script names that leave their folder report.
#include "ai/ai_player.h"
#include "natives/player_native_calls.h"
#include "natives/player_natives.h"
#include "objects/active.h"
#include "players/player.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "script/script_object.h"
#include "vehicles/order.h"
#include "world/world.h"

using namespace player_natives;

namespace {

CAIPlayer* ControllerOf(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    return part ? part->GetController() : nullptr;
}

uint32_t NativeGetAIPeriod(const SScriptNativeCall& call)
{
    CAIPlayer* ai = ControllerOf(call);
    return ai ? static_cast<uint32_t>(ai->attackPeriod) : 0;
}

uint32_t NativeSetAIPeriod(const SScriptNativeCall& call)
{
    if (CAIPlayer* ai = ControllerOf(call))
        ai->SetAttackPeriod(Int(call, 1));
    return 0;
}

uint32_t NativeClearAIList(const SScriptNativeCall& call)
{
    if (CAIPlayer* ai = ControllerOf(call))
        ai->targetKinds.SetSize(0);
    return 0;
}

uint32_t NativeAddAIListValue(const SScriptNativeCall& call)
{
    // The list is the script's to fill; it stays within what one side can sensibly name.
    constexpr size_t kMaxValues = 4096;
    if (CAIPlayer* ai = ControllerOf(call); ai && size_t(ai->targetKinds.GetSize()) < kMaxValues)
        ai->targetKinds.Add(uint32_t(Int(call, 1)));
    return 0;
}

uint32_t NativeReleaseAIObjects(const SScriptNativeCall& call)
{
    if (CAIPlayer* ai = ControllerOf(call))
        ai->ClearTargets();
    return 0;
}

uint32_t NativeAddAIObject(const SScriptNativeCall& call)
{
    if (CAIPlayer* ai = ControllerOf(call))
        ai->AddTarget(ScriptHandles().ToObjectAs<CGameObject>(Word(call, 1)));
    return 0;
}

// Takes over the other side's technology when both are of one race; a computer side then rethinks its designs.
uint32_t NativeSetAIPartner(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    CPlayer* owner = part ? part->GetOwner() : nullptr;
    CPlayer* from = other ? other->GetOwner() : nullptr;
    if (!owner || !from || from == owner || from->race != owner->race)
        return 0;
    owner->CopyTechnologyFrom(from);
    if (CAIPlayer* ai = part->GetController(); ai && ai->IsComputerSide())
        ai->RefreshAllDesigns();
    return 0;
}

uint32_t NativeSetPlayerScriptValue(const SScriptNativeCall& call)
{
    if (CWorldPlayer* part = Self(call))
        part->inStatistics = Int(call, 1);
    return 0;
}

uint32_t NativeLoadAIScript(const SScriptNativeCall& call)
{
    CAIPlayer* ai = ControllerOf(call);
    std::string name;
    if (!ai || !Text(call, 1, name) || name.empty())
        return 0;
    if (ai->LoadScript(name) == CAIPlayer::EScriptLoad::BadName)
        ScriptErrorS("LoadAIScript", Word(call, 0), name.c_str());
    return 0;
}

// 410 to 415: the reserve and attack groups' platoon counts.
template <int32_t Group> uint32_t NativeResizeGroup(const SScriptNativeCall& call)
{
    if (CAIPlayer* ai = ControllerOf(call))
        ai->ResizeGroup(Group, Int(call, 1));
    return 0;
}

template <int32_t Which> uint32_t NativeSetAIValue(const SScriptNativeCall& call)
{
    if (CAIPlayer* ai = ControllerOf(call))
        ai->SetPlatoonSize(Which, Int(call, 1));
    return 0;
}

// The attack forms hand one order to each platoon of the groups that has units; the platoons pass it on.
template <int32_t Groups, const char* Name> uint32_t NativeAttackObject(const SScriptNativeCall& call)
{
    CAIPlayer* ai = ControllerOf(call);
    CGameObject* target = ScriptHandles().ToObjectAs<CGameObject>(Word(call, 1));
    if (!ai || !target)
        return ScriptErrorP(Name, Word(call, 0), Word(call, 1)), 0;
    COrder* order = COrder::COrderWithCode(8);
    order->SetTarget(target);
    ai->AttackGroups(order, Groups, false);
    order->Release();
    return 0;
}

template <int32_t Groups, const char* Name> uint32_t NativeAttackPoint(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorld* world = part ? part->GetWorld() : nullptr;
    const int32_t x = Int(call, 1), y = Int(call, 2), layer = Int(call, 3);
    if (!world || !part->GetController() || (layer != 0 && layer != 1) || !world->Contains(x, y))
        return ScriptErrorIII(Name, Word(call, 0), x, y, layer), 0;
    COrder* order = COrder::COrderWithCode(7);
    order->args[0] = static_cast<uint8_t>(x);
    order->args[1] = static_cast<uint8_t>(y);
    order->args[2] = static_cast<uint8_t>(layer);
    part->GetController()->AttackGroups(order, Groups, false);
    order->Release();
    return 0;
}
constexpr char kAttack[] = "Attack";
constexpr char kRussianAttack[] = "RussianAttack";

// The relations of this side to another: one of the owner's masks AND the other side's IFF word.
template <uint16_t CPlayer::*Mask> uint32_t NativeRelation(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    if (!part || !part->GetOwner() || !other || !other->GetOwner())
        return 0;
    return part->GetOwner()->*Mask & other->GetOwner()->sideMask;
}

// Alliance is read from this part's copy of the owner's friend mask.
uint32_t NativeIsAlly(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CWorldPlayer* other = PartOf(Word(call, 1));
    if (!part || !other || !other->GetOwner())
        return 0;
    return part->friends & other->GetOwner()->sideMask;
}

uint32_t NativeIsAIActive(const SScriptNativeCall& call)
{
    CAIPlayer* ai = ControllerOf(call);
    return ai ? ai->features & CAIPlayer::kFeatureOn : 0;
}

uint32_t NativeGetAITarget(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    CAIPlayer* ai = part ? part->GetController() : nullptr;
    CPlayer* enemy = ai ? FindPlayer(ai->enemy) : nullptr;
    CWorldPlayer* target = enemy ? enemy->GetWorldPlayer(part->GetWorldIndex()) : nullptr;
    // Only an enemy whose own controller runs counts as chosen.
    if (!target || !target->GetController() || !(target->GetController()->features & CAIPlayer::kFeatureOn))
        target = nullptr;
    return ScriptHandles().FromObject(target);
}

template <int32_t CPlayer::*Value> uint32_t NativeGetPlayerValue(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    return part && part->GetOwner() ? static_cast<uint32_t>(part->GetOwner()->*Value) : 0;
}

template <int32_t CPlayer::*Value> uint32_t NativeSetPlayerValue(const SScriptNativeCall& call)
{
    if (CWorldPlayer* part = Self(call); part && part->GetOwner())
        part->GetOwner()->*Value = Int(call, 1);
    return 0;
}

SCRIPT_NATIVE_BINDING(401, NativeGetAIPeriod);
SCRIPT_NATIVE_BINDING(402, NativeSetAIPeriod);
SCRIPT_NATIVE_BINDING(403, NativeClearAIList);
SCRIPT_NATIVE_BINDING(404, NativeAddAIListValue);
SCRIPT_NATIVE_BINDING(405, NativeReleaseAIObjects);
SCRIPT_NATIVE_BINDING(406, NativeAddAIObject);
SCRIPT_NATIVE_BINDING(407, NativeSetAIPartner);
SCRIPT_NATIVE_BINDING(408, NativeSetPlayerScriptValue);
SCRIPT_NATIVE_BINDING(409, NativeLoadAIScript);
SCRIPT_NATIVE_BINDING(410, NativeResizeGroup<CAIPlayer::kFlyingReserve>);
SCRIPT_NATIVE_BINDING(411, NativeResizeGroup<CAIPlayer::kWaterReserve>);
SCRIPT_NATIVE_BINDING(412, NativeResizeGroup<CAIPlayer::kGroundReserve>);
SCRIPT_NATIVE_BINDING(413, NativeResizeGroup<CAIPlayer::kFlying>);
SCRIPT_NATIVE_BINDING(414, NativeResizeGroup<CAIPlayer::kWater>);
SCRIPT_NATIVE_BINDING(415, NativeResizeGroup<CAIPlayer::kGround>);
SCRIPT_NATIVE_BINDING(416, NativeSetAIValue<2>);
SCRIPT_NATIVE_BINDING(417, NativeSetAIValue<1>);
SCRIPT_NATIVE_BINDING(418, NativeSetAIValue<0>);
SCRIPT_NATIVE_BINDING(420, (NativeAttackObject<CAIPlayer::kGroups, kRussianAttack>));
SCRIPT_NATIVE_BINDING(421, (NativeAttackObject<3, kAttack>));
SCRIPT_NATIVE_BINDING(422, (NativeAttackPoint<3, kAttack>));
SCRIPT_NATIVE_BINDING(423, (NativeAttackPoint<CAIPlayer::kGroups, kRussianAttack>));
SCRIPT_NATIVE_BINDING(1004, NativeRelation<&CPlayer::neutrals>);
SCRIPT_NATIVE_BINDING(1005, NativeIsAlly);
SCRIPT_NATIVE_BINDING(1006, NativeRelation<&CPlayer::enemies>);
SCRIPT_NATIVE_BINDING(1007, NativeIsAIActive);
SCRIPT_NATIVE_BINDING(1226, NativeGetPlayerValue<&CPlayer::giveUnitsToAllies>);
SCRIPT_NATIVE_BINDING(1227, NativeSetPlayerValue<&CPlayer::giveUnitsToAllies>);
SCRIPT_NATIVE_BINDING(1229, NativeGetAITarget);
SCRIPT_NATIVE_BINDING(1232, NativeGetPlayerValue<&CPlayer::giveMoneyToAllies>);
SCRIPT_NATIVE_BINDING(1233, NativeSetPlayerValue<&CPlayer::giveMoneyToAllies>);

} // namespace
