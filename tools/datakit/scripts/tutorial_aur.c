/* The tutorial of the first side: its one mission on the small field, guided by the tutorial mission script. */
#define CAMPAIGN_RACE 1
#define CAMPAIGN_LEVEL "!TutorialAUR"
#define CAMPAIGN_MISSION "TutorialMission"
#define CAMPAIGN_MISSION_TITLE "translateCampaignMissionTutorial"
/* The view keeps the level's middle, where the headquarters and the vehicles stand. */
#include "campaign_start.h"
