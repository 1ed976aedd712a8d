/* The sample attacking computer-player script: it sets how often its side attacks, which buildings it goes for
   and how large its groups and platoons are, then keeps count of its state steps. Its side sets out on no attack
   in its first 4,000 ticks: a side that raises its base without a construction vehicle has its first platoon
   long before the others, and a person meets any race's first attack after about three and a half minutes.
   After that every attack decision sends all the side has, reserves too, once its ground platoon (or its flying
   one) is half full: a side that waited for a full platoon and a lucky draw sent one wave in a whole game, and
   no side of a game of computer sides was ever beaten. */
#include "computer_name.h"
#include "vantrel_script.h"

/* The first stretch without attacks, in state steps, and an attack period that outlasts any game meanwhile. */
#define FIRST_ATTACK_STEPS 40
#define HOLD_PERIOD 100000000
/* Ticks between attack decisions after the first stretch. */
#define ATTACK_PERIOD 600
/* The computer player's feature bit of the all-out attack: half a platoon goes, the reserves with it. An attack
   decision clears it. */
#define ALL_OUT 0x10000000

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

/* Platoon counts: reserves (flying, water, ground), then the attack groups (flying, water, ground). No reserves
   and several platoons a group: an attack sends every platoon that has units (the reserves too, all-out), and a
   platoon stays marked as attacking until it has none left. A side whose platoons were all out made no units (it
   orders only what its unmarked platoons lack), and the units it still made joined a platoon at the far side of
   the map. A platoon left empty at home keeps the factories busy and takes the new units. */
static void SetGroups(eco_player me)
{
    Player_SetAIBitA(me, 0);
    Player_SetAIBitB(me, 0);
    Player_SetAIBitC(me, 0);
    Player_SetAIBitD(me, 3);
    Player_SetAIBitE(me, 1);
    Player_SetAIBitF(me, 4);
}

ECO_STATE(0)(struct Raider* self)
{
    eco_player me = ECO_OWNER(self);
    NameComputerSide(me);
    /* Attack decisions wait for the end of the first stretch (see state 1). */
    Player_SetAIPeriod(me, HOLD_PERIOD);
    /* Target kinds: power plants first, then factories. */
    Player_ClearAIList(me);
    Player_AddAIListValue(me, 3);
    Player_AddAIListValue(me, 1);
    SetGroups(me);
    /* Platoon sizes: water, flying, ground. Without a reserve filled beside it, the first ground platoon alone
       makes the first attack: the slowest race set out with four units at a size of 8. */
    Player_SetAIValueC(me, 4);
    Player_SetAIValueB(me, 6);
    Player_SetAIValueA(me, 10);
    self->state = 1;
    return 20;
}

ECO_STATE(1)(struct Raider* self)
{
    eco_player me = ECO_OWNER(self);
    ++self->steps;
    /* A mission that set a period of its own after the set-up keeps it, and its groups and attacks too. */
    if (Player_GetAIPeriod(me) == HOLD_PERIOD) {
        /* The computer player's first step makes its groups anew: a script loaded with the game set them before. */
        if (self->steps == 1)
            SetGroups(me);
        if (self->steps == FIRST_ATTACK_STEPS)
            Player_SetAIPeriod(me, ATTACK_PERIOD);
    }

    if (self->steps >= FIRST_ATTACK_STEPS && Player_GetAIPeriod(me) == ATTACK_PERIOD)
        Player_AIEnableFeatures(me, ALL_OUT, 1);
    return 100;
}
