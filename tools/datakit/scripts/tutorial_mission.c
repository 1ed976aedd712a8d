/* The mission of every side's tutorial: the person alone on the small field with a headquarters and its race's
   start vehicles in a row from TUTORIAL_FIRST_X, TUTORIAL_ROW_Y. A briefing page says what the tutorial is; then
   the console line of the message window guides the player one step at a time:
   - select: click a vehicle. A script cannot see the selection, so after TUTORIAL_SELECT_TICKS the next step's
     message follows, and a vehicle that moves meanwhile shows the player has done both;
   - move: click open ground. Done once a start vehicle has left its cell (the first goal);
   - build: raise a building (a builder's order; the third race's headquarters sends it down by air). Done once
     the side has more buildings than at the start (the second goal): the person wins.
   The side is paid its start money. A side that has nothing left has lost (game_end.h); the open goals fail. */
#include "game_end.h"
#include "start_army.h"
#include "start_money.h"
#include "vantrel_script.h"

#define TUTORIAL_FIRST_X 31
#define TUTORIAL_ROW_Y 29
#define TUTORIAL_VEHICLES 3
#define TUTORIAL_STEP_TICKS 20
#define TUTORIAL_SELECT_TICKS 300
#define TUTORIAL_THIRD_RACE 3
#define TUTORIAL_COLOUR_GREEN 2

#define STAGE_SELECT 0
#define STAGE_MOVE 1
#define STAGE_BUILD 2
#define STAGE_DONE 3

struct Mission
{
    ECO_INSTANCE_HEADER
    struct GameEnd end;
    int stage;
    int ticks;     /* ticks spent on the select step */
    int occupied;  /* bit per start vehicle cell that held a vehicle at the start */
    int buildings; /* the side's buildings at the start */
};
ECO_INSTANCE(struct Mission);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    GameEndSerialize(&self->end);
    Global_Serialize(&self->stage);
    Global_Serialize(&self->ticks);
    Global_Serialize(&self->occupied);
    Global_Serialize(&self->buildings);
    return 0;
}

static int ThirdRace(eco_player person)
{
    return Player_GetRace(person) == TUTORIAL_THIRD_RACE;
}

static void Say(eco_mission mission, eco_player person, int stage)
{
    const int third = ThirdRace(person);
    if (stage == STAGE_SELECT)
        Mission_SetConsoleText_s(mission, third ? "translateTutorialSelectUnit" : "translateTutorialSelectBuilder");
    else if (stage == STAGE_MOVE)
        Mission_SetConsoleText_s(mission, "translateTutorialMove");
    else if (stage == STAGE_BUILD)
        Mission_SetConsoleText_s(mission, third ? "translateTutorialBuildByAir" : "translateTutorialBuildWithBuilder");
    else
        Mission_SetConsoleTextCol(mission, TUTORIAL_COLOUR_GREEN, "translateTutorialDone");
}

/* Whether a vehicle that stood on a start cell has left it. */
static int Moved(struct Mission* self, eco_mission mission)
{
    int i;
    for (i = 0; i < TUTORIAL_VEHICLES; ++i)
        if ((self->occupied >> i & 1) && Mission_GetUnit_ii(mission, TUTORIAL_FIRST_X + 2 * i, TUTORIAL_ROW_Y) == 0)
            return 1;
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    eco_player person = Mission_GetPlayer(mission, 0);
    int i;
    Mission_AddBriefing_s(mission, person != 0 && ThirdRace(person) ? "translateBriefingTutorialByAir"
                                                                     : "translateBriefingTutorial");
    Mission_RegisterGoal_is(mission, 0, "translateGoalTutorialMove");
    Mission_RegisterGoal_is(mission, 1, "translateGoalTutorialBuild");
    Mission_EnableGoal(mission, 0, 1);
    Mission_EnableGoal(mission, 1, 1);
    Mission_EnableMissionGoalsButton(mission, 1);
    GiveStartMoney(mission, StartMoney(1));
    self->end.seen = self->end.out = self->end.won = 0;
    self->stage = STAGE_SELECT;
    self->ticks = 0;
    self->occupied = 0;
    for (i = 0; i < TUTORIAL_VEHICLES; ++i)
        if (Mission_GetUnit_ii(mission, TUTORIAL_FIRST_X + 2 * i, TUTORIAL_ROW_Y) != 0)
            self->occupied |= 1 << i;
    self->buildings = person != 0 ? Player_GetNumberOfBuildings_v(person) : 0;
    if (person != 0)
        Say(mission, person, STAGE_SELECT);
    self->state = 1;
    return 1;
}

/* Every TUTORIAL_STEP_TICKS ticks. */
ECO_STATE(1)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    eco_player person = Mission_GetPlayer(mission, 0);
    const int stage = self->stage;
    if (self->ticks == 0)
        SwitchOnDesignHelp(mission);
    self->ticks += TUTORIAL_STEP_TICKS;
    GameEndCheck(&self->end, mission);
    if (person == 0 || (self->end.out & 1)) {
        if (Mission_GetGoalState(mission, 0) == 0)
            Mission_SetGoalState(mission, 0, 2);
        if (Mission_GetGoalState(mission, 1) == 0)
            Mission_SetGoalState(mission, 1, 2);
        self->state = 2;
        return TUTORIAL_STEP_TICKS;
    }
    if (self->stage == STAGE_SELECT && self->ticks >= TUTORIAL_SELECT_TICKS)
        self->stage = STAGE_MOVE;
    if (self->stage <= STAGE_MOVE && Moved(self, mission)) {
        Mission_SetGoalState(mission, 0, 1);
        self->stage = STAGE_BUILD;
    }
    if (self->stage == STAGE_BUILD && Player_GetNumberOfBuildings_v(person) > self->buildings) {
        Mission_SetGoalState(mission, 1, 1);
        self->stage = STAGE_DONE;
        Player_Victory(person);
        self->end.won = 1;
    }
    if (self->stage != stage)
        Say(mission, person, self->stage);
    if (self->stage == STAGE_DONE)
        self->state = 2;
    return TUTORIAL_STEP_TICKS;
}

/* The tutorial is over, won or lost. */
ECO_STATE(2)(struct Mission* self)
{
    (void)self;
    return 100;
}
