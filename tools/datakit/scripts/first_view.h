/* The first view of a game against the computer: the world's camera starts over the middle of the map, which is
   nobody's base on most levels, so the game types turn the person's view to the start cell of the person's own
   side in their first state step. The camera natives act for the local side only, so every side is asked. */
#ifndef FIRST_VIEW_H
#define FIRST_VIEW_H

#include "vantrel_script.h"

/* A new view stands as near as a camera may, where at 640 by 480 the start vehicles stand half off the top of the
   picture: from this distance (in cells, of 7 to 16) the headquarters, the resource field and the vehicles by
   the start cell show whole above the panel. */
#define FIRST_VIEW_DISTANCE 14

static inline void ShowOwnStartCell(eco_mission mission)
{
    int i;
    for (i = 0; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        int x, y;
        if (side == 0)
            continue;
        x = Player_GetStartingPointX(side);
        y = Player_GetStartingPointY(side);
        /* Negative rotation and tilt keep the view's own; layer 0 is the surface. */
        if (x >= 0 && y >= 0)
            Player_SetCamera(side, x, y, FIRST_VIEW_DISTANCE, -1, -1, 0);
    }
}

#endif
