/* The body of the sample game types that the set-up screen offers with option rows: resources (few, normal,
   many) and start units (none, some), the level-loading choice of function 8 (LEVEL_CHOICE: 0 loads the level
   whole) and whether races may be chosen (function 9, RACES_FREE). Once the game runs it becomes the world's
   mission script, which pays the sides their start money by the resources option (start_money.h), gives a side
   that the level gives nothing (a level without start objects) its own race's start vehicles, gives the sides the
   start units the option asks for and the design help (start_army.h), turns the person's view to its own start
   cell (first_view.h) and ends the game by itself (game_end.h). */
#include "first_view.h"
#include "game_end.h"
#include "start_army.h"
#include "start_money.h"
#include "vantrel_script.h"

struct GameType
{
    ECO_INSTANCE_HEADER
    int resources;  /* 0 few, 1 normal, 2 many */
    int startUnits; /* 0 none, 1 some */
    struct GameEnd end;
    int helped; /* the design help is on */
};
ECO_INSTANCE(struct GameType);

ECO_OPTION(4) = "Resources\0Few\0Normal\0Many";
ECO_OPTION_VARIABLE(4) = ECO_OFFSET(struct GameType, resources);
ECO_OPTION(5) = "Start units\0None\0Some";
ECO_OPTION_VARIABLE(5) = ECO_OFFSET(struct GameType, startUnits);

/* Made for the set-up screen. */
ECO_EVENT(2)(struct GameType* self)
{
    self->resources = 1;
    self->startUnits = 0;
    return 0;
}

ECO_EVENT(4)(struct GameType* self, int state)
{
    self->resources = state;
    return 0;
}

ECO_EVENT(5)(struct GameType* self, int state)
{
    self->startUnits = state;
    return 0;
}

ECO_FUNCTION(8)(struct GameType* self)
{
    (void)self;
    return LEVEL_CHOICE;
}

ECO_FUNCTION(9)(struct GameType* self)
{
    (void)self;
    return RACES_FREE;
}

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct GameType* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->resources);
    Global_Serialize(&self->startUnits);
    GameEndSerialize(&self->end);
    Global_Serialize(&self->helped);
    return 0;
}

ECO_STATE(0)(struct GameType* self)
{
    self->end.seen = self->end.out = self->end.won = 0;
    self->helped = 0;
    GiveStartMoney((eco_mission)ECO_OWNER(self), StartMoney(self->resources));
    GiveRaceStartVehicles((eco_mission)ECO_OWNER(self));
    if (self->startUnits)
        GiveStartUnits((eco_mission)ECO_OWNER(self));
    ShowOwnStartCell((eco_mission)ECO_OWNER(self));
    self->state = 1;
    return 1;
}

/* Every 100 ticks; the first time one tick after the start. */
ECO_STATE(1)(struct GameType* self)
{
    if (!self->helped) {
        SwitchOnDesignHelp((eco_mission)ECO_OWNER(self));
        self->helped = 1;
    }
    GameEndCheck(&self->end, (eco_mission)ECO_OWNER(self));
    return 100;
}
