// Saved games: one file holding the whole session behind a header that the load dialog reads alone. The file
// names are numbers in the profile's folder; a few numbers are kept for the special saves (quick saves, the
// autosave, the start-of-game save and the copies kept with each save).
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <array>
#include <cstdint>
#include <vector>

class CArchive;
class CStream;

constexpr int32_t kQuickSaveFirst = 20000;
constexpr int32_t kQuickSaveSlots = 4;
constexpr int32_t kEndOfMissionSaveBase = 40000;
constexpr int32_t kAutosaveNumber = 99999;
constexpr int32_t kCompanionSaveBase = 100000;
constexpr int32_t kStartOfGameSave = 999999;
// The string whose text from its last dot on is the saves' extension.
constexpr int32_t kSaveExtensionId = 6914;

// Results of ReadSaveHeader.
enum : int32_t {
    kSaveHeaderOk = 0,
    kSaveHeaderOtherLevel = 1, // a level file exists but has another GUID (the save still loads)
    kSaveHeaderTooNew = 2,
    kSaveHeaderLevelMissing = 3,
};

// Session values kept in saved games and set at every game start.
int32_t& ResourcesPerContainer(); // "building.resourcesPerContainer"
int32_t& MoneyPerContainer();     // "building.moneyPerContainer"

// What ReadSaveHeader found.
struct SaveHeader
{
    uint32_t tag = 0;
    CString description;
    uint16_t savedAt[8] = {}; // year, month, day of week, day, hour, minute, second, milliseconds
    CString title;
    uint32_t playTime = 0xFFFFFFFFu;
    plat::Guid terrainGuid;
    uint32_t playerCount = 0;
    uint32_t worldCount = 0;
    std::vector<CString> levelNames;
    std::vector<plat::Guid> levelGuids;
    std::vector<std::array<int32_t, 4>> rects;
};

// "<profile folder>\<number, six digits><extension>".
CString MakeSaveFileName(int32_t number);
// The file that a name typed on the console ("Game.SaveGame", "Game.LoadGame") stands for: a number, with or
// without the saves' extension, is that save in the profile's folder; any other name without a folder lies in
// the profile's folder too; a name with a folder is taken as it stands.
CString ConsoleSaveName(const char* typed);
// The number of a save's file name (the text after the last backslash up to its last dot); -1 when none.
int32_t GetSaveNumber(const char* fileName);
// The translated name of the world that a save shows, and its play time in ticks when it is world 0 (else
// 0xFFFFFFFF); an empty title without a world.
void GetDefaultSaveDescription(CString& title, uint32_t& playTime);
// The title followed by the play time ("translateSaveLoadMinSecFormat" below an hour, else
// "translateSaveLoadHourMinSecFormat"; 20 ticks a second).
CString MakeTitleWithPlayTime();
CString FormatPlayTime(uint32_t ticks);

void WriteSaveHeader(CStream& stream, const char* description);
// Reads the header; rectangles are appended to the header's list. A header that ends early leaves the
// stream's state set (the caller tests it).
int32_t ReadSaveHeader(CStream& stream, SaveHeader& header);

// Items after the header: mode, session values, campaign, worlds, players, clock, bounds, full-update request,
// game view, minimap and interface state. Answers whether everything was written.
bool WriteSessionBody(CArchive& archive);
// A hash of everything a save holds of the running session (the body written to memory), for tests (the lockstep
// compares no state between machines: its turns carry commands only).
uint64_t HashSessionState();
// A hash of the game's play alone, for tests that compare a game with itself across a save and a load: the clock,
// every side's money, counters, lists and research and its computer player's switches, and every map object's
// class, type, position, orientation and condition. Unlike the saved form it leaves out what drawing moves (the
// objects' animation phases advance with every frame drawn, paused or not) and the shared random generator,
// which a save does not keep.
uint64_t HashPlayState();

// 1 only when the file was written completely and put in place; a failed save leaves an older file of that
// name as it was and says why on the console. A successful save removes the temporaries that saves of its
// name cut off by the end of their process left behind.
int32_t SaveGame(const char* fileName, const char* description, int32_t keep);
// 1 when the game was loaded. A refused or damaged save answers 0, says why on the console and leaves the
// running game as it was: a game that was torn down for the load is read back from a copy kept in memory
// (the session is left empty in game mode 4 only when that copy cannot be read either).
int32_t LoadGame(const char* fileName, int32_t keep);
int32_t DeleteSavedGame(const char* fileName);
// 0 to 3 as ReadSaveHeader; a file that cannot be opened gives its name as description and 3.
int32_t ReadSaveInfo(const char* fileName, CString& description);
int32_t ReadSaveTime(const char* fileName, uint16_t out[8]);
// Reads the header of a save without loading it: 0 loadable; 1 a level it needs has changed since (name: the
// level); 2 made by a newer program; 3 the save, a level it needs or its header is missing (name: what is
// missing).
int32_t CheckSaveFile(const char* fileName, CString& name);

// Writes the game to memory on the tick that runs it; the file is compressed and written on a thread of its own
// and registered by FinishPendingSave.
void Autosave();
// The next tick saves: readies what the autosave's process copy uses, for up to two ticks at this many ticks a
// second.
void ExpectAutosave(int32_t ticksPerSecond);
// Registers an autosave whose file is written, and says when it could not be; with wait, first waits for its
// writing to end. Every operation on saves here waits, so none sees the file half made.
void FinishPendingSave(bool wait);
// How many autosaves were made since start-up.
int32_t AutosaveCount();
int32_t QuickSave();
int32_t SaveStartOfGame();
int32_t RestartFromStartSave();
int32_t SaveEndOfMission(int32_t mission);
