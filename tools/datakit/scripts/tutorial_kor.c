/* The tutorial of the second side: its one mission on the small field, guided by the tutorial mission script. */
#define CAMPAIGN_RACE 2
#define CAMPAIGN_LEVEL "!TutorialKOR"
#define CAMPAIGN_MISSION "TutorialMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionTutorial"
/* The view looks at the person's vehicles. */
#define CAMPAIGN_VIEW_X 31
#define CAMPAIGN_VIEW_Y 30
#include "campaign_start.h"
