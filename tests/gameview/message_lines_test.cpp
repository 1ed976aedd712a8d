// The message lines by the message window: N slots, the newest line in the last, each drop moving the rest up
// one line; the maximum is at least one line.
#include "dialogs/game_options.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/interface_calls.h"
#include "gameview/message_lines.h"
#include "gameview/message_window.h"
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace message_lines_test {

// Drives the message lines and the message strip through a real CDialog that SetUp places in the
// shared interface data. PrintMessage and DropOldestMessageLine change the lines, and the tests
// read them back as texts, slot counts, rectangles and window items. The line maximum and the
// growth direction are globals too, so TearDown puts them back. The window has to exist before
// anything is printed, because printing without it returns 0. The last test covers the strip's
// three items and a status text written from a second thread.
class MessageLines : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first ASSERT, because TearDown runs even when SetUp fails and writes
        // this value back.
        savedLines = GameOptions.messageLines;
        auto* window = new CDialog;
        ASSERT_TRUE(window->Create(kDialogStylePixels | kDialogStyleFrameless | kDialogStyleVisible, kStrip, nullptr));
        ASSERT_EQ(window->Run(CDialog::DefaultProc, 0, 0, 0), 1);
        // From here the window is reached and released through this slot; the fixture keeps no
        // pointer of its own.
        InterfaceData().windows[kWinMessage] = window;
        InterfaceData().layout.messageGrowsDown = 0;
        // The line height comes from the current metrics, so the expected tops are multiples of it
        // and not fixed pixel counts.
        f = CurrentInterfaceMetrics().messageLine;
    }
    void TearDown() override
    {
        // One test has already released the window when this runs, so releasing the slot a second
        // time has to be harmless.
        ReleaseInterfaceWindow(kWinMessage);
        GameOptions.messageLines = savedLines;
        InterfaceData().layout.messageGrowsDown = 0;
    }
    // The top of each shown line, oldest first.
    static std::vector<int32_t> LineTops()
    {
        std::vector<int32_t> tops;
        for (const UiRect& r : MessageLineRects())
            tops.push_back(r.top);
        return tops;
    }

    static constexpr UiRect kStrip{100, 400, 500, 420};
    int32_t savedLines = 1;
    int32_t f = 0;
};

TEST_F(MessageLines, WithOneLineEveryMessageReplacesThePrevious)
{
    GameOptions.messageLines = 1;
    EXPECT_EQ(CGameInterface::PrintMessage("first"), 1);
    EXPECT_EQ(CGameInterface::PrintMessage("second"), 1);
    EXPECT_EQ(ShownMessageLines(), (std::vector<std::string>{"second"}));
    EXPECT_EQ(MessageLineSlots(), 1);
    // The window draws its items: the replaced line must be gone from them, or the two texts overlap.
    EXPECT_EQ(InterfaceData().windows[kWinMessage]->Items().size(), 1u);
}

