/* A mission script of the sample data that talks to the player: its start opens the briefing with three pages
   (the last holding a word wider than the briefing list), registers three goals with the first shown and a
   fourth, shown, without text, and puts the time left on its world's console line. Timer 0
   runs once a minute: the first run settles the scouting goal and shows the holding goal, every run counts a
   minute down (in red for the last one), and when the time is up the holding goal is settled and the last
   goal shown. */
#include "vantrel_script.h"

#define HOLD_MINUTES 3
#define COLOUR_RED 3
#define COLOUR_GREEN 2

struct Mission
{
    ECO_INSTANCE_HEADER
    int minutesLeft;
    int stage; /* 0 scouting, 1 holding, 2 held */
};
ECO_INSTANCE(struct Mission);

static const char kCrossing[] = "the river crossing";

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->minutesLeft);
    Global_Serialize(&self->stage);
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    self->minutesLeft = HOLD_MINUTES;
    Mission_AddBriefing_s(mission, "translateBriefingWelcome");
    Mission_AddBriefing_ssi(mission, "translateBriefingOrders", kCrossing, HOLD_MINUTES);
    Mission_AddBriefing_s(mission, "translateBriefingSignal");
    Mission_RegisterGoal_is(mission, 0, "translateGoalScout");
    Mission_RegisterGoal_isi(mission, 1, "translateGoalHold", HOLD_MINUTES);
    Mission_RegisterGoal_iss(mission, 2, "translateGoalReturn", "the base");
    Mission_RegisterGoal_is(mission, 3, "translateGoalSilent");
    Mission_EnableGoal(mission, 0, 1);
    Mission_EnableGoal(mission, 3, 1);
    Mission_EnableMissionGoalsButton(mission, 1);
    Mission_SetConsoleText2_ssi(mission, "translateConsoleTimeLeft", kCrossing, self->minutesLeft);
    Mission_SetTimer(mission, 0, 1200);
    self->state = 1;
    return 100;
}

ECO_STATE(1)(struct Mission* self)
{
    (void)self;
    return 100;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_TIMER0)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    if (self->stage == 0) {
        Mission_SetGoalState(mission, 0, 1);
        Mission_EnableGoal(mission, 1, 1);
        self->stage = 1;
    }
    if (self->stage != 1)
        return 0;
    if (--self->minutesLeft > 0) {
        if (self->minutesLeft == 1)
            Mission_SetConsoleTextCol2_issi(mission, COLOUR_RED, "translateConsoleTimeLeft", kCrossing,
                                           self->minutesLeft);
        else
            Mission_SetConsoleText2_ssi(mission, "translateConsoleTimeLeft", kCrossing, self->minutesLeft);
        return 0;
    }
    Mission_SetGoalState(mission, 1, 1);
    Mission_EnableGoal(mission, 2, 1);
    Mission_SetConsoleTextCol(mission, COLOUR_GREEN, "translateConsoleHeldOut");
    self->stage = 2;
    return 0;
}
