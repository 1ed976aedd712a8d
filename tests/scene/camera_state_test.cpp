// Camera state and movement: the limits and couplings of ApplyCamera, the ground it floats over, the inertia of
// scrolling, timed moves and following an object.
#include "fixtures/fake_game_clock.h"
#include "scene/camera/camera_input.h"
#include "scene/camera_fixture.h"
#include "shell/session_services.h"
#include "world/world_grids.h"

#include <cmath>

namespace {

constexpr float kTurn = 6.28318f;

TEST_F(CameraTest, ApplyCameraHoldsTiltZoomAndHeadingInTheirLimits)
{
    struct Case
    {
        const char* what;
        int32_t limitedView;
        float y, zoom, heading, tilt;
        float wantZoom, wantHeading, wantTilt;
    };
    const Case cases[] = {
        {"tilt above the limit", 1, -1, -1, -1, 2.0f, 10, 0, 1.0f},
        // The eye beyond the world's edge: nothing lowers the tilt.
        {"tilt above 89 degrees, unlimited", 0, 60, -1, -1, 2.0f, 10, 0, 1.5533417f},
        {"tilt below the limit", 1, -1, -1, -1, 0.1f, 10, 0, 0.34f},
        {"zoom below the least", 1, -1, 3, -1, -1, 7, 0, 0.5f},
        {"zoom above the most", 1, -1, 30, -1, -1, 16, 0, 0.5f},
        {"a negative heading keeps the current", 1, -1, -1, -0.5f, -1, 10, 0, 0.5f},
        {"a heading above a turn wraps", 1, -1, -1, 7.0f, -1, 10, 0.71682f, 0.5f},
        {"a heading of many turns wraps", 1, -1, -1, 1000 * kTurn + 1, -1, 10, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        const int32_t view = AddView(0);
        CameraSettings.limitedView = c.limitedView;
        CameraState& s = State(view);
        ApplyCamera(s, -1, c.y, c.zoom, c.heading, c.tilt);
        EXPECT_FLOAT_EQ(s.zoom, c.wantZoom) << c.what;
        EXPECT_NEAR(s.heading, c.wantHeading, 0.002f) << c.what;
        EXPECT_FLOAT_EQ(s.tilt, c.wantTilt) << c.what;
        EXPECT_FLOAT_EQ(s.requestedTilt, c.wantTilt) << c.what;
        EXPECT_EQ(s.headingByte, int32_t(s.heading * 40.7437f) & 0xFF) << c.what;
        CameraSettings.limitedView = 1;
    }

    // A heading below 0 given by rotation wraps to the top of the turn.
    const int32_t view = AddView(0);
    RotateCamera(view, -0.5f / 0.08f);
    EXPECT_NEAR(State(view).heading, 5.78318f, 1e-4f);
    EXPECT_FLOAT_EQ(State(view).rotateInput, 0.2f * -0.5f / 0.08f);
}

TEST_F(CameraTest, WithoutAWorldTheValuesAreStoredAsGiven)
{
    const int32_t view = AddView(-1);
    CameraState& s = State(view);
    ApplyCamera(s, 500, 3, 30, 7.0f, 2.0f);
    EXPECT_FLOAT_EQ(s.x, 500);
    EXPECT_FLOAT_EQ(s.zoom, 30);
    EXPECT_FLOAT_EQ(s.heading, 7.0f);
    EXPECT_FLOAT_EQ(s.tilt, 2.0f);
    EXPECT_EQ(GetSessionTables().currentWorld, nullptr);
}

TEST_F(CameraTest, TheTargetKeepsTheBorderAwayFromTheEdges)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    ApplyCamera(s, 0, 100, -1, -1, -1);
    EXPECT_FLOAT_EQ(s.x, 0 + 4 + 1);
    EXPECT_FLOAT_EQ(s.y, 64 - 2 - 4);
    CameraSettings.margin = 0;
    ApplyCamera(s, 0, 100, -1, -1, -1);
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.y, 62);
    CameraSettings.margin = 1;
    EXPECT_EQ(GetSessionTables().currentWorld, nullptr) << "the current world comes back";
}

