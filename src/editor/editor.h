// The map editor subsystem: the editor view with its state, command queue, tick and map start (game mode 3),
// its object catalogue, and the terrain derivation that the world shares with the editor.
#pragma once
#include "editor/classic_random.h"
#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/line_tools.h"
#include "editor/liquid_kinds.h"
#include "editor/liquid_tools.h"
#include "editor/object_catalogue.h"
#include "editor/passages.h"
#include "editor/reseat.h"
#include "editor/retile.h"
#include "editor/terrain_cells.h"
#include "editor/terrain_update.h"
#include "editor/tile_paint.h"
#include "editor/tunnel_walls.h"
