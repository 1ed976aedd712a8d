// The short texts of the message window: wind direction and clock, the pause line, the diplomacy messages and
// the scripts' console lines per world.
#include "dialogs/player_colours.h"
#include "fixtures/player_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/interface_calls.h"
#include "gameview/message_window.h"
#include "gameview/view_text.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace hud_texts_test {

// Sets translations for one test and gives each key back its own text afterwards (keys stand for themselves
// until a language is loaded).
class Texts
{
public:
    // The translation map is global, so the keys are recorded here for the destructor to undo.
    // Earlier texts are not saved: a key set by two overlapping Texts falls back to its own name
    // when the first of them ends.
    Texts(std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        for (const auto& [key, text] : texts) {
            TheTranslationMap().Set(key, text);
            keys_.push_back(key);
        }
    }
    ~Texts()
    {
        for (const std::string& key : keys_)
            TheTranslationMap().Set(key.c_str(), key.c_str());
    }

private:
    // Copies, so that restoring does not depend on the caller's pointers.
    std::vector<std::string> keys_;
};

// Directions run from 0 to 255 round the circle: 0 is S, 64 W, 128 N and 192 E. For (-2, 1) the
// angle off the E axis is 26.6 degrees, about 19 units, and 192 - 19 gives 173. A zero vector
// still gets a direction, 64. The last case has the extreme int32_t values, where negating y would
// overflow.
TEST(HudTexts, WindDirectionFollowsTheArctangentTable)
{
    struct Case
    {
        int32_t x, y, direction;
        const char* key;
    };
    const Case cases[] = {
        {1, 0, 64, "translateWindDirectionW"},     {0, 1, 128, "translateWindDirectionN"},
        {-1, -1, 224, "translateWindDirectionSE"}, {1, 1, 96, "translateWindDirectionNW"},
        {-1, 1, 160, "translateWindDirectionNE"},  {-2, 1, 173, "translateWindDirectionNE"},
        {-4, 1, 182, "translateWindDirectionE"},   {0, 0, 64, "translateWindDirectionW"},
        {-1, 0, 192, "translateWindDirectionE"},   {0, -1, 0, "translateWindDirectionS"},
        {1, -1, 32, "translateWindDirectionSW"},   {2, -1, 45, "translateWindDirectionSW"},
        {1, -2, 19, "translateWindDirectionSW"},   {2, 1, 83, "translateWindDirectionNW"},
        {1, 2, 109, "translateWindDirectionNW"},   {-1, 2, 147, "translateWindDirectionNE"},
        {-2, -1, 211, "translateWindDirectionSE"}, {-1, -2, 237, "translateWindDirectionSE"},
        {-1, -1000, 0, "translateWindDirectionS"}, {-1000, -1, 192, "translateWindDirectionE"},
        {0x7FFFFFFF, -0x7FFFFFFF - 1, 32, "translateWindDirectionSW"},
    };
    for (const Case& c : cases) {
        // The number is checked apart from the key, so a failure tells whether the angle or the
        // naming of the eighth is wrong.
        EXPECT_EQ(WindDirection(c.x, c.y), c.direction) << c.x << "," << c.y;
        EXPECT_STREQ(WindDirectionKey(WindDirection(c.x, c.y)), c.key) << c.x << "," << c.y;
    }
    // The eighths' edges.
    EXPECT_STREQ(WindDirectionKey(239), "translateWindDirectionSE");
    // Eighths are 32 units wide and centred on their direction, so S spans the wrap: 240 to 255
    // and 0 to 15.
    EXPECT_STREQ(WindDirectionKey(240), "translateWindDirectionS");
    EXPECT_STREQ(WindDirectionKey(15), "translateWindDirectionS");
    EXPECT_STREQ(WindDirectionKey(16), "translateWindDirectionSW");

    Texts texts{{"translateWindFormat", "Wind %d"}, {"translateWindDirectionNE", "NE"}};
    // The vector (-2, 1) gives 173, which lies in the NE eighth (144 to 175). The format takes
    // just the 7; the direction's name follows after a space.
    EXPECT_EQ(FormatWindText(7, -2, 1), "Wind 7 NE");
}

