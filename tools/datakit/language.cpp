// The language file "Language\English.lan" with every text key the game program names (the setup program's own
// texts are in "Language\Setup.lan"); a test checks the program's keys against the two.
#include "datakit.h"

#include "dialogs/key_names.h"
#include "dialogs/shortcut_table.h"
#include "foundation/language_file.h"

#include <cctype>
#include <cstring>

void AddViewCommandTexts(LanguagePairs& pairs); // view_command_texts.cpp
void AddPanelTexts(LanguagePairs& pairs);
namespace datakit {
void AddFrontEndTexts(LanguagePairs& pairs);
void AddTypeNameTexts(LanguagePairs& pairs); // language_type_names.cpp
} // namespace datakit
void AddHudTexts(LanguagePairs& pairs);
void AddDialogTexts(LanguagePairs& pairs);             // dialog_texts.cpp
void AddResultsTexts(LanguagePairs& pairs);            // results_screen.cpp
void AddBuildingCommandTexts(LanguagePairs& pairs);    // building_command_texts.cpp
void AddPanelTabTexts(LanguagePairs& pairs);           // language_panel_tabs.cpp
void AddListWindowTexts(LanguagePairs& pairs);         // language_list_window.cpp
void AddResearchTexts(LanguagePairs& pairs);           // research_records.cpp
void AddDesignerTexts(LanguagePairs& pairs);           // language_designer.cpp
void AddDesignerStatisticsTexts(LanguagePairs& pairs); // language_designer.cpp
void AddDesignerPartTexts(LanguagePairs& pairs);       // designer_parts.cpp
void AddEditorPanelTexts(LanguagePairs& pairs);        // language_editor_panel.cpp
void AddGameDialogTexts(LanguagePairs& pairs);         // language_game_dialogs.cpp
void AddBattlefieldTexts(LanguagePairs& pairs);        // language_battlefield.cpp
void AddCampaignMissionTexts(LanguagePairs& pairs);    // language_campaign_missions.cpp
void AddUnitScriptTexts(LanguagePairs& pairs);         // unit_scripts.cpp

namespace {

// "CameraZoomIn" -> "Camera zoom in", "BuildSDIDefence" -> "Build SDI defence", "CreateGroup10" -> "Create group 10".
std::string LanguageWords(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        const bool prevLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
        const bool prevDigit = i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]));
        const bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
        const bool prevUpper = i > 0 && std::isupper(static_cast<unsigned char>(name[i - 1]));
        if (i > 0 && ((upper && (prevLower || prevDigit || (prevUpper && nextLower))) || (digit && !prevDigit)))
            out += ' ';
        // Words after the first are lower case, unless they are acronyms.
        const bool acronym = upper && ((i + 1 < name.size() && std::isupper(static_cast<unsigned char>(name[i + 1]))) ||
                                       (prevUpper && !nextLower));
        out += (i > 0 && upper && !acronym) ? char(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return out;
}

// The shortcut rows' names, as the key list shows them.
void AddShortcutTexts(LanguagePairs& pairs)
{
    const char prefix[] = "translateShortcut";
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutRow* entry = GetShortcutRow(row);
        if (!entry || !entry->textKey || std::strncmp(entry->textKey, prefix, sizeof prefix - 1) != 0)
            continue;
        std::string words = LanguageWords(entry->textKey + sizeof prefix - 1);
        // The key's own word is misspelt; the player reads the right one.
        if (const size_t at = words.find("headquater"); at != std::string::npos)
            words.replace(at, 10, "headquarters");
        pairs.emplace_back(entry->textKey, words);
    }
}

