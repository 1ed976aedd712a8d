// The mission natives that act on the mission's world as a whole: its number, timers, end, players, areas,
// bounds, the unit on a cell, the interface's two mission buttons and the view; and the game-wide settings that
// scripts may change. Member natives take the mission object first. Refused calls are reported and change
// nothing.
#include "gameview/campaign_interface.h"
#include "gameview/game_view.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/tech_record.h"
#include "players/area_operations.h"
#include "players/world_player.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "script/script_handles.h"
#include "shell/campaign_services.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "world/world.h"

namespace {

// Argument i after the mission object.
int32_t MissionNativesArg(const SScriptNativeCall& call, uint32_t i)
{
    // The added 1 steps over the mission object, so i = 0 reads args[1]. An argument the script
    // left out reads as 0.
    return 1 + i < call.argCount ? static_cast<int32_t>(call.args[1 + i]) : 0;
}

// The handle as the script passed it, which the error reports name even when it is no mission; 0
// for a call without arguments.
uint32_t Object(const SScriptNativeCall& call)
{
    return call.argCount > 0 ? call.args[0] : 0;
}

// Every member native starts here and must test for null before using the result. A mission may
// also have no world, which is a separate test.
CMissionScript* Mission(const SScriptNativeCall& call)
{
    return ScriptHandles().ToObjectAs<CMissionScript>(Object(call));
}

// For natives without a mission object: index 0 is the first argument, where MissionNativesArg
// would already skip one.
int32_t StaticArg(const SScriptNativeCall& call, uint32_t i)
{
    return i < call.argCount ? static_cast<int32_t>(call.args[i]) : 0;
}

bool IsLayer(int32_t layer)
{
    return layer == 0 || layer == 1;
}

// ---- the mission ----------------------------------------------------------------------------------------------

uint32_t NativeGetWorldNum(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptError("GetWorldNum", 0);
        return 0;
    }
    // A mission without a world answers 0 with no report, and world slot 0 may give the same
    // answer.
    return mission->world ? uint32_t(SessionWorldIndex(mission->world)) : 0;
}

uint32_t NativeSetTimer(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    const int32_t timer = MissionNativesArg(call, 0), period = MissionNativesArg(call, 1);
    // Taken unsigned, a negative timer is as far out of the table as timer 8.
    if (!mission || uint32_t(timer) >= 8 || period < 0) {
        ScriptErrorII("SetTimer", Object(call), timer, period);
        return 0;
    }
    // Period 0 is stored as the off value, so a script stops a timer by setting it to 0.
    mission->timerPeriods[timer] = period == 0 ? CMissionScript::kTimerOff : uint32_t(period);
    return 0;
}

uint32_t NativeEndMission(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptErrorI("EndMission", 0, MissionNativesArg(call, 0));
        return 0;
    }
    // The result is stored before the end is requested, so it is in place whenever the request is
    // carried out.
    mission->result = MissionNativesArg(call, 0);
    RequestEndMission();
    return 0;
}

uint32_t NativeGetPlayer(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    const int32_t number = MissionNativesArg(call, 0);
    // Compared unsigned, so one test refuses both negative numbers and those from 16 up; -1
    // becomes 4294967295.
    if (!mission || uint32_t(number) >= 16) {
        ScriptErrorI("GetPlayer", 0, number);
        return 0;
    }
    return ScriptHandles().FromObject(mission->playerParts[number]);
}

uint32_t NativeGetMissionTime(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptError("GetMissionTime", 0);
        return 0;
    }
    // The world's own tick counter, not the session's that NativeGetGameClock reads.
    return mission->world ? uint32_t(mission->world->tickCounter) : 0;
}

// ---- areas ---------------------------------------------------------------------------------------------------

enum class EArea { Kill, Damage, Show, Hide };

