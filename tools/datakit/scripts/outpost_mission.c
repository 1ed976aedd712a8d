/* The first mission of "Outpost Watch": the outpost in the middle of the valley. */
#define MISSION_PAGE_1 "translateBriefingOutpostArrival"
#define MISSION_PAGE_2 "translateBriefingOutpostOrders"
#define MISSION_GOAL_1 "translateGoalOutpostKeep"
#define MISSION_GOAL_2 "translateGoalOutpostClear"
/* The first mission is an easy one: the warlords come seldom, a few at a time. */
#define MISSION_ATTACK_PERIOD 3000
#define MISSION_PLATOON_SIZE 5
#include "campaign_mission.h"
