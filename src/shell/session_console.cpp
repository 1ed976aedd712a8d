/*
 * Puts the session's save, load, clock and mission commands on the console and builds file names
 * from groups of the string table. Registration runs while the statics are initialised and ties
 * each entry name to a handler or to a variable here; other code reaches the variables through
 * accessors that return references, so both sides change the same integer. LoadResString makes the
 * path that LoadResStringV and LoadResStringF then look up in the global file system.
 */
#include "shell/session_console.h"

#include "foundation/console_entry.h"
#include "foundation/file_system.h"
#include "platform/resource.h"
#include "shell/campaign_services.h"
#include "shell/game_step.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstdio>
#include <string>

namespace {

int32_t useAutoSave = 1;
int32_t autoSaveTime = 5;
int32_t artefactRespawnDivide = 4;

int32_t ConsoleSaveGame(const char* text)
{
    // The width 259 in the scan leaves room for the terminator in each 260-byte buffer; a longer
    // word is cut there.
    char fileName[260] = {};
    char description[260] = {};
    // Two words: a file name and a description; blanks cannot be part of either on the console.
    if (!text || std::sscanf(text, "%259s %259s", fileName, description) != 2)
        return 0;
    return SaveGame(ConsoleSaveName(fileName).c_str(), description, 1);
}

int32_t ConsoleLoadGame(const char* text)
{
    std::string name = text ? text : "";
    // Outer blanks go but inner ones stay, so a file name with spaces can be loaded: "  a b "
    // gives first 2 and last 4, hence three characters, "a b". Blank text becomes an empty name.
    const size_t first = name.find_first_not_of(" \t");
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    return LoadGame(ConsoleSaveName(name.c_str()).c_str(), 1);
}

void ConsoleSetTime(int32_t t)
{
    SetTimeOfDay(t);
}

void ConsoleEndMission(int32_t on)
{
    CWorld* world = GetSessionTables().currentWorld;
    if (world && world->missionScript)
        world->missionScript->EnableEndMissionButton(on != 0);
}

// Formats a file name from a string-table format: only "%s" (the argument) and "%%" are taken, so that a
// format can never read arguments it was not given.
std::string FormatName(const std::string& format, const char* argument)
{
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            // Only the first "%s" takes the argument; a later one, or a lone "%", is copied as it
            // stands.
            if (format[i + 1] == 's' && !used) {
                out += argument ? argument : "";
                used = true;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

const bool sessionConsoleRegistered = RegisterSessionConsoleEntries();

} // namespace

int32_t& UseAutoSave()
{
    return useAutoSave;
}

int32_t& AutoSaveTime()
{
    return autoSaveTime;
}

int32_t& ArtefactRespawnDivide()
{
    return artefactRespawnDivide;
}

bool RegisterSessionConsoleEntries()
{
    return CConsoleEntry::InitCommandIntString("Game.SaveGame", &ConsoleSaveGame).Register() &&
           CConsoleEntry::InitCommandIntString("Game.LoadGame", &ConsoleLoadGame).Register() &&
           CConsoleEntry::InitCommandVoidInt("Game.SetTime", &ConsoleSetTime).SetRange(0, 255).Register() &&
           CConsoleEntry::InitIntVar("Game.UseAutoSave", &useAutoSave).SetDefault(1).Register() &&
           CConsoleEntry::InitIntVar("Game.AutoSaveTime", &autoSaveTime).SetDefault(5).Register() &&
           CConsoleEntry::InitCommandVoidInt("World.EndMission", &ConsoleEndMission).Register();
}

CString LoadResString(int32_t id, const char* format, const char* argument)
{
    // The group's folder sits at the id with its low byte cleared: 6914 (0x1B02) takes its folder
    // from string 6912 (0x1B00).
    std::string folder = plat::LoadString(uint32_t(id) & ~0xFFu);
    std::string pattern = format && *format ? std::string(format) : plat::LoadString(uint32_t(id));
    std::string name = FormatName(pattern, argument);
    if (folder.empty())
        return CString(name.c_str());
    // Without a pattern the folder itself is the answer, with no backslash after it.
    if (pattern.empty())
        return CString(folder.c_str());
    return CString((folder + "\\" + name).c_str());
}

plat::Guid LoadResStringV(int32_t id, const char* format, const char* argument)
{
    CFileEntry entry;
    CString name = LoadResString(id, format, argument);
    if (!CFileSystem::Global().FindFile(name.c_str(), entry))
        return plat::Guid{};
    // A file that exists but carries no GUID also answers the null GUID.
    return entry.guid.value_or(plat::Guid{});
}

uint64_t LoadResStringF(int32_t id, const char* format, const char* argument)
{
    return CFileSystem::Global().GetEntryInfo(LoadResString(id, format, argument).c_str());
}
