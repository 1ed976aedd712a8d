// The campaign natives: the mission list, the campaign's players, views, timers and cameras, and the events
// that scripts send each other. All are static. Arguments outside their ranges are ignored, and natives with
// a result then answer 0 (or -1 where a missing value has that meaning).
#include "gameview/campaign_interface.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "natives/player_native_calls.h"
#include "objects/game_object.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_view.h"
#include "scene/startup_services.h"
#include "foundation/file_system.h"
#include "script/campaign_calls.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "shell/campaign_services.h"
#include "shell/game_step.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/message_box.h"
#include "world/world.h"

#include <string>

namespace {

// Lets scripts steer the campaign through numbered calls. Each binding at the end ties a number to
// a function that reads its arguments by position, checks them and hands the work to the session,
// camera, view or campaign services. No object comes first, so index 0 is already a real argument.
// The camera calls go through PrepareCamera before they touch a camera, and the group calls share
// one matching rule in AnyInGroup and SetInGroup. A mission's state word holds both its outcome,
// in the low four bits, and its enabled and visible flags, so each setter changes its own bits
// only.
constexpr float kPi = 3.14159265358979f;

// An argument the script left out reads as 0, the same as a 0 it passed.
int32_t Arg(const SScriptNativeCall& call, uint32_t i)
{
    return i < call.argCount ? static_cast<int32_t>(call.args[i]) : 0;
}

// An argument the script left out gives an empty string.
std::string Text(const SScriptNativeCall& call, uint32_t i)
{
    std::string text;
    if (i < call.argCount)
        ScriptHandles().ReadText(call.cpu, call.args[i], text);
    return text;
}

// Null stands both for a slot outside 0-3 and for a slot without a world.
CWorld* WorldInSlot(int32_t slot)
{
    return slot >= 0 && slot <= 3 ? GetSessionTables().worlds[slot] : nullptr;
}

// -1 is the current view, 0 to 2 name one.
bool IsView(int32_t view)
{
    return view >= -1 && view <= 2;
}

// ---- the game and the interface ------------------------------------------------------------------------------

uint32_t NativeGetAILevel(const SScriptNativeCall&)
{
    return uint32_t(GetCampaignState().aiLevel);
}

// Takes a tick within one day; 16384 would already be the next day and is ignored.
uint32_t NativeSetDayTime(const SScriptNativeCall& call)
{
    const int32_t time = Arg(call, 0);
    if (time >= 0 && time <= 16383)
        SetTimeOfDay(time);
    return 0;
}

// The exit is requested only if the name is accepted and the file is found, and the video is set
// before that request. The final message is shown either way.
uint32_t NativeEndGameWithVideo(const SScriptNativeCall& call)
{
    const std::string name = Text(call, 0);
    // A script's name reaches the host's files only as a name inside the data folders.
    if (player_natives::IsNameInsideFolder(name) && !CFileSystem::Global().GetRealPath(name).empty()) {
        SetPendingVideo(name);
        CGameInterface::RequestExit(0);
    }
    ShowFinalMessage(nullptr);
    return 0;
}

uint32_t NativeGetAvailableWorlds(const SScriptNativeCall&)
{
    return GetAvailableWorlds();
}

uint32_t NativeSetAvailableWorlds(const SScriptNativeCall& call)
{
    GetCampaignState().availableWorlds = uint32_t(Arg(call, 0));
    return 0;
}

uint32_t NativeShowMessage(const SScriptNativeCall& call)
{
    ShowMessageBox(Text(call, 0).c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    return 0;
}

// Unlike NativeEndGameWithVideo, this does not look for the file first; a name that stays inside
// the folders goes straight to the view.
uint32_t NativePlayVideo(const SScriptNativeCall& call)
{
    const std::string name = Text(call, 0);
    if (CGameView* view = GetSessionTables().gameView; view && player_natives::IsNameInsideFolder(name))
        view->PlayNamedVideo(name.c_str());
    return 0;
}

// Bound to two numbers, so that scripts calling either get 0 and change nothing.
uint32_t NativeNothing(const SScriptNativeCall&)
{
    return 0;
}

// Counts the session's ticks; GetMissionTime reads the counter of the mission's own world instead.
uint32_t NativeGetGameClock(const SScriptNativeCall&)
{
    return GetSessionTables().tickCounter;
}

// ---- cameras ---------------------------------------------------------------------------------------------------

// The view shows the world on the layer, its camera driven by the script; false when anything refuses.
bool PrepareCamera(int32_t worldSlot, int32_t layer, int32_t view)
{
    CWorld* world = WorldInSlot(worldSlot);
    // All the arguments are tested before the view changes, so a wrong slot or view leaves the
    // picture as it was.
    if (!world || !GetSessionTables().gameView || !IsView(view))
        return false;
    if (!ShowWorldInView(world, view, 0))
        return false;
    // The script's layer 0 becomes 1 here and every other layer 0, because the two count in
    // opposite directions. It follows the switch of worlds so that it applies to the world now
    // shown.
    SetViewLayer(layer == 0 ? 1 : 0, view);
    SetCameraScriptFlag(view);
    return true;
}

// Turns 256ths of a turn into radians: 64 gives 64 * pi / 128, a quarter turn.
float Angle(int32_t a)
{
    return float(a) * kPi / 128.0f;
}

// x, y, z, yaw, pitch, layer, world, steps, direction, then the view when `withView`.
uint32_t Move(const SScriptNativeCall& call, bool withView)
{
    // Without a view argument the current view is used, and a tenth argument is not looked at.
    const int32_t view = withView ? Arg(call, 9) : -1;
    // If the world cannot be shown, no movement starts. Only arguments 3 and 4 are angles to
    // convert; the direction goes on as the script gave it.
    if (PrepareCamera(Arg(call, 6), Arg(call, 5), view))
        StartCameraMove(Arg(call, 7), float(Arg(call, 0)), float(Arg(call, 1)), float(Arg(call, 2)),
                        Angle(Arg(call, 3)), Angle(Arg(call, 4)), Arg(call, 8), view);
    return 0;
}

// x, y, z, yaw, pitch, layer, world, then the view when `withView`.
uint32_t Place(const SScriptNativeCall& call, bool withView)
{
    // The view follows the world directly here, at index 7, as there are no steps and no
    // direction.
    const int32_t view = withView ? Arg(call, 7) : -1;
    if (PrepareCamera(Arg(call, 6), Arg(call, 5), view))
        SetCameraPosition(float(Arg(call, 0)), float(Arg(call, 1)), float(Arg(call, 2)), Angle(Arg(call, 3)),
                          Angle(Arg(call, 4)), view);
    return 0;
}

uint32_t NativeMoveCameraInView(const SScriptNativeCall& call)
{
    return Move(call, true);
}

uint32_t NativeMoveCamera(const SScriptNativeCall& call)
{
    return Move(call, false);
}

uint32_t NativeSetCameraInView(const SScriptNativeCall& call)
{
    return Place(call, true);
}

uint32_t NativeSetCamera(const SScriptNativeCall& call)
{
    return Place(call, false);
}

// A view outside -1 to 2 is ignored; -1 restores the current view's camera, as NativeRestoreCamera
// does.
uint32_t NativeRestoreViewCamera(const SScriptNativeCall& call)
{
    if (IsView(Arg(call, 0)))
        RestoreCamera(Arg(call, 0));
    return 0;
}

// Takes the same views as NativeRestoreViewCamera, so a script can use the two as a pair with one
// number.
uint32_t NativeStoreViewCamera(const SScriptNativeCall& call)
{
    if (IsView(Arg(call, 0)))
        StoreCamera(Arg(call, 0));
    return 0;
}

uint32_t NativeRestoreCamera(const SScriptNativeCall&)
{
    RestoreCamera(-1);
    return 0;
}

uint32_t NativeStoreCamera(const SScriptNativeCall&)
{
    StoreCamera(-1);
    return 0;
}

// ---- the mission list ------------------------------------------------------------------------------------------

uint32_t NativeGetMissionState(const SScriptNativeCall& call)
{
    const MissionRecord* record = FindMission(Arg(call, 0));
    // The mask leaves out the flags kept in the same word. An unknown mission answers 0, just like
    // a mission whose outcome is 0.
    return record ? record->state & 15 : 0;
}

uint32_t NativeSetMissionState(const SScriptNativeCall& call)
{
    const int32_t outcome = Arg(call, 1);
    // Only the low four bits are replaced: a state of 0x35 with outcome 2 becomes 0x32. An outcome
    // above 15 would spill into the other bits, so it is refused.
    if (MissionRecord* record = FindMission(Arg(call, 0)); record && outcome >= 0 && outcome <= 15)
        record->state = (record->state & ~15u) | uint32_t(outcome);
    return 0;
}

uint32_t NativeGetMissionExtra(const SScriptNativeCall& call)
{
    const MissionRecord* record = FindMission(Arg(call, 0));
    const int32_t k = Arg(call, 1);
    // -1 stands for an unknown mission, an index outside 0-3 and an extra value that
    // NativeSetMission filled in as not given.
    return record && k >= 0 && k <= 3 ? uint32_t(record->extra[k]) : uint32_t(-1);
}

// Whether some mission of the group (groups AND mask nonzero, or equal to value when `exact`) has the bit.
uint32_t AnyInGroup(uint32_t mask, uint32_t value, bool exact, uint32_t bit)
{
    for (const MissionRecord& record : GetCampaignState().missions) {
        const uint32_t in = record.groups & mask;
        // With mask 6 and value 2, groups 3 gives 2 and matches exactly; groups 6 gives 6, which
        // matches only the test for nonzero. An exact test with mask 0 and value 0 matches every
        // mission.
        if ((exact ? in == value : in != 0) && (record.state & bit))
            return 1;
    }
    return 0;
}

// Uses the same match as AnyInGroup, so a script that sets a group and then asks about it with the
// same mask reaches the same missions.
void SetInGroup(uint32_t mask, uint32_t value, bool exact, uint32_t bit, bool on)
{
    for (MissionRecord& record : GetCampaignState().missions) {
        const uint32_t in = record.groups & mask;
        if (exact ? in == value : in != 0)
            record.state = on ? record.state | bit : record.state & ~bit;
    }
}

// Reads mask, then value. The binding chooses the bit, so one body serves both the enabled and the
// visible flag.
template <uint32_t Bit> uint32_t NativeIsGroupExact(const SScriptNativeCall& call)
{
    return AnyInGroup(uint32_t(Arg(call, 0)), uint32_t(Arg(call, 1)), true, Bit);
}

// The 0 is only a filler: the value is not compared when the match is not exact.
template <uint32_t Bit> uint32_t NativeIsGroup(const SScriptNativeCall& call)
{
    return AnyInGroup(uint32_t(Arg(call, 0)), 0, false, Bit);
}

template <uint32_t Bit> uint32_t NativeIsMission(const SScriptNativeCall& call)
{
    const MissionRecord* record = FindMission(Arg(call, 0));
    // Answers the bit itself rather than 1, unlike the group tests, so a script should test for
    // nonzero.
    return record ? record->state & Bit : 0;
}

template <uint32_t Bit> uint32_t NativeSetGroup(const SScriptNativeCall& call)
{
    // The second argument is the switch here; the exact form has the value in that place and the
    // switch third.
    SetInGroup(uint32_t(Arg(call, 0)), 0, false, Bit, Arg(call, 1) != 0);
    return 0;
}

template <uint32_t Bit> uint32_t NativeSetGroupExact(const SScriptNativeCall& call)
{
    SetInGroup(uint32_t(Arg(call, 0)), uint32_t(Arg(call, 1)), true, Bit, Arg(call, 2) != 0);
    return 0;
}

template <uint32_t Bit> uint32_t NativeSetMissionBit(const SScriptNativeCall& call)
{
    // A missing second argument reads as 0 and clears the bit. An unknown mission is ignored.
    if (MissionRecord* record = FindMission(Arg(call, 0)))
        record->state = Arg(call, 1) ? record->state | Bit : record->state & ~Bit;
    return 0;
}

// mission, level, script, description, groups, longitude, latitude, value4, value5, value6, then `Extras`
// extra values; the others are -1.
template <uint32_t Extras> uint32_t NativeSetMission(const SScriptNativeCall& call)
{
    const int32_t mission = Arg(call, 0);
    const std::string level = Text(call, 1), script = Text(call, 2);
    // The level and script names become file names when the mission starts: they stay inside the data folders.
    auto usable = [](const std::string& name) { return name.empty() || player_natives::IsNameInsideFolder(name); };
    // The upper limit keeps a script from growing the list without bound, and the sign is tested
    // before the number is taken unsigned. Nothing has been stored yet when a call is refused.
    if (mission < 0 || uint32_t(mission) >= kMaxCampaignMissions || !usable(level) || !usable(script))
        return 0;
    CampaignState& state = GetCampaignState();
    // Setting mission 5 in an empty list makes six records, with 0 to 4 left at their defaults. An
    // existing list is never shortened.
    if (state.missions.size() < size_t(mission) + 1)
        state.missions.resize(size_t(mission) + 1);
    // The reference is taken after the resize, which may move the records.
    MissionRecord& record = state.missions[size_t(mission)];
    record.levelName = level.c_str();
    record.scriptName = script.c_str();
    record.description = Text(call, 3).c_str();
    // Setting a mission again clears its outcome and both flags, so a script has to enable it and
    // make it visible afterwards.
    record.state = 0;
    record.groups = uint32_t(Arg(call, 4));
    record.longitude = Arg(call, 5);
    record.latitude = Arg(call, 6);
    record.value4 = Arg(call, 7);
    record.value5 = Arg(call, 8);
    record.value6 = Arg(call, 9);
    // With Extras at 2, arguments 10 and 11 fill the first two values and the last two become -1.
    for (uint32_t k = 0; k < 4; ++k)
        record.extra[k] = k < Extras ? Arg(call, 10 + k) : -1;
    return 0;
}

// ---- campaign state --------------------------------------------------------------------------------------------

uint32_t NativeSetCampaignStage(const SScriptNativeCall& call)
{
    const int32_t stage = Arg(call, 0);
    // The stage stays within 0 to 255; other values leave the old stage in place.
    if (stage >= 0 && stage < 256)
        GetCampaignState().campaignStage = stage;
    return 0;
}

uint32_t NativeGetCampaignStage(const SScriptNativeCall&)
{
    return uint32_t(GetCampaignState().campaignStage);
}

// The first player of kind 1 answers, and later ones are not added to it. Without such a player
// the result is 0.
uint32_t NativeGetHumanOrbitMoney(const SScriptNativeCall&)
{
    for (CPlayer* player : GetSessionTables().players)
        if (player && player->kind == 1)
            return uint32_t(player->moneySentToOrbit);
    return 0;
}

uint32_t NativeCreateCampaignPlayer(const SScriptNativeCall& call)
{
    const int32_t slot = Arg(call, 0), race = Arg(call, 1), computer = Arg(call, 2);
    // The name argument is not used: a human side takes the profile's name.
    if (race >= 1 && race <= 3 && slot >= 0 && slot <= 14)
        CreatePlayer(slot, race, computer ? 16 : 0, computer == 0 ? 1 : 0, 1, nullptr);
    return 0;
}

uint32_t NativeOfferMissionChoice(const SScriptNativeCall& call)
{
    GetCampaignState().missionChoiceOffered = Arg(call, 0);
    return 0;
}

uint32_t NativeSetCampaignTimer(const SScriptNativeCall& call)
{
    const int32_t timer = Arg(call, 0);
    const uint32_t period = uint32_t(Arg(call, 1));
    // Period 0 switches the timer off through a value of its own, so a 0 is never stored as a
    // period.
    if (timer >= 0 && timer <= 7)
        GetCampaignState().timerPeriods[timer] = period == 0 ? kCampaignTimerOff : period;
    return 0;
}

uint32_t NativeCreatePlayerView(const SScriptNativeCall& call)
{
    const SessionTables& session = GetSessionTables();
    const int32_t slot = Arg(call, 0), world = Arg(call, 1);
    CPlayer* player = slot >= 0 && slot < 16 ? session.players[slot] : nullptr;
    // If the player or the world is missing, the view falls back to player 0 on world 1; without a
    // player 0 no view is created.
    if (WorldInSlot(world) && player)
        CreateGameView(player, world);
    else if (session.players[0])
        CreateGameView(session.players[0], 1);
    return 0;
}

// Both start calls come through here. Only world slot 0 sets the current mission, and it does so
// before the mission is looked up, so an unknown number is recorded although nothing starts.
void StartMissionChecked(int32_t worldSlot, int32_t mission, int32_t localPlayer)
{
    if (worldSlot < 0 || worldSlot > 3)
        return;
    if (worldSlot == 0)
        GetCampaignState().currentMission = mission;
    if (FindMission(mission))
        StartMissionOnWorld(worldSlot, mission, localPlayer);
}

uint32_t NativeStartMissionEx(const SScriptNativeCall& call)
{
    StartMissionChecked(Arg(call, 0), Arg(call, 1), Arg(call, 2));
    return 0;
}

// The short form, which passes -1 in place of the local player.
uint32_t NativeStartMission(const SScriptNativeCall& call)
{
    StartMissionChecked(Arg(call, 0), Arg(call, 1), -1);
    return 0;
}

uint32_t NativeGetCurrentMission(const SScriptNativeCall&)
{
    return uint32_t(GetCampaignState().currentMission);
}

uint32_t NativeSendScriptEvent(const SScriptNativeCall& call)
{
    CScriptObject* missions[4] = {};
    uint32_t count = 0;
    // The scripts found are packed together, so a place in the array is not a world slot. Four
    // places are enough, one for each world.
    for (CWorld* world : GetSessionTables().worlds)
        if (world && world->missionScript && world->missionScript->GetScript())
            missions[count++] = world->missionScript->GetScript();
    CallCampaignFunction(GetCampaignState().script, missions, count, Arg(call, 0), Arg(call, 1), Arg(call, 2),
                         Arg(call, 3), Arg(call, 4));
    return 0;
}

uint32_t NativeNotifyCampaign(const SScriptNativeCall& call)
{
    NotifyCampaign(Arg(call, 0), Arg(call, 1));
    return 0;
}

uint32_t NativeSelectUnit(const SScriptNativeCall& call)
{
    // A call without arguments gives handle 0. The object, its class and the game view are all
    // tested before the selection is touched.
    auto* object = ScriptHandles().ToObjectAs<CGameObject>(call.argCount > 0 ? call.args[0] : 0);
    CGameView* view = GetSessionTables().gameView;
    if (!object || !IsKindOf(object->GetClassId(), 0x101) || !view)
        return 0;
    if (Arg(call, 1)) {
        // The placement waiting for its click ends; the unit joins the selection of the world shown.
        view->ResetMode(0);
        view->AddToSelection(object, 1, view->currentWorld);
        view->OnSelectionChanged(1, 0, 0);
    } else {
        // Without the second argument the object is selected through the view's own reset, not
        // added to what is selected.
        view->ResetModeAndSelect(object);
    }
    return 0;
}

// The number is how a script reaches the function, so existing scripts depend on each pair staying
// as it is.
SCRIPT_NATIVE_BINDING(352, NativeGetAILevel);
SCRIPT_NATIVE_BINDING(353, NativeSetDayTime);
SCRIPT_NATIVE_BINDING(354, NativeEndGameWithVideo);
SCRIPT_NATIVE_BINDING(355, NativeGetAvailableWorlds);
SCRIPT_NATIVE_BINDING(356, NativeSetAvailableWorlds);
SCRIPT_NATIVE_BINDING(357, NativeShowMessage);
SCRIPT_NATIVE_BINDING(358, NativePlayVideo);
SCRIPT_NATIVE_BINDING(359, NativeNothing);
SCRIPT_NATIVE_BINDING(360, NativeNothing);
SCRIPT_NATIVE_BINDING(361, NativeMoveCameraInView);
SCRIPT_NATIVE_BINDING(362, NativeMoveCamera);
SCRIPT_NATIVE_BINDING(363, NativeSetCameraInView);
SCRIPT_NATIVE_BINDING(364, NativeSetCamera);
SCRIPT_NATIVE_BINDING(365, NativeRestoreViewCamera);
SCRIPT_NATIVE_BINDING(366, NativeStoreViewCamera);
SCRIPT_NATIVE_BINDING(367, NativeRestoreCamera);
SCRIPT_NATIVE_BINDING(368, NativeStoreCamera);
SCRIPT_NATIVE_BINDING(369, NativeGetMissionState);
SCRIPT_NATIVE_BINDING(370, NativeSetMissionState);
SCRIPT_NATIVE_BINDING(371, NativeSetCampaignStage);
SCRIPT_NATIVE_BINDING(372, NativeGetCampaignStage);
SCRIPT_NATIVE_BINDING(373, NativeGetHumanOrbitMoney);
SCRIPT_NATIVE_BINDING(374, NativeCreateCampaignPlayer);
SCRIPT_NATIVE_BINDING(375, NativeOfferMissionChoice);
SCRIPT_NATIVE_BINDING(376, NativeSetCampaignTimer);
SCRIPT_NATIVE_BINDING(377, NativeCreatePlayerView);
SCRIPT_NATIVE_BINDING(378, NativeStartMissionEx);
SCRIPT_NATIVE_BINDING(379, NativeStartMission);
SCRIPT_NATIVE_BINDING(380, NativeGetCurrentMission);
SCRIPT_NATIVE_BINDING(381, NativeGetMissionExtra);
SCRIPT_NATIVE_BINDING(382, NativeIsGroupExact<kMissionEnabled>);
SCRIPT_NATIVE_BINDING(383, NativeIsGroupExact<kMissionVisible>);
SCRIPT_NATIVE_BINDING(384, NativeIsGroup<kMissionEnabled>);
SCRIPT_NATIVE_BINDING(385, NativeIsGroup<kMissionVisible>);
SCRIPT_NATIVE_BINDING(386, NativeIsMission<kMissionEnabled>);
SCRIPT_NATIVE_BINDING(387, NativeIsMission<kMissionVisible>);
SCRIPT_NATIVE_BINDING(388, NativeSetGroup<kMissionEnabled>);
SCRIPT_NATIVE_BINDING(389, NativeSetGroupExact<kMissionEnabled>);
SCRIPT_NATIVE_BINDING(390, NativeSetGroup<kMissionVisible>);
SCRIPT_NATIVE_BINDING(391, NativeSetGroupExact<kMissionVisible>);
SCRIPT_NATIVE_BINDING(392, NativeSetMissionBit<kMissionEnabled>);
SCRIPT_NATIVE_BINDING(393, NativeSetMissionBit<kMissionVisible>);
// The five forms differ only in how many extra values are read, 0 to 4.
SCRIPT_NATIVE_BINDING(394, NativeSetMission<0>);
SCRIPT_NATIVE_BINDING(395, NativeSetMission<1>);
SCRIPT_NATIVE_BINDING(396, NativeSetMission<2>);
SCRIPT_NATIVE_BINDING(397, NativeSetMission<3>);
SCRIPT_NATIVE_BINDING(398, NativeSetMission<4>);
SCRIPT_NATIVE_BINDING(399, NativeGetGameClock);
SCRIPT_NATIVE_BINDING(898, NativeNotifyCampaign);
SCRIPT_NATIVE_BINDING(1135, NativeSendScriptEvent);
SCRIPT_NATIVE_BINDING(1230, NativeSelectUnit);

} // namespace
