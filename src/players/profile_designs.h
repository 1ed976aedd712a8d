// The least of the player profile's design lists: one list of design family forms for each race 1 to 3.
// The profile code loads and saves them with the profile.
#pragma once
#include "objects/unit_design.h"

#include <cstdint>
#include <vector>

// The list of a race 1 to 3; any other race reaches an empty scratch list.
std::vector<CUnitDesign>& ProfileDesignList(int32_t race);