// One body for the four area natives; the kind is fixed by the binding. A missing mission and a
// mission without a world are refused alike, and all tests pass before the world is changed.
template <EArea Kind> uint32_t NativeArea(const SScriptNativeCall& call)
{
    // Indexed by the kind, so the names must stay in the order of EArea.
    static constexpr const char* kNames[] = {"KillArea", "DamageArea", "ShowArea", "HideArea"};
    const char* name = kNames[int(Kind)];
    CMissionScript* mission = Mission(call);
    CWorld* world = mission ? mission->world : nullptr;
    const int32_t mask = MissionNativesArg(call, 0), x = MissionNativesArg(call, 1), y = MissionNativesArg(call, 2), layer = MissionNativesArg(call, 3),
                  range = MissionNativesArg(call, 4), percent = MissionNativesArg(call, 5);
    // Only the damage form uses a percentage. The others still read that argument, but its value
    // cannot make them fail.
    const bool percentOk = Kind != EArea::Damage || (percent >= 0 && percent <= 100);
    // The mask must fit 16 bits, so the later cast to uint16_t loses nothing; -1 is refused here,
    // not taken as all sides.
    if (!world || uint32_t(mask) > 0xFFFF || !world->Contains(x, y) || !IsLayer(layer) || !percentOk) {
        // The damage report carries one value more, the percentage.
        if (Kind == EArea::Damage)
            ScriptErrorI6(name, Object(call), mask, x, y, layer, range, percent);
        else
            ScriptErrorI5(name, Object(call), mask, x, y, layer, range);
        return 0;
    }
    const uint16_t sides = uint16_t(mask);
    switch (Kind) {
    case EArea::Kill:
        WorldKillArea(world, sides, x, y, layer, range);
        break;
    case EArea::Damage:
        WorldDamageArea(world, sides, x, y, layer, range, percent);
        break;
    case EArea::Show:
        WorldShowArea(world, sides, x, y, layer, range);
        break;
    case EArea::Hide:
        WorldHideArea(world, sides, x, y, layer, range);
        break;
    }
    return 0;
}

// x, y, then the layer when `withLayer`.
template <bool WithLayer> uint32_t NativeGetUnit(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    CWorld* world = mission ? mission->world : nullptr;
    // The short form always looks on layer 0, which passes the layer test below.
    const int32_t x = MissionNativesArg(call, 0), y = MissionNativesArg(call, 1), layer = WithLayer ? MissionNativesArg(call, 2) : 0;
    if (!world || !world->Contains(x, y) || !IsLayer(layer)) {
        if (WithLayer)
            ScriptErrorIII("GetUnit", Object(call), x, y, layer);
        else
            ScriptErrorII("GetUnit", Object(call), x, y);
        return 0;
    }
    CMapObject* found = nullptr;
    // Vehicles are asked for only if no other object was found on the cell, so such an object wins
    // when both are there.
    if (!GetObjectAtCell(x, y, layer, found))
        GetVehicleAtCell(x, y, layer, found);
    if (!found)
        return 0;
    // The script gets no reference of its own: the map keeps the object.
    const uint32_t handle = ScriptHandles().FromObject(found);
    // The lookup returned its own reference. It is given back only after the handle is made, since
    // until then it keeps the object alive.
    found->Release();
    return handle;
}

// ---- bounds -----------------------------------------------------------------------------------------------------

template <int32_t CWorld::*Field> uint32_t NativeBound(const SScriptNativeCall& call)
{
    // The bound to read is a template argument, so the four natives differ only in the member they
    // name.
    CMissionScript* mission = Mission(call);
    if (!mission) {
        // The reported name is found by comparing the member with the known ones; whatever is not
        // left, right or top is reported as the bottom.
        const char* name = Field == &CWorld::left    ? "GetLeft"
                           : Field == &CWorld::right ? "GetRight"
                           : Field == &CWorld::top   ? "GetTop"
                                                     : "GetBottom";
        ScriptError(name, 0);
        return 0;
    }
    // A mission without a world answers 0 with no report.
    return mission->world ? uint32_t(mission->world->*Field) : 0;
}

// ---- the interface --------------------------------------------------------------------------------------------

uint32_t NativeEnableEndMissionButtonWithResult(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptErrorI("EnableEndMissionButton", 0, MissionNativesArg(call, 0));
        return 0;
    }
    // The result is the second argument and is stored even when the first switches the button off.
    // It is set before the button changes, so an enabled button already has its result.
    mission->result = MissionNativesArg(call, 1);
    mission->EnableEndMissionButton(MissionNativesArg(call, 0) != 0);
    return 0;
}

// Leaves the mission's result as it is, and reports errors under the same name as the form with a
// result.
uint32_t NativeEnableEndMissionButton(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptErrorI("EnableEndMissionButton", 0, MissionNativesArg(call, 0));
        return 0;
    }
    mission->EnableEndMissionButton(MissionNativesArg(call, 0) != 0);
    return 0;
}

