// What the application shell offers: the program's life from start-up to shut-down, its main window, the frame
// loop and the game-tick thread with their rates, the session's tables, players, worlds and game modes, the
// game step and the session's console entries.
#pragma once

#include "shell/campaign_services.h"       // the campaign state and its saved block (least form)
#include "shell/frame_loop.h"              // RunFrameLoop: messages, one frame, sleep; until the quit message
#include "shell/game_clock.h"              // the clock ticks and frames pace themselves on (tests put in their own)
#include "shell/game_mode_link.h"          // the game mode the tick thread asks for (network games keep their schedule)
#include "shell/game_sound_scene.h"        // the running game as the sound update hears it
#include "shell/game_start.h"              // skirmish, network and editor starts
#include "shell/game_step.h"               // RequestFullUpdate, the time of day, the update flags
#include "shell/game_tick.h"               // the game-tick thread, its semaphore and events, pause
#include "shell/game_timing.h"             // GameRate, GraphRate, GraphMinRate and the periods they give
#include "shell/loading_progress.h"        // the loading window and its weighted steps
#include "shell/main_window.h"             // the main window, its forms, the message pump and procedure
#include "shell/mission_file.h"            // mission files into world slots
#include "shell/mission_script_services.h" // a world's mission object (least form)
#include "shell/saved_game.h"              // saved games, their names and the special saves
#include "shell/session_console.h"         // the session's console entries and string-table file names
#include "shell/session_services.h"        // the session tables, their start and end, the game step
#include "shell/session_tables.h"          // set-up and tear-down, players, worlds, views and modes
#include "shell/settings_keys.h"           // settings read user key first, defaults written back
#include "shell/win_main.h"                // start-up, display passes, the setup program, shut-down
