// The terrain suites' world: the camera suites' 64 by 64 world with the recording back end open (OpenGL
// conventions, 640 x 480), the terrain state at its defaults with the level's textures "loaded" (ready, no
// texture files), one camera view over the middle of the world, the local side's world player, and a fixed
// light: ambient 0.25, diffuse 0.5, the sun (0.6, 0, 0.8).
#pragma once
#include "players/world_player.h"
#include "render/renderer_state.h"
#include "scene/day_lighting.h"
#include "scene/camera_fixture.h"
#include "scene/terrain/terrain_state.h"

#include <string>

class TerrainTest : public CameraTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the view's camera at (x, y) with a zoom, heading and tilt, and selects it.
    void Aim(float x, float y, float zoom, float heading, float tilt);
    // The cells' heights from a function of (x, y), in 1/256 cell; the shading follows.
    template <class F> void Heights(F&& f)
    {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                HeightGrid.At(x, y) = uint16_t(f(x, y));
        Reshade();
    }
    void Reshade();

    int32_t view = -1;
    CWorldPlayer* player = nullptr;
    TerrainRenderState savedState;
    decltype(RenderState) savedRender;
    DayLightingValues savedDay;
    SceneLightValues savedScene;
};
