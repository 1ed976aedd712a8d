// The camera suites' world: a 64 by 64 world at index 0 with a border of 4 on a flat map at height 8 cells, and
// camera views made the way the game interface makes them.
#pragma once
#include "fixtures/map_fixture.h"
#include "objects/map_object.h"
#include "scene/camera/camera_view.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

class CameraTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a camera state showing the world (-1 none) and a view of it; answers the view's index. The
    // camera starts at the middle of the world, zoom 10, heading 0, tilt 0.5, on the ground.
    static int32_t AddView(int32_t worldIndex);
    static CameraState& State(int32_t view) { return *GetViewCameraState(view); }
    // Every cell of the map space at the height (1/256 cell).
    static void FillHeight(uint16_t height);

    std::unique_ptr<ScopedMapSpace> map;
    std::unique_ptr<CWorld> world;
};

// A map object that the local side sees or not, as the test says.
class CSeenObject : public CMapObject
{
public:
    // The test holds the first reference.
    CSeenObject() { flags = kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap; }
    int32_t IsSeenBy(uint16_t) override { return seen ? 1 : 0; }
    // The test's last release; the object was never placed, so it leaves without its Uninit.
    void Drop()
    {
        flags &= ~uint32_t(kGameObjectInitialized);
        Release();
    }
    bool seen = true;
};
