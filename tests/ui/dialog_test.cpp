// Dialogs: units, creation, running and ending, showing and sliding, input routing and focus.
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

namespace dialog_test {

// The recorded messages and the answer are shared by the tests, so SetUp resets both and a test
// may change them freely. TearDown clears the messages last, which also drops whatever was
// recorded while the windows were being removed.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadDialogLookSet());
        RecordedMessages.clear();
        // The answer that RecordingProc gives. It has to be 1 by default, because a 0 to the init
        // message makes Run refuse the dialog.
        RecordingAnswer = 1;
    }
    void TearDown() override
    {
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        RecordedMessages.clear();
    }
    InterfaceFixture fixture;
};

// A framed dialog in pixels at (100, 100) of 200 by 120, created but not run.
CDialog* MakeDialog(uint32_t extraStyle = 0, CScheme* look = nullptr)
{
    auto* d = new CDialog;
    // EXPECT is used because ASSERT needs a function returning void. The caller owns the returned
    // reference and must release it.
    EXPECT_EQ(d->Create(0x00400001 | extraStyle, UiRect{100, 100, 300, 220}, look), 1);
    return d;
}

// Gives up its own reference once the dialog holds the button, so the returned pointer is
// borrowed. A test that closes the button and then looks at it must call AddRef first.
CButton* AddButton(CDialog* d, const char* text, uint32_t style, UiRect r, int32_t id)
{
    auto* b = new CButton;
    EXPECT_EQ(b->Create(text, style | 0x90000000, r, d, id, nullptr), 1) << text;
    b->Release();
    return b;
}

