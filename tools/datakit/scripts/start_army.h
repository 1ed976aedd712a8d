/* How a side comes to an army in a game against the computer. A person's side starts with no combat design, and
   a new player has nothing in the designer yet, so the game types switch on the computer's design help for every
   side: for a person's side it keeps a design of every role in the side's lists (a gun on the raider among them),
   for a computer side it changes nothing. The help is switched on after the controllers' first tick, which
   resets a person's help. The "Start units" option's "Some" puts two armed raiders of the side's race on and
   next to every side's start cell: the first view looks there, and three rows south of it lie under the panel. */
#ifndef START_ARMY_H
#define START_ARMY_H

#include "vantrel_script.h"

/* The computer player's feature bit of the design help for a person's side. */
#define START_ARMY_DESIGN_HELP 0x2

static inline void SwitchOnDesignHelp(eco_mission mission)
{
    int i;
    for (i = 0; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        if (side != 0)
            Player_AIEnableFeatures(side, START_ARMY_DESIGN_HELP, 1);
    }
}

static inline void GiveStartUnits(eco_mission mission)
{
    int i, k;
    for (i = 0; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        int race, x, y;
        const char* chassis;
        const char* gun;
        if (side == 0)
            continue;
        x = Player_GetStartingPointX(side);
        y = Player_GetStartingPointY(side);
        if (x < 0 || y < 0)
            continue;
        race = Player_GetRace(side);
        chassis = race == 2 ? "KORRaider" : race == 3 ? "SELRaider" : "AIRaider";
        gun = race == 2 ? "KORGun" : race == 3 ? "SELGun" : "AIGun";
        for (k = 0; k < 2; ++k)
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, chassis, gun, 0, 0, 0);
    }
}

/* A side that has nothing on the world at the start gets its own race's start vehicles on its start cell, as the
   Outpost level gives them: the first race a builder and a harvester, the second a builder, a harvester and its
   default unit, the third, which orders its buildings by air, two of its default units. Such a side raises its
   headquarters itself. That is a side of a level made without start objects (the sample levels for two, four and
   eight sides have none). A side that chose another race than its slot's keeps the level's start objects of the
   slot's race: their buildings are captured ones, which count for nothing, but their vehicles serve it. The first
   race's builder and harvester are bare chassis, as the computer player designs them: their chassis have no slot,
   and a design with equipment that has no slot is refused. */
static inline void GiveRaceStartVehicles(eco_mission mission)
{
    int i;
    for (i = 0; i < 16; ++i) {
        eco_player side = Mission_GetPlayer(mission, i);
        int race, x, y;
        if (side == 0 || Player_GetNumberOfBuildings_v(side) > 0 || Player_GetNumberOfUnits_v(side) > 0)
            continue;
        x = Player_GetStartingPointX(side);
        y = Player_GetStartingPointY(side);
        if (x < 0 || y < 0)
            continue;
        race = Player_GetRace(side);
        if (race == 2) {
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "KORBuilder", 0, 0, 0, 0);
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "KORHarvester", 0, 0, 0, 0);
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "KORUBU1", 0, 0, 0, 0);
        } else if (race == 3) {
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "SELUOB1", "SELSOB1", 0, 0, 0);
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "SELUOB1", "SELSOB1", 0, 0, 0);
        } else {
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "AIBuilder", 0, 0, 0, 0);
            Player_CreateUnit_iiissssss(side, x, y, 0, 0, "AIHarvester", 0, 0, 0, 0);
        }
    }
}

#endif
