/* "Outposts": the unlisted game type against the computer; the level-loading choice is offered, races are the
   level's. */
#define LEVEL_CHOICE 1
#define RACES_FREE 0
#include "option_game_type.h"