TEST_F(DialogTest, DialogUnitsComeFromTheCheckBoxLook)
{
    int32_t w = 0, h = 0;
    GetDialogUnit(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // Both axes scale by 2, so the odd 41 becomes 82 with no rounding.
    EXPECT_EQ(DialogUnitsToPixels({10, 20, 30, 41}), (UiRect{20, 40, 60, 82}));
    // Dialog units of a template dialog: the client rectangle is the scaled template rectangle, framed by the
    // look's borders and centred.
    auto* d = new CDialog;
    ASSERT_EQ(d->Create(0x00000400, UiRect{0, 0, 100, 50}, nullptr), 1);
    UiRect client;
    d->GetClientRect(client);
    EXPECT_EQ(client.Width(), 200);
    EXPECT_EQ(client.Height(), 100);
    // The 200 by 100 client area grows by 4 pixels on each side to 208 by 108. Centred on a 640 by
    // 480 screen, that puts left at (640 - 208) / 2 = 216 and top at (480 - 108) / 2 = 186.
    EXPECT_EQ(d->GetRect(), (UiRect{216, 186, 424, 294}));
    // A control in dialog units sits at the client origin plus its scaled position.
    auto* label = new CStatic;
    ASSERT_EQ(label->Create("x", 0x10000000, UiRect{5, 5, 25, 15}, d, 7, nullptr), 1);
    EXPECT_EQ(label->GetRect(), (UiRect{client.left + 10, client.top + 10, client.left + 50, client.top + 30}));
    label->Release();
    d->Release();
}

TEST_F(DialogTest, RunSendsInitAndEndRemovesAndReports)
{
    CDialog uncreated;
    // A dialog that was not created gets 2, the same answer as a refused one, but its procedure is
    // not called.
    EXPECT_EQ(uncreated.Run(RecordingProc, 5, 0, 0), 2);
    EXPECT_TRUE(RecordedMessages.empty());

    CDialog* refused = MakeDialog();
    RecordingAnswer = 0;
    EXPECT_EQ(refused->Run(RecordingProc, 9, 1, 0), 2);
    // A refused dialog must leave no trace in the window list or the focus. The test still holds
    // its own reference and releases it.
    EXPECT_TRUE(TopLevelWindows().empty());
    EXPECT_EQ(GetFocusWindow(), nullptr);
    refused->Release();

    RecordingAnswer = 1;
    // Drops the init message of the refused run, so that the count of one below belongs to d.
    RecordedMessages.clear();
    CDialog* d = MakeDialog(kDialogStyleVisible);
    EXPECT_EQ(d->Run(RecordingProc, 9, 1, 0), 1);
    ASSERT_EQ(RecordedMessages.size(), 1u);
    // The second argument of Run, 9, arrives as the last value of the init message.
    EXPECT_EQ(RecordedMessages[0], (RecordedMessage{d, kMsgInit, 0, 9}));
    EXPECT_EQ(TopLevelWindows().back(), d);
    EXPECT_EQ(GetFocusWindow(), d);
    EXPECT_EQ(GetFocusCapture(), 1);
    EXPECT_TRUE(d->GetDialogState() & kDialogModal);
    EXPECT_TRUE(d->GetStyle() & kDialogStyleRun);
    d->Release(); // the list holds it

    // Ending takes d out of the list that held the remaining reference. The checks after this call
    // therefore use the lists and the recorded messages and do not touch d.
    EXPECT_EQ(d->EndDialog(42), 1);
    EXPECT_TRUE(TopLevelWindows().empty());
    EXPECT_EQ(GetFocusWindow(), nullptr);
    ASSERT_EQ(RecordedMessages.size(), 2u);
    EXPECT_EQ(RecordedMessages[1].message, kMsgEnded);
    EXPECT_EQ(RecordedMessages[1].lparam, 42);
}

TEST_F(DialogTest, EndingANotOpenDialogDoesNothing)
{
    CDialog* d = MakeDialog();
    ASSERT_EQ(d->Run(RecordingProc, 0, 0, 0), 1);
    // The test now holds two references, this one and the one from MakeDialog, which is why it
    // releases twice. They keep d alive for the second EndDialog after the list has let go.
    d->AddRef();
    EXPECT_EQ(d->EndDialog(1), 1);
    EXPECT_EQ(d->EndDialog(2), 0);
    EXPECT_EQ(RecordedCommands().size(), 2u); // init and one end
    d->Release();
    d->Release();
}

TEST_F(DialogTest, CreatedTwiceIsRefused)
{
    CDialog* d = MakeDialog();
    EXPECT_EQ(d->Create(0x00400001, UiRect{0, 0, 10, 10}, nullptr), 0);
    d->Release();
}

TEST_F(DialogTest, ShowAndHideAnswerTheOldVisibility)
{
    CDialog* d = MakeDialog();
    EXPECT_EQ(d->GetVisualState(), -1);
    // Show answers whether the dialog was visible before, not whether the call worked: 5 shows and
    // 0 hides, so the first Show(5) gives 0 and a repeat gives 1.
    EXPECT_EQ(d->Show(5), 0);
    EXPECT_EQ(d->GetVisualState(), 0);
    EXPECT_EQ(d->Show(5), 1);
    EXPECT_EQ(d->Show(0), 1);
    EXPECT_EQ(d->GetVisualState(), -1);
    EXPECT_EQ(d->Show(0), 0);
    d->Release();
    CDialog never;
    EXPECT_EQ(never.Show(5), 0);
}

// A sliding dialog at rest x = 10, leaving to the left edge (the nearest: 210 pixels) with the table 0, 50, 90,
// 100: positions -200, -95, -11, 10.
class SlideTest : public DialogTest
{
protected:
    CDialog* MakeSliding()
    {
        auto* d = new CDialog;
        // Bit 0x100 in the style asks for sliding, and scheme 8 is the look passed along with it.
        EXPECT_EQ(d->Create(0x10400101, UiRect{10, 150, 210, 270}, GetInterfaceScheme(8)), 1);
        return d;
    }
    // Drives the slide by hand and collects the left edge after each tick. A slide moves one step
    // per call whatever the time value: tests call this repeatedly, the value starts again at 0,
    // and the dialog still moves on.
    static std::vector<int32_t> Steps(CDialog* d, int count)
    {
        std::vector<int32_t> xs;
        for (int i = 0; i < count; ++i) {
            d->OnTimer(uint32_t(i));
            xs.push_back(d->GetRect().left);
        }
        return xs;
    }
};

TEST_F(SlideTest, ShowingSlidesInThroughTheTableAndReportsTheEnd)
{
    CDialog* d = MakeSliding();
    ASSERT_TRUE(d->GetDialogState() & kDialogSlides);
    EXPECT_FALSE(d->GetDialogState() & kDialogVertical);
    EXPECT_EQ(d->RestPosition(), 10);
    EXPECT_EQ(d->AwayPosition(), -200);
    EXPECT_EQ(d->GetRect().left, -200);
    EXPECT_EQ(d->SlidePhase(), 3); // shown by its style: the slide-in starts
    ASSERT_EQ(d->Run(RecordingProc, 0, 0, 0), 1);
    // Removes the init message, so that the last message recorded below comes from the slide.
    RecordedMessages.clear();
    // p1 = 50, p2 = 90, p3 = 100, then over.
    EXPECT_EQ(Steps(d, 4), (std::vector<int32_t>{-95, -11, 10, 10}));
    // The third tick already reaches x = 10. The fourth moves nothing but ends the slide, sets
    // phase 0 and sends the done message.
    EXPECT_EQ(d->SlidePhase(), 0);
    EXPECT_EQ(RecordedCommands().back(), (std::pair<uint32_t, int32_t>{kMsgSlideDone, 0}));
    EXPECT_EQ(d->GetRestRect(), d->GetRect());
    d->Release();
}

TEST_F(SlideTest, HideDuringSlideInTurnsRoundAndShowAtPhaseOneRestarts)
{
    CDialog* d = MakeSliding();
    ASSERT_EQ(d->Run(RecordingProc, 0, 0, 0), 1);
    EXPECT_EQ(Steps(d, 2), (std::vector<int32_t>{-95, -11})); // phase now 5
    // A dialog that is still sliding in counts as visible, so hiding it answers 1.
    EXPECT_EQ(d->Show(0), 1);
    EXPECT_EQ(d->SlidePhase(), 5); // the running slide reverses at its next step
    // The step already due is still taken, to 10. After that the table runs backwards through -11
    // and -95.
    EXPECT_EQ(Steps(d, 3), (std::vector<int32_t>{10, -11, -95}));
    EXPECT_EQ(d->SlidePhase(), 2);
    EXPECT_EQ(Steps(d, 1), (std::vector<int32_t>{-200}));
    EXPECT_EQ(d->SlidePhase(), 1);
    EXPECT_EQ(d->Show(5), 0); // phase 1: a new slide-in
    EXPECT_EQ(d->SlidePhase(), 3);
    EXPECT_EQ(Steps(d, 1), (std::vector<int32_t>{-95}));
    d->Release();
}

TEST_F(SlideTest, EndingASlidingDialogSlidesOutFirst)
{
    CDialog* d = MakeSliding();
    ASSERT_EQ(d->Run(RecordingProc, 0, 0, 0), 1);
    d->Release();
    // Four ticks finish the slide-in, so the ending starts from rest.
    Steps(d, 4);
    RecordedMessages.clear();
    // The last step of the slide-out removes d from the list, and this reference keeps it alive
    // for the checks that follow.
    d->AddRef();
    // The answer 0 means the dialog has not ended yet. It stays open and keeps the result 77 until
    // the slide-out is over, where a dialog that does not slide ends at once and answers 1.
    EXPECT_EQ(d->EndDialog(77), 0);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->SlidePhase(), 4);
    EXPECT_EQ(Steps(d, 4), (std::vector<int32_t>{-11, -95, -200, -200}));
    EXPECT_FALSE(d->IsOpen());
    EXPECT_TRUE(TopLevelWindows().empty());
    // Message 2 with the kept result, and no message 20 after an ending slide-out.
    EXPECT_EQ(RecordedCommands(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgEnded, 0}}));
    // RecordedCommands leaves out the last value, so the result is checked on the message itself.
    EXPECT_EQ(RecordedMessages.back().lparam, 77);
    d->Release();
}

