// Routing of mouse and keys, focus and capture, z-order changes, the per-frame call and the drawing of layers.
#include "fixtures/interface_fixture.h"
#include "render/recording_back_end.h"
#include "test_window.h"
#include "ui/interface_tables.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

namespace window_manager_test {

// Checks how the window manager chooses the window for each mouse, key, draw and timer call, using
// test windows that write to one shared log. Windows added later lie on top, so the order of the
// Add calls sets the z-order the tests rely on. Each test then compares the log or the
// dispatcher's answer. Tear-down empties the global window list and the focus before it releases
// the windows, so neither still refers to them at that point.
class WindowManager : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fixture.LoadTestLookSet()); }
    void TearDown() override
    {
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetFocusWindow(nullptr, 0);
        for (TestWindow* w : made)
            w->Release();
    }
    // Makes a window without listing it; the creating reference is kept in the made list until
    // tear-down.
    TestWindow* Make(const char* name, const UiRect& rect)
    {
        auto* w = new TestWindow;
        w->name = name;
        w->log = &log;
        EXPECT_EQ(w->Create(rect, GetInterfaceScheme(kTestFrameScheme)), 1);
        w->UpdateLook();
        made.push_back(w);
        return w;
    }
    TestWindow* Add(const char* name, const UiRect& rect)
    {
        TestWindow* w = Make(name, rect);
        AddTopLevelWindow(w);
        return w;
    }

    InterfaceFixture fixture;
    std::vector<TestWindow*> made;
    std::vector<std::string> log;
};

TEST_F(WindowManager, MouseGoesToTheTopWindowUnderThePointerOrTheCapturingFocus)
{
    TestWindow* bottom = Add("bottom", {0, 0, 100, 100});
    TestWindow* top = Add("top", {50, 50, 150, 150});
    // The windows overlap from 50 to 100, so (60, 60) lies in both and the one added later wins.
    EXPECT_EQ(WindowFromPoint(60, 60), top);
    EXPECT_EQ(WindowFromPoint(10, 10), bottom);
    EXPECT_EQ(WindowFromPoint(500, 500), nullptr);
    EXPECT_EQ(DispatchLButtonDown(60, 60, 0), 5);
    EXPECT_EQ(DispatchLButtonDown(500, 500, 0), 0);
    SetFocusWindow(bottom, 0);
    DispatchLButtonDown(60, 60, 0); // without capture the focus plays no part
    SetFocusWindow(bottom, 1);
    DispatchLButtonDown(500, 500, 0);
    // The press at (500, 500) without capture leaves no entry. The same press with capture reaches
    // "bottom", although the point is outside it.
    EXPECT_EQ(log, (std::vector<std::string>{"top:down", "bottom:focus", "top:down", "bottom:down"}));
    EXPECT_EQ(bottom->focusCalls, 1); // the same window again only changes the capture
}

TEST_F(WindowManager, MouseMoveAnswersCursorCodes)
{
    TestWindow* w = Add("w", {0, 0, 50, 50});
    EXPECT_EQ(DispatchMouseMove(100, 100, 0), kCursorNoWindow);
    EXPECT_EQ(DispatchMouseMove(10, 10, 0), 0);
    w->moveAnswer = kMouseMoveWantsCursor;
    EXPECT_EQ(DispatchMouseMove(10, 10, 0), kCursorWindowAsks);
}

TEST_F(WindowManager, KeysGoToFocusOrTopMostVisibleTaker)
{
    TestWindow* a = Add("a", {0, 0, 50, 50});
    TestWindow* b = Add("b", {0, 0, 50, 50});
    TestWindow* hidden = Add("hidden", {0, 0, 50, 50});
    hidden->state = -1;
    a->keyAnswer = 1;
    EXPECT_EQ(DispatchKeyDown(30, 0), 1);
    // The hidden window on top is passed over, b is asked and declines with 0, and a takes the
    // key, which ends the search.
    EXPECT_EQ(log, (std::vector<std::string>{"b:key", "a:key"}));
    log.clear();
    a->keyAnswer = 0;
    EXPECT_EQ(DispatchKeyDown(30, 0), 0);
    log.clear();
    SetFocusWindow(b, 0);
    b->keyAnswer = 7;
    EXPECT_EQ(DispatchKeyDown(30, 0), 7);
    // With a focus set, b alone is asked, and its answer 7 comes back unchanged.
    EXPECT_EQ(log, (std::vector<std::string>{"b:focus", "b:key"}));
}

TEST_F(WindowManager, RemovingTheFocusHandsItOnlyToAQualifyingTopWindow)
{
    TestWindow* a = Add("a", {0, 0, 50, 50});
    TestWindow* b = Add("b", {0, 0, 50, 50});
    SetFocusWindow(b, 0);
    RemoveTopLevelWindow(b);
    EXPECT_EQ(b->closes, 1);
    // Window a is still listed but lacks the auto-focus flag, so the focus becomes null instead of
    // passing to it.
    EXPECT_EQ(GetFocusWindow(), nullptr);
    AddTopLevelWindow(b);
    a->textFlags = kTextAutoFocus;
    SetFocusWindow(b, 0);
    InsertWindowBelow(a, b); // a stays below b
    InsertWindowAbove(a, b); // now a is on top
    EXPECT_EQ(TopLevelWindows().back(), a);
    InsertWindowBelow(a, b);
    EXPECT_EQ(TopLevelWindows().back(), b);
    RemoveTopLevelWindow(b);
    EXPECT_EQ(GetFocusWindow(), a);
    // The handed-over focus captures the mouse, although b had held it without capture.
    EXPECT_EQ(GetFocusCapture(), 1);
    RemoveTopLevelWindow(b); // not listed: left alone
    EXPECT_EQ(b->closes, 2);
}

TEST_F(WindowManager, ExclusiveWindowsHideWhatIsDrawnBeforeThem)
{
    RecordingBackEnd::Open({});
    Add("w0", {0, 0, 20, 20});
    Add("x1", {0, 0, 20, 20})->exclusive = 1;
    Add("w2", {0, 0, 20, 20});
    Add("x3", {0, 0, 20, 20})->exclusive = 1;
    Add("w4", {0, 0, 20, 20});
    TestWindow* tip = Add("tip", {0, 0, 20, 20});
    tip->layer = 1;
    log.clear();
    DrawWindows();
    // The last exclusive window, x3, decides where drawing starts: w0, x1 and w2 are left out even
    // though x1 is exclusive too. The tip, on layer 1, comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"x3", "w4", "tip"}));
    const auto& calls = RecordingBackEnd::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().slot, RendererSlot::SetTextureFilter);
    RecordingBackEnd::Close();
}

TEST_F(WindowManager, TickVisitsTopDownAndSurvivesRemovals)
{
    struct Remover : TestWindow
    {
        int32_t OnTimer(uint32_t) override
        {
            // Empties the list while TickWindows is still walking it, with "a" yet to be visited.
            RemoveAllTopLevelWindows();
            return 0;
        }
    };
    Add("a", {0, 0, 50, 50});
    auto* remover = new Remover;
    // This reference keeps the remover alive while its own OnTimer takes it off the list.
    made.push_back(remover);
    AddTopLevelWindow(remover);
    TickWindows(1);
    EXPECT_TRUE(TopLevelWindows().empty());
}

} // namespace
