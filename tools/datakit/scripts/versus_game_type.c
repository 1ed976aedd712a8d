/* "Versus": the game type for network games; loads the level whole, races may be chosen. Its levels carry no
   start objects, so every side starts with its race's start vehicles on its start cell. */
#define LEVEL_CHOICE 0
#define RACES_FREE 1
#include "option_game_type.h"
