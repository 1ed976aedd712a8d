// What the players subsystem offers: the sides of a session, their parts on each world with the money
// accounts, statistics and order queues, and the lists they keep.
#pragma once

#include "players/area_operations.h"   // kill, damage, show and hide an area of sides' objects
#include "players/design_lists.h"      // design category, price, time and names; profile designs pending
#include "players/object_list.h"       // counted object lists cleaned lazily, optional lists and their saved form
#include "players/player.h"            // CPlayer: one side; alliances, fog of war, research queue, units limit
#include "players/player_counters.h"   // CPlayerCounters: a side's statistics on one world
#include "players/player_records.h"    // research orders, construction records and orbit shipments
#include "players/player_technology.h" // technology tables and unit design lists
#include "players/world_player.h"      // CWorldPlayer: a side's part on one world; money, lists, order queue
