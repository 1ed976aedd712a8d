// The frame's input over the three views: keys reach the camera keys, the game view or the windows; mouse
// buttons reach the game view only over a view no window covers, except the release of a press the game holds;
// a right click makes another view current (swapping it into view 0 with AutoFlip); the screen edges scroll.
#include "dialogs/game_options.h"
#include "dialogs/shortcut_table.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/interface_views_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "gameview/message_lines.h"
#include "gameview/minimap_control.h"
#include "gameview/placement_view.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/picture_control.h"
#include "ui/tool_tip.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation hooks (its header is not installed everywhere).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace frame_input_test {

struct Calls
{
    std::vector<uint32_t> keys;
    int leftDown = 0, leftUp = 0, rightDown = 0, rightUp = 0, rightClick = 0;
};
Calls calls;

int32_t KeyDown(uint32_t, uint32_t scan, uint32_t)
{
    calls.keys.push_back(scan);
    return 1;
}
int32_t LeftDown(const CPoint3&)
{
    return ++calls.leftDown;
}
int32_t LeftUp(const CPoint3&)
{
    return ++calls.leftUp;
}
int32_t RightDown(const CPoint3&)
{
    return ++calls.rightDown;
}
int32_t RightUp(const CPoint3&)
{
    return ++calls.rightUp;
}
int32_t RightClick(const CPoint3&)
{
    return ++calls.rightClick;
}
CPoint3 Under()
{
    return CPoint3{256, 512, 0};
}

class FrameInput : public InterfaceViewsTest
{
protected:
    void SetUp() override
    {
        InterfaceViewsTest::SetUp();
        looks = std::make_unique<InterfaceFixture>();
        ASSERT_TRUE(looks->LoadTestLookSet());
        calls = Calls{};
        GameViewInputHooks& hooks = GetGameViewInputHooks();
        hooks = GameViewInputHooks{};
        hooks.keyDown = KeyDown;
        hooks.leftDown = LeftDown;
        hooks.leftUp = LeftUp;
        hooks.rightDown = RightDown;
        hooks.rightUp = RightUp;
        hooks.rightClick = RightClick;
        hooks.pointUnderCursor = Under;
    }
    void TearDown() override
    {
        ClearFocusWindow();
        if (window) {
            RemoveTopLevelWindow(window);
            window->Release();
        }
        GetGameViewInputHooks() = GameViewInputForwarding();
        MouseX = MouseY = 0;
        looks.reset();
        InterfaceViewsTest::TearDown();
    }

    // A window over the top left corner of the screen.
    void OpenWindow()
    {
        window = new CDialog;
        ASSERT_EQ(window->Create(kDialogStyleVisible | kDialogStylePixels | kDialogStyleFrameless,
                                 UiRect{0, 0, 200, 200}, GetInterfaceScheme(kTestFrameScheme)),
                  1);
        ASSERT_EQ(window->Run(CDialog::DefaultProc, 0, 0, 0), 1);
        window->UpdateLook();
        ASSERT_EQ(WindowFromPoint(50, 50), window);
    }
    static int32_t Key(uint32_t code, uint32_t scan)
    {
        const uint32_t record[2] = {scan, scan};
        return CGameInterface::RouteInput(code, record, 0);
    }
    static int32_t Mouse(uint32_t code, int32_t x, int32_t y)
    {
        MouseX = x * 8;
        MouseY = y * 8;
        const uint32_t record[3] = {uint32_t(x), uint32_t(y), 0};
        return CGameInterface::RouteInput(code, record, 0);
    }

    std::unique_ptr<InterfaceFixture> looks;
    CDialog* window = nullptr;
};

TEST_F(FrameInput, CameraKeysMoveTheViewUnderThePointerOrElseTheCurrentOne)
{
    CGameInterface::ShowExtraViews(1);
    const CInterfaceView* third = CGameInterface::GetView(2);
    MouseX = (third->rect[0] + 10) * 8;
    MouseY = (third->rect[1] + 10) * 8;
    const float x2 = RecordOf(2).x, x0 = RecordOf(0).x;
    EXPECT_EQ(Key(kKeyDown, 0xCB), 1); // Left: camera command 125
    EXPECT_LT(RecordOf(2).x, x2);
    EXPECT_EQ(RecordOf(0).x, x0);
    EXPECT_TRUE(calls.keys.empty()) << "camera keys never reach the game view";

    OpenWindow();
    MouseX = MouseY = 50 * 8;
    const float before = RecordOf(0).x;
    Key(kKeyDown, 0xCD); // Right, with the pointer over a window: the current view's camera
    EXPECT_GT(RecordOf(0).x, before);

    Key(kKeyDown, 0x1E);
    EXPECT_EQ(calls.keys, (std::vector<uint32_t>{0x1E})) << "other keys go to the game view";
    SetFocusWindow(window, 0);
    Key(kKeyDown, 0x1F);
    Key(kKeyDown, 0xCB);
    EXPECT_EQ(calls.keys.size(), 1u) << "a focus window takes every key";
    EXPECT_GT(RecordOf(0).x, before);
}

