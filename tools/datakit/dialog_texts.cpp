// The texts of the save and load dialog, the options dialog and the credits screen. The questions and errors of
// the save and load dialog take the one text noted beside them; the autosave line takes the minutes.
#include "foundation/language_file.h"

void AddDialogTexts(LanguagePairs& pairs)
{
    const std::pair<const char*, const char*> texts[] = {
        {"translateSaveLoadLoad", "Load"},
        {"translateSaveLoadSave", "Save"},
        {"translateSaveLoadCancel", "Cancel"},
        {"translateConsoleSaveMessage", "Game saved."},
        // The save's description, or the level's name.
        {"translateSaveLoadOverwriteMessage", "Overwrite \"%s\"?"},
        {"translateSaveLoadDeleteMessage", "Delete \"%s\"?"},
        {"translateSaveLoadWarningLandChanged", "The map %s has changed since this game was saved. Load it anyway?"},
        // The missing file's name.
        {"translateSaveLoadErrorMissingFileMessage", "This game cannot be loaded: %s is missing."},
        {"translateSaveLoadErrorVersionMessage", "This game was saved by a newer version and cannot be loaded."},
        // The file that could not be written.
        {"translateSaveLoadErrorSaveMessage", "The game could not be saved to %s."},
        {"translateSaveLoadNoFreeNumberMessage", "No free number is left for a new save. Overwrite or delete one."},
    };
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
