/* The first mission of "Outpost Watch": the outpost in the middle of the valley. */
#define MISSION_PAGE_1 "translateBriefingOutpostArrival"
#define MISSION_PAGE_2 "translateBriefingOutpostOrders"
#define MISSION_GOAL_1 "translateGoalOutpostKeep"
#define MISSION_GOAL_2 "translateGoalOutpostClear"
/* The first mission is an easy one: the first warlord leaves the outpost alone for seven and a half minutes, time
   for a new player to raise a refinery, a factory and a few units; the others follow two and a half minutes
   apart, so that the outpost meets one warlord at a time, a few units at a time. With five minutes for all three
   and platoons of five, a player who built four units fell in the ninth to eleventh minute. */
#define MISSION_GRACE 9000
#define MISSION_GRACE_STAGGER 3000
/* A ready platoon sets out only on one attack step in eight (a die), so the period is what a player waits after
   the grace: every 1,000 ticks it often waited out the whole mission. */
#define MISSION_ATTACK_PERIOD 250
#define MISSION_PLATOON_SIZE 3
/* Three warlords against one outpost: each starts poorer than the person, and they are allied against the
   person: none spends its army on another first. */
#define MISSION_COMPUTER_MONEY 12000
#define MISSION_COMPUTERS_ALLIED
#include "campaign_mission.h"
