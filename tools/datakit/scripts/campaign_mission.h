/* The body of a first campaign mission of the sample data: its start tells the player the mission in two briefing
   pages (which opens the briefing over the new game), registers its two goals, both shown, and offers the goals
   button. The file that includes this names the text keys: MISSION_PAGE_1, MISSION_PAGE_2, MISSION_GOAL_1 and
   MISSION_GOAL_2; with MISSION_LANDING_X, MISSION_LANDING_Y and MISSION_LANDING_RANGE it also shows the person's
   side the ground within that many cells of that cell.
   The mission is then played as a game against the computer: every side is paid its start money (an account is
   empty until a script pays it in), the computer sides of the campaign play by the computer-player script
   MISSION_COMPUTER ("Raider" unless the file names another: a side that plays "Steady" gets a new unit whenever
   it has none, so it could never be driven out), the person's side gets the design help, and the mission ends
   by itself (game_end.h): the person wins once the other sides have nothing left, which achieves
   both goals, and loses once its own side has nothing left, which fails the first. With
   MISSION_KEEP_HEADQUARTERS the first goal is to keep the headquarters: the person loses as soon as its side
   has no headquarters left, once it has had a finished one (one still being built is not yet there to lose).
   With MISSION_GRACE the computer sides play an easier game: they attack only once that many ticks have passed
   (with MISSION_GRACE_STAGGER the next computer side that many ticks after the one before), each with one ground
   platoon of MISSION_PLATOON_SIZE (one reserve platoon stays at home, and there are no fliers), and think of
   attacking every MISSION_ATTACK_PERIOD ticks, never all-out. With MISSION_COMPUTER_MONEY the computer sides
   start with that much money instead of the person's. With MISSION_COMPUTERS_ALLIED the computer sides are
   allies from the start, one alliance against the person. */
#include "game_end.h"
#include "start_army.h"
#include "start_money.h"
#include "vantrel_script.h"

#ifndef MISSION_COMPUTER
#define MISSION_COMPUTER "Raider"
#endif

/* The computer player's feature bits of attacking and of the all-out attack (set from the start). */
#define MISSION_ATTACKS 0x4000
#define MISSION_ALL_OUT 0x10000000

/* Messages name a side by its player's name ("... has been eliminated"), and a campaign's computer sides have
   none of their own: each is given a warlord's name by its slot. */
static void NameComputer(eco_player side, int slot)
{
    if (slot == 1)
        Player_SetName(side, "Warlord Vass");
    else if (slot == 2)
        Player_SetName(side, "Warlord Oru");
    else
        Player_SetName(side, "Warlord Kell");
}

#ifdef MISSION_GRACE
static void EasyComputer(eco_player side)
{
    Player_SetAIPeriod(side, MISSION_ATTACK_PERIOD);
    Player_AIEnableFeatures(side, MISSION_ATTACKS | MISSION_ALL_OUT, 0);
    Player_SetAIBitC(side, 1);
    Player_SetAIBitD(side, 0);
    Player_SetAIBitF(side, 1);
    Player_SetAIValueA(side, MISSION_PLATOON_SIZE);
}

#ifndef MISSION_GRACE_STAGGER
#define MISSION_GRACE_STAGGER 0
#endif

/* A computer side's grace is over `steps` state steps after the start: it may attack from then on. The n-th
   computer side (from 0) waits MISSION_GRACE plus n staggers. */
static void EndGrace(eco_mission mission, int steps)
{
    int i, n = 0;
    for (i = 1; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side == 0)
            continue;
        if (steps == (MISSION_GRACE + n * MISSION_GRACE_STAGGER) / 100)
            Player_AIEnableFeatures(side, MISSION_ATTACKS, 1);
        ++n;
    }
}
#endif

#ifdef MISSION_COMPUTERS_ALLIED
/* The computer player's control bit that keeps it at peace with the other computer sides: when it first chooses
   its enemy it declares them neutral, which would end the alliance as the first attack is decided. */
