// The frame routine on the recording back end: the clear colour, the camera passes in their order with the
// current camera last, the frozen picture, the foreground test and the terrain detail step.
#include "fixtures/fake_game_clock.h"
#include "fixtures/level_fixture.h"
#include "foundation/console.h"
#include "platform/window.h"
#include "render/recording_back_end.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/camera_fixture.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/frame_state.h"
#include "scene/graph_settings.h"
#include "scene/level_lighting.h"
#include "scene/light_keys.h"
#include "scene/scene_passes.h"
#include "scene/text_console.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace frame_routine_test {

// Frames are rendered into a recording back end and judged by the log of calls it keeps, so
// nothing has to be shown on a screen. The fixture hooks the scene passes: each terrain pass adds
// the current camera's index to drawnViews, and fogMode answers the fog query. These variables sit
// at file level because the hooks are plain functions and lambdas without captures. A test sets up
// views and keys, calls RenderScene or RenderFrame, then reads the log, drawnViews and the global
// frame state. The log and drawnViews grow until cleared, so tests that render several times clear
// them in between.
std::vector<int32_t> drawnViews;
FakeGameClock* clock = nullptr;
int32_t fogMode = 0;

int32_t RecordView()
{
    drawnViews.push_back(CurrentCameraIndex);
    return 0;
}

// Copies the matching calls in the order they were made, so a result stays usable after the log is
// cleared.
std::vector<RecordedCall> CallsOf(int slot)
{
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : RecordingBackEnd::Calls())
        if (call.slot == slot)
            found.push_back(call);
    return found;
}

class FrameRoutine : public CameraTest
{
protected:
    // Globals are saved before anything here changes them, which matters most for LightKeys, as
    // ResetLevelLightKeys overwrites them. The log is cleared last, so that a test's counts start
    // with its own first call.
    void SetUp() override
    {
        CameraTest::SetUp();
        savedSettings = GraphSettings;
        savedKeys = LightKeys;
        savedMode = GetSessionTables().gameMode;
        GetSessionTables().gameMode = 1;
        RecordingConfig config;
        RecordingBackEnd::Open(config);
        // Forced to 1 because RenderScene records no calls at all while the override is 0.
        plat::SetForegroundOverride(1);
        ScenePasses = ScenePassHooks{};
        ScenePasses.renderTerrain = &RecordView;
        ScenePasses.effectiveFogMode = [] { return fogMode; };
        drawnViews.clear();
        fogMode = 0;
        // Lets a hook without captures advance the fixture's clock. The clock dies with the
        // fixture, so TearDown sets the pointer back to null.
        clock = &fakeClock;
        TexelCalibrationRequested = 0;
        ResetFrameTimes();
        TerrainDetailLevel = 1.0f;
        ResetLevelLightKeys();
        RecordingBackEnd::ClearLog();
    }
    void TearDown() override
    {
        ScenePasses = ScenePassHooks{};
        plat::SetForegroundOverride(-1);
        RecordingBackEnd::Close();
        GetSessionTables().gameMode = savedMode;
        ResetLevelLightKeys();
        // The reset leaves the keys and the sun angle of a level start; the suites after this one expect theirs.
        GraphSettings = savedSettings;
        LightKeys = savedKeys;
        clock = nullptr;
        CameraTest::TearDown();
    }
    FakeGameClock fakeClock;
    GraphSettingValues savedSettings;
    LightKeyTables savedKeys;
    int32_t savedMode = 0;
};

TEST_F(FrameRoutine, WithoutACameraTheFrameIsBlackAndOnlyTheOverlaysAreDrawn)
{
    // Every key gets the same red, so a clear colour taken from the fog would show whichever key
    // was in use. The expected black therefore proves that the fog is left out when there is no
    // camera.
    for (auto& key : LightKeys.fogColour)
        key[0] = 0.5f;
    fogMode = 2;
    RenderScene(0);
    const auto begins = CallsOf(RendererSlot::BeginFrame);
    ASSERT_EQ(1u, begins.size());
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 1}), begins[0].args);
    EXPECT_TRUE(drawnViews.empty());
    EXPECT_TRUE(CallsOf(RendererSlot::SetFogColor).empty());
    ASSERT_EQ(1u, CallsOf(RendererSlot::EndFrame).size());
    EXPECT_EQ(RendererSlot::EndFrame, RecordingBackEnd::Calls().back().slot);
    EXPECT_EQ("   X,Y=-1,-1", GetTextConsoleLines()[8]);
}