// A player who gives a camera command another key on the options' keyboard page moves the camera with that key,
// and the old key becomes an ordinary one.
TEST_F(FrameInput, CameraKeysFollowThePlayersBindings)
{
    constexpr int32_t kRightRow = 1;
    ASSERT_EQ(GetShortcutRow(kRightRow)->commandCode, 126);
    const ShortcutBinding saved = ShortcutBindings[kRightRow];
    ShortcutBindings[kRightRow] = ShortcutBinding{1, 0x20, 0}; // D
    MouseX = (CGameInterface::GetView(0)->rect[0] + 10) * 8;
    MouseY = (CGameInterface::GetView(0)->rect[1] + 10) * 8;

    const float x = RecordOf(0).x;
    Key(kKeyDown, 0x20);
    EXPECT_GT(RecordOf(0).x, x) << "the bound key moves the camera";
    EXPECT_TRUE(calls.keys.empty());
    const float moved = RecordOf(0).x;
    Key(kKeyDown, 0xCD); // Right, the default key
    EXPECT_EQ(RecordOf(0).x, moved);
    EXPECT_EQ(calls.keys, (std::vector<uint32_t>{0xCD})) << "the old key is an ordinary key again";

    ShortcutBindings[kRightRow] = ShortcutBinding{1, 0, 0}; // unbound
    Key(kKeyDown, 0xCD);
    Key(kKeyDown, 0x20);
    EXPECT_EQ(RecordOf(0).x, moved) << "an unbound command has no key";
    ShortcutBindings[kRightRow] = saved;
}

TEST_F(FrameInput, AReleaseOfAPressTheGameHoldsReachesTheGameOverAWindow)
{
    OpenWindow();
    Mouse(513, 50, 50);
    EXPECT_EQ(calls.leftDown, 0) << "over a window the press is the window's";
    EXPECT_EQ(CGameInterface::PressRecord(0).z, 0xFFFE);

    Mouse(516, 300, 300);
    EXPECT_EQ(calls.rightDown, 1);
    EXPECT_EQ(CGameInterface::PressRecord(1).x, 256);
    Mouse(517, 50, 50);
    EXPECT_EQ(calls.rightUp, 1) << "the press began in a view";
    EXPECT_EQ(CGameInterface::PressRecord(1).z, 0xFFFE);
    Mouse(517, 50, 50);
    EXPECT_EQ(calls.rightUp, 1) << "not held any more: the window's";

    EXPECT_EQ(Mouse(513, 300, 300), 1) << "the game view's answer";
    EXPECT_EQ(calls.leftDown, 1);
    Mouse(514, 60, 60);
    EXPECT_EQ(calls.leftUp, 1);
}

// The frame loop hands the frame's input step 0; the windows' timers still see the frames go by, or a tip never
// opens however long the pointer rests on its control.
TEST_F(FrameInput, ATipOpensWhenThePointerRestsWhileTheFramesGoBy)
{
    OpenWindow();
    auto* tip = new CToolTip;
    ASSERT_EQ(tip->Create("Harvester", UiRect{10, 10, 60, 30}, 0, kTestTextScheme, nullptr, nullptr), 1);
    MouseX = 20 * 8;
    MouseY = 20 * 8;
    const uint32_t savedFrames = FrameCount.load();
    for (int frame = 0; frame < 10; ++frame) {
        ++FrameCount;
        CGameInterface::ReadFrameInput(0);
    }
    EXPECT_GE(tip->GetVisualState(), 0);
    FrameCount = savedFrames;
    RemoveTopLevelWindow(tip);
    tip->Release();
}

// What the program runs with: the session's game view gets the presses, releases, drags and clicks of a view.
class RecordingGameView : public CGameView
{
public:
    int32_t OnLButtonDown(int32_t, int32_t) override { return ++presses; }
    int32_t OnLButtonUp(int32_t, int32_t) override { return ++releases; }
    int32_t OnRightClick(int32_t, int32_t) override { return ++rightClicks; }
    int32_t OnMinimapClick(int32_t cellX, int32_t cellY) override
    {
        mapCells.push_back({cellX, cellY});
        return 1;
    }
    int presses = 0, releases = 0, rightClicks = 0;
    std::vector<std::pair<int32_t, int32_t>> mapCells;
};

