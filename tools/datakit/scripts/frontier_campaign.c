/* The first side's second sample campaign, "The Far Frontier": its mission crosses the frontier level. */
#define CAMPAIGN_LEVEL "Frontier"
#define CAMPAIGN_MISSION "FrontierMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionFrontier"
/* The column stands by the start cell in the level's corner. */
#define CAMPAIGN_VIEW_X 27
#define CAMPAIGN_VIEW_Y 26
/* The other sides beyond the frontier, each in a corner of its own. */
#define CAMPAIGN_COMPUTER_RACE_1 2
#define CAMPAIGN_COMPUTER_RACE_2 3
#define CAMPAIGN_COMPUTER_RACE_3 1
/* The column's landing, shown once the briefing is read. */
#define CAMPAIGN_CUTSCENE "VideoAUR"
#include "campaign_start.h"
