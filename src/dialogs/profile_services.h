// What start-up and the session need of the player profiles: choosing (and making) the profile a lobby launch
// names, writing the current profile and the profile's player name. Until the profiles are built they only
// remember names.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <string>

// 1 when a profile of that name exists and became the current one.
int SelectPlayerProfile(const std::string& name, int sideValue);
void CreatePlayerProfile(const std::string& name, int sideValue);
std::string CurrentProfileName();

// Writes the current player profile; 1 on success.
int32_t SaveCurrentProfile();
// The profile's player name, the default name of a human side.
CString GetProfilePlayerName();
void SetProfilePlayerName(const char* name);
