#include "dialogs/briefing_screen.h"

#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstdio>

namespace {

BriefingScreen& Screen()
{
    static BriefingScreen screen;
    return screen;
}

const CMissionScript* CurrentMission()
{
    const CWorld* world = GetSessionTables().currentWorld;
    return world ? world->missionScript : nullptr;
}

int32_t BriefingCount()
{
    const CMissionScript* mission = CurrentMission();
    return mission ? mission->briefings.GetSize() : 0;
}

// Lines already shown stay; goals enabled since are added, found by skipping as many enabled entries (in index
// order) as there are lines.
void AddNewGoalLines(BriefingScreen& screen)
{
    const CMissionScript* mission = CurrentMission();
    if (!mission)
        return;
    size_t skip = screen.goalLines.size();
    for (int32_t i = 0; i < mission->goals.GetSize(); ++i) {
        const MissionGoal& goal = mission->goals[i];
        if (goal.enabled == 0)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        const int32_t style = (goal.state & 1) ? 1 : (goal.state & 2) ? 2 : 0;
        screen.goalLines.push_back({std::string(goal.text.c_str(), size_t(goal.text.GetLength())), style});
    }
}

} // namespace

int32_t ShowBriefing(int32_t pageSelector)
{
    BriefingScreen& screen = Screen();
    if (screen.open) {
        screen.refreshPending = true;
        return 1;
    }
    screen = BriefingScreen{};
    screen.open = true;
    screen.tab = pageSelector == 0 ? 0 : 1;
    screen.pageCount = BriefingCount();
    screen.page = screen.pageCount;
    AddNewGoalLines(screen);
    return 1;
}

void BriefingScreenTimer()
{
    BriefingScreen& screen = Screen();
    if (!screen.open || !screen.refreshPending)
        return;
    screen.refreshPending = false;
    screen.pageCount = BriefingCount();
    AddNewGoalLines(screen);
}

void CloseBriefingScreen()
{
    Screen() = BriefingScreen{};
}

const BriefingScreen& GetBriefingScreen()
{
    return Screen();
}

std::string BriefingPageCounter()
{
    const BriefingScreen& screen = Screen();
    if (!screen.open)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", screen.page, screen.pageCount);
    return text;
}
