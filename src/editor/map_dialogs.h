// The dialogs of the editor's menu that choose the edited map and write it: new map (128), open map (127), the
// map's properties (129) and save-as (15517). None builds or loads a world: on OK each leaves one map command
// that the view's tick runs once the dialog has closed. Only the properties dialog changes the world at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CDialog;

constexpr int32_t kNewMapDialogId = 128;
constexpr int32_t kOpenMapDialogId = 127;
constexpr int32_t kPropertiesDialogId = 129;
constexpr int32_t kSaveAsDialogId = 15517;
// The refusal of a single-player name (beginning with "!") while the map is a multiplayer map, and of a name
// that cannot be a file name.
constexpr const char* kInvalidNameText = "translateEditorInvalidName";
// What a save tells the player: the message line after a save, a message box after a failed one; both name the map.
constexpr const char* kMapSavedText = "translateEditorMapSaved";
constexpr const char* kMapNotSavedText = "translateEditorMapNotSaved";
// Added to the saved line when fewer than two sides have start points, the least a skirmish map needs.
constexpr const char* kMapNotForSkirmishText = "translateEditorMapNotForSkirmish";

int32_t EditorNewMapDialog(CDialog* dialog, uint32_t message, int32_t id, int32_t value);
int32_t EditorOpenMapDialog(CDialog* dialog, uint32_t message, int32_t id, int32_t value);
int32_t EditorPropertiesDialog(CDialog* dialog, uint32_t message, int32_t id, int32_t value);
int32_t EditorSaveMap(CDialog* dialog, uint32_t message, int32_t id, int32_t value);

// Width and height in cells of the new-map dialog's size radio (0 for none checked: 64 by 64).
void EditorNewMapSize(int32_t radio, int32_t& width, int32_t& height);

// The open dialog's list: display names and file names, entry i of one belonging to entry i of the other.
extern std::vector<std::string> EditorOpenLevelNames;
extern std::vector<std::string> EditorOpenFileNames;
// Fills both from the mission files, then the level files without a mission of their name; single-player maps
// ("!" names) only while Editor.Singleplayer is set.
void EditorCollectOpenList();
// Sorts both arrays by level names (byLevelName) or file names, byte-wise; answers where the entry at
// selection went (-1 stays -1).
int32_t EditorSortOpenList(bool byLevelName, int32_t selection);

// A map's file name must fit the open command's block and stay in the levels folder: fewer than 64 characters,
// no folder separators, no "..".
bool EditorMapNameUsable(const std::string& name);
// Writes the edited world as "Levels\<name>.lnd" and "Levels\<name>.mis". A success is told on the message line, a
// failure in a message box; no partial file stays. 1 when both were written.
int32_t EditorWriteMap(const std::string& name);
