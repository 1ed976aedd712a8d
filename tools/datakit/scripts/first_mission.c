/* The first mission script of the sample data: it greets, keeps a tick count with timer 0, answers the
   campaign's calls and asks the processor for nothing the game does not offer through natives. */
#include "vantrel_script.h"

struct Mission
{
    ECO_INSTANCE_HEADER
    int steps;      /* state steps run */
    int timerTicks; /* times timer 0 has run */
    int lastRoll;
    eco_player player;
};
ECO_INSTANCE(struct Mission);

static int announced; /* module-wide: shared by every instance of the module */

static const char* Greeting(int step)
{
    switch (step) {
    case 0:
        return "\nFirst mission: started";
    case 1:
        return "\nFirst mission: running";
    case 2:
        return "\nFirst mission: steady";
    default:
        return "\nFirst mission: on";
    }
}

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->steps);
    Global_Serialize(&self->timerTicks);
    Global_Serialize(&self->lastRoll);
    Player_Serialize(&self->player);
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    Mission_SetTimer(ECO_OWNER(self), 0, 20);
    Global_Print_s(Greeting(self->steps));
    ++announced;
    ++self->steps;
    self->state = 1;
    return 5;
}

ECO_STATE(1)(struct Mission* self)
{
    Global_Print_s(Greeting(self->steps));
    ++self->steps;
    return 10;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_TIMER0)(struct Mission* self)
{
    ++self->timerTicks;
    return 0;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_ARTEFACT)(struct Mission* self, int artefact, eco_player player)
{
    self->player = player;
    self->lastRoll = Global_ScriptRand(100);
    return artefact == 7 ? self->lastRoll : 0;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_CALL0)(struct Mission* self, int a, int b, int c, int d)
{
    (void)self;
    return Global_Distance(a, b, c, d) * 1000 + announced;
}
