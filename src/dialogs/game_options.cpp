/*
 * Holds the one live copy of these options, starting from the defaults.
 */
#include "dialogs/game_options.h"

GameOptionValues GameOptions;
