/*
 * Keeps one step counter for the whole program: reset, advanced and read here.
 */
#include "vehicles/movement_services.h"

namespace {

int32_t budgetSteps = 0;

} // namespace

void ResetMovementBudget()
{
    budgetSteps = 0;
}

void AdvanceMovementBudget()
{
    ++budgetSteps;
}

int32_t MovementBudgetSteps()
{
    return budgetSteps;
}
