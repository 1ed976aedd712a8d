// Camera views: the rectangle on either kind of screen, selection, the view matrix, the eye and ears, the console
// commands of the current view, stored copies and the release of followed objects.
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "gameview/game_view.h"
#include "players/object_list.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_console.h"
#include "scene/camera/camera_input.h"
#include "scene/camera_fixture.h"
#include "scene/cursor_point.h"
#include "shell/session_services.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives the tests a fixed 800 by 600 screen, with scales of half its size, on top of the camera
// world. RenderState is global, so it is copied whole before the change and put back afterwards,
// which lets a test alter its fields freely.
class CameraViewTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        saved = RenderState;
        RenderState.ScreenWidthF = 800;
        RenderState.ScreenHeightF = 600;
        RenderState.DisplayScaleX = 400;
        RenderState.DisplayScaleY = -400;
    }
    void TearDown() override
    {
        RenderState = saved;
        CameraTest::TearDown();
    }
    decltype(RenderState) saved;
};

TEST_F(CameraViewTest, TheViewportOnScreensWithEitherYAxis)
{
    struct Case
    {
        float scaleY;
        float top, bottom, centreY;
    };
    // With a negative scale, y stays as given: 50, 530 and the middle 290. With a positive one it
    // is counted from the other edge of the 600 pixel screen: 600 - 50 = 550, 600 - 530 = 70 and
    // 600 - 290 = 310.
    for (const Case& c : {Case{-400, 50, 530, 290}, Case{400, 550, 70, 310}}) {
        RenderState.DisplayScaleY = c.scaleY;
        CameraEntryTable.SetSize(1);
        CameraEntryTable[0].stateIndex = 5;
        SetCameraViewport(0, CameraRect{100, 50, 740, 530}, -1);
        const CameraEntry& e = CameraEntryTable[0];
        // The rectangle is 640 by 480: 480 / 640 = 0.75, 640 / 800 = 0.8, and the centre is (100 +
        // 740) / 2 = 420.
        EXPECT_FLOAT_EQ(e.aspect, 0.75f);
        EXPECT_FLOAT_EQ(e.widthFraction, 0.8f);
        EXPECT_FLOAT_EQ(e.centreX, 420);
        EXPECT_FLOAT_EQ(e.centreY, c.centreY);
        EXPECT_FLOAT_EQ(e.leftF, 100);
        EXPECT_FLOAT_EQ(e.rightF, 740);
        EXPECT_FLOAT_EQ(e.topF, c.top);
        EXPECT_FLOAT_EQ(e.bottomF, c.bottom);
        // The integer edge keeps the caller's value on both screens; the float edges are the ones
        // that flip.
        EXPECT_EQ(e.top, 50);
        EXPECT_EQ(e.stateIndex, 5) << "a negative state index keeps the view's";
    }
}

TEST_F(CameraViewTest, SelectionCopiesTheViewAndRefusesWhileDisabledOrInactive)
{
    const int32_t first = AddView(0);
    const int32_t second = AddView(-1);
    auto* object = new CSeenObject;
    SetCameraFollow(CameraEntryTable[first].stateIndex, object);
    ASSERT_EQ(SelectCamera(first), 1);
    EXPECT_EQ(CurrentCameraIndex, first);
    EXPECT_EQ(GetSessionTables().currentWorld, world.get());
    EXPECT_EQ(CurrentCamera.follow, object);
    EXPECT_EQ(object->refCount, 3) << "the test, the state and the current copy";

    // A view whose value is 0 is inactive and cannot be selected.
    SetCameraValue(second, 0);
    EXPECT_EQ(SelectCamera(second), 0);
    SetCameraValue(second, 1);
    CamerasEnabled = 0;
    EXPECT_EQ(SelectCamera(second), 0);
    EXPECT_EQ(SelectCamera(7), 0);
    // The refused calls must leave the earlier selection in place.
    EXPECT_EQ(CurrentCameraIndex, first);
    CamerasEnabled = 1;
    ASSERT_EQ(SelectCamera(second), 1);
    EXPECT_EQ(object->refCount, 2) << "the previous copy let go";
    EXPECT_EQ(GetSessionTables().currentWorld, world.get()) << "a camera without a world keeps the current one";

    // The current copy already belongs to the second view, so the first state holds the last
    // camera reference, and the count falls from 2 to 1.
    ReleaseCameraFollows();
    EXPECT_EQ(object->refCount, 1);
    EXPECT_EQ(State(first).follow, nullptr);
    object->Drop();
}

