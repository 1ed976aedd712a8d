/* The sample campaign of the first side: one mission on the Outpost level, run by the first mission script, with
   the person on slot 0. The data set carries it twice under the side's campaign names, so that the front end
   offers a choice. */
#include "vantrel_script.h"

struct Campaign
{
    ECO_INSTANCE_HEADER
    int started;
};
ECO_INSTANCE(struct Campaign);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Campaign* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->started);
    return 0;
}

ECO_STATE(0)(struct Campaign* self)
{
    if (!self->started) {
        self->started = 1;
        Campaign_SetMission_isssiiiiii(0, "Outpost", "FirstMission", "translateCampaignMissionOutpost", 1, -30, 45, 0,
                                       0, 0);
        Campaign_AddPlayer(0, 1, 0, 0);
        Campaign_StartMission_ii(0, 0);
        Campaign_EnterWorld(0, 0);
    }
    return 20;
}
