/* The first mission of "Outpost Watch": the outpost in the middle of the valley, against three warlords. */
#define MISSION_PAGE_1 "translateBriefingOutpostArrival"
#define MISSION_PAGE_2 "translateBriefingOutpostOrders"
#define MISSION_GOAL_1 "translateGoalOutpostKeep"
#define MISSION_GOAL_2 "translateGoalOutpostClear"
#include "easy_outpost_mission.h"
