/* The sample computer-player script: it settles its side on its start point, keeps the side's planning period
   and guard point, and makes the race's default unit whenever the side has no unit left on its world while a
   building of the side still stands. Like the attacking script, it sets out on no attack in its first 4,000
   ticks, whatever its race. */
#include "computer_name.h"
#include "vantrel_script.h"

/* The first stretch without attacks, in state steps, and an attack period that outlasts any game meanwhile. */
#define FIRST_ATTACK_STEPS 40
#define HOLD_PERIOD 100000000

struct Steady
{
    ECO_INSTANCE_HEADER
    int steps;   /* state steps run, 100 ticks apart */
    int startX;  /* the side's start cell, -1 when its world has none */
    int startY;
    int made;    /* default units made */
};
ECO_INSTANCE(struct Steady);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Steady* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->steps);
    Global_Serialize(&self->startX);
    Global_Serialize(&self->startY);
    Global_Serialize(&self->made);
    return 0;
}

ECO_STATE(0)(struct Steady* self)
{
    eco_player me = ECO_OWNER(self);
    NameComputerSide(me);
    self->startX = Player_GetStartingPointX(me);
    self->startY = Player_GetStartingPointY(me);
    /* Attack decisions wait for the end of the first stretch (see state 1). */
    Player_SetAIPeriod(me, HOLD_PERIOD);
    /* Ground platoons of six: the first attack sets out once one has three. */
    Player_SetAIValueA(me, 6);
    if (self->startX >= 0 && self->startY >= 0)
        Player_SetPointToGuard(me, 0, self->startX, self->startY, 0);
    self->state = 1;
    return 20;
}

ECO_STATE(1)(struct Steady* self)
{
    eco_player me = ECO_OWNER(self);
    ++self->steps;
    /* A mission that set a period of its own after the set-up keeps it. */
    if (self->steps == FIRST_ATTACK_STEPS && Player_GetAIPeriod(me) == HOLD_PERIOD)
        Player_SetAIPeriod(me, 400);
    /* A side that has lost its units and its buildings is beaten: a new unit then would keep it in the game for
       ever. A side that starts with nothing gets its first unit at the first step. */
    if (self->startX >= 0 && self->startY >= 0 && Player_GetNumberOfUnits_v(me) == 0 &&
        (self->steps == 1 || Player_GetNumberOfBuildings_v(me) > 0)) {
        Player_CreateDefaultUnit(me, self->startX, self->startY, 0);
        ++self->made;
    }
    return 100;
}
