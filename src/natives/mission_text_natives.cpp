// The mission natives that deal in texts: briefing pages, the goal list and the console text of the mission's
// world. Member natives take the mission object first; a refused call is reported and changes nothing.
#include "natives/mission_text_natives.h"

#include "dialogs/briefing_screen.h"
#include "dialogs/player_colours.h"
#include "foundation/translation.h"
#include "gameview/campaign_interface.h"
#include "gameview/game_view.h"
#include "natives/native_arguments.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"

#include <string>

namespace {

CMissionScript* MissionTextNativesMission(const SScriptNativeCall& call)
{
    return SNativeArgs{call}.As<CMissionScript>(0);
}

uint32_t MissionTextNativesObject(const SScriptNativeCall& call)
{
    return SNativeArgs{call}.Word(0);
}

int32_t Int(const SScriptNativeCall& call, uint32_t k)
{
    return SNativeArgs{call}.Int(k);
}

// The text at argument word k; null for none or an address that holds no readable text.
const char* Text(const SScriptNativeCall& call, uint32_t k, std::string& buffer)
{
    return ScriptHandles().ReadText(call.cpu, SNativeArgs{call}.Word(k), buffer) ? buffer.c_str() : nullptr;
}

bool IsGoalNumber(int32_t goal)
{
    return goal >= 0 && goal < kMaxMissionGoals;
}

// The goal, with the list grown to hold it (new entries: empty text, state 0, not enabled).
MissionGoal& Goal(CMissionScript& mission, int32_t goal)
{
    if (mission.goals.GetSize() <= goal)
        mission.goals.SetSize(goal + 1, -1, true);
    return mission.goals[goal];
}

// ---- briefings ------------------------------------------------------------------------------------------------

void AddPage(CMissionScript& mission, const char* text)
{
    mission.briefings.SetSize(mission.briefings.GetSize() + 1);
    mission.briefings[mission.briefings.GetSize() - 1] = CString(text);
    // The page is read in the mission's world: bring the current view there first. A refused switch does not
    // keep the page from showing.
    const int32_t pane = GetActiveViewPane();
    int32_t shown = -1;
    if (mission.world && GetViewPaneWorldIndex(pane, shown) && shown != SessionWorldIndex(mission.world))
        ShowWorldInView(mission.world, pane, 0);
    ShowBriefing(0);
}

uint32_t NativeAddBriefing(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    std::string buffer;
    const char* key = Text(call, 1, buffer);
    if (!mission || !key) {
        ScriptErrorS("AddBriefing", MissionTextNativesObject(call), key);
        return 0;
    }
    // The page keeps any placeholder as written: this form has nothing to fill it with.
    AddPage(*mission, Translate(key));
    return 0;
}

// ---- goals ----------------------------------------------------------------------------------------------------

uint32_t NativeRegisterGoal(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    const int32_t goal = Int(call, 1);
    std::string buffer;
    const char* key = Text(call, 2, buffer);
    if (!mission || !IsGoalNumber(goal)) {
        ScriptErrorIS("RegisterGoal", MissionTextNativesObject(call), goal, key);
        return 0;
    }
    if (!key)
        return 0;
    Goal(*mission, goal).text = CString(Translate(key));
    return 0;
}

uint32_t NativeEnableGoal(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    const int32_t goal = Int(call, 1), enable = Int(call, 2);
    if (!mission || !IsGoalNumber(goal)) {
        ScriptErrorII("EnableGoal", MissionTextNativesObject(call), goal, enable);
        return 0;
    }
    Goal(*mission, goal).enabled = enable;
    return 0;
}

uint32_t NativeSetGoalState(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    const int32_t goal = Int(call, 1), state = Int(call, 2);
    if (!mission || !IsGoalNumber(goal) || state < 0 || state > 2) {
        ScriptErrorII("SetGoalState", MissionTextNativesObject(call), goal, state);
        return 0;
    }
    Goal(*mission, goal).state = state;
    return 0;
}

template <bool Enabled> uint32_t NativeReadGoal(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    const int32_t goal = Int(call, 1);
    if (!mission || !IsGoalNumber(goal)) {
        ScriptErrorI(Enabled ? "IsGoalEnabled" : "GetGoalState", MissionTextNativesObject(call), goal);
        return 0;
    }
    const MissionGoal& entry = Goal(*mission, goal);
    return uint32_t(Enabled ? entry.enabled : entry.state);
}

// ---- console texts --------------------------------------------------------------------------------------------

// A mission runs only inside a game, which has a view; a world outside the session's table has no text.
CGameView* View()
{
    return GetSessionTables().gameView;
}

uint32_t NativeSetConsoleText(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    if (!mission) {
        ScriptError("SetConsoleText", 0);
        return 0;
    }
    std::string buffer;
    const char* key = Text(call, 1, buffer);
    if (!key)
        return 0;
    if (CGameView* view = View())
        view->SetConsoleTextString(mission->world, TranslateKey(key));
    return 0;
}

uint32_t NativeSetConsoleTextCol(const SScriptNativeCall& call)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    if (!mission) {
        ScriptError("SetConsoleTextCol", 0);
        return 0;
    }
    const int32_t colour = Int(call, 1);
    std::string buffer;
    const char* key = Text(call, 2, buffer);
    if (!key)
        return 0;
    // The colour picks one of 16 table entries.
    if (!IsPlayerColour(colour)) {
        ScriptErrorIS("SetConsoleTextCol", MissionTextNativesObject(call), colour, key);
        return 0;
    }
    if (CGameView* view = View())
        view->SetConsoleTextColString(mission->world, colour, TranslateKey(key));
    return 0;
}

