/*
 * Gives each terrain test fixed global state and puts the earlier state back afterwards. SetUp
 * saves the render, terrain and light globals, overwrites them, then derives shading and a camera
 * view from the new values; TearDown restores them. RenderState is saved before the recording back
 * end opens and restored after it closes.
 */
#include "scene/terrain_fixture.h"

#include "gameview/game_view_services.h"
#include "render/recording_back_end.h"
#include "scene/terrain_shading.h"
#include "shell/session_services.h"

void TerrainTest::SetUp()
{
    CameraTest::SetUp();
    savedRender = RenderState;
    RecordingBackEnd::Open({});
    savedState = TerrainState;
    savedDay = DayLighting;
    savedScene = SceneLight;
    DayLighting = DayLightingValues{};
    for (int c = 0; c < 3; ++c) {
        DayLighting.ambient[c] = SceneLight.ambient[c] = 0.25f;
        DayLighting.diffuse[c] = SceneLight.sun[c] = 0.5f;
    }
    // A unit vector: 0.36 + 0.64 = 1.
    const float sun[3] = {0.6f, 0.0f, 0.8f};
    for (int c = 0; c < 3; ++c)
        DayLighting.sunDirection[c] = SceneLight.direction[c] = sun[c];
    TerrainState = TerrainRenderState{};
    TerrainState.terrainReady = 1;
    TerrainState.lightingMode = 0;
    TerrainState.cloudShadows = 0;
    GetSessionTables().currentWorld = world.get();
    player = new CWorldPlayer();
    player->sideMask = 1;
    SetGameViewCurrentPlayer(player);
    view = AddView(0);
    Reshade();
    Aim(32, 32, 10, 0, 0.5f);
    // Drops the calls made during setup, so tests count only their own.
    RecordingBackEnd::ClearLog();
}

void TerrainTest::TearDown()
{
    SetGameViewCurrentPlayer(nullptr);
    delete player;
    VertexColours.SetSize(0);
    WaterColours.SetSize(0);
    TerrainVertices.SetSize(0);
    ProjectedVertices.SetSize(0);
    // Must precede the restore below, which overwrites the texture pointers held in TerrainState.
    ReleaseTerrainTextures();
    TerrainState = savedState;
    DayLighting = savedDay;
    SceneLight = savedScene;
    RecordingBackEnd::Close();
    RenderState = savedRender;
    CameraTest::TearDown();
}

void TerrainTest::Aim(float x, float y, float zoom, float heading, float tilt)
{
    ApplyCamera(CameraStateTable[CameraEntryTable[view].stateIndex], x, y, zoom, heading, tilt);
    SelectCamera(view);
    UpdateViewMatrix();
}

void TerrainTest::Reshade()
{
    UpdateTerrainShading(*world, world->left, world->top, world->right, world->bottom, 0);
}