// The hour picks the AM or PM format and is then reduced: 13 becomes 1, but 12 stays 12 and
// midnight shows as 0, not 12.
TEST(HudTexts, ClockShowsTwelveHoursWithAmAndPm)
{
    Texts texts{{"translateClockTimeAM", "%d:%02d AM"}, {"translateClockTimePM", "%d:%02d PM"}};
    const std::pair<std::pair<int32_t, int32_t>, const char*> cases[] = {
        {{0, 0}, "0:00 AM"},  {{1, 5}, "1:05 AM"},   {{11, 50}, "11:50 AM"},
        {{12, 0}, "12:00 PM"}, {{13, 30}, "1:30 PM"}, {{23, 50}, "11:50 PM"},
    };
    for (const auto& [time, shown] : cases)
        EXPECT_EQ(FormatClockText(time.first, time.second), shown) << time.first;
    // A day is 16384 ticks.
    const std::pair<uint32_t, uint32_t> days[] = {{0, 0}, {8192, 720}, {16383, 1440}, {16384, 0}, {682, 59}};
    // The expected values fit ticks * 1440 / 16383, cut to whole minutes: 682 gives 59.9, so 59.
    // The day's last tick therefore yields 1440 rather than 1439, and the next tick starts again
    // at 0.
    for (const auto& [tick, minutes] : days)
        EXPECT_EQ(ClockMinutesOfDay(tick), minutes) << tick;
}

// A translated format may ask for more values than there are, or for other kinds. Surplus %d and
// %s become empty, which leaves the two trailing spaces in "7 5  ", while specifiers that are not
// supported, such as %n, %x or %-3d, are copied unchanged.
TEST(HudTexts, TranslatedFormatsTakeValuesInOrderAndNeverMore)
{
    const struct
    {
        const char* format;
        const char* out;
    } cases[] = {
        {"%d:%02d", "7:05"}, {"%5d|%d", "    7|5"}, {"%d %d %d %s", "7 5  "}, {"100%% %n %x", "100% %n %x"},
        {"%-3d", "%-3d"},    {"%", "%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatViewValues(c.format, {7, 5}), c.out) << c.format;
    // The sign counts towards the width of three, and the zero goes between sign and digit.
    EXPECT_EQ(FormatViewValues("%03d", {-5}), "-05");
}

// A session with one world and a view that belongs to player 2. The ids 2, 5 and 7 are the ones
// the diplomacy cases pass, so 2 is the local side and 5 and 7 are the others.
class HudViewTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NetSessionFlags = 0;
        NetResetSession();
        ResetInterfaceTexts();
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        player = CreatePlayer(2, 1, 0, 1, 1, "Me");
        other = CreatePlayer(5, 2, 0, 0, 1, "Other");
        third = CreatePlayer(7, 1, 0, 0, 1, "Third");
        view = CreateGameView(player, 0);
        OpenInterfaceMessageWindow();
    }
    void TearDown() override
    {
        // Pause, window and network flags are put back before the base class ends the session, so
        // none of them reaches the next test.
        CloseInterfaceMessageWindow();
        SetGamePaused(0);
        NetSessionFlags = 0;
        NetResetSession();
        SessionTest::TearDown();
    }

    CPlayer* player = nullptr;
    CPlayer* other = nullptr;
    CPlayer* third = nullptr;
    CGameView* view = nullptr;
    // As a member it outlives SetUp, the test body and TearDown, so the pause text is translated
    // throughout.
    Texts texts{{"translatePauseMode", "Paused"}};
};