TEST_F(FrameInput, TheProgramHandsAViewsMouseEventsToTheSessionsGameView)
{
    GetGameViewInputHooks() = GameViewInputForwarding();
    GetGameViewInputHooks().pointUnderCursor = Under;
    EXPECT_EQ(Mouse(513, 300, 300), 0) << "no game view: nobody takes the press";
    RecordingGameView view;
    CGameView* const saved = GetSessionTables().gameView;
    GetSessionTables().gameView = &view;
    EXPECT_EQ(Mouse(513, 300, 300), 1);
    Mouse(514, 300, 300);
    Mouse(529, 300, 300);
    GetGameViewInputHooks().mapClick(10 * 256 + 127, 20 * 256 + 127, 0, 0);
    GetGameViewInputHooks().mapClick(30 * 256 + 127, 40 * 256 + 127, 0, 1);
    GetSessionTables().gameView = saved;
    EXPECT_EQ(view.presses, 1);
    EXPECT_EQ(view.releases, 1);
    EXPECT_EQ(view.rightClicks, 1);
    EXPECT_EQ(view.mapCells, (std::vector<std::pair<int32_t, int32_t>>{{10, 20}})) << "only the left button orders";
}

TEST_F(FrameInput, ARightClickInAnotherViewMakesItCurrentOrSwapsItInWithAutoFlip)
{
    CGameInterface::ShowExtraViews(1);
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[2], 2, 0), 1);
    const CInterfaceView* third = CGameInterface::GetView(2);
    const int x = third->rect[0] + 5, y = third->rect[1] + 5;

    InterfaceFlags &= ~kIfAutoFlip;
    Mouse(529, x, y);
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), 2);
    EXPECT_EQ(CurrentCameraIndex, 2);
    EXPECT_EQ(calls.rightClick, 0);
    Mouse(529, x, y);
    EXPECT_EQ(calls.rightClick, 1) << "in the current view the click is the game view's";

    CGameInterface::MakeViewCurrent(0);
    InterfaceFlags |= kIfAutoFlip;
    Mouse(529, x, y);
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), 0);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 2);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(2), 0);
}

TEST_F(FrameInput, EdgeFactorsCountOnlyOnTheBorderWithTheMarginsFractionAlongside)
{
    struct Case
    {
        int x, y;
        float dx, dy;
        int clampedX;
    } cases[] = {
        {-5, 240, -1, 0, 0},      {0, 240, -1, 0, 0},    {40, 240, -0.5f, 0, 40}, {100, 240, 0, 0, 100},
        {600, 240, 0.5f, 0, 600}, {639, 240, 1, 0, 639}, {700, 240, 1, 0, 639},   {0, 15, -1, -0.75f, 0},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        float dx = 0, dy = 0;
        CGameInterface::EdgeFactors(x, y, 640, 480, dx, dy);
        EXPECT_FLOAT_EQ(dx, c.dx) << c.x;
        EXPECT_FLOAT_EQ(dy, c.dy) << c.y;
        EXPECT_EQ(x, c.clampedX);
    }
}

TEST_F(FrameInput, TheCurrentViewScrollsOnlyWhileThePointerTouchesAnEdge)
{
    MouseX = 40 * 8;
    MouseY = 30 * 8;
    CGameInterface::ReadFrameInput(0);
    EXPECT_EQ(RecordOf(0).acrossSpeed, 0.0f) << "inside the outer eighth but off the border";
    EXPECT_EQ(RecordOf(0).alongSpeed, 0.0f);

    MouseX = 0;
    MouseY = 15 * 8;
    CGameInterface::ReadFrameInput(0);
    EXPECT_FLOAT_EQ(RecordOf(0).scrollInput[0], -1.0f) << "left at full speed";
    EXPECT_FLOAT_EQ(RecordOf(0).scrollInput[1], -0.75f) << "up at three quarters";
    EXPECT_EQ(MouseX, 0);
}

