/* "Destruction": the listed game type against the computer; loads the level whole, races may be chosen. */
#define LEVEL_CHOICE 0
#define RACES_FREE 1
#include "option_game_type.h"
