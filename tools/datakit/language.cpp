// The language file "Language\English.lan" with the texts the program shows so far.
#include "datakit.h"

#include "foundation/language_file.h"

namespace {

bool WriteLanguage(const datakit::Context& ctx, std::string& error)
{
    const LanguagePairs pairs = {
        {"translateLoading", "Loading..."},
        {"translateAutosaveName", "Autosave"},
        {"translateAutosaveMessage", "Game saved"},
        {"translateQuickSaveNamePrefix", "Quick save "},
        {"translateEliminatedMessage", "<%0> has been eliminated"},
        {"translateVictoryMessage", "Victory! The mission is accomplished."},
        {"translateDefeatMessage", "Defeat. The mission has failed."},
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
        // The briefing mission's pages, goals and console lines.
        {"translateBriefingWelcome", "Commander, welcome to the valley."},
        {"translateBriefingOrders", "Scouts report enemy columns near <%0>. Hold it for <%1> minutes."},
        {"translateGoalScout", "Scout the valley"},
        {"translateGoalHold", "Hold the crossing for <%0> minutes"},
        {"translateGoalReturn", "Return to <%0>"},
        {"translateConsoleTimeLeft", "<%0>: <%1> minutes left"},
        {"translateConsoleHeldOut", "The crossing is held."},
    };
    return datakit::WriteDataFile(ctx, "Language\\English.lan", WriteLanguageFile(pairs), error);
}

} // namespace

DATAKIT_STEP("language", 10, WriteLanguage);
