// The editor's tunnel tools: digging and filling the tunnel level and the marks that show its cells from above.
#pragma once
#include <cstdint>

class CEditorView;
class CWorld;

// flags bit 1 digs the cells x0..x1 - 1, y0..y1 - 1 (a floor 512 lower, a texture from the view's mask), bit 2
// fills them (objects on the tunnel level there are taken off the map); the walls around follow.
void EditorDigTunnelRect(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t flags);
// Shows (mark 3) or hides the surface marks of every tunnel cell of the world; shown only while the camera shows
// the surface.
void EditorShowTunnelMarks(CEditorView& view, CWorld& world, int32_t show);
// The marks of the cells of the view's cursor rectangle: tunnel cells marked while the tunnels are shown from
// the surface, every other cell cleared.
void EditorMarkTunnelCells(CEditorView& view);
