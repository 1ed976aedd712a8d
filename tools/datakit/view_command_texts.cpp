// The texts of the game view's own commands: speed and pause messages, the quick save line, the view's command
// buttons and the restart questions.
#include "foundation/language_file.h"

void AddViewCommandTexts(LanguagePairs& pairs)
{
    const LanguagePairs texts = {
        {"translateMessageSpeedUp", "Game speed increased"},
        {"translateMessageSpeedDown", "Game speed decreased"},
        {"translateMessageSpeedDefault", "Game speed back to normal"},
        {"translateNetMessagePauseLimitExeeded", "You have used all your pauses in this game"},
        {"translateConsoleQuickSaveMessage", "Quick save done"},
        {"translateCommandFormPlatoon", "Form platoon"},
        {"translateCommandFormPlatoonDescription", "Make a platoon of the selected units"},
        {"translateCommandGiveUnits", "Give units"},
        {"translateCommandGiveUnitsDescription", "Give the selected units to an ally"},
        {"translateRestartGameSingleMessage", "Restart the game?"},
        {"translateRestartMissionMessage", "Restart the mission?"},
        {"translateRestartBaseMessage", "Restart from the base?"},
    };
    pairs.insert(pairs.end(), texts.begin(), texts.end());
}
