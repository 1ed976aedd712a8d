// The order natives: a script gives a unit, building or platoon member the same order message the interface
// builds. Each native makes one order of its fixed code, fills in its own arguments, hands it at once to the
// receiver's order operation and drops its reference; whatever the receiver keeps lives on with the receiver.
// The orders pass neither through a side's order queue nor through the network.
//
// Both the unit block and the platoon-member block bind the same 81 functions, in the same order.
#include "natives/order_natives.h"

#include "objects/active.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "vehicles/order.h"

#include <array>
#include <utility>

namespace {

enum class EOrderShape : uint8_t { None, Object, Point, TwoPoints };

struct SOrderNative
{
    uint16_t code;
    EOrderShape shape;
    const char* name;
};

// By offset from the first index of a block.
constexpr SOrderNative kOrderNatives[kOrderNativeCount] = {
    {121, EOrderShape::TwoPoints, "CommandUserArea9"},
    {120, EOrderShape::TwoPoints, "CommandUserArea8"},
    {119, EOrderShape::TwoPoints, "CommandUserArea7"},
    {118, EOrderShape::TwoPoints, "CommandUserArea6"},
    {117, EOrderShape::TwoPoints, "CommandUserArea5"},
    {116, EOrderShape::TwoPoints, "CommandUserArea4"},
    {115, EOrderShape::TwoPoints, "CommandUserArea3"},
    {114, EOrderShape::TwoPoints, "CommandUserArea2"},
    {113, EOrderShape::TwoPoints, "CommandUserArea1"},
    {112, EOrderShape::TwoPoints, "CommandUserArea0"},
    {111, EOrderShape::TwoPoints, "CommandUserDoubleLine9"},
    {110, EOrderShape::TwoPoints, "CommandUserDoubleLine8"},
    {109, EOrderShape::TwoPoints, "CommandUserDoubleLine7"},
    {108, EOrderShape::TwoPoints, "CommandUserDoubleLine6"},
    {107, EOrderShape::TwoPoints, "CommandUserDoubleLine5"},
    {106, EOrderShape::TwoPoints, "CommandUserDoubleLine4"},
    {105, EOrderShape::TwoPoints, "CommandUserDoubleLine3"},
    {104, EOrderShape::TwoPoints, "CommandUserDoubleLine2"},
    {103, EOrderShape::TwoPoints, "CommandUserDoubleLine1"},
    {102, EOrderShape::TwoPoints, "CommandUserDoubleLine0"},
    {101, EOrderShape::TwoPoints, "CommandUserLine9"},
    {100, EOrderShape::TwoPoints, "CommandUserLine8"},
    {99, EOrderShape::TwoPoints, "CommandUserLine7"},
    {98, EOrderShape::TwoPoints, "CommandUserLine6"},
    {97, EOrderShape::TwoPoints, "CommandUserLine5"},
    {96, EOrderShape::TwoPoints, "CommandUserLine4"},
    {95, EOrderShape::TwoPoints, "CommandUserLine3"},
    {94, EOrderShape::TwoPoints, "CommandUserLine2"},
    {93, EOrderShape::TwoPoints, "CommandUserLine1"},
    {92, EOrderShape::TwoPoints, "CommandUserLine0"},
    {91, EOrderShape::Point, "CommandUserPoint9"},
    {90, EOrderShape::Point, "CommandUserPoint8"},
    {89, EOrderShape::Point, "CommandUserPoint7"},
    {88, EOrderShape::Point, "CommandUserPoint6"},
    {87, EOrderShape::Point, "CommandUserPoint5"},
    {86, EOrderShape::Point, "CommandUserPoint4"},
    {85, EOrderShape::Point, "CommandUserPoint3"},
    {84, EOrderShape::Point, "CommandUserPoint2"},
    {83, EOrderShape::Point, "CommandUserPoint1"},
    {82, EOrderShape::Point, "CommandUserPoint0"},
    {81, EOrderShape::Object, "CommandUserObject9"},
    {80, EOrderShape::Object, "CommandUserObject8"},
    {79, EOrderShape::Object, "CommandUserObject7"},
    {78, EOrderShape::Object, "CommandUserObject6"},
    {77, EOrderShape::Object, "CommandUserObject5"},
    {76, EOrderShape::Object, "CommandUserObject4"},
    {75, EOrderShape::Object, "CommandUserObject3"},
    {74, EOrderShape::Object, "CommandUserObject2"},
    {73, EOrderShape::Object, "CommandUserObject1"},
    {72, EOrderShape::Object, "CommandUserObject0"},
    {61, EOrderShape::None, "CommandUserNoParam9"},
    {60, EOrderShape::None, "CommandUserNoParam8"},
    {59, EOrderShape::None, "CommandUserNoParam7"},
    {58, EOrderShape::None, "CommandUserNoParam6"},
    {57, EOrderShape::None, "CommandUserNoParam5"},
    {56, EOrderShape::None, "CommandUserNoParam4"},
    {55, EOrderShape::None, "CommandUserNoParam3"},
    {54, EOrderShape::None, "CommandUserNoParam2"},
    {53, EOrderShape::None, "CommandUserNoParam1"},
    {52, EOrderShape::None, "CommandUserNoParam0"},
    {42, EOrderShape::None, "CommandMoveToSupplyCenterForLoading"},
    {41, EOrderShape::Object, "CommandSetTransporterSupplyCenter"},
    {27, EOrderShape::None, "CommandFlyForSupply"},
    {26, EOrderShape::None, "CommandSendSupplyRequest"},
    {25, EOrderShape::Object, "CommandEnter"},
    {24, EOrderShape::Object, "CommandSetContainerDestination"},
    {23, EOrderShape::Object, "CommandGetSingleContainer"},
    {22, EOrderShape::Object, "CommandSetContainerSource"},
    {17, EOrderShape::Object, "CommandUpgrade"},
    {16, EOrderShape::Object, "CommandRepaint"},
    {15, EOrderShape::Object, "CommandConvert"},
    {14, EOrderShape::Object, "CommandRepair"},
    {13, EOrderShape::Point, "CommandSetHarvestPoint"},
    {12, EOrderShape::Point, "CommandPatrol"},
    {11, EOrderShape::None, "CommandHoldPosition"},
    {10, EOrderShape::Object, "CommandEscort"},
    {9, EOrderShape::Point, "CommandAttackOnPoint"},
    {8, EOrderShape::Object, "CommandAttack"},
    {7, EOrderShape::Point, "CommandMove"},
    {6, EOrderShape::None, "CommandLand"},
    {5, EOrderShape::None, "CommandStop"},
};

constexpr uint32_t ArgumentWords(EOrderShape shape)
{
    switch (shape) {
    case EOrderShape::None:
        return 0;
    case EOrderShape::Object:
        return 1;
    case EOrderShape::Point:
        return 3;
    case EOrderShape::TwoPoints:
        return 6;
    }
    return 0;
}

int32_t Word(const SScriptNativeCall& call, uint32_t i)
{
    return i < call.argCount ? static_cast<int32_t>(call.args[i]) : 0;
}

// The report of the native's shape: the object and every script argument as the script passed them.
void Report(const SOrderNative& n, const SScriptNativeCall& call)
{
    const uint32_t object = static_cast<uint32_t>(Word(call, 0));
    switch (n.shape) {
    case EOrderShape::None:
        ScriptError(n.name, object);
        break;
    case EOrderShape::Object:
        ScriptErrorP(n.name, object, static_cast<uint32_t>(Word(call, 1)));
        break;
    case EOrderShape::Point:
        ScriptErrorIII(n.name, object, Word(call, 1), Word(call, 2), Word(call, 3));
        break;
    case EOrderShape::TwoPoints:
        ScriptErrorI6(n.name, object, Word(call, 1), Word(call, 2), Word(call, 3), Word(call, 4), Word(call, 5),
                      Word(call, 6));
        break;
    }
}

// The receiver of an order: an active object by class and by type. Handles are looked up on every call, so a
// unit that died since the script took its value reads as none.
CActive* Receiver(uint32_t handle)
{
    CGameObject* object = ScriptHandles().ToObjectAs<CGameObject>(handle);
    if (object == nullptr || (object->GetClassId() & kOrderReceiverMask) != kOrderReceiverMask)
        return nullptr;
    return dynamic_cast<CActive*>(object);
}

void RunOrderNative(const SOrderNative& n, const SScriptNativeCall& call)
{
    CActive* receiver = call.argCount >= 1 + ArgumentWords(n.shape) ? Receiver(call.args[0]) : nullptr;
    if (receiver == nullptr) {
        Report(n, call);
        return;
    }
    COrder* order = COrder::COrderWithCode(n.code);
    switch (n.shape) {
    case EOrderShape::None:
        break;
    case EOrderShape::Object:
        // Any object or none; a stale handle is none.
        order->SetTarget(ScriptHandles().ToObjectAs<CGameObject>(call.args[1]));
        break;
    case EOrderShape::Point:
    case EOrderShape::TwoPoints:
        for (uint32_t i = 0; i < ArgumentWords(n.shape); ++i)
            order->args[i] = static_cast<uint8_t>(call.args[1 + i]);
        break;
    }
    // The receiver's script may end the receiver inside this call; it goes only once every script frame that
    // could still be running on its behalf has returned.
    receiver->AddRef();
    receiver->ExecuteOrder(order);
    order->Release();
    ReleaseAfterScriptCall(receiver);
}

template <uint32_t Offset> uint32_t OrderNative(const SScriptNativeCall& call)
{
    RunOrderNative(kOrderNatives[Offset], call);
    return 0;
}

template <size_t... I> constexpr auto MakeOrderNativeFunctions(std::index_sequence<I...>)
{
    return std::array<ScriptNativeFunction, sizeof...(I)>{&OrderNative<I>...};
}

constexpr std::array<ScriptNativeFunction, kOrderNativeCount> kOrderNativeFunctions =
    MakeOrderNativeFunctions(std::make_index_sequence<kOrderNativeCount>{});

bool BindOrderNatives()
{
    bool ok = true;
    for (uint32_t k = 0; k < kOrderNativeCount; ++k) {
        ok = BindScriptNative(kUnitOrderNativeBase + k, kOrderNativeFunctions[k]) && ok;
        ok = BindScriptNative(kPlatoonMemberOrderNativeBase + k, kOrderNativeFunctions[k]) && ok;
    }
    return ok;
}

const bool orderNativesBound = BindOrderNatives();

} // namespace

uint16_t GetOrderNativeCode(uint32_t offset)
{
    return offset < kOrderNativeCount ? kOrderNatives[offset].code : 0;
}

const char* GetOrderNativeName(uint32_t offset)
{
    return offset < kOrderNativeCount ? kOrderNatives[offset].name : nullptr;
}

uint32_t GetOrderNativeArgumentWords(uint32_t offset)
{
    return offset < kOrderNativeCount ? ArgumentWords(kOrderNatives[offset].shape) : 0;
}

ScriptNativeFunction GetOrderNativeFunction(uint32_t offset)
{
    return offset < kOrderNativeCount ? kOrderNativeFunctions[offset] : nullptr;
}
