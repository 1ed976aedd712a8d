/* The second side's sample campaign, "Iron Ridge": its mission holds the outpost level for the second race. */
#define CAMPAIGN_RACE 2
#define CAMPAIGN_LEVEL "!IronRidge"
#define CAMPAIGN_MISSION "IronRidgeMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionIronRidge"
/* A column of the first race in the south-east corner, a swarm of the third in the south-west. */
#define CAMPAIGN_COMPUTER_RACE_1 1
#define CAMPAIGN_COMPUTER_RACE_2 3
#include "campaign_start.h"
