// The least of the movement layer's session steps: its per-tick budget windows. The vehicles code completes
// them.
#pragma once
#include <cstdint>

void ResetMovementBudget();
void AdvanceMovementBudget();
// Steps since the last reset (tests read it).
int32_t MovementBudgetSteps();
