/*
 * Keeps a running sum beside each budget's per-tick counts, so testing the window limit needs no
 * loop. ResetPathBudgets has to run first, since limits of 0 refuse every search.
 */
#include "vehicles/path_budget.h"

#include <algorithm>

namespace {

PathBudget budgets[2];

} // namespace

void ResetPathBudgets()
{
    budgets[kGroundPathBudget] = PathBudget{};
    budgets[kGroundPathBudget].perTick = 5;
    budgets[kGroundPathBudget].perWindow = 50;
    budgets[kAirPathBudget] = PathBudget{};
    budgets[kAirPathBudget].perTick = 1;
    budgets[kAirPathBudget].perWindow = 4;
}

void AdvancePathBudgets()
{
    for (PathBudget& budget : budgets) {
        // The oldest count must leave the sum before the shift overwrites it.
        budget.sum -= budget.counts[kPathBudgetWindow - 1];
        std::copy_backward(budget.counts, budget.counts + kPathBudgetWindow - 1, budget.counts + kPathBudgetWindow);
        budget.counts[0] = 0;
    }
}

bool TryStartPathSearch(PathBudgetKind kind)
{
    // Any kind other than air is charged to the ground budget.
    PathBudget& budget = budgets[kind == kAirPathBudget ? kAirPathBudget : kGroundPathBudget];
    if (budget.counts[0] >= budget.perTick || budget.sum >= budget.perWindow)
        return false;
    ++budget.counts[0];
    ++budget.sum;
    return true;
}

const PathBudget& GetPathBudget(PathBudgetKind kind)
{
    return budgets[kind == kAirPathBudget ? kAirPathBudget : kGroundPathBudget];
}
