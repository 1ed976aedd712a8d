// What the object model reads of the multiplayer code before it is built: the network state word. The value 4
// (a session is open) switches the objects-by-id table on. The multiplayer code keeps it; until then no session
// is ever open (0).
#pragma once
#include <cstdint>

constexpr uint32_t kNetSessionOpen = 4;
extern uint32_t NetSessionFlags;