TEST_F(HudViewTest, PauseTextHasTheHostLayoutOnlyInNetworkGames)
{
    // Written straight into the view, so that ending the pause has a line to bring back.
    view->consoleTexts[0] = "Hold the bridge";
    struct Case
    {
        uint32_t netFlags;
        int32_t networkPause, prefix;
        const char* shown;
    };
    const Case cases[] = {
        {0, 0, 0, "Paused"},
        {0, 1, 1, "Paused"}, // single player never takes the layout
        {kNetGameOpen, 0, 0, "<l4>Paused"},
        {kNetGameOpen | kNetClient, 0, 0, "Paused"},
        {kNetGameOpen | kNetClient, 1, 0, "<l4>Paused"},
        {kNetGameOpen | kNetClient, 0, 1, "<l4>Paused"},
    };
    // The layout prefix needs an open network game. The host then gets it without further
    // conditions, a client when networkPause or the prefix argument is set.
    for (const Case& c : cases) {
        NetSessionFlags = c.netFlags;
        view->networkPause = c.networkPause;
        view->UpdatePauseText(1, c.prefix);
        EXPECT_EQ(InterfaceStatusText(), c.shown) << c.netFlags << " " << c.networkPause << c.prefix;
        // Ending the pause between cases also proves that the console line returns after each
        // variant.
        view->UpdatePauseText(0, 0);
        EXPECT_EQ(InterfaceStatusText(), "Hold the bridge");
    }
    NetSessionFlags = 0;
    CloseInterfaceMessageWindow();
    view->UpdatePauseText(1, 0);
    EXPECT_EQ(InterfaceStatusText(), "") << "nothing without the message window";
}

// UpdatePauseText is not called here: SetGamePaused itself has to bring the view's text up to
// date. A console line set during the pause must not cover the pause text, yet must be the one
// shown on resuming.
TEST_F(HudViewTest, PausingAndResumingSwapsThePauseTextAndTheConsoleLine)
{
    view->SetConsoleText(GetSessionTables().worlds[0], "Hold the bridge");
    ASSERT_EQ(InterfaceStatusText(), "Hold the bridge");
    ASSERT_EQ(SetGamePaused(1), 1);
    EXPECT_EQ(InterfaceStatusText(), "Paused");
    view->SetConsoleText(GetSessionTables().worlds[0], "Cross the river");
    EXPECT_EQ(InterfaceStatusText(), "Paused") << "stored while paused";
    ASSERT_EQ(SetGamePaused(0), 1);
    EXPECT_EQ(InterfaceStatusText(), "Cross the river");
}

TEST_F(HudViewTest, ConsoleLinesPerWorld)
{
    CWorld* first = GetSessionTables().worlds[0];
    view->SetConsoleText(first, "Line");
    // The write counter tells a skipped write from a repeated one, which the text alone cannot
    // show.
    const uint32_t writes = InterfaceStatusWrites();
    view->SetConsoleText(first, "Line");
    EXPECT_EQ(InterfaceStatusWrites(), writes) << "the same text is written once";
    AddWorld(MakeWorld(0, 0, 64, 64), 1, -1);
    CWorld* second = GetSessionTables().worlds[1];
    view->SetConsoleText(second, "Elsewhere");
    EXPECT_EQ(InterfaceStatusText(), "Line") << "another world's line is stored";
    EXPECT_EQ(view->GetConsoleText(1), "Elsewhere");
    // The colour index becomes a colour tag in front of the text and a closing <*> behind it. An
    // index out of range, 99 below, drops the whole call, so the earlier line stays.
    view->SetConsoleTextCol(first, 3, "Red");
    EXPECT_EQ(InterfaceStatusText(), "<0xFFD9110A>Red<*>");
    view->SetConsoleTextCol(first, 99, "Lost");
    EXPECT_EQ(InterfaceStatusText(), "<0xFFD9110A>Red<*>") << "no such colour";
    view->SetConsoleText(first, nullptr);
    EXPECT_EQ(InterfaceStatusText(), "") << "null clears";
}