// The keys' names as the Keyboard page shows them: the name after "translateKey", or, where that name is the
// input system's own word ("LMENU", "PRIOR"), the one printed on the key. They stay short: the page's key column
// is narrow and a binding shows two names.
void AddKeyTexts(LanguagePairs& pairs)
{
    static constexpr struct
    {
        const char* name;
        const char* shown;
    } kShownNames[] = {
        {"ESCAPE", "Esc"},
        {"MINUS", "-"},
        {"EQUALS", "="},
        {"BACK", "Backspace"},
        {"TAB", "Tab"},
        {"LBRACKET", "["},
        {"RBRACKET", "]"},
        {"RETURN", "Enter"},
        {"LCONTROL", "Ctrl"},
        {"SEMICOLON", ";"},
        {"APOSTROPHE", "'"},
        {"GRAVE", "`"},
        {"LSHIFT", "Shift"},
        {"BACKSLASH", "\\"},
        {"COMMA", ","},
        {"PERIOD", "."},
        {"SLASH", "/"},
        {"RSHIFT", "Right Shift"},
        {"MULTIPLY", "Num *"},
        {"LMENU", "Alt"},
        {"SPACE", "Space"},
        {"CAPITAL", "Caps Lock"},
        {"NUMLOCK", "Num Lock"},
        {"SCROLL", "Scroll Lock"},
        {"NUMPAD7", "Num 7"},
        {"NUMPAD8", "Num 8"},
        {"NUMPAD9", "Num 9"},
        {"SUBTRACT", "Num -"},
        {"NUMPAD4", "Num 4"},
        {"NUMPAD5", "Num 5"},
        {"NUMPAD6", "Num 6"},
        {"ADD", "Num +"},
        {"NUMPAD1", "Num 1"},
        {"NUMPAD2", "Num 2"},
        {"NUMPAD3", "Num 3"},
        {"NUMPAD0", "Num 0"},
        {"DECIMAL", "Num ."},
        {"NUMPADEQUALS", "Num ="},
        {"NUMPADENTER", "Num Enter"},
        {"RCONTROL", "Right Ctrl"},
        {"NUMPADCOMMA", "Num ,"},
        {"DIVIDE", "Num /"},
        {"SYSRQ", "Print"},
        {"RMENU", "Alt Gr"},
        {"HOME", "Home"},
        {"UP", "Up"},
        {"PRIOR", "Page Up"},
        {"LEFT", "Left"},
        {"RIGHT", "Right"},
        {"END", "End"},
        {"DOWN", "Down"},
        {"NEXT", "Page Down"},
        {"INSERT", "Insert"},
        {"DELETE", "Delete"},
        {"LWIN", "Left Win"},
        {"RWIN", "Right Win"},
        {"APPS", "Menu"},
    };
    const char prefix[] = "translateKey";
    for (int32_t i = 0; i < kKeyNameCount; ++i) {
        const char* key = FindKeyName(KeyNameCode(i));
        const char* name = key + sizeof prefix - 1;
        for (const auto& shown : kShownNames)
            if (std::strcmp(shown.name, name) == 0)
                name = shown.shown;
        pairs.emplace_back(key, name);
    }
}

