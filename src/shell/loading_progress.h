// The loading screen's progress: loaders advance it by numbered steps whose weights the session sets for what
// is being loaded (a saved game or a mission's worlds), so that the bar fills evenly to 100.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <cstdint>

class CDialog;

constexpr int32_t kProgressSteps = 12;
// The loading dialog and its two items.
constexpr int32_t kLoadingDialogId = 15531;
constexpr int32_t kLoadingTextItem = 1387;
constexpr int32_t kLoadingBarItem = 1388;

// Opens the loading window with the text (the bar's range 0 to 100, the progress 0); an open one is replaced. The
// picture behind it freezes and one frame shows the window over it; closing the window unfreezes.
void OpenLoadingWindow(const char* text);
// Closes it; the loading flag and the progress are cleared.
void CloseLoadingWindow();
bool IsLoadingWindowOpen();
// What the window shows: its text and the bar's position.
const CString& LoadingWindowText();
int32_t LoadingBarPosition();
// The dialog on screen, or none when the interface could not make it (no interface data loaded).
CDialog* LoadingDialog();
// Around a reload of the interface data (a load from a running game resets the interface): the dialog goes
// before its looks are freed and comes back with the new ones; text, bar and progress stay.
void DropLoadingDialog();
void RemakeLoadingDialog();
float GetProgress();
float GetProgressWeight(int32_t step);

// Adds the step's weight to the progress while the window is open; a frame is drawn when the whole-number part
// changed. Returns 0.
int32_t AdvanceProgress(int32_t step);
// Shows the text (unless the loading flag is set), adds 1 to the progress and draws a frame; nothing without a
// window.
void AdvanceProgressText(const char* text);
// The weights for a saved game of `worldCount` worlds (rectangles as left, top, right, bottom) and
// `playerCount` players, and for one world of a mission. Both set the progress to 0.
void SetLoadProgressWeights(const plat::Guid& terrainGuid, int32_t worldCount, const int32_t (*rects)[4],
                            int32_t playerCount);
void SetMissionProgressWeights(const plat::Guid& terrainGuid, const int32_t rect[4], int32_t worldIndex);

// How often each step was advanced since the last reset (tests read it); steps outside 0..15 read 0.
int32_t ProgressStepCount(int32_t step);
void ResetProgress();
