/*
 * Builds and takes down the map, world and camera globals that the camera tests share. The session
 * table holds a plain pointer to the world, so teardown lets go of followed objects and clears
 * that slot before it frees the world and the map. Tests then add views, each joining a new state
 * to a new entry.
 */
#include "scene/camera_fixture.h"

#include "shell/session_services.h"
#include "world/world_grids.h"

void CameraTest::SetUp()
{
    map = std::make_unique<ScopedMapSpace>(2048);
    world = std::make_unique<CWorld>();
    world->left = 0;
    world->top = 0;
    world->right = 64;
    world->bottom = 64;
    world->border = 4;
    GetSessionTables().worlds[0] = world.get();
    GetSessionTables().currentWorld = nullptr;
    ResetCameras();
    CamerasEnabled = 1;
}

void CameraTest::TearDown()
{
    ReleaseCameraFollows();
    ResetCameras();
    GetSessionTables().worlds[0] = nullptr;
    GetSessionTables().currentWorld = nullptr;
    world.reset();
    map.reset();
}

int32_t CameraTest::AddView(int32_t worldIndex)
{
    const int32_t state = CameraStateTable.GetSize();
    CameraStateTable.SetSize(state + 1);
    const int32_t view = CameraEntryTable.GetSize();
    CameraEntryTable.SetSize(view + 1);
    SetCameraViewport(view, CameraRect{0, 0, 640, 480}, state);
    SetCameraValue(view, 1);
    // Set before the camera is applied, because ApplyCamera limits its values just for a state
    // that has a world.
    CameraStateTable[state].worldIndex = worldIndex;
    SetCameraView(state, -1, -1, -1, -1, 1);
    ApplyCamera(CameraStateTable[state], 32, 32, 10, 0, 0.5f);
    return view;
}

void CameraTest::FillHeight(uint16_t height)
{
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            HeightGrid.At(x, y) = height;
}
