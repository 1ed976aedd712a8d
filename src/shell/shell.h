// What the session offers: its tables, players and worlds in and out, game modes, the game step and its
// console entries. The least forms of services the session calls that belong to later work sit beside them.
#pragma once

#include "shell/campaign_services.h"       // campaign, autosave and saved-game hooks (least forms)
#include "shell/game_step.h"               // RequestFullUpdate, the time of day, the update flags
#include "shell/mission_script_services.h" // a world's mission object (least form)
#include "shell/session_console.h"         // the session's console entries and string-table file names
#include "shell/session_services.h"        // SessionTables, modes, mission-file flag, GameStep
#include "shell/session_tables.h"          // set-up and tear-down, players, worlds, views and modes
#include "shell/tick_services.h"           // game rate and tick-thread switches (least forms)
