/* The end of a game against the computer, shared by the sample game types (their mission script's state steps
   call GameEndCheck). A side that had something on the world and has nothing left is defeated; once the sides
   still standing are one alliance after another side fell, they have won. Only the person's own side hears of
   its victory or defeat (the game's closing message, which leads to the results); winners go first, so that
   the losers' elimination boxes are not shown after the closing message. A side counts only once it has had
   something, so that sides whose units come later are not beaten at once. */
#ifndef GAME_END_H
#define GAME_END_H

#include "vantrel_script.h"

#define GAME_END_SIDES 16

struct GameEnd
{
    int seen; /* bit per side: it has had something on the world */
    int out;  /* bit per side: defeated */
    int won;  /* the standing sides were declared the winners */
};

static int HasAnything(eco_player side)
{
    return Player_GetNumberOfBuildings_v(side) > 0 || Player_GetNumberOfUnits_v(side) > 0;
}

static void GameEndSerialize(struct GameEnd* end)
{
    Global_Serialize(&end->seen);
    Global_Serialize(&end->out);
    Global_Serialize(&end->won);
}

static int Allied(eco_player a, eco_player b)
{
    return Player_IsAlly(a, b) && Player_IsAlly(b, a);
}

static void GameEndCheck(struct GameEnd* end, eco_mission mission)
{
    int standing = 0, losers = 0, oneAlliance = 1, first = -1, i;
    for (i = 0; i < GAME_END_SIDES; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side == 0 || (end->out >> i & 1))
            continue;
        if (HasAnything(side)) {
            end->seen |= 1 << i;
            standing |= 1 << i;
        } else if (end->seen >> i & 1) {
            losers |= 1 << i;
        }
    }
    for (i = 0; i < GAME_END_SIDES; ++i) {
        if (!(standing >> i & 1))
            continue;
        if (first < 0)
            first = i;
        else if (!Allied(Mission_GetPlayer(mission, first), Mission_GetPlayer(mission, i)))
            oneAlliance = 0;
    }
    if (!end->won && standing != 0 && oneAlliance && (end->seen & ~standing) != 0) {
        end->won = 1;
        for (i = 0; i < GAME_END_SIDES; ++i)
            if (standing >> i & 1)
                Player_Victory(Mission_GetPlayer(mission, i));
    }
    for (i = 0; i < GAME_END_SIDES; ++i)
        if (losers >> i & 1) {
            end->out |= 1 << i;
            Player_Defeat(Mission_GetPlayer(mission, i));
        }
}

#endif