TEST_F(SlideTest, WithoutTheSlideStyleBitNothingSlides)
{
    auto* d = new CDialog;
    // Scheme 8 is the same as in MakeSliding, but bit 0x100 is missing, so the look alone does not
    // make a dialog slide.
    ASSERT_EQ(d->Create(0x10400001, UiRect{100, 100, 300, 220}, GetInterfaceScheme(8)), 1);
    EXPECT_FALSE(d->GetDialogState() & kDialogSlides);
    EXPECT_EQ(d->SlidePhase(), 0);
    EXPECT_EQ(d->GetVisualState(), 0);
    d->Release();
}

TEST_F(SlideTest, SlideToChoosesTheNearestAllowedEdge)
{
    CDialog* d = MakeSliding();
    // Near the bottom: the bottom edge, vertical.
    d->SlideTo(220, 400, -1);
    // At (220, 400) the 200 by 120 dialog needs 80 pixels to leave by the bottom, 420 by the left
    // or right and 520 by the top.
    EXPECT_TRUE(d->GetDialogState() & kDialogVertical);
    // A vertical slide keeps y values: 480 is just below the screen and 400 is the resting top.
    EXPECT_EQ(d->AwayPosition(), 480);
    EXPECT_EQ(d->RestPosition(), 400);
    // In a game the edge of the interface bar (the bottom, by the layout word) is never chosen: then the left
    // edge, the first of the two next nearest.
    const int32_t mode = GetSessionTables().gameMode;
    GetSessionTables().gameMode = 0;
    d->SlideTo(220, 400, -1);
    // The game mode is shared state, so it is put back as soon as the call is done.
    GetSessionTables().gameMode = mode;
    EXPECT_FALSE(d->GetDialogState() & kDialogVertical);
    EXPECT_EQ(d->AwayPosition(), -200);
    d->SlideTo(500, 200, 2); // a requested edge is taken as given
    EXPECT_FALSE(d->GetDialogState() & kDialogVertical);
    // From x = 500 the right edge is just 140 pixels away and the left 700, so -200 shows that the
    // requested edge 2 overrides the nearest one.
    EXPECT_EQ(d->AwayPosition(), -200);
    EXPECT_EQ(d->RestPosition(), 500);
    d->Release();
}

