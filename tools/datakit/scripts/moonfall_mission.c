/* The first mission of "Moonfall": the third side's outpost between two enemies, played as "Iron Ridge" is. */
#define MISSION_PAGE_1 "translateBriefingMoonfallArrival"
#define MISSION_PAGE_2 "translateBriefingMoonfallOrders"
#define MISSION_GOAL_1 "translateGoalMoonfallKeep"
#define MISSION_GOAL_2 "translateGoalMoonfallClear"
#include "easy_outpost_mission.h"