// "Graph.Avi" set a flag nothing read: while it is on, frames stop waiting for each other, so that every tick gets its
// frame, and each frame is written; switching it off leaves the spacing to the shell's own rates.
TEST_F(FrameRoutine, FrameCaptureSwitchesTheFrameSpacingOff)
{
    // Called before capturing starts, since captured frames are written out as files.
    UseTestOutputFolder();
    SetFrameRates(20, 5);
    ASSERT_NE(MinFramePeriod.load(), 0u);
    RenderScene(0);
    EXPECT_NE(MinFramePeriod.load(), 0u) << "no capture, frames keep their spacing";
    TheConsole().Execute("Graph.Avi 1");
    RenderScene(0);
    EXPECT_EQ(MinFramePeriod.load(), 0u) << "frames and ticks alternate while capturing";
    // Ending the capture does not bring the old period back: it stays 0 until SetFrameRates
    // computes it again.
    TheConsole().Execute("Graph.Avi 0");
    RenderScene(0);
    EXPECT_EQ(MinFramePeriod.load(), 0u) << "the capture's end leaves it to the shell";
    SetFrameRates(20, 5);
    EXPECT_NE(MinFramePeriod.load(), 0u);
}

TEST_F(FrameRoutine, EveryActiveCameraIsDrawnOnceAndTheCurrentOneLast)
{
    // The current view trades places with the highest one and the others keep their order. With a
    // current, a,b,c becomes c,b,a; with b current it becomes a,c,b. CurrentCameraIndex must name
    // the selected view again after the frame.
    const int32_t a = AddView(0), b = AddView(0), c = AddView(0);
    const struct
    {
        int32_t current;
        std::vector<int32_t> order;
    } cases[] = {
        {c, {a, b, c}},
        {a, {c, b, a}}, // the highest view takes the current one's place
        {b, {a, c, b}},
    };
    for (const auto& t : cases) {
        ASSERT_EQ(1, SelectCamera(t.current));
        drawnViews.clear();
        RenderScene(0);
        EXPECT_EQ(t.order, drawnViews) << t.current;
        EXPECT_EQ(t.current, CurrentCameraIndex);
    }
    // The last case left b current, so c is selected once b is switched off. Only a and c may then
    // be drawn, with c last as both the current and the highest view.
    SetCameraValue(b, 0);
    SelectCamera(c);
    drawnViews.clear();
    RenderScene(0);
    EXPECT_EQ((std::vector<int32_t>{a, c}), drawnViews);
}

TEST_F(FrameRoutine, LaterViewsStartOnTheirOwnBackgroundAndEarlierOnesAreSealed)
{
    // The two viewports overlap from x 200 to 320 and y 100 to 480. There the second view must
    // cover the first one's picture and depth, which the two quads checked below take care of.
    const int32_t first = AddView(0), second = AddView(0);
    SetCameraViewport(first, CameraRect{0, 0, 320, 480}, -1);
    SetCameraViewport(second, CameraRect{200, 100, 640, 480}, -1);
    for (auto& key : LightKeys.fogColour) {
        key[0] = 1.0f;
        key[1] = 0.0f;
        key[2] = 0.0f;
    }
    fogMode = 2;
    SelectCamera(second);
    RenderScene(0);
    // The clear colour is the fog's; on OpenGL the colour maximum is 1.
    const auto begins = CallsOf(RendererSlot::BeginFrame);
    ASSERT_EQ(1u, begins.size());
    EXPECT_EQ((std::vector<double>{1, 0, 0, 1, 1}), begins[0].args);
    EXPECT_EQ(2u, CallsOf(RendererSlot::SetFogColor).size());
    // A quad's arguments are left, right, top, bottom, four texture coordinates, colour and depth,
    // while CameraRect is left, top, right, bottom. So {200, 100, 640, 480} is expected as 200,
    // 640, 100, 480. The colour has alpha in its top byte and red in its lowest, which makes
    // opaque red 0xFF0000FF.
    const auto quads = CallsOf(RendererSlot::DrawQuad2D);
    ASSERT_EQ(2u, quads.size());
    // The first view is sealed with a clear quad at the front...
    EXPECT_EQ((std::vector<double>{0, 320, 0, 480, 0, 1, 0, 1, 0, 0.001f}), quads[0].args);
    // ...and the second starts on an opaque fog-coloured quad at the back.
    EXPECT_EQ((std::vector<double>{200, 640, 100, 480, 0, 1, 0, 1, double(0xFF0000FFu),
                                   RenderState.DepthFar - 0.001f}),
              quads[1].args);
    EXPECT_EQ(second, CurrentCameraIndex);
}

