// The least of the briefing screen that missions open: whether it is open, the briefing page on view with its
// page counter, and the goals page's lines. The screen's own drawing, paging and pause belong to the dialog
// code that completes this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BriefingGoalLine
{
    std::string text;
    int32_t style = 0; // 0 plain, 1 the first style (state bit 0), 2 the second (state bit 1 alone)
};

struct BriefingScreen
{
    bool open = false;
    int32_t tab = 0;       // 0 the briefings page, 1 the goals page
    int32_t page = 0;      // the briefing entry on view, from 1
    int32_t pageCount = 0; // the counter's second number, as last refreshed
    bool refreshPending = false;
    std::vector<BriefingGoalLine> goalLines;
};

// Opens the screen on its briefings page at the newest briefing of the current world's mission; when it is
// open already, only asks for a refresh at its next timer message. Answers 1.
int32_t ShowBriefing(int32_t pageSelector);
// The open screen's timer message: a pending refresh brings the page counter and the goals page up to date.
void BriefingScreenTimer();
void CloseBriefingScreen();
const BriefingScreen& GetBriefingScreen();
// "%d/%d": the entry on view and the count; empty while the screen is closed.
std::string BriefingPageCounter();
