/* The sample attacking computer-player script: it sets how often its side attacks, which buildings it goes for
   and how large its groups and platoons are, then keeps count of its state steps. Its side sets out on no attack
   in its first 4,000 ticks: a side that raises its base without a construction vehicle has its first platoon
   long before the others, and a person meets any race's first attack after about three and a half minutes. */
#include "vantrel_script.h"

/* The first stretch without attacks, in state steps, and an attack period that outlasts any game meanwhile. */
#define FIRST_ATTACK_STEPS 40
#define HOLD_PERIOD 100000000

struct Raider
{
    ECO_INSTANCE_HEADER
    int steps; /* state steps run after the set-up, 100 ticks apart */
};
ECO_INSTANCE(struct Raider);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Raider* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->steps);
    return 0;
}

ECO_STATE(0)(struct Raider* self)
{
    eco_player me = ECO_OWNER(self);
    /* Attack decisions wait for the end of the first stretch (see state 1). */
    Player_SetAIPeriod(me, HOLD_PERIOD);
    /* Target kinds: power plants first, then factories. */
    Player_ClearAIList(me);
    Player_AddAIListValue(me, 3);
    Player_AddAIListValue(me, 1);
    /* Platoon counts: reserves (flying, water, ground), then the attack groups (flying, water, ground). */
    Player_SetAIBitA(me, 0);
    Player_SetAIBitB(me, 0);
    Player_SetAIBitC(me, 2);
    Player_SetAIBitD(me, 2);
    Player_SetAIBitE(me, 1);
    Player_SetAIBitF(me, 4);
    /* Platoon sizes: water, flying, ground. */
    Player_SetAIValueC(me, 4);
    Player_SetAIValueB(me, 6);
    Player_SetAIValueA(me, 8);
    self->state = 1;
    return 20;
}

ECO_STATE(1)(struct Raider* self)
{
    ++self->steps;
    /* A mission that set a period of its own after the set-up keeps it. */
    if (self->steps == FIRST_ATTACK_STEPS && Player_GetAIPeriod(ECO_OWNER(self)) == HOLD_PERIOD)
        Player_SetAIPeriod(ECO_OWNER(self), 600);
    return 100;
}
