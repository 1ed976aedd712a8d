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

// The player's side: what he is told (the game view implements it) and the designs of his profile.
#include "players/player_notifications.h" // CPlayerNotifications: the side's objects, power, attacks, videos
#include "players/profile_designs.h"      // the unit designs kept with the player profile
