// The dialogs and screens: what the rest of the program uses of them.
#pragma once
#include "dialogs/briefing_screen.h"  // the briefing screen that missions open, with its goals page
#include "dialogs/player_colours.h"   // the 16 player colours as colour codes in texts
#include "dialogs/game_settings.h"    // the options record and its move to and from the live settings
#include "dialogs/key_names.h"        // key names by scan code, reserved and modifier keys
#include "dialogs/player_profile.h"   // the player profiles, their file and the player screens
#include "dialogs/shortcut_table.h"   // the 170 keyboard shortcut actions
