#include "scene/terrain/terrain_scene_passes.h"

#include "scene/day_lighting.h"
#include "scene/frame_state.h"
#include "scene/level_lighting.h"
#include "scene/scene_passes.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_lights.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_ground.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain/weather_particles.h"

namespace {

int32_t RenderTerrain()
{
    ++TerrainFrameCounter; // the water's and lava's animation step
    // A repeated frame (paused, frozen) shows the rain and snow where they are.
    TerrainState.weatherAnimate = SceneAnimationFlag;
    // The day's fog curve is the terrain's.
    TerrainState.fogA = DayLighting.fogA;
    TerrainState.fogB = DayLighting.fogB;
    TerrainState.fogC = DayLighting.fogC;
    // The level's fog type "black" makes the options' coloured fog a plain one.
    TerrainState.blackFog = LevelFogType;
    if (!UpdateVisibleTerrain())
        return 0;
    UpdateTerrainFog();
    return 1;
}

// The mesh transforms read the ground's light once the ground's own passes have raised it.
void DrawLavaAndPublishLight()
{
    DrawLavaSurface();
    PublishTerrainLightGrid();
}

bool PickedCell(int32_t& column, int32_t& row)
{
    if (TerrainState.pick.cellX < 0 || TerrainState.pick.cellY < 0)
        return false;
    column = TerrainState.pick.cellX;
    row = TerrainState.pick.cellY;
    return true;
}

} // namespace

void InstallTerrainScenePasses()
{
    ScenePasses.renderTerrain = &RenderTerrain;
    ScenePasses.startTerrainPicking = &BeginTerrainPick;
    ScenePasses.stopTerrainPicking = &EndTerrainPick;
    ScenePasses.pickedCell = &PickedCell;
    ScenePasses.drawTerrainOverlays = &DrawSurfaceGround;
    ScenePasses.drawTunnelTerrain = &DrawTunnelGround;
    ScenePasses.drawTunnelWalls = &DrawSeeThroughTunnelWalls;
    ScenePasses.drawLavaSurfaces = &DrawLavaAndPublishLight;
    ScenePasses.drawWaterSurfaces = &DrawWaterSurface;
    ScenePasses.drawRain = &DrawRain;
    ScenePasses.drawSnow = &DrawSnow;
    ScenePasses.effectiveFogMode = &GetEffectiveLightingMode;
    InstallTunnelReload();
}
