// The script natives whose behaviour belongs to scripting itself: orders, units and players (and the mission's
// weather, which binds itself and offers no header).
#pragma once

#include "natives/order_natives.h"        // the 81 order natives of units and platoon members
#include "natives/player_announcements.h" // a side's elimination shown once
#include "natives/player_natives.h"       // a side's money, diplomacy, slots, counts, computer player and units by name
#include "natives/unit_natives.h"         // a unit's conditions, world, owner and colour
