// The unit natives. The getters ask the object's own virtual operations, so every class answers for itself;
// the restores, the hand-over and the repaint act only on active objects. Units come as script handles, looked
// up at every call: a unit that died since the script took its value is missing, like none.
#include "natives/unit_natives.h"

#include "objects/active.h"
#include "objects/record_types.h"
#include "players/world_player.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "shell/session_services.h"

namespace {

uint32_t UnitNativesWord(const SScriptNativeCall& call, uint32_t i)
{
    return i < call.argCount ? call.args[i] : 0;
}

CGameObject* ObjectOf(uint32_t handle)
{
    return ScriptHandles().ToObjectAs<CGameObject>(handle);
}

CActive* ActiveOf(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), 0x101) ? dynamic_cast<CActive*>(object) : nullptr;
}

int32_t WorldIndexOf(CWorldPlayer* part)
{
    CWorld* world = part ? part->GetWorld() : nullptr;
    if (world == nullptr)
        return -1;
    const SessionTables& tables = GetSessionTables();
    for (int32_t i = 0; i < 4; ++i)
        if (tables.worlds[i] == world)
            return i;
    return -1;
}

// Getters: the low 16 bits of the condition, zero-extended; a missing object is reported with the value 0.
template <int16_t (CGameObject::*Get)(), const char* Name> uint32_t Getter(const SScriptNativeCall& call)
{
    CGameObject* object = ObjectOf(UnitNativesWord(call, 0));
    if (object == nullptr) {
        ScriptError(Name, 0);
        return 0;
    }
    return static_cast<uint16_t>((object->*Get)());
}

// Restores: once, on an active object; anything else is reported with the object as the script passed it.
template <int32_t (CActive::*Restore)(), const char* Name> uint32_t Restorer(const SScriptNativeCall& call)
{
    CActive* active = ActiveOf(ObjectOf(UnitNativesWord(call, 0)));
    if (active == nullptr) {
        ScriptError(Name, UnitNativesWord(call, 0));
        return 0;
    }
    (active->*Restore)();
    return 0;
}

constexpr char kGetHP[] = "GetHP";
constexpr char kGetMaxHP[] = "GetMaxHP";
constexpr char kRegenerateHP[] = "RegenerateHP";
constexpr char kGetAmmo[] = "GetAmmo";
constexpr char kGetMaxAmmo[] = "GetMaxAmmo";
constexpr char kRegenerateAmmo[] = "RegenerateAmmo";
constexpr char kGetShield[] = "GetShield";
constexpr char kGetMaxShield[] = "GetMaxShield";
constexpr char kRegenerateShield[] = "RegenerateShield";
constexpr char kGetElectronics[] = "GetElectronics";
constexpr char kGetMaxElectronics[] = "GetMaxElectronics";
constexpr char kRegenerateElectronics[] = "RegenerateElectronics";
constexpr char kGetTemperature[] = "GetTemperature";
constexpr char kGetMaxTemperature[] = "GetMaxTemperature";
constexpr char kRegenerateTemperature[] = "RegenerateTemperature";

uint32_t NativeIsInWorld(const SScriptNativeCall& call)
{
    CGameObject* object = ObjectOf(UnitNativesWord(call, 0));
    if (object == nullptr) {
        ScriptError("IsInWorld", 0);
        return 0;
    }
    if (!IsKindOf(object->GetClassId(), 0x101) || object->GetPlayer() == nullptr)
        return 0;
    return WorldIndexOf(object->GetPlayer()) == static_cast<int32_t>(UnitNativesWord(call, 1)) ? 1 : 0;
}

uint32_t NativeChangePlayer(const SScriptNativeCall& call)
{
    CGameObject* object = ObjectOf(UnitNativesWord(call, 0));
    auto* part = ScriptHandles().ToObjectAs<CWorldPlayer>(UnitNativesWord(call, 1));
    // An object that is not active has no owner to change: reported like a missing one.
    CActive* active = ActiveOf(object);
    if (active == nullptr || part == nullptr) {
        ScriptErrorP("ChangePlayer", UnitNativesWord(call, 0), UnitNativesWord(call, 1));
        return 0;
    }
    if (IsKindOf(active->GetClassId(), kUnitKeepsOwnerKind))
        return 0;
    // The new owner's script hears of the change and may end the unit before this call is over.
    active->AddRef();
    active->ChangePlayer(part, 1);
    ReleaseAfterScriptCall(active);
    return 0;
}

uint32_t NativeRepaint(const SScriptNativeCall& call)
{
    CActive* active = ActiveOf(ObjectOf(UnitNativesWord(call, 0)));
    auto* part = ScriptHandles().ToObjectAs<CWorldPlayer>(UnitNativesWord(call, 1));
    if (active == nullptr || part == nullptr) {
        ScriptErrorP("Repaint", UnitNativesWord(call, 0), UnitNativesWord(call, 1));
        return 0;
    }
    active->Repaint(static_cast<uint8_t>(LowestSideIndex(part->sideMask)));
    return 0;
}

SCRIPT_NATIVE_BINDING(982, NativeRepaint);
SCRIPT_NATIVE_BINDING(983, NativeChangePlayer);
SCRIPT_NATIVE_BINDING(984, NativeIsInWorld);
SCRIPT_NATIVE_BINDING(985, (Restorer<&CActive::RegenerateTemperature, kRegenerateTemperature>));
SCRIPT_NATIVE_BINDING(986, (Getter<&CGameObject::GetMaxTemperature, kGetMaxTemperature>));
SCRIPT_NATIVE_BINDING(987, (Getter<&CGameObject::GetTemperature, kGetTemperature>));
SCRIPT_NATIVE_BINDING(988, (Restorer<&CActive::RegenerateElectronics, kRegenerateElectronics>));
SCRIPT_NATIVE_BINDING(989, (Getter<&CGameObject::GetMaxElectronics, kGetMaxElectronics>));
SCRIPT_NATIVE_BINDING(990, (Getter<&CGameObject::GetElectronics, kGetElectronics>));
SCRIPT_NATIVE_BINDING(991, (Restorer<&CActive::RegenerateShield, kRegenerateShield>));
SCRIPT_NATIVE_BINDING(992, (Getter<&CGameObject::GetMaxShield, kGetMaxShield>));
SCRIPT_NATIVE_BINDING(993, (Getter<&CGameObject::GetShield, kGetShield>));
SCRIPT_NATIVE_BINDING(994, (Restorer<&CActive::RegenerateAmmo, kRegenerateAmmo>));
SCRIPT_NATIVE_BINDING(995, (Getter<&CGameObject::GetMaxAmmo, kGetMaxAmmo>));
SCRIPT_NATIVE_BINDING(996, (Getter<&CGameObject::GetAmmo, kGetAmmo>));
SCRIPT_NATIVE_BINDING(997, (Restorer<&CActive::RegenerateHP, kRegenerateHP>));
SCRIPT_NATIVE_BINDING(998, (Getter<&CGameObject::GetMaxHP, kGetMaxHP>));
SCRIPT_NATIVE_BINDING(999, (Getter<&CGameObject::GetHP, kGetHP>));

} // namespace
