// The passes of a frame that other parts of the scene renderer draw: the terrain and its weather, the visible
// objects, their shadows and light spots, the selection markers, the cursor, the logos and the placement test.
// Each part installs its own entry when it is built; an entry left empty is skipped (no terrain: nothing is
// visible, and only the interface is drawn over the cleared screen).
#pragma once
#include <cstdint>

class CGameObject;

struct ScenePassHooks
{
    // Terrain (non-zero: terrain of the current camera is visible; sets the visible cell range).
    int32_t (*renderTerrain)() = nullptr;
    void (*updateTerrainLighting)() = nullptr;
    void (*startTerrainPicking)() = nullptr;
    void (*stopTerrainPicking)() = nullptr;
    // The picked cell of the cursor (column, row); false while none.
    bool (*pickedCell)(int32_t& column, int32_t& row) = nullptr;
    void (*drawTerrainOverlays)() = nullptr;
    void (*drawTunnelTerrain)() = nullptr;
    void (*drawLavaSurfaces)() = nullptr;
    void (*drawWaterSurfaces)() = nullptr;
    void (*drawWaterEdges)() = nullptr;
    void (*drawTunnelWalls)() = nullptr;
    void (*drawRain)() = nullptr;
    void (*drawSnow)() = nullptr;
    // The effective fog mode of the options (0, 1 or 2); none counts as 0.
    int32_t (*effectiveFogMode)() = nullptr;
    // Objects: gathering for a layer (0 surface, 1 tunnels) and the three drawing passes.
    void (*gatherVisibleObjects)(int32_t layer, int32_t editor) = nullptr;
    void (*drawGroundObjects)() = nullptr;
    void (*drawObjectShadows)() = nullptr;
    void (*drawMeshLightSpots)() = nullptr;
    void (*drawAirAndLateObjects)() = nullptr;
    // Overlays.
    void (*drawSelectionMarkers)(CGameObject* hovered) = nullptr;
    void (*drawCursor)() = nullptr;
    void (*drawLogos)() = nullptr;
    void (*drawPlacementTest)() = nullptr;
    // The effects' shared random numbers (the camera shake); none: a generator of the frame routine's own.
    int32_t (*sharedRandom)() = nullptr;
};
extern ScenePassHooks ScenePasses;