TEST_F(DialogTest, UnhandledClicksGoToTheProcedureWithPositions)
{
    CDialog* d = MakeDialog(kDialogStyleVisible);
    ASSERT_EQ(d->Run(RecordingProc, 0, 0, 0), 1);
    d->Release();
    RecordedMessages.clear();
    // Set after Run, which needs a 1 to its init message. From here the procedure declines, and
    // the dispatch calls pass that 0 on.
    RecordingAnswer = 0;
    EXPECT_EQ(DispatchLButtonDown(150, 130, 1), 0);
    EXPECT_TRUE(d->GetDialogState() & kDialogFocusRequest);
    EXPECT_EQ(DispatchMouseMove(151, 131, 0), 0);
    ASSERT_EQ(RecordedMessages.size(), 2u);
    // The position is packed with y in the high word and x in the low word. It is in screen
    // pixels: the dialog starts at (100, 100), yet 150 and 130 arrive unchanged.
    EXPECT_EQ(RecordedMessages[0], (RecordedMessage{d, kMsgLButtonDown, 0, 130 << 16 | 150}));
    EXPECT_EQ(RecordedMessages[1], (RecordedMessage{d, kMsgMouseMove, 0, 131 << 16 | 151}));
}

TEST_F(DialogTest, ItemsAreFoundByIdAndTextHelpersCopy)
{
    CDialog* d = MakeDialog();
    AddButton(d, "&Save", 0, {10, 10, 60, 30}, 11);
    EXPECT_NE(d->GetItem(11), nullptr);
    EXPECT_EQ(d->GetItem(12), nullptr);
    char buffer[4];
    // The answer is the full text length, 5, even though four bytes have room for three characters
    // and the terminator.
    EXPECT_EQ(d->GetItemTextBuf(11, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "&Sa");
    EXPECT_EQ(d->GetItemTextBuf(99, buffer, sizeof buffer), 0);
    // An unknown id still writes the buffer, so the earlier "&Sa" does not linger.
    EXPECT_STREQ(buffer, "");
    d->SetItemText(11, "Load");
    CString text;
    EXPECT_EQ(d->GetItemText(11, text), 4);
    EXPECT_STREQ(text.c_str(), "Load");
    d->SetItemText(99, "nobody");
    d->CloseItems();
    EXPECT_TRUE(d->Items().empty());
    d->Release();
}

// A page that is itself a dialog inside another: its controls notify the outermost dialog.
class PageDialog : public CDialog
{
public:
    // A plain pointer without a reference, so the outer dialog must outlive the page. It is null
    // until the test sets it after Create.
    CWindow* outer = nullptr;
    CWindow* GetParent() override { return outer; }
};

TEST_F(DialogTest, ControlsOnAPageNotifyTheOutermostDialog)
{
    CDialog* outer = MakeDialog(kDialogStyleVisible);
    ASSERT_EQ(outer->Run(RecordingProc, 0, 0, 0), 1);
    outer->Release();
    auto* page = new PageDialog;
    ASSERT_EQ(page->Create(0x10400001, UiRect{110, 110, 290, 210}, nullptr), 1);
    page->outer = outer;
    auto* label = new CStaticHover;
    ASSERT_EQ(label->Create("hover", 0x90000000, UiRect{120, 120, 200, 140}, page, 31, nullptr), 1);
    RecordedMessages.clear();
    // The handlers are called directly, without hit testing or focus, so the checks cover just the
    // path of the notification.
    label->OnLButtonDown(130, 125, 1);
    label->OnKeyDown(0x4100 | 0x41, 0);
    ASSERT_EQ(RecordedMessages.size(), 2u);
    // The receiver is outer and not page, while the id 31 is still that of the label.
    EXPECT_EQ(RecordedMessages[0], (RecordedMessage{outer, kMsgLButtonDown, 31, 125 << 16 | 130}));
    EXPECT_EQ(RecordedMessages[1], (RecordedMessage{outer, kMsgKeyDown, 31, 0x4141}));
    label->Release();
    page->Release();
}

TEST_F(DialogTest, HiddenControlsAreNeitherDrawnNorHitAndDisabledOnesAreFound)
{
    CDialog* d = MakeDialog();
    auto* hidden = new CStaticHover;
    // The style lacks 0x10000000, the visible bit, so the control starts hidden and hit testing
    // passes over it.
    ASSERT_EQ(hidden->Create("h", 0x80000000, UiRect{110, 110, 150, 130}, d, 1, nullptr), 1);
    EXPECT_EQ(hidden->GetVisualState(), -1);
    EXPECT_EQ(d->ChildFromPoint(120, 120), nullptr);
    EXPECT_EQ(hidden->ShowItem(5), 0);
    EXPECT_EQ(d->ChildFromPoint(120, 120), hidden);
    EXPECT_EQ(hidden->ShowItem(0), 1);
    EXPECT_EQ(d->ChildFromPoint(120, 120), nullptr);
    hidden->Release();

    auto* disabled = new CStaticHover;
    // Adds 0x08000000, the disabled bit, to a visible control. Unlike a hidden one it is still
    // found by position.
    ASSERT_EQ(disabled->Create("d", 0x98000000, UiRect{160, 110, 200, 130}, d, 2, nullptr), 1);
    EXPECT_EQ(disabled->GetVisualState(), 1);
    EXPECT_FALSE(disabled->Looks().empty()); // drawn with its disabled state
    EXPECT_EQ(d->ChildFromPoint(170, 120), disabled);
    EXPECT_EQ(disabled->Enable(1), 1);
    // Enabling a control that is already enabled changes nothing and answers 0.
    EXPECT_EQ(disabled->Enable(1), 0);
    disabled->Release();
    d->Release();
}

TEST_F(DialogTest, ClosingAControlTakesItOutOfTheDialogAndItsFocus)
{
    CDialog* d = MakeDialog();
    CButton* b = AddButton(d, "x", 0, {110, 110, 150, 130}, 3);
    b->TakeFocus(1);
    EXPECT_EQ(d->GetFocusChild(nullptr), b);
    // AddButton kept no reference and closing takes the button out of the dialog, so without this
    // one b could be gone before IsOpen is asked.
    b->AddRef();
    b->OnClose();
    EXPECT_EQ(d->GetFocusChild(nullptr), nullptr);
    EXPECT_TRUE(d->Items().empty());
    EXPECT_FALSE(b->IsOpen());
    b->Release();
    d->Release();
}

TEST(HotkeyChar, FromTheFirstAmpersand)
{
    // The character comes back in lower case, so 'A' and 'a' name the same key.
    EXPECT_EQ(GetHotkeyChar("&Abort"), 'a');
    EXPECT_EQ(GetHotkeyChar("Save &As"), 'a');
    EXPECT_EQ(GetHotkeyChar("end&"), -1);
    EXPECT_EQ(GetHotkeyChar(""), -1);
    EXPECT_EQ(GetHotkeyChar("none"), -1);
    // A doubled ampersand is not an escape here: whatever follows the first one is taken, even
    // another ampersand.
    EXPECT_EQ(GetHotkeyChar("a&&b"), '&');
}

} // namespace