// The light spots are drawn whatever the fog mode, with the fog off around them.
TEST_F(FrameRoutine, LightSpotsAreDrawnWithTheFogOff)
{
    // Holds the length of the log when the spots hook runs. The hook records nothing itself, so
    // calls[spotsAt - 1] is the last call before the spots and calls[spotsAt] the first one after
    // them.
    static size_t spotsAt = 0;
    ScenePasses.renderTerrain = [] { return int32_t(1); };
    ScenePasses.drawMeshLightSpots = [] { spotsAt = RecordingBackEnd::Calls().size(); };
    AddView(0);
    SelectCamera(0);
    for (int32_t mode : {0, 1, 2}) {
        fogMode = mode;
        // Reset for each mode, so that a frame that skips the hook fails the check for a position
        // above 0 instead of passing on the previous mode's position. That check also keeps
        // spotsAt - 1 from wrapping around.
        spotsAt = 0;
        RecordingBackEnd::ClearLog();
        RenderScene(0);
        ASSERT_GT(spotsAt, 0u) << mode;
        const std::vector<RecordedCall>& calls = RecordingBackEnd::Calls();
        ASSERT_EQ(calls[spotsAt - 1].slot, RendererSlot::SetFogEnable) << mode;
        EXPECT_EQ(calls[spotsAt - 1].args[0], 0) << mode;
        ASSERT_LT(spotsAt, calls.size());
        EXPECT_EQ(calls[spotsAt].slot, RendererSlot::SetFogEnable) << mode;
        EXPECT_EQ(calls[spotsAt].args[0], 1) << mode;
    }
}

TEST_F(FrameRoutine, FrozenPicturesRedrawOnlyTheInterface)
{
    AddView(0);
    SelectCamera(0);
    // The first freeze draws two full frames and then one with all five BeginFrame arguments 0.
    // Only the two full ones reach the terrain hook, hence two entries in drawnViews against three
    // begins.
    RenderFrame(1, nullptr);
    auto begins = CallsOf(RendererSlot::BeginFrame);
    ASSERT_EQ(3u, begins.size()) << "two warm-up frames and a frozen one";
    EXPECT_EQ(1, begins[0].args[4]);
    EXPECT_EQ(1, begins[1].args[4]);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), begins[2].args);
    EXPECT_EQ(2u, drawnViews.size());
    EXPECT_EQ(1, GraphSettings.freeze);
    EXPECT_EQ(0, GraphSettings.mousePointer);
    EXPECT_EQ(0, SceneAnimationFlag);

    RecordingBackEnd::ClearLog();
    drawnViews.clear();
    RenderFrame(1, nullptr);
    begins = CallsOf(RendererSlot::BeginFrame);
    ASSERT_EQ(1u, begins.size()) << "already frozen: no warm-up";
    EXPECT_EQ(0, begins[0].args[4]);
    EXPECT_TRUE(drawnViews.empty());

    RecordingBackEnd::ClearLog();
    // Unfreezing draws nothing by itself; it only switches the settings back. SceneAnimationFlag
    // returns to 1 with the next RenderScene, which also draws the view again.
    RenderFrame(0, nullptr);
    EXPECT_TRUE(RecordingBackEnd::Calls().empty());
    EXPECT_EQ(0, GraphSettings.freeze);
    EXPECT_EQ(1, GraphSettings.mousePointer);
    RenderScene(0);
    EXPECT_EQ(1, SceneAnimationFlag);
    EXPECT_EQ(1u, drawnViews.size());
}

