/* The first mission of "The Far Frontier": a base beyond the frontier. */
#define MISSION_PAGE_1 "translateBriefingFrontierArrival"
#define MISSION_PAGE_2 "translateBriefingFrontierOrders"
#define MISSION_GOAL_1 "translateGoalFrontierBase"
#define MISSION_GOAL_2 "translateGoalFrontierFind"
#include "campaign_mission.h"
