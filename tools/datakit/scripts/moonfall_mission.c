/* The first mission of "Moonfall": the third side's outpost between two enemies, played as "Iron Ridge" is. */
#define MISSION_PAGE_1 "translateBriefingMoonfallArrival"
#define MISSION_PAGE_2 "translateBriefingMoonfallOrders"
#define MISSION_GOAL_1 "translateGoalMoonfallKeep"
#define MISSION_GOAL_2 "translateGoalMoonfallClear"
#define MISSION_KEEP_HEADQUARTERS
#define MISSION_GRACE 9000
#define MISSION_GRACE_STAGGER 3000
#define MISSION_ATTACK_PERIOD 250
#define MISSION_PLATOON_SIZE 2
#define MISSION_COMPUTER_MONEY 12000
#define MISSION_COMPUTERS_ALLIED
#include "campaign_mission.h"
