/* The sample game type for games against the computer: it becomes the mission script of the game's world. A
   computer side picks its enemy only among the people's sides, so in a game of computer sides this script picks
   for them: each side gets the side that most sides already have as their enemy, the nearest (by start cell) of
   them on a tie. Sides that each took a side of their own, the nearest untaken, sent their armies at each other
   across the middle, and no base ever fell. While a picked enemy has nothing left on the world, the side gets a
   new one. A person's side gets a pick too; its computer assistance only counts that side's buildings. Every
   side starts with the normal money (start_money.h) and the design help, a side the level gives nothing with its
   race's start vehicles (start_army.h), the person's view starts on its own start cell (first_view.h); the game
   ends by itself (game_end.h). */
#include "vantrel_script.h"
#include "first_view.h"
#include "game_end.h"
#include "start_army.h"
#include "start_money.h"

#define SIDES 16

struct GameType
{
    ECO_INSTANCE_HEADER
    int enemy[SIDES]; /* the side each side was given, -1 none */
    int picks;        /* enemies given so far */
    struct GameEnd end;
    int helped; /* the design help is on */
};
ECO_INSTANCE(struct GameType);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct GameType* self)
{
    int i;
    Global_Serialize(&self->state);
    for (i = 0; i < SIDES; ++i)
        Global_Serialize(&self->enemy[i]);
    Global_Serialize(&self->picks);
    GameEndSerialize(&self->end);
    Global_Serialize(&self->helped);
    return 0;
}

static int Distance(eco_player a, eco_player b)
{
    int dx = Player_GetStartingPointX(a) - Player_GetStartingPointX(b);
    int dy = Player_GetStartingPointY(a) - Player_GetStartingPointY(b);
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

/* How many sides have `side` as their enemy. */
static int Picks(struct GameType* self, int side)
{
    int i, n = 0;
    for (i = 0; i < SIDES; ++i)
        if (self->enemy[i] == side)
            ++n;
    return n;
}

/* The side that most sides are against among those that still have something on the world, the nearest of
   them on a tie; -1 when there is none. */
static int Nearest(struct GameType* self, eco_mission mission, int me)
{
    eco_player mine = Mission_GetPlayer(mission, me);
    int best = -1, bestPicks = 0, bestDistance = 0, i;
    for (i = 0; i < SIDES; ++i) {
        eco_player other = Mission_GetPlayer(mission, i);
        int d, picks;
        if (i == me || other == 0 || !HasAnything(other))
            continue;
        d = Distance(mine, other);
        picks = Picks(self, i);
        if (best < 0 || picks > bestPicks || (picks == bestPicks && d < bestDistance)) {
            best = i;
            bestPicks = picks;
            bestDistance = d;
        }
    }
    return best;
}

ECO_STATE(0)(struct GameType* self)
{
    int i;
    for (i = 0; i < SIDES; ++i)
        self->enemy[i] = -1;
    self->end.seen = self->end.out = self->end.won = 0;
    self->helped = 0;
    GiveStartMoney((eco_mission)ECO_OWNER(self), StartMoney(1));
    GiveRaceStartVehicles((eco_mission)ECO_OWNER(self));
    ShowOwnStartCell((eco_mission)ECO_OWNER(self));
    self->state = 1;
    return 1;
}

/* Every 100 ticks (the first time one tick after the start): the end of the game is looked for, then a side without an enemy that still has something on the world gets one. */
ECO_STATE(1)(struct GameType* self)
{
    eco_mission mission = (eco_mission)ECO_OWNER(self);
    int i;
    if (!self->helped) {
        SwitchOnDesignHelp(mission);
        self->helped = 1;
    }
    GameEndCheck(&self->end, mission);
    for (i = 0; i < SIDES; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        eco_player enemy;
        if (side == 0 || !HasAnything(side))
            continue;
        enemy = self->enemy[i] >= 0 ? Mission_GetPlayer(mission, self->enemy[i]) : 0;
        if (enemy != 0 && HasAnything(enemy))
            continue;
        self->enemy[i] = Nearest(self, mission, i);
        if (self->enemy[i] >= 0) {
            Player_ChooseEnemy(side, Mission_GetPlayer(mission, self->enemy[i]));
            ++self->picks;
        }
    }
    return 100;
}
