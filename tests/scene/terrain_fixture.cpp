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
    ReleaseTerrainTextures();
    TerrainState = savedState;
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
