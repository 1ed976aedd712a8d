/* The first mission of "The Far Frontier": a base beyond the frontier. */
#define MISSION_PAGE_1 "translateBriefingFrontierArrival"
#define MISSION_PAGE_2 "translateBriefingFrontierOrders"
#define MISSION_GOAL_1 "translateGoalFrontierBase"
#define MISSION_GOAL_2 "translateGoalFrontierFind"
/* The column's cells by the level's corner. */
#define MISSION_LANDING_X 27
#define MISSION_LANDING_Y 26
#define MISSION_LANDING_RANGE 16
#include "campaign_mission.h"
