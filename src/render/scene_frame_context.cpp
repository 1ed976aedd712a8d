/*
 * Gathers the terrain renderer, world grids, camera and cursor into one context for the ground
 * drawing. Nearly everything is a borrowed pointer into live arrays, so the context must be built
 * again for each frame and not kept while those arrays may be resized.
 */
#include "render/scene_frame_context.h"

#include "gameview/game_view_services.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

int32_t InfoColour(int32_t x, int32_t y)
{
    // The fixed third argument makes the call fit the context's two-argument function pointer.
    return WorldMapGetInfoColor(x, y, 0);
}

} // namespace

SceneFrameContext CurrentSceneFrameContext()
{
    SceneFrameContext c;
    const TerrainRenderState& s = TerrainState;
    const CWorldPlayer* player = GetGameViewCurrentPlayer();
    const CWorld* world = GetSessionTables().currentWorld;
    c.hasPlayer = player && world;
    c.sideMask = player ? uint16_t(player->sideMask) : 0;
    c.worldKind = world ? world->descriptor.liquidKind : 0;
    c.x0 = s.visMinX;
    c.x1 = s.visMaxX;
    c.y0 = s.visMinY;
    c.y1 = s.visMaxY;
    c.stride = s.visWidth;
    const int32_t count = s.visVertexCount;
    // All three arrays must hold the visible corners; if one is too short, all three pointers stay
    // null and Valid() answers false.
    if (count > 0 && TerrainVertices.GetSize() >= count && VertexColours.GetSize() >= count &&
        ProjectedVertices.GetSize() >= count) {
        c.projected = ProjectedVertices.GetData();
        c.colours = VertexColours.GetData();
        c.light = TerrainVertices.GetData();
    }
    c.cellFlags = VertexMarks;
    // The surface comes from the liquid grid and groundHeights from the height grid; do not swap
    // them.
    c.heightMap = LiquidGrid.Data();
    c.groundHeights = HeightGrid.Data();
    c.tiles = TileGrid.Data();
    c.cellWords = CellGrid.Data();
    c.resourceAmounts = DetailGrid.Data();
    c.blockVisibility = SectorCoverGrid[0].Data();
    c.placementMarkFrames = MarkFrameTable;
    c.infoColour = InfoColour;
    c.terrainTexture = s.textures[kTerrainTexture];
    c.kindsTexture = s.textures[kKindsTexture];
    c.arrowsTexture = s.textures[kArrowsTexture];
    c.resourceTexture = s.textures[kResourceTexture];
    c.markTexture = s.textures[kSymbolTexture];
    c.cursorX = CursorScreenX;
    c.cursorY = CursorScreenY;
    // Points at the shared pick state, so what the drawing writes there outlasts this context.
    c.pick = &TerrainState.pick;
    c.mipMapFactor = s.mipMapFactor;
    c.mipMapLevel = int32_t(s.mipMapLevel);
    c.viewMatrix = ViewMatrix;
    c.projectionScale = ProjectionScale;
    c.centreX = CurrentCameraEntry.centreX;
    c.centreY = CurrentCameraEntry.centreY;
    return c;
}
