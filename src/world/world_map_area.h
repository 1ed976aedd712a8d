// The minimap's operations as the session, the sides and the map objects call them (world/minimap.h).
#pragma once
#include "world/minimap.h"
