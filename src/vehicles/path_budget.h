// The game-wide limits on how many full route searches may start: a ground budget and one for fliers, each
// with a per-tick limit and a limit over the last 20 ticks. The game step advances the windows once a tick.
#pragma once
#include <cstdint>

enum PathBudgetKind : int32_t {
    kGroundPathBudget = 0,
    kAirPathBudget = 1,
};

constexpr int32_t kPathBudgetWindow = 20;

struct PathBudget
{
    int32_t perTick = 0;
    int32_t perWindow = 0;
    int32_t counts[kPathBudgetWindow] = {}; // newest first: counts[0] is this tick's
    int32_t sum = 0;
};

// Both budgets get their limits (ground 5 a tick and 50 in the window, air 1 and 4) and empty windows.
void ResetPathBudgets();
// The oldest count leaves each window and a new tick's count of 0 enters at the front.
void AdvancePathBudgets();
// Counts one search when neither limit is reached and answers true; false leaves the budget as it is.
bool TryStartPathSearch(PathBudgetKind kind);
const PathBudget& GetPathBudget(PathBudgetKind kind);