// A shaking camera moves by (128 - r) / 128 of amplitude / 18 cells a frame, the column from the second
// shared random number and the row from the first; a paused game does not shake.
TEST_F(FrameRoutine, AShakingCameraMovesByTheSharedRandomNumbers)
{
    const int32_t view = AddView(0);
    SelectCamera(view);
    // With amplitude 18 the factor amplitude / 18 is one cell. The first number, 0, moves the row
    // by (128 - 0) / 128 = 1, and the second, 192, moves the column by (128 - 192) / 128 = -0.5.
    // Different numbers make a swapped order show.
    static const int32_t draws[] = {0, 192};
    static int32_t next = 0;
    next = 0;
    ScenePasses.sharedRandom = [] { return draws[next++ % 2]; };
    State(view).shakeAmplitude = 18.0f;
    const float x = CurrentCamera.x, y = CurrentCamera.y;
    RenderScene(0);
    EXPECT_EQ(2, next);
    EXPECT_NEAR(x - 0.5f, CurrentCamera.x, 1e-4);
    EXPECT_NEAR(y + 1.0f, CurrentCamera.y, 1e-4);

    // With no amplitude the camera stays where the last shake left it; it does not spring back to
    // its starting point.
    State(view).shakeAmplitude = 0.0f;
    RenderScene(0);
    EXPECT_EQ(2, next) << "a still camera draws no numbers";
    EXPECT_NEAR(x - 0.5f, CurrentCamera.x, 1e-4);
}

// A dialog given to the frozen picture runs at once and stays on the screen's window list above it, beside the
// game's own focus dialog (the one with the menu item), which a modal run would have taken off the screen.
TEST_F(FrameRoutine, AFrozenPictureRunsItsDialogBeforeTheFrameOverIt)
{
    AddView(0);
    SelectCamera(0);
    auto* game = new CDialog;
    ASSERT_EQ(1, game->Create(0x00400001, UiRect{0, 0, 640, 480}, nullptr));
    auto* menuItem = new CControl;
    ASSERT_EQ(1, menuItem->Create(0, UiRect{0, 0, 20, 20}, nullptr, game, 8480, kCreatePixels));
    // The test gives up its own reference and does not use the pointer again; the control was
    // created with game as its parent.
    menuItem->Release();
    ASSERT_EQ(1, game->Run(nullptr, 0, 1, 0));
    auto* dialog = new CDialog;
    ASSERT_EQ(1, dialog->Create(0x00400001, UiRect{0, 0, 100, 50}, nullptr));
    RenderFrame(1, dialog);
    // A reference to the live list, not a copy, so the search after EndDialog sees that the dialog
    // has gone.
    const std::vector<CWindow*>& windows = TopLevelWindows();
    EXPECT_NE(windows.end(), std::find(windows.begin(), windows.end(), dialog));
    EXPECT_EQ(3u, CallsOf(RendererSlot::BeginFrame).size()) << "two warm-up frames and the frozen one";
    EXPECT_EQ(1, GraphSettings.freeze);
    EXPECT_NE(windows.end(), std::find(windows.begin(), windows.end(), game)) << "the game's dialog stays";
    EXPECT_EQ(game, GetFocusWindow());
    game->EndDialog(0);
    game->Release();
    dialog->EndDialog(0);
    EXPECT_EQ(windows.end(), std::find(windows.begin(), windows.end(), dialog));
    dialog->Release();
    RenderFrame(0, nullptr);
}

