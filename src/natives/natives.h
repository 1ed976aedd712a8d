// The script natives whose behaviour belongs to scripting itself: orders, units, players and the texts of
// missions. The global, object, vehicle and vehicle kind natives and the mission's weather bind themselves and
// offer no header of their own; native_arguments.h is how a native reads its argument words.
#pragma once

#include "natives/mission_text_natives.h" // briefing pages, goals and console texts of a mission
#include "natives/native_arguments.h"     // argument words, handles looked up at each use, cells on the map
#include "natives/order_natives.h"        // the 81 order natives of units and platoon members
#include "natives/player_announcements.h" // a side's elimination shown once
#include "natives/player_natives.h"       // a side's money, diplomacy, slots, counts, computer player and units by name
#include "natives/text_families.h"        // natives that fill a text key with int and string extras
#include "natives/unit_natives.h"         // a unit's conditions, world, owner and colour