TEST_F(CameraTest, TheGroundIsBlendedFromTheMaximaOfFourWindows)
{
    // One tall cell at (20, 20) reaches the windows of the target cells from (19, 19) to (22, 22).
    HeightGrid.At(20, 20) = 4096;
    LiquidGrid.At(40, 40) = 0xE000 | 3072; // water: its low 13 bits count
    struct Case
    {
        float x, y, want;
    };
    const Case cases[] = {
        {17.5f, 20.5f, 8.0f},  // every window ends left of the cell
        {18.0f, 20.0f, 8.0f},  // the windows one column on hold it, weighted by fx = 0
        {18.5f, 20.5f, 12.0f}, // those hold it: halfway
        {21.0f, 21.0f, 16.0f}, // every window holds it
        {22.5f, 22.5f, 10.0f}, // only the first window holds it
        {23.0f, 23.0f, 8.0f},
        {40.0f, 40.0f, 12.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraGroundHeight(*world, c.x, c.y, 0), c.want) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(CameraGroundHeight(*world, 21, 21, 1), 8.0f) << "the tunnel floor";
}

TEST_F(CameraTest, TheGroundLevelSpringsAfterTheTerrain)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    ApplyCamera(s, -1, -1, 16, -1, 0.34f);
    ASSERT_FLOAT_EQ(s.groundLevel, 8.0f);

    FillHeight(2048 + 512); // 10 cells: 2 above the level, not enough to jump
    ApplyCamera(s, -1, -1, -1, -1, -1);
    EXPECT_FLOAT_EQ(s.levelSpeed, 0.07f);
    EXPECT_FLOAT_EQ(s.groundLevel, 8.07f);
    ApplyCamera(s, -1, -1, -1, -1, -1);
    EXPECT_FLOAT_EQ(s.levelSpeed, 0.07f - 0.2f * 0.07f);
    for (int i = 0; i < 20; ++i)
        ApplyCamera(s, -1, -1, -1, -1, -1);
    EXPECT_NEAR(s.levelSpeed, 0.07f / 1.2f, 1e-5f) << "the level speed's limit";
    EXPECT_LT(s.groundLevel, 10.0f);
    EXPECT_FLOAT_EQ(s.axisDistance, s.zoom + s.groundLevel / std::cos(s.tilt));

    // Reset: at once; within the last 0.3 the spring stops.
    ResetCameraHeight(view);
    ApplyCamera(s, -1, -1, -1, -1, -1);
    EXPECT_NEAR(s.groundLevel, 10.0f, 0.02f) << "at once, the old speed dying away";
    EXPECT_EQ(s.resetLevel, 0);

    // Ground above what the eye clears jumps at once.
    FillHeight(2048 + 256 * 12);
    ApplyCamera(s, -1, -1, 7, -1, 1.0f);
    EXPECT_NEAR(s.groundLevel, 20.0f, 0.02f);
}

TEST_F(CameraTest, TheTiltFallsWhereAHillWouldHideTheTarget)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    // A wall of rock 6 cells high just behind the target, toward the viewer (+y at heading 0).
    for (int y = 36; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = 2048 + 6 * 256;
    ApplyCamera(s, 32, 32, 10, 0, 1.0f);
    EXPECT_LT(s.tilt, 1.0f);
    EXPECT_FLOAT_EQ(s.requestedTilt, s.tilt);
    const float eyeX = s.x - s.zoom * std::sin(s.tilt) * std::sin(s.heading);
    const float eyeY = s.y + s.zoom * std::sin(s.tilt) * std::cos(s.heading);
    const bool clear = s.groundLevel + s.zoom * std::cos(s.tilt) >= CameraGroundHeight(*world, eyeX, eyeY, 0) + 3;
    EXPECT_TRUE(clear || s.tilt == CameraSettings.viewAngleMin) << s.tilt;
    EXPECT_EQ(s.tiltByte, int32_t(s.tilt * 40.7437f) & 0xFF);
}

TEST_F(CameraTest, ScrollingAcceleratesAndDecays)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    for (float want : {0.12f, 0.192f, 0.2352f}) {
        AccelerateCamera(view, 1, 0);
        EXPECT_FLOAT_EQ(s.acrossSpeed, want);
        EXPECT_FLOAT_EQ(s.alongSpeed, 0);
    }
    int calls = 0;
    while (s.acrossSpeed != 0 && calls < 100) {
        const float before = s.acrossSpeed;
        AccelerateCamera(view, 0, 0);
        ++calls;
        if (s.acrossSpeed != 0)
            EXPECT_FLOAT_EQ(s.acrossSpeed, before * 0.6f);
        else
            EXPECT_LT(before * 0.6f, 0.004f);
    }
    EXPECT_EQ(calls, 8);

    // One frame at full speed moves the target along screen right.
    AccelerateCamera(view, 1, 0);
    const float x = s.x;
    StepCamera(s, 2.0f);
    EXPECT_FLOAT_EQ(s.x, x + 0.24f);
}