TEST_F(FrameRoutine, OutsideTheForegroundNothingIsDrawnOrTimed)
{
    AddView(0);
    SelectCamera(0);
    plat::SetForegroundOverride(0);
    // The counter is global and SetUp does not reset it, so it is compared with its value before
    // the call.
    const uint32_t frames = SceneFrameCounter;
    RenderScene(0);
    EXPECT_TRUE(RecordingBackEnd::Calls().empty());
    EXPECT_EQ(0, FrameTimes.head);
    EXPECT_EQ(frames, SceneFrameCounter);
    EXPECT_EQ(1.0f, TerrainDetailLevel);
}

TEST_F(FrameRoutine, EveryFrameIsTimedEvenWhenItCannotBegin)
{
    // The logo hook makes the frame last 100 ms, which is stored as 0.1 seconds. The detail still
    // rises to 1.25, although a frame this slow lowers it once three times are known.
    ScenePasses.drawLogos = [] { clock->AdvanceMs(100); };
    RenderScene(0);
    EXPECT_EQ(1, FrameTimes.head);
    EXPECT_FLOAT_EQ(0.1f, FrameTimes.times[0]);
    EXPECT_EQ(1.25f, TerrainDetailLevel);

    RecordingBackEnd::Close();
    RecordingConfig failing;
    // When BeginFrame fails, the frame is not ended but its time is still stored. The hook that
    // advances the clock is still installed, so a time of 0 also shows that the logos were not
    // drawn.
    failing.beginFrameResult = 0;
    RecordingBackEnd::Open(failing);
    RecordingBackEnd::ClearLog();
    RenderScene(0);
    EXPECT_TRUE(CallsOf(RendererSlot::EndFrame).empty());
    EXPECT_EQ(2, FrameTimes.head);
    EXPECT_EQ(0.0f, FrameTimes.times[1]);
}

TEST_F(FrameRoutine, TheDetailStepFollowsTheSlowestOfTheLastThreeFrames)
{
    // Each added time moves the detail by 0.25 or leaves it. The first two times raise it whatever
    // they are; from the third on, the slowest of the last three decides: below about 1/18 second
    // raises, above about 1/12 lowers, and the limits themselves and anything between keep it. For
    // 0.1, 0.01, 0.01, 0.01 that gives 1.25, 1.5, 1.25 and 1.5, as the slow first frame still
    // counts at the third step and has dropped out by the fourth.
    const struct
    {
        std::vector<float> times;
        float detail;
    } cases[] = {
        {{0.01f}, 1.25f},
        {{0.01f, 0.01f, 0.01f}, 1.75f},
        {{0.01f, 0.01f, 0.1f}, 1.25f},
        {{0.01f, 0.01f, 0.06f}, 1.5f},
        {{0.01f, 0.01f, 0.083333336f}, 1.5f},
        {{0.01f, 0.01f, 0.055555556f}, 1.5f},
        {{0.01f, 0.01f, 0.05f}, 1.75f},
        {{0.1f, 0.01f, 0.01f, 0.01f}, 1.5f},
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 0.75f},
    };
    for (const auto& c : cases) {
        // The times and the detail both carry over from one case to the next, so each case starts
        // from an empty history and 1.0.
        ResetFrameTimes();
        TerrainDetailLevel = 1.0f;
        for (float t : c.times)
            AddFrameTime(t);
        EXPECT_FLOAT_EQ(c.detail, TerrainDetailLevel) << c.times.size() << " " << c.times.back();
    }
}

TEST_F(FrameRoutine, ViewCoversTintByIndex)
{
    AddView(0);
    AddView(0);
    SelectCamera(1);
    GraphSettings.viewCovers = 1;
    RenderScene(0);
    // Cover quads are told from the other quads by their depth, 0.0005, which lies in front of the
    // sealing quad's 0.001. View 1 is current and drawn last, so the tints come in index order:
    // red for view 0, green for view 1, both with alpha 0x40.
    std::vector<double> tints;
    for (const RecordedCall& quad : CallsOf(RendererSlot::DrawQuad2D))
        if (quad.args[9] == 0.0005f)
            tints.push_back(quad.args[8]);
    EXPECT_EQ((std::vector<double>{double(0x400000FFu), double(0x4000FF00u)}), tints);
}

} // namespace frame_routine_test