TEST_F(CameraViewTest, TheViewMatrixLooksStraightDownAtHeadingAndTiltZero)
{
    // Without a world the tilt of 0 is stored as given; with one, the lower tilt limit would raise
    // it.
    const int32_t view = AddView(-1);
    ApplyCamera(State(view), 12, 20, 10, 0, 0);
    ASSERT_EQ(SelectCamera(view), 1);
    // Set after the selection, which fills CurrentCamera with a copy of the state, and before the
    // matrix is computed from it.
    CurrentCamera.depthScale = 0.5f;
    UpdateViewMatrix();
    // Rows are the world axes and columns are screen x, screen y, depth and w. The -0.5 is the
    // depth scale: a point one cell higher lies 0.5 nearer to the eye.
    const float want[3][4] = {{400, 0, 0, 0}, {0, 400, 0, 0}, {0, 0, -0.5f, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ViewMatrix[r][c], want[r][c], 1e-5f) << r << ", " << c;
    EXPECT_FLOAT_EQ(ViewMatrix[3][3], 0.5f);
    EXPECT_FLOAT_EQ(ProjectionScale, 0.8f * 1.7f * 0.5f) << "640 of 800 pixels, perspective 1.7";
    float x, y, z;
    GetCameraEye(x, y, z);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 20);
    EXPECT_FLOAT_EQ(z, 10 + CurrentCamera.groundLevel) << "straight above the target";

    // At any heading and tilt the point where the view axis meets height 0 lies at the screen's centre, as deep
    // as the axis is long.
    State(view).groundLevel = 3;
    ApplyCamera(State(view), 30, 25, 12, 1.0f, 0.6f);
    // The view is selected again because CurrentCamera is a copy and does not see later changes to
    // the state. The new copy also replaces the depth scale, so that is set again too.
    ASSERT_EQ(SelectCamera(view), 1);
    CurrentCamera.depthScale = 0.5f;
    UpdateViewMatrix();
    // The view origin is stored negated, as the shift that brings the axis's ground point to zero,
    // so the signs are turned back here.
    const float p[3] = {-CurrentCamera.viewOriginX, -CurrentCamera.viewOriginY, 0};
    float out[4] = {};
    // The point is a row vector with w = 1, so row 3 of the matrix is added as the translation.
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * ViewMatrix[0][c] + p[1] * ViewMatrix[1][c] + p[2] * ViewMatrix[2][c] + ViewMatrix[3][c];
    EXPECT_NEAR(out[0], 0, 1e-2f);
    EXPECT_NEAR(out[1], 0, 1e-2f);
    EXPECT_NEAR(out[2], 0.5f * CurrentCamera.axisDistance, 1e-3f);
}

TEST_F(CameraViewTest, TheEarsHearFromEitherSideAndSwap)
{
    const int32_t view = AddView(-1);
    ApplyCamera(State(view), 12, 20, 10, 0, 0);
    ASSERT_EQ(SelectCamera(view), 1);
    float ex, ey, ez;
    GetCameraEye(ex, ey, ez);
    float first, second;
    // Heading 0: screen right is +x; the default -3 puts the first ear 3 cells to the left.
    ComputeEarVolumes(ex - 3, ey, ez + 1, first, second);
    EXPECT_FLOAT_EQ(first, 1.0f) << "30 over 1, clamped";
    // Volume is 30 over the squared distance, at most 1. The second ear is 6 cells across and 1
    // below the source: 6 * 6 + 1 * 1 = 37.
    EXPECT_FLOAT_EQ(second, 30.0f / 37.0f);
    EXPECT_EQ(SoundEarsSwapped(0), 0);
    // Swapping turns the sign of earDiff, from -3 to 3, so the same source is now loud in the
    // second ear.
    SwapSoundEars(0);
    EXPECT_EQ(SoundEarsSwapped(0), 1);
    EXPECT_EQ(SoundEarsSwapped(1), 0);
    ComputeEarVolumes(ex - 3, ey, ez + 1, first, second);
    EXPECT_FLOAT_EQ(second, 1.0f);
    EXPECT_FLOAT_EQ(first, 30.0f / 37.0f);
    UnswapSoundEars(1);
    EXPECT_FLOAT_EQ(CameraSettings.earDiff, 3.0f) << "only argument 0";
    UnswapSoundEars(0);
    EXPECT_FLOAT_EQ(CameraSettings.earDiff, -3.0f);
    // At the eye the source is 3 cells from either ear, so 30 / 9 is above 1 and the expected
    // volume is 1.
    ComputeEarVolumes(ex, ey, ez, first, second);
    EXPECT_FLOAT_EQ(first, 30.0f / 9.0f > 1 ? 1.0f : 30.0f / 9.0f);
}

