/* The body of a first campaign mission of the sample data: its start tells the player the mission in two briefing
   pages (which opens the briefing over the new game), registers its two goals, both shown, and offers the goals
   button. The file that includes this names the text keys: MISSION_PAGE_1, MISSION_PAGE_2, MISSION_GOAL_1 and
   MISSION_GOAL_2; with MISSION_LANDING_X, MISSION_LANDING_Y and MISSION_LANDING_RANGE it also shows the person's
   side the ground within that many cells of that cell. */
#include "vantrel_script.h"

struct Mission
{
    ECO_INSTANCE_HEADER
};
ECO_INSTANCE(struct Mission);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    /* The first page opens the briefing on itself; the second only joins the page count. */
    Mission_AddBriefing_s(mission, MISSION_PAGE_1);
    Mission_AddBriefing_s(mission, MISSION_PAGE_2);
    Mission_RegisterGoal_is(mission, 0, MISSION_GOAL_1);
    Mission_RegisterGoal_is(mission, 1, MISSION_GOAL_2);
    Mission_EnableGoal(mission, 0, 1);
    Mission_EnableGoal(mission, 1, 1);
    Mission_EnableMissionGoalsButton(mission, 1);
#ifdef MISSION_LANDING_RANGE
    {
        /* A side sees only what its objects see, and a column of builders sees little: the ground it arrives on
           is shown, so the mission opens on the land the briefing speaks of and not on fog. */
        eco_player person = Mission_GetPlayer(mission, 0);
        if (person != 0)
            Mission_ShowArea(mission, 1 << Player_GetNumber(person), MISSION_LANDING_X, MISSION_LANDING_Y, 0,
                             MISSION_LANDING_RANGE);
    }
#endif
    self->state = 1;
    return 100;
}

ECO_STATE(1)(struct Mission* self)
{
    (void)self;
    return 100;
}
