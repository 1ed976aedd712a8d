// The map editor subsystem: so far the terrain derivation that the world shares with the editor.
#pragma once
#include "editor/terrain_cells.h"
