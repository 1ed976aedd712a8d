/* The first mission of "Iron Ridge": the second side's outpost between two enemies. As the first side's outpost
   mission it is an easy one: the two enemies wait before they attack, one after the other, in small platoons,
   start poorer than the person and stand together against it; the mission is lost with the headquarters. */
#define MISSION_PAGE_1 "translateBriefingIronRidgeArrival"
#define MISSION_PAGE_2 "translateBriefingIronRidgeOrders"
#define MISSION_GOAL_1 "translateGoalIronRidgeKeep"
#define MISSION_GOAL_2 "translateGoalIronRidgeClear"
#define MISSION_KEEP_HEADQUARTERS
#define MISSION_GRACE 9000
#define MISSION_GRACE_STAGGER 3000
#define MISSION_ATTACK_PERIOD 250
#define MISSION_PLATOON_SIZE 2
#define MISSION_COMPUTER_MONEY 12000
#define MISSION_COMPUTERS_ALLIED
#include "campaign_mission.h"