TEST_F(CameraViewTest, LookAtCommandsSteerTheCurrentView)
{
    EXPECT_EQ(LookAtCommand("10,20,-1,-1,-1"), 0) << "no current view";
    const int32_t view = AddView(0);
    ASSERT_EQ(SelectCamera(view), 1);
    CameraState& s = State(view);
    ApplyCamera(s, -1, -1, 12, 1.0f, 0.8f);
    // A -1 keeps the current value, so zoom, heading and tilt stay at 12, 1.0 and 0.8.
    EXPECT_EQ(LookAtCommand("10,20,-1,-1,-1"), 1);
    EXPECT_FLOAT_EQ(s.x, 10);
    EXPECT_FLOAT_EQ(s.y, 20);
    EXPECT_FLOAT_EQ(s.zoom, 12);
    EXPECT_FLOAT_EQ(s.heading, 1.0f);
    EXPECT_FLOAT_EQ(s.tilt, 0.8f);
    // Five numbers are required; a rejected command must not move the camera, as the check of x
    // afterwards shows.
    for (const char* bad : {"10,20,-1,-1", "", "x,1,2,3,4"})
        EXPECT_EQ(LookAtCommand(bad), 0) << bad;
    EXPECT_FLOAT_EQ(s.x, 10);

    // The first number is the count of steps, then come the five LookAt values and a final flag
    // that may not be left out. From x = 10 to 30 in 5 steps gives 4 a step.
    EXPECT_EQ(DelayedLookAtCommand("5,30,-1,-1,-1,-1,1"), 1);
    EXPECT_EQ(s.moving, 1);
    EXPECT_EQ(s.movesLeft, 5);
    EXPECT_FLOAT_EQ(s.moveStep[0], 4);
    EXPECT_EQ(DelayedLookAtCommand("5,30,-1,-1,-1,-1"), 0);

    // Through the console, as a player types them.
    TheConsole().Execute("LookAt 15,15,-1,-1,-1");
    EXPECT_FLOAT_EQ(s.x, 15);
}

TEST_F(CameraViewTest, FollowTakesTheFirstLivingObjectOfTheSelection)
{
    const int32_t view = AddView(0);
    ASSERT_EQ(SelectCamera(view), 1);
    EXPECT_EQ(FollowCommand(), 0) << "no game view";
    auto* gameView = new CGameView;
    GetSessionTables().gameView = gameView;
    std::vector<CSeenObject*> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(new CSeenObject);
        AppendObject(gameView->GetCurrentSelection(), objects.back());
    }
    // Clearing this flag makes an object count as dead, while the references of the test and the
    // selection keep its memory valid. The third object is then the first living one.
    objects[0]->flags &= ~uint32_t(kGameObjectInitialized);
    objects[1]->flags &= ~uint32_t(kGameObjectInitialized);
    EXPECT_EQ(FollowAlphaCommand(), 1);
    EXPECT_EQ(State(view).follow, objects[2]);
    EXPECT_EQ(State(view).followHeading, 1);
    EXPECT_EQ(gameView->GetCurrentSelection().GetSize(), 1) << "the dead left the selection";
    EXPECT_EQ(objects[0]->refCount, 1);
    // Held by the test, the selection and the camera state.
    EXPECT_EQ(objects[2]->refCount, 3);
    EXPECT_EQ(FollowCommand(), 1);
    EXPECT_EQ(State(view).followHeading, 0);
    EXPECT_EQ(objects[2]->refCount, 3) << "the old reference went";

    objects[2]->flags &= ~uint32_t(kGameObjectInitialized);
    EXPECT_EQ(FollowCommand(), 0);
    EXPECT_EQ(State(view).follow, nullptr) << "dropped even when nothing follows";
    EXPECT_EQ(gameView->GetCurrentSelection().GetSize(), 0);

    // Cleared before the delete so that the session table does not point at a freed view.
    GetSessionTables().gameView = nullptr;
    delete gameView;
    for (CSeenObject* object : objects)
        object->Drop();
}