// A drag with the right button turns the view under the press by the pointer's travel from the press, and the
// pointer goes back to where the button went down; the middle button tilts the same way.
TEST_F(FrameInput, ADragTurnsOrTiltsTheViewByItsTravelAndPutsThePointerBack)
{
    MouseSpeed = MouseScale = 1.0f;
    AcquireInput(1);
    ASSERT_EQ(StartInput(), 1);
    const CInterfaceView* view = CGameInterface::GetView(0);
    const int32_t pressX = view->rect[0] + 200, pressY = view->rect[1] + 150;
    ASSERT_EQ(CGameInterface::ViewFromPoint(pressX, pressY), 0);
    struct Case
    {
        int button;
        int32_t travelX, travelY;
        float rotateInput, tiltInput;
    };
    // The inputs are the travel in pixels over 30, times 0.2.
    const Case cases[] = {{1, 90, 0, 0.6f, 0.0f}, {1, -60, 30, -0.4f, 0.2f}, {2, 0, -45, 0.0f, -0.3f}};
    for (const Case& c : cases) {
        MouseX = pressX * 8;
        MouseY = pressY * 8;
        RecordOf(0).rotateInput = RecordOf(0).tiltInput = 0;
        plat::FeedMouseButton(c.button, true);
        CGameInterface::ReadFrameInput(0);
        plat::FeedMouseMotion(c.travelX * 8, c.travelY * 8);
        CGameInterface::ReadFrameInput(0);
        EXPECT_FLOAT_EQ(RecordOf(0).rotateInput, c.rotateInput) << "button " << c.button;
        EXPECT_FLOAT_EQ(RecordOf(0).tiltInput, c.tiltInput) << "button " << c.button;
        EXPECT_EQ(MouseX / 8, c.button == 1 ? pressX : pressX + c.travelX) << "button " << c.button;
        EXPECT_EQ(MouseY / 8, pressY) << "button " << c.button;
        plat::FeedMouseButton(c.button, false);
        CGameInterface::ReadFrameInput(0);
    }
    StopInput();
    AcquireInput(0);
}

// The view raced across the map or lagged behind the pointer as the frame rate went: the speeds rose and fell by
// a step a frame while the camera moved by the time passed. Over a second at the left edge and a second after the
// pointer has left it, the view scrolls as far at every frame rate, and as far as at 20 frames a second (one
// speed step a frame), where it reaches 0.3 cells a twentieth.
TEST_F(FrameInput, EdgeScrollingGoesAsFarAtEveryFrameRate)
{
    FakeGameClock clock;
    // x after a second at the edge and x after a second off it, from the middle of the first world.
    const auto scroll = [&](int framesPerSecond) {
        ApplyCamera(RecordOf(0), 32, 32, -1, -1, -1);
        RecordOf(0).acrossSpeed = RecordOf(0).alongSpeed = 0;
        ResetCameraClock();
        UpdateCameras();
        std::pair<float, float> at;
        for (int second = 0; second < 2; ++second) {
            MouseX = second == 0 ? 0 : 320 * 8;
            MouseY = 240 * 8;
            for (int frame = 1; frame <= framesPerSecond; ++frame) {
                clock.now += FakeGameClock::kCountsPerMs * 1000 / uint64_t(framesPerSecond) +
                             (frame == framesPerSecond ? FakeGameClock::kCountsPerMs * 1000 % framesPerSecond : 0);
                CGameInterface::ReadFrameInput(0);
                UpdateCameras();
            }
            (second == 0 ? at.first : at.second) = RecordOf(0).x;
        }
        return at;
    };
    const std::pair<float, float> twenty = scroll(20);
    EXPECT_NEAR(32 - twenty.first, 5.55f, 0.01f) << "a second's ramp toward 0.3 cells a twentieth";
    EXPECT_NEAR(twenty.first - twenty.second, 0.45f, 0.01f) << "the slowing down";
    for (int rate : {5, 8, 60, 144}) {
        const std::pair<float, float> at = scroll(rate);
        EXPECT_NEAR(at.first, twenty.first, 0.002f) << rate << " frames a second, at the edge";
        EXPECT_NEAR(at.second, twenty.second, 0.002f) << rate << " frames a second, after it";
    }
}

CPoint3 NothingUnder()
{
    return CPoint3{0, 0, 0xFFFF};
}

// The game view's clicks act on its cursor cell: each frame it takes the cell the scene picked under the pointer.
TEST_F(FrameInput, TheGameViewsCursorCellIsTheCellPickedUnderThePointer)
{
    SetGameViewCursorCell(0, 0);
    CGameInterface::ReadFrameInput(0);
    int32_t x = -5, y = -5;
    GetGameViewCursorCell(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);

    GetGameViewInputHooks().pointUnderCursor = NothingUnder;
    CGameInterface::ReadFrameInput(0);
    GetGameViewCursorCell(x, y);
    EXPECT_EQ(x, -1) << "the pointer off the map";
    EXPECT_EQ(y, -1);
}