bool WriteLanguage(const datakit::Context& ctx, std::string& error)
{
    LanguagePairs pairs = {
        {"translateLoading", "Loading..."},
        {"translateAutosaveName", "Autosave"},
        {"translateAutosaveMessage", "Game saved"},
        {"translateQuickSaveNamePrefix", "Quick save "},
        {"translateEliminatedMessage", "<%0> has been eliminated"},
        {"translateVictoryMessage", "Victory! You have won."},
        {"translateDefeatMessage", "Defeat. You have lost."},
        {"translateInterfaceStandardButtons", "OK;Cancel;Yes;No;Retry;Abort;Ignore"},
        {"translateMenuGameMain", "Game"},
        {"translateMenuLoad", "Load"},
        {"translateMenuSave", "Save"},
        {"translateMenuGameRestart", "Restart"},
        {"translateMenuGameAlliance", "Alliances"},
        {"translateMenuGameVideo", "Videos"},
        {"translateMenuGameGoals", "Mission goals"},
        {"translateMenuOptions", "Options"},
        {"translateMenuEnd", "End"},
        // The map editor's menu.
        {"translateMenuEditorMain", "Map"},
        {"translateMenuEditorNew", "New"},
        {"translateMenuOpen", "Open"},
        {"translateMenuEditorSaveAs", "Save as"},
        {"translateMenuEditorProperties", "Properties"},
        // The briefing mission's pages, goals and console lines.
        {"translateBriefingWelcome", "Commander, welcome to the valley."},
        {"translateBriefingOrders", "Scouts report enemy columns near <%0>. Hold it for <%1> minutes."},
        {"translateGoalScout", "Scout the valley"},
        {"translateGoalHold", "Hold the crossing for <%0> minutes"},
        {"translateGoalReturn", "Return to <%0>"},
        {"translateBriefingSignal",
         "The signal for the relief column: "
         "REDREDGREENREDGREENGREENREDREDGREENREDGREENGREENREDREDGREENREDGREENGREENREDREDGREENREDGREENGREENREDRED"
         "GREENREDGREENGREENREDREDGREENREDGREENGREENREDREDGREENREDGREENGREENREDREDGREENREDGREENGREENREDREDGREEN"
         "REDGREENGREENREDREDGREENREDGREENGREENREDREDGREENREDGREENGREEN, sent until it is answered."},
        {"translateGoalSilent", ""},
        {"translateConsoleTimeLeft", "<%0>: <%1> minutes left"},
        {"translateConsoleHeldOut", "The crossing is held."},
        // The console, saved games and the video screen.
        {"translateUnknownCommand", "Unknown command"},
        // The game view: network messages, default side names and the temperature.
        {"translateNetMessagePauseOn", "%s paused the game"},
        {"translateNetMessageSpeedUp", "%s made the game faster"},
        {"translateNetMessageSpeedDown", "%s made the game slower"},
        {"translateNetMessageSpeedDefault", "%s set the game to normal speed"},
        {"translateNetworkPlayerXHasLeft", "%s has left the game"},
        // The network session: its closing window, the wait line and the chat line's recipients.
        {"translateWaitForClosingNetworkSubsystem", "Closing the network game..."},
        {"translateHostMigration", "The host has left: another player takes over the game..."},
        {"translateWaitingForPlayer_s_i", "Waiting for <%0><%1><*> (<%2> s)"},
        {"translateWaitingForInitialisation_i", "Waiting for the other players (<%0> s)"},
        {"translateChatToAll", "To all:"},
        {"translateChatToAllies", "To allies:"},
        {"translateChatToNeutral", "To neutral players:"},
        {"translateChatToUser", "To %s:"},
        {"translatePlayerNameAUR", datakit::RaceName(1)},
        {"translatePlayerNameKOR", datakit::RaceName(2)},
        {"translatePlayerNameSEL", datakit::RaceName(3)},
        {"translateTemperatureFormat", "%d C"},
        {"translateEndMissionNamePrefix", "End of mission: "},
        // The values come unpadded, so a clock-like "3:6" would mislead: the units are named.
        {"translateSaveLoadMinSecFormat", "<%0> min <%1> s"},
        {"translateSaveLoadHourMinSecFormat", "<%0> h <%1> min <%2> s"},
        {"translatePlayVideo", "Play"},
        {"translateStopVideo", "Stop"},
        {"translateCloseVideo", "Close"},
        // Commands of buildings and transporters.
        {"translateBuildingAutodestructionProgress", "Self-destruction in %d s"},
        {"translateCommandAttackDescription", "Attack the target"},
        {"translateCommandAutodestructionCancelDescription", "Cancel the self-destruction"},
        {"translateCommandGetMoneyToTransporter", "Load money"},
        {"translateCommandPutMoneyFromTransporter", "Unload money"},
        {"translateCommandUnloadTransporter", "Unload"},
        {"translateCommandMoveToBase", "Fly to the base"},
        {"translateCommandMoveToBaseAUR", "Fly to " + datakit::RaceName(1)},
        {"translateCommandMoveToBaseKOR", "Fly to " + datakit::RaceName(2)},
        {"translateCommandMoveToBaseSEL", "Fly to " + datakit::RaceName(3)},
        {"translateCommandMoveToMission", "Fly to mission"},
        // Keyboard shortcuts and the player screens.
        {"translateShortcutKeyPrefix", "Key:"},
        {"translateKeyNone", "(press a key)"},
        {"translateResetOptions", "Default keys"},
        {"translatePlayerNameExtensionAUR", "AUR"},
        {"translatePlayerNameExtensionKOR", "KOR"},
        {"translatePlayerNameExtensionSEL", "SEL"},
        {"translatePlayerNameExtensionSkirmishNetwork", "Skirmish"},
        {"translatePlayerMenuPlayersList", "Players"},
        {"translatePlayerMenuNewPlayer", "New player"},
        {"translatePlayerMenuEnterTheGame", "Enter the game"},
        {"translatePlayerMenuDeletePlayer", "Delete"}, // also the save and load dialogs' button
        {"translatePlayerMenuBack", "Back"},
        {"translatePlayerDeletionQuestion", "Delete this player and all the player's saved games?"},
        {"translateInvalidCharactersInName", "The name may not begin with #, $, % or @ nor hold a <."},
    };
    AddShortcutTexts(pairs);
    AddKeyTexts(pairs);
    datakit::AddGameSetupTexts(pairs);
    datakit::AddNetJoinTexts(pairs);
    datakit::AddNetSetupExchangeTexts(pairs);
    datakit::AddOnlineTexts(pairs);
    datakit::AddOnlineConnectionTexts(pairs);
    datakit::AddOnlineScreenTexts(pairs);
    datakit::AddLevelNameTexts(pairs);
    AddViewCommandTexts(pairs);
    AddPanelTexts(pairs);
    datakit::AddFrontEndTexts(pairs);
    AddHudTexts(pairs);
    AddDialogTexts(pairs);
    AddResultsTexts(pairs);
    AddBuildingCommandTexts(pairs);
    AddPanelTabTexts(pairs);
    AddListWindowTexts(pairs);
    AddGameDialogTexts(pairs);
    AddResearchTexts(pairs);
    AddDesignerTexts(pairs);
    AddDesignerStatisticsTexts(pairs);
    AddDesignerPartTexts(pairs);
    AddEditorPanelTexts(pairs);
    datakit::AddTypeNameTexts(pairs);
    AddBattlefieldTexts(pairs);
    AddCampaignMissionTexts(pairs);
    AddUnitScriptTexts(pairs);
    return datakit::WriteDataFile(ctx, "Language\\English.lan", WriteLanguageFile(pairs), error);
}

} // namespace

std::string datakit::RaceName(int race)
{
    // The names the race files' records carry ("AurelianSample...", "KORRover"): a player who chose one of them
    // in a menu meets the same word on every later screen.
    static const char* const kNames[] = {"Aurelian", "Korvan", "Selenite"};
    return race >= 1 && race <= 3 ? kNames[race - 1] : "";
}

DATAKIT_STEP("language", 10, WriteLanguage);