TEST_F(CameraViewTest, StoredCopiesComeBackWithTheirFollowedObject)
{
    const int32_t view = AddView(0);
    ASSERT_EQ(SelectCamera(view), 1);
    auto* object = new CSeenObject;
    // Unseen but kept by the flag, the object does not lead the camera, so the positions applied
    // below take effect.
    object->seen = false;
    object->flags |= 0x20000;
    SetCameraFollow(CameraEntryTable[view].stateIndex, object);
    ApplyCamera(State(view), 20, 21, 9, 2, 0.6f);
    StoreCamera(-1);
    // Held by the test, the state and the stored copy. The current camera holds none, as it was
    // selected before the follow was set.
    EXPECT_EQ(object->refCount, 3);
    SetCameraFollow(CameraEntryTable[view].stateIndex, nullptr);
    ApplyCamera(State(view), 40, 41, 15, 3, 0.9f);
    RestoreCamera(view);
    EXPECT_FLOAT_EQ(State(view).x, 20);
    EXPECT_FLOAT_EQ(State(view).zoom, 9);
    EXPECT_EQ(State(view).follow, object);
    // Clearing the follow brought the count to 2, and restoring takes a new reference for the
    // state while the stored copy keeps its own.
    EXPECT_EQ(object->refCount, 3);
    StoreCamera(5); // no such view
    RestoreCamera(5);

    ResetCameras();
    EXPECT_EQ(object->refCount, 1) << "the states and their copies let go";
    EXPECT_EQ(CameraStateTable.GetSize(), 0);
    EXPECT_EQ(CameraEntryTable.GetSize(), 0);
    // A reset also disables the cameras, which is why the fixture enables them after its own
    // reset.
    EXPECT_EQ(CamerasEnabled, 0);
    EXPECT_FLOAT_EQ(CursorScreenX, -10000);
    EXPECT_FLOAT_EQ(CursorScreenY, -10000);
    object->Drop();
}

TEST_F(CameraViewTest, TheCameraEntriesRegisterInOrder)
{
    // A console of its own, so the count and the order cover nothing but the camera entries. The
    // commands below go through the shared console instead.
    CConsole console;
    EXPECT_EQ(RegisterCameraConsoleEntries(console), 21);
    const char* order[] = {"Follow", "FollowAlpha", "LookAt", "DelayedLookAt", "Graph.Margin", "Sound.Ear.Diff",
                           "Sound.Ear.Mul", "Graph.Limited.View", "Graph.Friction", "Graph.Force", "Graph.FrictionH",
                           "Graph.ForceH", "Graph.ViewAngle.Max", "Graph.ViewAngle.Min", "Graph.Zoom.Max",
                           "Graph.Zoom.Min", "Graph.Zoom.A", "Graph.ViewAngle.A", "Graph.ViewAngle.Auto",
                           "Graph.Limit", "Graph.3D"};
    ASSERT_EQ(console.EntryCount(), 21u);
    for (size_t i = 0; i < 21; ++i)
        EXPECT_EQ(console.Entry(i).name(), order[i]);
    EXPECT_GE(TheConsole().FindEntry("Graph.ViewAngle.Auto"), 0);

    TheConsole().Execute("Sound.Ear.Diff 200");
    EXPECT_FLOAT_EQ(CameraSettings.earDiff, -3.0f) << "out of range";
    TheConsole().Execute("Graph.ViewAngle.Auto 1");
    EXPECT_EQ(GetViewAngleAuto(), 1);
    // The setter writes the same field as the console entry, and this also puts the global setting
    // back to 0.
    SetViewAngleAuto(0);
    EXPECT_EQ(CameraSettings.viewAngleAuto, 0);
}

} // namespace
