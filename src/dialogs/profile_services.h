// What start-up needs of the player profiles: choosing (and making) the profile a lobby launch names. Until the
// profiles are built they only remember the current profile's name.
#pragma once
#include <string>

// 1 when a profile of that name exists and became the current one.
int SelectPlayerProfile(const std::string& name, int sideValue);
void CreatePlayerProfile(const std::string& name, int sideValue);
std::string CurrentProfileName();
