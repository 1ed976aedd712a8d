/* The first mission of "Iron Ridge": the second side's outpost between two enemies, as easy as the first side's
   outpost mission. */
#define MISSION_PAGE_1 "translateBriefingIronRidgeArrival"
#define MISSION_PAGE_2 "translateBriefingIronRidgeOrders"
#define MISSION_GOAL_1 "translateGoalIronRidgeKeep"
#define MISSION_GOAL_2 "translateGoalIronRidgeClear"
#include "easy_outpost_mission.h"
