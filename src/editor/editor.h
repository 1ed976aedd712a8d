// The map editor subsystem: so far the terrain derivation that the world shares with the editor, and the
// operations it is made of, all working on a world and the global grids without an editor view.
#pragma once
#include "editor/classic_random.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/line_tools.h"
#include "editor/liquid_kinds.h"
#include "editor/passages.h"
#include "editor/reseat.h"
#include "editor/retile.h"
#include "editor/terrain_cells.h"
#include "editor/tile_paint.h"
#include "editor/tunnel_walls.h"