// Kind 0 is printed whichever side is named first. Kinds 1 to 3 are printed when the local player
// is second, kind 4 when it is first, and the text names the other side. Pairs without player 2,
// the absent player 9 and the unknown kind 9 print nothing.
TEST_F(HudViewTest, DiplomacyMessagesReachOnlyTheLocalSideConcerned)
{
    Texts keys{{"translateDialogPlayerBecomeAlly", "ally %s"},
               {"translateDialogPlayerBecomeNeutral", "neutral %s"},
               {"translateDialogPlayerBecomeEnemy", "enemy %s"},
               {"translateDialogAllianceRequest", "asks %s"},
               {"translateDialogAllianceRejected", "rejected %s"}};
    CString otherName = "Other";
    // The printed message carries the name with its colour, so the expected name goes through the
    // same formatting.
    FormatPlayerColour(otherName, other->colourIndex);
    struct Case
    {
        int32_t first, second, kind;
        const char* printed; // null: nothing
    };
    const Case cases[] = {
        {2, 5, 0, "ally "},     {5, 2, 0, "ally "},    {2, 5, 1, nullptr},  {5, 2, 1, "neutral "},
        {2, 5, 2, nullptr},     {5, 2, 2, "enemy "},   {5, 2, 3, "asks "},  {2, 5, 3, nullptr},
        {2, 5, 4, "rejected "}, {5, 2, 4, nullptr},    {5, 7, 0, nullptr},  {7, 5, 2, nullptr},
        {2, 9, 0, nullptr},     {2, 5, 9, nullptr},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the size check counts the messages of this call alone.
        InterfacePrintedMessages().clear();
        view->ShowAllianceMessage(c.first, c.second, c.kind);
        if (!c.printed) {
            EXPECT_TRUE(InterfacePrintedMessages().empty()) << c.first << c.second << c.kind;
            continue;
        }
        // An assertion rather than an expectation, because the next line reads element 0.
        ASSERT_EQ(InterfacePrintedMessages().size(), 1u) << c.first << c.second << c.kind;
        EXPECT_EQ(InterfacePrintedMessages()[0], std::string(c.printed) + otherName.c_str());
    }
    // A second world silences diplomacy.
    AddWorld(MakeWorld(0, 0, 64, 64), 1, -1);
    InterfacePrintedMessages().clear();
    // The same call printed "enemy" in the cases above, so the silence comes from the second
    // world.
    view->ShowAllianceMessage(5, 2, 2);
    EXPECT_TRUE(InterfacePrintedMessages().empty());
}

} // namespace hud_texts_test

namespace hud_texts_test {

TEST_F(HudViewTest, ClockAndTemperatureExcludeEachOtherAndRewriteTheItem)
{
    GetSessionTables().gameMode = 0;
    // Seeded with values that differ from the reset ones, so the checks below can see that
    // switching the display discards what was shown and forces the item to be written again.
    view->shownHours = 3;
    view->shownTemperature = 20;
    view->shownConsoleText = "old";
    // The temperature goes on first to give the clock something to clear.
    SetShowTemperature(1);
    SetShowClock(1);
    EXPECT_EQ(GetShowClock(), 1);
    EXPECT_EQ(GetShowTemperature(), 0) << "the clock clears the temperature";
    EXPECT_EQ(view->shownHours, 255);
    EXPECT_EQ(view->shownTemperature, int32_t(CGameView::kNoValue));
    EXPECT_TRUE(view->shownConsoleText.IsEmpty());
    SetShowTemperature(1);
    EXPECT_EQ(GetShowClock(), 0);
    // Within this mask 0x20000 stands for the clock and 0x40000 for the temperature; exactly one
    // is set after a switch.
    EXPECT_EQ(GetInterfaceOptionFlags() & 0x60000u, 0x40000u);
    // The flags must come back just as they were set, with no bit lost or added, and 0 must clear
    // them all.
    SetInterfaceOptionFlags(0x100 | 0x4000 | 0x20000 | 0x1000000);
    EXPECT_EQ(GetInterfaceOptionFlags(), 0x100u | 0x4000u | 0x20000u | 0x1000000u);
    SetInterfaceOptionFlags(0);
    EXPECT_EQ(GetInterfaceOptionFlags(), 0u);
    SetInterfaceOptionFlags(kInterfaceOptionDefaults);
    EXPECT_EQ(GetShowClock(), 1) << "the clock is the start value";
}

} // namespace hud_texts_test
