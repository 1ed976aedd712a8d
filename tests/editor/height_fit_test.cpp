// The height fit as the interface sees it: the cameras of the views stand on the shifted field at once.
#include "editor/editor.h"
#include "fixtures/interface_views_fixture.h"
#include "scene/camera/camera_state.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace height_fit_test {

using HeightFit = InterfaceViewsTest;

TEST_F(HeightFit, TheViewCamerasTakeTheShiftedGroundAtOnce)
{
    CWorld& world = *worlds[0];
    for (int y = world.top; y < world.bottom; ++y)
        for (int x = world.left; x < world.right; ++x)
            HeightGrid.At(x, y) = 7600;
    CameraState& camera = RecordOf(0);
    ApplyCamera(camera, 32, 32, -1, -1, -1);
    camera.resetLevel = 1;
    ApplyCamera(camera, -1, -1, -1, -1, -1);
    const float before = camera.groundLevel;

    EditorResetState();
    ASSERT_EQ(EditorFitHeightRange(world, 1), 1);
    ASSERT_EQ(HeightGrid.Get(32, 32), 768 + 5951 / 2);
    const float ground = CameraGroundHeight(world, camera.x, camera.y, 0);
    EXPECT_LT(ground, before);
    EXPECT_NEAR(camera.groundLevel, ground, 1.0f) << "not gliding down from " << before;
    EditorResetState();
}

} // namespace height_fit_test
