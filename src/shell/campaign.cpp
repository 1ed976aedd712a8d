/*
 * Runs a campaign: loads its script, drives it each tick, starts its missions on worlds and ends
 * them. StartCampaign empties the session, loads the script and enters campaign mode; from then on
 * CampaignTick runs the script, its timers, a waiting mission start and last a waiting world
 * switch. Requests from scripts and the console only set fields of the shared CampaignState, and
 * the tick acts on them at a fixed point. StartMissionOnWorld loads a level and hands the
 * mission's script instance to the new world.
 */
#include "foundation/array.h"
#include "foundation/console_entry.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "scene/startup_services.h"
#include "script/campaign_calls.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/campaign_services.h"
#include "shell/game_start.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/loading_progress.h"
#include "shell/mission_file.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

// Ships a side's money to orbit before a world switch; only human sides do.
namespace {

constexpr uint32_t kFunctionStartMission = 0;
constexpr uint32_t kFunctionMissionEnded = 1;
constexpr uint32_t kFunctionNotify = 2;
// The first of eight consecutive function numbers: timer k calls function 3 + k, so 3 to 10 belong
// to timers.
constexpr uint32_t kFunctionTimer0 = 3;
// Campaign and mission instances carry this in their second data word.
constexpr uint32_t kCampaignDataWord1 = 65536;
// The string-table format of a mission's level file ("%s.mis" in the folder "Levels").
constexpr int32_t kMissionNameFormatId = 4866;
// A campaign mission keeps every resource of its level.
constexpr int32_t kWholeMission = 15;

bool RegisterCampaignConsoleEntries()
{
    CampaignState& state = GetCampaignState();
    return CConsoleEntry::InitIntVar("AI.StartMission", &state.startRequest).Register() &&
           CConsoleEntry::InitDwordVar("AI.AvailableWorlds", &state.availableWorlds).SetRange(0u, 15u).Register() &&
           CConsoleEntry::InitIntVar("AI.Level", &state.aiLevel).SetRange(0, 2).Register() &&
           CConsoleEntry::InitIntVar("AI.AllMissions", &state.allMissions).SetRange(0, 1).Register();
}

// Exists for its initializer, which registers the console variables during static initialization.
const bool registered = RegisterCampaignConsoleEntries();

std::string ScriptFileName(const char* name)
{
    return std::string(kCampaignScriptFolder) + (name ? name : "") + ".eco";
}

// A new instance of the named campaign or mission script, without owner; none when it does not load.
CScriptObject* CreateScriptInstance(const char* name)
{
    CScriptModule* module = CScriptModule::Load(ScriptFileName(name).c_str());
    if (!module)
        return nullptr;
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    if (instance)
        instance->SetDataWord1(kCampaignDataWord1);
    // Gives back the reference taken by Load, whether or not an instance was made.
    module->Release();
    return instance;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

void WorldSwitch()
{
    CampaignState& state = GetCampaignState();
    SessionTables& session = GetSessionTables();
    // The request is copied and cleared before any script runs, so a new switch requested during
    // this one survives for a later tick.
    const int32_t sendMoney = state.switchSendsMoney;
    state.switchRequested = 0;
    state.switchSendsMoney = 0;
    state.slotMissions[0] = -1;
    if (CountSessionWorlds() <= 1) {
        // The campaign's last world ends: the interface leaves the game at its next tick.
        ShowFinalMessage(nullptr);
        return;
    }
    CWorld* ending = session.worlds[0];
    // Without the ending mission's world there is neither its event nor its result: the switch ends here.
    if (!ending)
        return;
    // Money is sent while the ending world still stands and before the mission's end event.
    if (sendMoney)
        for (CPlayer* player : session.players)
            if (player)
                player->SendMoneyToOrbit();
    int32_t result = 0;
    if (CMissionScript* mission = ending->missionScript) {
        mission->OnMissionEnd();
        // Read after OnMissionEnd, so a result set by that event counts. A world without a mission
        // script ends with 0.
        result = mission->result;
    }
    state.lastMissionResult = result;
    BuildPlayerRecordList(result, -1);
    RemoveWorld(ending, 0);
    // The campaign script hears of the end only once the world is removed, so whatever it does in
    // reply no longer meets the old world.
    if (state.script)
        state.script->CallFunction2(kFunctionMissionEnded, uint32_t(state.currentMission), uint32_t(result));
    state.checkpointDue = 1;
    if (!session.playerRecords.empty() && session.gameView)
        session.gameView->RequestResults();
}

} // namespace

int32_t StartCampaign(const char* name)
{
    SessionChange change; // the ticks start once the campaign stands and its start is saved
    SessionTables& session = GetSessionTables();
    session.loadingSaveVersion = 0;
    // A running game is left before its session is emptied.
    if (session.gameMode != kModeNoGame) {
        EnterGameMode(kModeNoGame);
        session.gameMode = kModeNoGame;
    }
    EmptySession();
    ResetGameStartValues();

    CFileEntry entry;
    // Only a script file that carries a title gets the loading window and the campaign loading
    // mark.
    if (CFileSystem::Global().FindFile(ScriptFileName(name), entry) && !entry.title.empty()) {
        OpenLoadingWindow(entry.title.c_str());
        session.loadingCampaign = 1;
    }
    // The script already runs its first step in here, before campaign mode is entered.
    LoadCampaignScript(name);
    SetGameRate(20);
    EnterGameMode(kModeCampaign);
    session.gameMode = kModeCampaign;
    // Last, so the saved start includes the loaded script and the campaign mode.
    SaveStartOfGame();
    return 1;
}

int32_t LoadCampaignScript(const char* name)
{
    CampaignState& state = GetCampaignState();
    for (int32_t& mission : state.slotMissions)
        mission = -1;
    state.currentMission = -1;
    for (uint32_t& period : state.timerPeriods)
        period = kCampaignTimerOff;
    state.missionChoiceOffered = 0;
    // -1 stands for no request, because mission 0 can be requested.
    state.startRequest = -1;
    state.availableWorlds = 0;
    state.switchRequested = 0;
    state.switchSendsMoney = 0;
    state.checkpointDue = 0;
    state.aiLevel = 1;
    // A script still held from before would be lost behind the new one.
    CScriptObject::Destroy(std::exchange(state.script, nullptr));
    if (CScriptObject* instance = CreateScriptInstance(name)) {
        // Stored before the first run, so calls the script makes back into this code, such as
        // NotifyCampaign, find it.
        state.script = instance;
        instance->RunState();
    }
    return 1;
}

void ListCampaignScripts(const char* prefix, const char* exclusionPrefix, CStringArray& names, CStringArray& titles,
                         CStringArray& descriptions)
{
    CFileSystem& files = CFileSystem::Global();
    const std::string folder = kCampaignScriptFolder;
    const std::string start = prefix ? prefix : "";
    const std::string excluded = exclusionPrefix ? exclusionPrefix : "";
    // An exclusion equal to the prefix, ignoring case, would reject every match, so it is ignored.
    const bool exclude = !excluded.empty() && strcasecmp(excluded.c_str(), start.c_str()) != 0;

    std::string match;
    const int handle = files.FindFirst(folder + start + "*.eco", match);
    if (handle < 0)
        return;
    // One sort key per list entry. Names already in the lists get key 0 and so stay ahead of what
    // is added here.
    std::vector<uint64_t> keys(size_t(names.GetSize()), 0);
    do {
        std::string name = StartsWithNoCase(match, folder) ? match.substr(folder.size()) : match;
        if (size_t dot = name.rfind('.'); dot != std::string::npos)
            name.resize(dot);
        // In a do-while loop this jumps to the condition, so the search still advances to the next
        // file.
        if (exclude && StartsWithNoCase(name, excluded))
            continue;
        std::string title, description;
        CFileEntry entry;
        if (files.FindFile(match, entry) && !entry.title.empty()) {
            title = entry.title;
            CString translated;
            // The title doubles as a translation key: "Alpha" looks up "AlphaDescription". Without
            // a translation the description stays empty but is still inserted, keeping the three
            // lists aligned.
            if (TryTranslate(translated, (title + "Description").c_str()))
                description = translated.c_str();
        } else {
            // An untitled script in a subfolder shows the folder's name, "Alpha\main" becoming
            // "Alpha"; a name without a backslash is used whole.
            title = name.substr(0, name.find('\\'));
        }
        const uint64_t key = files.GetEntryInfo(match);
        int32_t at = 0;
        // Keeps the lists in ascending key order, equal keys in the order found: with keys 0, 5, 9
        // a new 5 goes in at index 2.
        while (size_t(at) < keys.size() && keys[size_t(at)] <= key)
            ++at;
        keys.insert(keys.begin() + at, key);
        names.InsertAt(at, CString(name.c_str()));
        titles.InsertAt(at, CString(title.c_str()));
        descriptions.InsertAt(at, CString(description.c_str()));
    } while (files.FindNext(handle, match) == 0);
    files.FindClose(handle);
}

void CampaignTick(uint32_t)
{
    CampaignState& state = GetCampaignState();
    if (state.script) {
        state.script->RunState();
        // Taken once, so all eight timers are judged against the same tick.
        const uint32_t clock = GetSessionTables().tickCounter;
        // A script may end the campaign from any of its calls: the instance is looked up again before each.
        for (uint32_t k = 0; k < 8 && state.script; ++k)
            if (IsScriptTimerDue(clock, int32_t(state.timerPeriods[k])))
                state.script->CallFunction(kFunctionTimer0 + k);
        // Comes after the timers, so a mission requested by a timer function starts in the same
        // tick.
        if (state.script && state.startRequest >= 0) {
            state.script->CallFunction1(kFunctionStartMission, uint32_t(state.startRequest));
            state.startRequest = -1;
            state.checkpointDue = 1;
        }
    }
    // Last and outside the script test: a switch requested by a call above is done in this tick,
    // after that call has returned, and it also works without a campaign script.
    if (state.switchRequested)
        WorldSwitch();
}

void StartMissionOnWorld(int32_t worldSlot, int32_t mission, int32_t localPlayer)
{
    CampaignState& state = GetCampaignState();
    const MissionRecord* record = FindMission(mission);
    if (!record || record->scriptName.IsEmpty() || worldSlot < 0 || worldSlot > 3)
        return;
    // Copies, so nothing below reads through the record pointer while scripts and levels are
    // loading.
    const CString scriptName = record->scriptName;
    const CString levelName = record->levelName;
    // The instance has no owner yet. Each way out from here must either pass it to the world's
    // mission script or destroy it.
    CScriptObject* instance = CreateScriptInstance(scriptName.c_str());
    // Set before loading, so code that runs during the load can already see which mission the slot
    // holds.
    state.slotMissions[worldSlot] = mission;
    const plat::Guid guid = LoadResStringV(kMissionNameFormatId, nullptr, levelName.c_str());
    if (!LoadMission(guid, kWholeMission, 0, worldSlot, localPlayer)) {
        CScriptObject::Destroy(instance);
        return;
    }
    CWorld* world = GetSessionTables().worlds[worldSlot];
    if (world && world->missionScript)
        world->missionScript->TakeScript(instance);
    else
        CScriptObject::Destroy(instance);
}

void RequestWorldSwitch(int32_t sendMoney)
{
    CampaignState& state = GetCampaignState();
    // Only notes the request. A mission script can therefore ask for its own end without its world
    // being removed beneath it.
    state.switchRequested = 1;
    state.switchSendsMoney = sendMoney;
}

void RequestEndMission()
{
    RequestWorldSwitch(1);
}

void SetStartMission(int32_t mission)
{
    CampaignState& state = GetCampaignState();
    state.missionChoiceOffered = 0;
    // A negative number withdraws a request that is still waiting, since the tick acts only on 0
    // and above.
    state.startRequest = mission;
}

void NotifyCampaign(int32_t a, int32_t b)
{
    // Unlike the requests, this calls the script at once, with the current mission number first;
    // without a script the notice is dropped.
    CampaignState& state = GetCampaignState();
    if (state.script)
        state.script->CallFunction3(kFunctionNotify, uint32_t(state.currentMission), uint32_t(a), uint32_t(b));
}

CString GetMissionScriptTitle(const MissionRecord& record)
{
    CFileEntry entry;
    // A missing script file gives an empty title, as does a file that carries none.
    if (!CFileSystem::Global().FindFile(ScriptFileName(record.scriptName.c_str()), entry))
        return CString();
    return CString(entry.title.c_str());
}