uint32_t NativeSerializeMission(const SScriptNativeCall&)
{
    return 0; // one mission object a world: nothing to write
}

SCRIPT_NATIVE_BINDING(480, NativeSetConsoleText);
SCRIPT_NATIVE_BINDING(733, NativeAddBriefing);
SCRIPT_NATIVE_BINDING(860, NativeSetConsoleText);
SCRIPT_NATIVE_BINDING(862, NativeRegisterGoal);
SCRIPT_NATIVE_BINDING(870, NativeReadGoal<true>);
SCRIPT_NATIVE_BINDING(891, NativeReadGoal<false>);
SCRIPT_NATIVE_BINDING(892, NativeSetGoalState);
SCRIPT_NATIVE_BINDING(893, NativeEnableGoal);
SCRIPT_NATIVE_BINDING(900, NativeSerializeMission);
SCRIPT_NATIVE_BINDING(1008, NativeSetConsoleTextCol);

} // namespace

// ---- the families' own steps ------------------------------------------------------------------------------------

void AddBriefingStep(const SScriptNativeCall& call, const char* text)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    if (!mission) {
        ScriptErrorS("AddBriefing", MissionTextNativesObject(call), text);
        return;
    }
    AddPage(*mission, text);
}

void RegisterGoalStep(const SScriptNativeCall& call, const char* text)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    const int32_t goal = Int(call, 1);
    if (!mission || !IsGoalNumber(goal)) {
        ScriptErrorIS("RegisterGoal", MissionTextNativesObject(call), goal, text);
        return;
    }
    Goal(*mission, goal).text = CString(text);
}

void SetConsoleText2Step(const SScriptNativeCall& call, const char* text)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    if (!mission) {
        ScriptError("SetConsoleText2", 0);
        return;
    }
    if (CGameView* view = View())
        view->SetConsoleText(mission->world, text);
}

void SetConsoleTextCol2Step(const SScriptNativeCall& call, const char* text)
{
    CMissionScript* mission = MissionTextNativesMission(call);
    if (!mission) {
        ScriptError("SetConsoleTextCol2", 0);
        return;
    }
    const int32_t colour = Int(call, 1);
    if (!IsPlayerColour(colour)) {
        ScriptErrorIS("SetConsoleTextCol2", MissionTextNativesObject(call), colour, text);
        return;
    }
    if (CGameView* view = View())
        view->SetConsoleTextCol(mission->world, colour, text);
}
