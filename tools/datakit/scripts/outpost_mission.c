/* The first mission of "Outpost Watch": the outpost in the middle of the valley. */
#define MISSION_PAGE_1 "translateBriefingOutpostArrival"
#define MISSION_PAGE_2 "translateBriefingOutpostOrders"
#define MISSION_GOAL_1 "translateGoalOutpostKeep"
#define MISSION_GOAL_2 "translateGoalOutpostClear"
/* The first mission is an easy one: the warlords leave the outpost alone for its first five minutes, then come
   a few at a time. */
#define MISSION_GRACE 6000
/* A ready platoon sets out only on one attack step in eight (a die), so the period is what a player waits after
   the grace: every 1,000 ticks it often waited out the whole mission. */
#define MISSION_ATTACK_PERIOD 250
#define MISSION_PLATOON_SIZE 5
/* Three warlords against one outpost: each starts poorer than the person. */
#define MISSION_COMPUTER_MONEY 12000
#include "campaign_mission.h"
