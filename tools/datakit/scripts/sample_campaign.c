/* The first side's first sample campaign, "Outpost Watch": its mission holds the outpost level. */
#define CAMPAIGN_LEVEL "Outpost"
#define CAMPAIGN_MISSION "OutpostMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionOutpost"
/* The three warlords of the valley's corners, one of each race. */
#define CAMPAIGN_COMPUTER_RACE_1 1
#define CAMPAIGN_COMPUTER_RACE_2 2
#define CAMPAIGN_COMPUTER_RACE_3 3
#include "campaign_start.h"
