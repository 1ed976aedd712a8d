/* The body of a sample campaign or tutorial: its one mission, on CAMPAIGN_LEVEL and run by the mission script
   CAMPAIGN_MISSION, is started on world 0 with the person on slot 0, of race CAMPAIGN_RACE (the first side's
   unless the file names another), and the view enters it; with
   CAMPAIGN_VIEW_X and CAMPAIGN_VIEW_Y the view looks at that cell (the level's middle otherwise); with
   CAMPAIGN_COMPUTER_RACE_1 to _3 sides 1 to 3 of those races join, played by the computer; with CAMPAIGN_CUTSCENE
   the video of that name plays as a cut-scene once the mission has run a second. The file that includes this
   names them. */
#include "first_view.h"
#include "vantrel_script.h"

#ifndef CAMPAIGN_RACE
#define CAMPAIGN_RACE 1
#endif

struct Campaign
{
    ECO_INSTANCE_HEADER
    int started;
#ifdef CAMPAIGN_CUTSCENE
    int cutscenePlayed;
#endif
};
ECO_INSTANCE(struct Campaign);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Campaign* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->started);
#ifdef CAMPAIGN_CUTSCENE
    Global_Serialize(&self->cutscenePlayed);
#endif
    return 0;
}

ECO_STATE(0)(struct Campaign* self)
{
    if (!self->started) {
        self->started = 1;
        Campaign_SetMission_isssiiiiii(0, CAMPAIGN_LEVEL, CAMPAIGN_MISSION, CAMPAIGN_MISSION_TITLE, 1, -30, 45, 0, 0,
                                       0);
        Campaign_AddPlayer(0, CAMPAIGN_RACE, 0, 0);
        /* The other sides of the level, each of its race, played by the computer. */
#ifdef CAMPAIGN_COMPUTER_RACE_1
        Campaign_AddPlayer(1, CAMPAIGN_COMPUTER_RACE_1, 1, 0);
#endif
#ifdef CAMPAIGN_COMPUTER_RACE_2
        Campaign_AddPlayer(2, CAMPAIGN_COMPUTER_RACE_2, 1, 0);
#endif
#ifdef CAMPAIGN_COMPUTER_RACE_3
        Campaign_AddPlayer(3, CAMPAIGN_COMPUTER_RACE_3, 1, 0);
#endif
        /* A campaign starts with no world that may be shown: its one world must be, before the mission opens its
           briefing and the view enters it. */
        CampaignBase_SetAvailableWorlds(1);
        Campaign_StartMission_ii(0, 0);
        Campaign_EnterWorld(0, 0);
    }
    self->state = 1;
    return 0;
}

/* Runs on the first tick, when the game's view exists: the view stands back as in a game against the computer
   (first_view.h). */
ECO_STATE(1)(struct Campaign* self)
{
    /* Heading and tilt below 0 keep the view's own, and so do x and y below 0. The mission's world was made
       available before the first tick (state 0). */
#ifdef CAMPAIGN_VIEW_X
    CampaignBase_SetCamera_iiiiiii(CAMPAIGN_VIEW_X, CAMPAIGN_VIEW_Y, FIRST_VIEW_DISTANCE, -1, -1, 0, 0);
#else
    CampaignBase_SetCamera_iiiiiii(-1, -1, FIRST_VIEW_DISTANCE, -1, -1, 0, 0);
#endif
    self->state = 2;
    return 20;
}

ECO_STATE(2)(struct Campaign* self)
{
#ifdef CAMPAIGN_CUTSCENE
    /* The briefing has held the game until now: the cut-scene comes after it. */
    if (!self->cutscenePlayed) {
        self->cutscenePlayed = 1;
        CampaignBase_PlayVideo(CAMPAIGN_CUTSCENE);
    }
#else
    (void)self;
#endif
    return 20;
}
