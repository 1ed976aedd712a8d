/*
 * Reads the mode from the session tables at every call.
 */
#include "shell/game_mode_link.h"

#include "shell/session_tables.h"

uint32_t CurrentGameMode()
{
    return static_cast<uint32_t>(GetSessionTables().gameMode);
}
