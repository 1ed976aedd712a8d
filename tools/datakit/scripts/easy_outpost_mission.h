/* A side's first campaign mission: its outpost against the computer sides, played as an easy one. The file that
   includes this names the briefing pages and the goals first (see campaign_mission.h). */
/* The first goal is taken at its word: the mission is lost with the headquarters. */
#define MISSION_KEEP_HEADQUARTERS
/* The first enemy leaves the outpost alone for seven and a half minutes, time for a new player to raise a
   refinery, a factory and a few units; the others follow two and a half minutes apart, so that the outpost meets
   one enemy at a time, a few units at a time. With five minutes for three enemies and platoons of five, a player
   who built four units fell in the ninth to eleventh minute. */
#define MISSION_GRACE 9000
#define MISSION_GRACE_STAGGER 3000
/* A ready platoon sets out only on one attack step in eight (a die), so the period is what a player waits after
   the grace: every 1,000 ticks it often waited out the whole mission. */
#define MISSION_ATTACK_PERIOD 250
/* The mission is lost with the headquarters, not only with the whole side: against platoons of three the
   headquarters of a player with four units fell in the tenth minute with some draws; against platoons of two it
   stands past the tenth. */
#define MISSION_PLATOON_SIZE 2
/* Each enemy starts poorer than the person, and they are allied against the person: none spends its army on
   another first. */
#define MISSION_COMPUTER_MONEY 12000
#define MISSION_COMPUTERS_ALLIED
#include "campaign_mission.h"
