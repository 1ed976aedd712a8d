/* The money each side starts a game with. The account of a side is empty until its mission script pays it in,
   so the game types pay every side on the world in their first state step. */
#ifndef START_MONEY_H
#define START_MONEY_H

#include "vantrel_script.h"

/* What the "Resources" option gives: few, normal or many. */
static inline int StartMoney(int resources)
{
    return resources <= 0 ? 10000 : resources == 1 ? 20000 : 40000;
}

static inline void GiveStartMoney(eco_mission mission, int amount)
{
    int i;
    for (i = 0; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side != 0)
            Player_AddMoney(side, amount);
    }
}

#endif
