/* The first side's first sample campaign, "Outpost Watch": its mission holds the outpost level. */
#define CAMPAIGN_LEVEL "Outpost"
#define CAMPAIGN_MISSION "OutpostMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionOutpost"
#include "campaign_start.h"