TEST_F(CameraTest, ATimedMoveTurnsTheShortWayThroughZero)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    ApplyCamera(s, -1, -1, -1, 0.1f, -1);
    StartCameraMove(10, -1, -1, -1, 6.2f, -1, 0, view);
    EXPECT_NEAR(s.moveStep[3], -0.0183f, 1e-4f);
    for (int i = 0; i < 10; ++i) {
        StepCamera(s, 1.0f);
        EXPECT_TRUE(s.heading <= 0.1f || s.heading >= 6.2f - 1e-4f) << "step " << i << ": " << s.heading;
    }
    EXPECT_NEAR(s.heading, 6.2f, 1e-4f);
    EXPECT_EQ(s.moving, 0);
    EXPECT_EQ(s.movesLeft, 0);

    // Positive turns the other way; a later position ends the move.
    StartCameraMove(4, 40, -1, -1, 0.2f, -1, 1, view);
    EXPECT_NEAR(s.moveStep[3], (0.2f + kTurn - 6.2f) / 4, 1e-4f);
    EXPECT_FLOAT_EQ(s.moveStep[0], (40 - 32) / 4.0f);
    StepCamera(s, 1.0f);
    EXPECT_FLOAT_EQ(s.x, 34);
    SetCameraPosition(-1, -1, -1, -1, -1, view);
    EXPECT_EQ(s.moving, 0);
}

TEST_F(CameraTest, AFollowedObjectLeadsTheCameraUntilItIsNoLongerShown)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    auto* object = new CSeenObject;
    object->position = CPoint3{uint16_t(20 * 256 + 128), uint16_t(30 * 256), 0};
    object->orientation[0] = 64;
    SetCameraFollow(CameraEntryTable[view].stateIndex, object);
    s.followHeading = 1;
    ApplyCamera(s, -1, -1, -1, -1, -1);
    EXPECT_FLOAT_EQ(s.x, 20.5f);
    EXPECT_FLOAT_EQ(s.y, 30.0f);
    EXPECT_NEAR(s.heading, 3.14159265f / 2, 1e-5f);
    EXPECT_EQ(object->refCount, 2);

    // Unseen but kept by flag 0x20000: the camera waits; once in play, it follows again.
    object->seen = false;
    object->flags |= 0x20000;
    ApplyCamera(s, 25, 25, -1, -1, -1);
    EXPECT_EQ(s.follow, object);
    EXPECT_FLOAT_EQ(s.x, 25.0f);

    // Off the map and without the keep flag: the reference goes and the camera stays.
    object->flags &= ~uint32_t(0x20000 | kGameObjectInPlay);
    ApplyCamera(s, -1, -1, -1, -1, -1);
    EXPECT_EQ(s.follow, nullptr);
    EXPECT_EQ(object->refCount, 1);
    EXPECT_FLOAT_EQ(s.x, 25.0f);
    object->Drop();
}

TEST_F(CameraTest, CamerasMoveByTheClockOnlyWhileEnabled)
{
    const int32_t view = AddView(0);
    CameraState& s = State(view);
    FakeGameClock clock;
    // A push that holds the speed at 0.5 a twentieth.
    const auto steady = [&] { SetCameraScrollInput(view, 0.5f * CameraSettings.friction / CameraSettings.force, 0); };
    s.acrossSpeed = 0.5f;
    steady();
    UpdateCameras();
    EXPECT_FLOAT_EQ(s.x, 32) << "the first call has no time passed";
    clock.AdvanceMs(100);
    steady();
    UpdateCameras();
    EXPECT_NEAR(s.x, 33, 1e-4f) << "100 ms are 2 twentieths";
    clock.AdvanceMs(5000);
    steady();
    UpdateCameras();
    EXPECT_NEAR(s.x, 43, 1e-4f) << "at most 20";
    s.acrossSpeed = 0;
    ApplyCamera(s, 32, -1, -1, -1, -1);

    CamerasEnabled = 0;
    clock.AdvanceMs(100);
    s.acrossSpeed = 0.5f;
    UpdateCameras();
    s.acrossSpeed = 0;
    MoveCameraAcross(view, 3);
    ZoomCamera(view, 3);
    EXPECT_FLOAT_EQ(s.x, 32);
    EXPECT_FLOAT_EQ(s.zoom, 10);
    CamerasEnabled = 1;
    MoveCameraAcross(view, 3);
    MoveCameraAlong(view, 2);
    ZoomCamera(view, 3);
    TiltCamera(view, 10);
    EXPECT_FLOAT_EQ(s.x, 35);
    EXPECT_FLOAT_EQ(s.y, 34);
    EXPECT_FLOAT_EQ(s.zoom, 13);
    EXPECT_FLOAT_EQ(s.tilt, 0.7f);
    EXPECT_FLOAT_EQ(s.tiltInput, 2.0f);
}

} // namespace
