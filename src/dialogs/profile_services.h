// The least of the player profiles that the session and the sides call: writing the current profile and the
// profile's player name, the default name of a human side. The dialogs' code completes them.
#pragma once
#include "foundation/string.h"

// Writes the current player profile; 1 on success.
int32_t SaveCurrentProfile();
CString GetProfilePlayerName();
void SetProfilePlayerName(const char* name);
