// The briefing dialog: the current mission's briefings a page at a time with a page counter, and its goals with
// a state box each. Missions open it when they add a briefing, the player from the in-game menu, anybody with
// the console command "ShowBriefing". It pauses a single-player game while open; briefings and goals that
// arrive meanwhile are taken in at its next timer message.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDialog;

// Ids of the dialog's template and of the controls built on its pages.
constexpr int32_t kBriefingTemplate = 136;
constexpr int32_t kBriefingTabs = 1367;
constexpr int32_t kBriefingNext = 1368;
constexpr int32_t kBriefingPrevious = 1369;
constexpr int32_t kBriefingList = 1370;
constexpr int32_t kBriefingCounter = 1371;

// The module's state: bit 0 open, bit 1 refresh pending, bit 2 the dialog paused the game; the briefing shown
// (-1 none) and the goals the goals page shows.
struct BriefingState
{
    enum : uint32_t { kOpen = 0x1, kRefreshPending = 0x2, kPausedGame = 0x4 };
    uint32_t state = 0;
    int32_t shown = -1;
    int32_t goalsShown = 0;
};
const BriefingState& GetBriefingState();

// Opens the dialog on the briefings page (0) or on the goals page (1; any other page is 0); when it is open
// already, only asks for a refresh. Answers 1.
int32_t ShowBriefing(int32_t page);
// For the program's own callers: the translation of a text key as the only text of the briefings page.
int32_t ShowBriefingKey(const char* key);
// Forgets the open, refresh and pause bits (a mission starts or ends).
void ClearPendingBriefing();
// The open dialog, or none.
CDialog* GetBriefingDialog();
int32_t BriefingDialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
// "%d/%d" as the counter shows it now; empty while the dialog is closed.
std::string BriefingPageCounter();

// How rows are cut, with the pixel width of a text given by measure. A briefing is cut at line feeds into
// paragraphs (an empty one is an empty row) and each paragraph into rows narrower than width where spaces
// allow; a goal's text takes as many rows as its width needs, none when it is empty. Every cut row holds at
// least one character.
using BriefingMeasure = std::function<int32_t(const std::string&)>;
std::vector<std::string> CutBriefingRows(const std::string& text, int32_t width, const BriefingMeasure& measure);
std::vector<std::string> CutGoalRows(const std::string& text, int32_t width, const BriefingMeasure& measure);
