/* A computer side that the game starts without a name is named after its place in the game, "Computer 2": the
   messages and the results name a side by its player, and a nameless one read as its race ("Aurelian is now your
   enemy"), alike for two sides of one race. A mission that names its sides (the campaigns' warlords) keeps its
   names. */
#ifndef COMPUTER_NAME_H
#define COMPUTER_NAME_H

#include "vantrel_script.h"

static void NameComputerSide(eco_player me)
{
    const char* name = Player_GetName(me);
    if (name != 0 && name[0] != 0)
        return;
    switch (Player_GetNumber(me)) {
    case 0: Player_SetName(me, "Computer 1"); break;
    case 1: Player_SetName(me, "Computer 2"); break;
    case 2: Player_SetName(me, "Computer 3"); break;
    case 3: Player_SetName(me, "Computer 4"); break;
    case 4: Player_SetName(me, "Computer 5"); break;
    case 5: Player_SetName(me, "Computer 6"); break;
    case 6: Player_SetName(me, "Computer 7"); break;
    case 7: Player_SetName(me, "Computer 8"); break;
    case 8: Player_SetName(me, "Computer 9"); break;
    case 9: Player_SetName(me, "Computer 10"); break;
    case 10: Player_SetName(me, "Computer 11"); break;
    case 11: Player_SetName(me, "Computer 12"); break;
    case 12: Player_SetName(me, "Computer 13"); break;
    case 13: Player_SetName(me, "Computer 14"); break;
    case 14: Player_SetName(me, "Computer 15"); break;
    default: Player_SetName(me, "Computer 16"); break;
    }
}

#endif