TEST_F(FrameInput, TheMessageLifetimeIsAtLeastOneFrame)
{
    SetInterfaceInputOptions(1.0f, 1.0f, 0);
    EXPECT_EQ(GetInterfaceInputOptions().messageLifetime, 1);
    SetInterfaceInputOptions(1.0f, 1.0f, 8);
    EXPECT_EQ(GetInterfaceInputOptions().messageLifetime, 8);
}

// The console answers in the message lines. Counted from the frame counter alone, an answer that came just before
// a multiple of the lifetime went at once: in a one-line window of eight frames one answer in eight was never
// drawn. Whatever frame it comes in, a line now stays its whole lifetime.
TEST_F(FrameInput, AMessageLineStaysItsWholeLifetimeWhateverFrameItComesIn)
{
    auto* strip = new CDialog;
    ASSERT_TRUE(strip->Create(kDialogStylePixels | kDialogStyleFrameless | kDialogStyleVisible,
                              UiRect{100, 400, 500, 420}, nullptr));
    ASSERT_EQ(strip->Run(CDialog::DefaultProc, 0, 0, 0), 1);
    InterfaceData().windows[kWinMessage] = strip;
    const int32_t savedLines = GameOptions.messageLines;
    const uint32_t savedFrames = FrameCount.load();
    GameOptions.messageLines = 1;
    SetInterfaceInputOptions(1.0f, 1.0f, 8);
    for (uint32_t comes = 0; comes < 8; ++comes) {
        SCOPED_TRACE(comes);
        FrameCount = 1000 + comes;
        ASSERT_EQ(CGameInterface::PrintMessage("GameRate(40) ->"), 1); // typed in this frame's input
        int32_t drawn = 0;
        for (int32_t frame = 0; frame < 20; ++frame) {
            CGameInterface::ReadFrameInput(0);
            drawn += ShownMessageLines().empty() ? 0 : 1; // the frame is drawn after its input step
            ++FrameCount;
        }
        EXPECT_EQ(drawn, 8);
    }
    SetInterfaceInputOptions(1.0f, 1.0f, 8);
    GameOptions.messageLines = savedLines;
    FrameCount = savedFrames;
    ReleaseInterfaceWindow(kWinMessage);
}

TEST_F(FrameInput, ARightClickOnTheMinimapMovesTheCurrentViewsCamera)
{
    OpenWindow();
    auto* minimap = new CMinimapControl;
    ASSERT_EQ(minimap->Create(nullptr, UiRect{20, 20, 148, 148}, window), 1);
    minimap->Release(); // the window holds it
    WorldMapSetWorld(worlds[0]);
    worlds[0]->minimapScale = 1; // a pixel a cell
    for (int32_t& v : WorldMapState.scroll)
        v = 0;
    const UiRect surface = minimap->GetPicture()->GetRect();
    CGameInterface::ShowExtraViews(1);
    CGameInterface::MakeViewCurrent(1);
    const float x0 = RecordOf(0).x, x1 = RecordOf(1).x;

    // Pressed on the control, released outside it: only the capture goes.
    minimap->OnRButtonDown(surface.left + 40, surface.top + 30, 0);
    minimap->OnRButtonUp(400, 400, 0);
    EXPECT_EQ(RecordOf(1).x, x1);

    minimap->OnRButtonDown(surface.left + 40, surface.top + 30, 0);
    minimap->OnRButtonUp(surface.left + 40, surface.top + 30, 0);
    EXPECT_NEAR(RecordOf(1).x, 40, 0.5f) << "view 1 is current";
    EXPECT_NEAR(RecordOf(1).y, 30, 0.5f);
    EXPECT_EQ(RecordOf(0).x, x0);
    WorldMapDetachWindow();
    WorldMapClearWorld();
}

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void CountAllocation(const volatile void*, size_t)
{
    if (counting.load())
        ++allocations;
}
void IgnoreFree(const volatile void*) {}
#endif

TEST_F(FrameInput, ReadingTheFrameInputAllocatesNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    static const int installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
    ASSERT_NE(installed, 0);
    CGameInterface::ShowExtraViews(1);
    MouseX = 0;
    MouseY = 200 * 8;
    CGameInterface::ReadFrameInput(0); // the first call may set up what lasts
    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 100; ++frame) {
        MouseX = (frame % 2) * 639 * 8;
        CGameInterface::ReadFrameInput(uint32_t(frame));
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
#else
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#endif
}

} // namespace frame_input_test