#define MISSION_PEACE_WITH_COMPUTERS 0x20

/* An offer between two computer sides is taken at once and binds both. */
static void AllyComputers(eco_mission mission)
{
    int i, j;
    for (i = 1; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side != 0)
            Player_AIEnableFeatures2(side, MISSION_PEACE_WITH_COMPUTERS, 0);
    }
    for (i = 1; i < 16; ++i)
        for (j = i + 1; j < 16; ++j) {
            eco_player a = Mission_GetPlayer(mission, i), b = Mission_GetPlayer(mission, j);
            if (a != 0 && b != 0)
                Player_SetAlly(a, b);
        }
}
#endif

#ifdef MISSION_KEEP_HEADQUARTERS
/* The building type of a headquarters; a site still being built has a type of its own. */
#define MISSION_HEADQUARTERS 13
#endif

/* Bits of Mission.marks; one word, so that saves of the mission keep their layout. */
#define MISSION_HELPED 1
#define MISSION_HAD_HEADQUARTERS 2

struct Mission
{
    ECO_INSTANCE_HEADER
    struct GameEnd end;
    int marks; /* MISSION_HELPED: the design help is on; MISSION_HAD_HEADQUARTERS: the person had one */
    int steps; /* state steps of 100 ticks run after the start */
};
ECO_INSTANCE(struct Mission);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    GameEndSerialize(&self->end);
    Global_Serialize(&self->marks);
    Global_Serialize(&self->steps);
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    int i;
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
    self->end.seen = self->end.out = self->end.won = 0;
    self->marks = 0;
    self->steps = 0;
#ifdef MISSION_COMPUTER_MONEY
    for (i = 0; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side != 0)
            Player_AddMoney(side, i == 0 ? StartMoney(1) : MISSION_COMPUTER_MONEY);
    }
#else
    GiveStartMoney(mission, StartMoney(1));
#endif
    /* The person plays side 0; the campaign gives every other side to the computer. */
    for (i = 1; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side != 0) {
            Player_LoadAIScript(side, MISSION_COMPUTER);
            NameComputer(side, i);
#ifdef MISSION_GRACE
            EasyComputer(side);
#endif
        }
    }
#ifdef MISSION_COMPUTERS_ALLIED
    AllyComputers(mission);
#endif
    self->state = 1;
    return 1;
}

#ifdef MISSION_KEEP_HEADQUARTERS
/* The person who lost the headquarters has lost the mission, whatever else its side still has: it leaves the
   game as a side with nothing left does (GameEndCheck then passes it over). After a victory nothing is lost. */
static void KeepHeadquarters(struct Mission* self, eco_mission mission)
{
    eco_player person = Mission_GetPlayer(mission, 0);
    if (person == 0 || (self->end.out & 1) || self->end.won)
        return;
    if (Player_GetNumberOfBuildings_i(person, MISSION_HEADQUARTERS) > 0) {
        self->marks |= MISSION_HAD_HEADQUARTERS;
    } else if (self->marks & MISSION_HAD_HEADQUARTERS) {
        self->end.out |= 1;
        Player_Defeat(person);
    }
}
#endif

/* Every 100 ticks (the first time one tick after the start, once the controllers have had their first tick). */
ECO_STATE(1)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    if (!(self->marks & MISSION_HELPED)) {
        SwitchOnDesignHelp(mission);
        self->marks |= MISSION_HELPED;
    }
#ifdef MISSION_GRACE
    EndGrace(mission, ++self->steps);
#endif
#ifdef MISSION_KEEP_HEADQUARTERS
    KeepHeadquarters(self, mission);
#endif
    GameEndCheck(&self->end, mission);
    if (self->end.out & 1) {
        Mission_SetGoalState(mission, 0, 2);
    } else if (self->end.won) {
        Mission_SetGoalState(mission, 0, 1);
        Mission_SetGoalState(mission, 1, 1);
    }
    return 100;
}
