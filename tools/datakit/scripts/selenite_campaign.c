/* The third side's sample campaign, "Moonfall": its mission holds the outpost level for the third race. */
#define CAMPAIGN_RACE 3
#define CAMPAIGN_LEVEL "!Moonfall"
#define CAMPAIGN_MISSION "MoonfallMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionMoonfall"
/* The second race's forges in the north-east corner, the first race's column in the south-east. */
#define CAMPAIGN_COMPUTER_RACE_1 2
#define CAMPAIGN_COMPUTER_RACE_2 1
#include "campaign_start.h"
