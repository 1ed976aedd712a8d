// The dialogs and screens: what the rest of the program uses of them.
#pragma once
#include "dialogs/briefing_screen.h"  // the briefing screen that missions open, with its goals page
#include "dialogs/player_colours.h"   // the 16 player colours as colour codes in texts
#include "dialogs/profile_designs.h"  // the unit designs kept with the player profile
#include "dialogs/profile_services.h" // choosing and writing the current profile
#include "dialogs/shortcut_table.h"   // the 170 keyboard shortcut actions