uint32_t NativeEnableMissionGoalsButton(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptErrorI("EnableMissionGoalsButton", 0, MissionNativesArg(call, 0));
        return 0;
    }
    // Only the goals bit changes; the other mission flags keep their values.
    if (MissionNativesArg(call, 0))
        mission->missionFlags |= CMissionScript::kGoalsButton;
    else
        mission->missionFlags &= ~CMissionScript::kGoalsButton;
    return 0;
}

uint32_t NativeCallCamera(const SScriptNativeCall& call)
{
    CMissionScript* mission = Mission(call);
    if (!mission) {
        ScriptError("CallCamera", 0);
        return 0;
    }
    const int32_t pane = GetActiveViewPane();
    int32_t shown = -1;
    // The index written to shown is not used: the call only tests that the active pane answers
    // with a world. If it does not, or the mission has no world, the view stays as it is.
    if (mission->world && GetViewPaneWorldIndex(pane, shown))
        ShowWorldInView(mission->world, pane, 0);
    return 0;
}

// ---- game-wide settings -----------------------------------------------------------------------------------------

uint32_t NativeSetResourcesPerContainer(const SScriptNativeCall& call)
{
    // Resources are paid for by dividing by this count: it stays above 0.
    if (const int32_t count = StaticArg(call, 0); count > 0)
        ResourcesPerContainer() = count;
    return 0;
}

// Zero and negative divisors are ignored without a report, so the old divisor stays and remains
// above 0.
uint32_t NativeSetResearchTimeDivisor(const SScriptNativeCall& call)
{
    if (const int32_t divisor = StaticArg(call, 0); divisor > 0)
        ResearchTimeDivisor = divisor;
    return 0;
}

// Follows the same rule as NativeSetResearchTimeDivisor: only a count above 0 replaces the stored
// one.
uint32_t NativeSetResearchCostDivisor(const SScriptNativeCall& call)
{
    if (const int32_t divisor = StaticArg(call, 0); divisor > 0)
        ResearchCostDivisor = divisor;
    return 0;
}

// This native and the two research divisors take no mission object; the other natives bound here
// expect it as their first argument.
SCRIPT_NATIVE_BINDING(868, NativeSetResourcesPerContainer);
SCRIPT_NATIVE_BINDING(869, NativeCallCamera);
SCRIPT_NATIVE_BINDING(871, NativeEnableMissionGoalsButton);
SCRIPT_NATIVE_BINDING(872, NativeEnableEndMissionButtonWithResult);
SCRIPT_NATIVE_BINDING(873, NativeEnableEndMissionButton);
SCRIPT_NATIVE_BINDING(874, NativeBound<&CWorld::bottom>);
SCRIPT_NATIVE_BINDING(875, NativeBound<&CWorld::top>);
SCRIPT_NATIVE_BINDING(876, NativeBound<&CWorld::right>);
SCRIPT_NATIVE_BINDING(877, NativeBound<&CWorld::left>);
// The form with a layer and the one without have numbers of their own, so the argument count never
// has to tell them apart.
SCRIPT_NATIVE_BINDING(878, NativeGetUnit<true>);
SCRIPT_NATIVE_BINDING(879, NativeGetUnit<false>);
SCRIPT_NATIVE_BINDING(880, NativeArea<EArea::Hide>);
SCRIPT_NATIVE_BINDING(881, NativeArea<EArea::Show>);
SCRIPT_NATIVE_BINDING(882, NativeArea<EArea::Damage>);
SCRIPT_NATIVE_BINDING(883, NativeArea<EArea::Kill>);
SCRIPT_NATIVE_BINDING(894, NativeGetPlayer);
SCRIPT_NATIVE_BINDING(895, NativeGetMissionTime);
SCRIPT_NATIVE_BINDING(896, NativeEndMission);
SCRIPT_NATIVE_BINDING(897, NativeSetTimer);
SCRIPT_NATIVE_BINDING(899, NativeGetWorldNum);
SCRIPT_NATIVE_BINDING(1224, NativeSetResearchTimeDivisor);
SCRIPT_NATIVE_BINDING(1225, NativeSetResearchCostDivisor);

} // namespace