TEST_F(MessageLines, WithThreeLinesTheFourthDropsTheOldestAndMovesTheOthersUp)
{
    GameOptions.messageLines = 3;
    for (const char* text : {"a", "b", "c"})
        CGameInterface::PrintMessage(text);
    EXPECT_EQ(ShownMessageLines(), (std::vector<std::string>{"a", "b", "c"}));
    CGameInterface::PrintMessage("d");
    EXPECT_EQ(ShownMessageLines(), (std::vector<std::string>{"b", "c", "d"}));
    const int32_t top = kStrip.top;
    // With the strip's top at 400, the newest line sits at 400 - 3f and each older one f higher,
    // up to 400 - 5f.
    EXPECT_EQ(LineTops(), (std::vector<int32_t>{top - 5 * f, top - 4 * f, top - 3 * f}));

    // Expiry drops the oldest and leaves an empty slot for the next line.
    CGameInterface::DropOldestMessageLine();
    EXPECT_EQ(ShownMessageLines(), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(MessageLineSlots(), 2);
    CGameInterface::PrintMessage("e");
    EXPECT_EQ(ShownMessageLines(), (std::vector<std::string>{"c", "d", "e"}));
    // Five drops for three lines: the last two meet an empty list and must leave the slot count at
    // 0, not below.
    for (int i = 0; i < 5; ++i)
        CGameInterface::DropOldestMessageLine();
    EXPECT_TRUE(ShownMessageLines().empty());
    EXPECT_EQ(MessageLineSlots(), 0);
    EXPECT_TRUE(InterfaceData().windows[kWinMessage]->Items().empty()) << "dropped lines are still drawn";
}

TEST_F(MessageLines, LinesGrowDownwardsFromATopStrip)
{
    GameOptions.messageLines = 2;
    InterfaceData().layout.messageGrowsDown = 1;
    CGameInterface::PrintMessage("a");
    // A single line takes the last of the two slots, 420 + 2f, and not the one next to the strip.
    // When "b" arrives it gets that slot and "a" moves up to 420 + f.
    EXPECT_EQ(LineTops(), (std::vector<int32_t>{kStrip.bottom + 2 * f}));
    CGameInterface::PrintMessage("b");
    EXPECT_EQ(LineTops(), (std::vector<int32_t>{kStrip.bottom + f, kStrip.bottom + 2 * f}));
}

TEST_F(MessageLines, AMaximumBelowOneStillShowsOneLine)
{
    // The second round starts with "y" still shown from the first, so its "x" has to replace an
    // old line as well.
    for (int32_t n : {0, -4}) {
        GameOptions.messageLines = n;
        EXPECT_EQ(MaxMessageLines(), 1);
        CGameInterface::PrintMessage("x");
        CGameInterface::PrintMessage("y");
        EXPECT_EQ(ShownMessageLines(), (std::vector<std::string>{"y"}));
    }
}

TEST_F(MessageLines, WithoutTheMessageWindowNothingIsPrinted)
{
    ReleaseInterfaceWindow(kWinMessage);
    EXPECT_EQ(CGameInterface::PrintMessage("lost"), 0);
    EXPECT_EQ(CGameInterface::AppendMessageLine("lost"), 0);
    EXPECT_EQ(MessageLineSlots(), 0) << "closing the window emptied the lines";
}

TEST_F(MessageLines, TheStripsItemsShowTheirTextsAndAStatusWrittenByAnotherThreadNextFrame)
{
    CDialog* strip = InterfaceData().windows[kWinMessage];
    // Set before the strip's items exist: the text has to be stored and handed to the item when
    // the strip is built.
    InterfaceSetMessageControlText(kIdMessageFirst, "10:30 AM");
    OpenInterfaceMessageWindow();
    // Reads the text from the dialog item itself, which can differ from the stored status that
    // InterfaceStatusText returns.
    const auto itemText = [&](int32_t id) {
        CString text;
        strip->GetItemText(id, text);
        return std::string(text.c_str());
    };
    // A fifth, a fifth and three fifths of the strip's 400 pixels.
    const int32_t lefts[] = {100, 180, 260}, rights[] = {180, 260, 500};
    // The loop relies on the three item ids following one another from kIdMessageFirst.
    for (int32_t i = 0; i < 3; ++i) {
        CControl* item = strip->GetItem(kIdMessageFirst + i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->GetRect().left, lefts[i]);
        EXPECT_EQ(item->GetRect().right, rights[i]);
        EXPECT_EQ(item->GetRect().top, kStrip.top);
    }
    EXPECT_EQ(itemText(kIdMessageFirst), "10:30 AM") << "a text kept before the strip was built";
    InterfaceSetMessageControlText(kIdMessageSecond, "Wind 7 NE");
    EXPECT_EQ(itemText(kIdMessageSecond), "Wind 7 NE");

    ASSERT_EQ(InterfaceSetMessageText("Hold the bridge", 1), 1);
    EXPECT_EQ(itemText(kIdMessageStatus), "Hold the bridge");
    // Joined at once, so the write is complete before the checks. The stored status has changed by
    // then, while the item still shows the old text.
    std::thread([] { InterfaceSetMessageText("Waiting for players", 0); }).join();
    EXPECT_EQ(InterfaceStatusText(), "Waiting for players");
    EXPECT_EQ(itemText(kIdMessageStatus), "Hold the bridge") << "only the strip's own thread touches the item";
    // Stands in for the next frame: called on the strip's thread, it brings the stored status into
    // the item.
    SyncMessageWindowStatus();
    EXPECT_EQ(itemText(kIdMessageStatus), "Waiting for players");
    // A null temporary text ends the notice and uncovers the permanent one. Written from the
    // strip's own thread, it reaches the item without a sync.
    InterfaceSetMessageText(nullptr, 0);
    EXPECT_EQ(itemText(kIdMessageStatus), "Hold the bridge");
    CloseInterfaceMessageWindow();
    // Texts can be stored without an open strip, as the first one here was, so they are reset
    // separately to keep them from later tests.
    ResetInterfaceTexts();
}

} // namespace message_lines_test
