// The server's lines on a network setup screen, whose chat is the received chat lines: the keyword table, the
// list records and the maps they change, error codes, user data with statistic dates, and the server list
// kept in the settings.
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/interface_mode.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "online/online_services.h"
#include "platform/local_time.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace online_lines_test {

// Hands server lines to OnlineHandleServerLine and checks what they leave in the received chat and
// in the global maps of users, channels and games. SetUp imitates a finished login: the reply's
// lists decide which status and kind numbers mean something, and fixed translations make the
// expected texts exact. The screen number inside InterfaceFlags decides whether a line is read at
// all and what it shows. Session and maps outlive a single test, so they are cleared before and
// after each one. The date and server list tests at the end do without the fixture.
class OnlineLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = std::make_unique<CNetSession>();
        // Kept before SetScreen changes the flags, so that TearDown can put the whole word back.
        savedFlags = InterfaceFlags;
        SetScreen(7);
        SetTranslateHook(&TranslateFromMapHook);
        for (const auto& [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"translateBNUser_sSendMessage_s", "%s: %s"},
                 {"translateBNUser_sWhisperMessageFrom_s", "from %s: %s"},
                 {"translateBNUser_sWhisperMessageTo_s", "to %s: %s"},
                 {"translateBNError_sNotExist", "%s does not exist"},
                 {"translateBNAdmin_SendMessage_s", "admin: %s"},
                 {"translateOnChannel_s", "on %s"},
                 {"translateInGame_s", "in %s"},
                 {"translatePlaying_s", "playing %s"},
                 {"translateNotLoggedIn", "away"}})
            TheTranslationMap().Set(key, text);
        // The reply is taken into an emptied session, so nothing from an earlier test remains
        // beside it.
        OnlineClearSession();
        OnlineLoginReply reply;
        // These lists give the numbers in the lines their meaning: status 1 is "demo", while 9 has
        // no entry. Item 1 of the third list is empty on purpose, for the whois test.
        reply.lists[0] = {{0, "idle"}, {1, "demo"}};
        reply.lists[1] = {{0, "melee"}};
        reply.lists[2] = {{0, "ladder"}, {1, ""}, {2, "team"}};
        reply.ownStatus = 0;
        OnlineTakeLoginReply(reply, "Alpha");
        // This is the player's own name, the one that a /join line enters among the users.
        OnlineSession().userName = "me";
    }
    void TearDown() override
    {
        OnlineClearSession();
        SetTranslateHook(&DefaultTranslateHook);
        InterfaceFlags = savedFlags;
        session.reset();
    }
    static void SetScreen(uint32_t number)
    {
        // The number goes into the second byte with its top bit set: 7 becomes 0x87, and shifted
        // 0x8700. Flags outside the mask are kept.
        InterfaceFlags = (InterfaceFlags & ~uint32_t(kIfScreenCodeMask)) | ((0x80 | number) << 8);
    }
    static std::vector<std::string> Chat()
    {
        std::vector<std::string> lines;
        // Reading takes the lines away: a second call returns only what has arrived since, so each
        // check sees just its own line.
        NetGetChatLines(lines);
        return lines;
    }

    std::unique_ptr<CNetSession> session;
    uint32_t savedFlags = 0;
};

TEST_F(OnlineLinesTest, KeywordsMatchWithoutCaseAndOnlyAsWholeWords)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> chat;
    };
    // "/sender" must not pass for "/send" with something behind it. Unknown keywords count as
    // handled and are not shown as chat either; only a line without a mark in front is plain chat.
    const Case cases[] = {
        {"/send bob hello there", {"bob: hello there"}},
        {"/SEND bob hi", {"bob: hi"}},
        {"/sender bob hi", {}},
        {"/nosuch thing", {}},
        {"plain words", {"plain words"}},
        {"/admin \"all down\"", {"admin: all down"}},
        // Not shown on a setup screen.
        {"/error notExist bob", {}},
        {"/info hello", {}},
        {"/whois bob", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(OnlineHandleServerLine(c.line), 1);
        EXPECT_EQ(Chat(), c.chat);
    }
    // Without a reading screen the line is dropped.
    SetScreen(5);
    EXPECT_EQ(OnlineHandleServerLine("plain words"), 0);
    EXPECT_TRUE(Chat().empty());
}

TEST_F(OnlineLinesTest, RecordsEnterChangeAndRemoveEntriesOfTheMaps)
{
    // Records are separated by semicolons and stand on their own, so a bad one is skipped and the
    // others are still entered.
    OnlineHandleServerLine("$user a 1;b 0;c 9;d x");
    EXPECT_EQ(OnlineUsers().GetCount(), 2u) << "c names no status, d no number";
    ASSERT_NE(OnlineUsers().Lookup("A"), nullptr) << "names without regard to case";
    EXPECT_EQ(OnlineUsers().Lookup("a")->status, 1);
    EXPECT_EQ(OnlineUsers().Lookup("a")->flags, kOnlineListed);
    // The same name in other letters changes the existing entry and adds none, so the count stays
    // at 2.
    OnlineHandleServerLine("$user A 0");
    EXPECT_EQ(OnlineUsers().GetCount(), 2u);
    EXPECT_EQ(OnlineUsers().Lookup("a")->status, 0);
    // Removal takes names with or without quotes and passes over a name that is not in the map.
    OnlineHandleServerLine("&user \"b\";nobody");
    EXPECT_EQ(OnlineUsers().GetCount(), 1u);

    // After the name and the user count, the rest of the record is the text, spaces included.
    // "Bad" has no number in second place and is not entered.
    OnlineHandleServerLine("$channel Lobby 4 welcome all;Bad x text");
    ASSERT_NE(OnlineChannels().Lookup("lobby"), nullptr);
    EXPECT_EQ(OnlineChannels().Lookup("lobby")->users, 4u);
    EXPECT_EQ(OnlineChannels().Lookup("lobby")->text, "welcome all");
    EXPECT_EQ(OnlineChannels().GetCount(), 1u);

    OnlineHandleServerLine("$play g1 2 0 7 01234567-89ab-cdef-0123-456789abcdef a game;"
                           "g2 2 1 7 01234567-89ab-cdef-0123-456789abcdef kind out of the list;"
                           "g3 2 0 7 00000000-0000-0000-0000-000000000000 zero guid");
    ASSERT_EQ(OnlineGames().GetCount(), 1u);
    const OnlineGameInfo* game = OnlineGames().Lookup("G1");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->count, 2u);
    EXPECT_EQ(game->value, 7u);
    EXPECT_EQ(game->guid.data1, 0x01234567u);
    EXPECT_EQ(game->text, "a game");
    // The slash in front makes no difference to a record line: "/&play" removes just as "&play"
    // would.
    OnlineHandleServerLine("/&play g1");
    EXPECT_EQ(OnlineGames().GetCount(), 0u);
}

TEST_F(OnlineLinesTest, JoinResetsTheUsersAndUsersEnteringAndLeavingCountInTheChannel)
{
    // This user is there only so that the join has something to remove.
    OnlineHandleServerLine("$user a 1");
    OnlineHandleServerLine("/join \"Lobby\" 3 the hall");
    EXPECT_EQ(OnlineSession().channel, "Lobby");
    ASSERT_EQ(OnlineUsers().GetCount(), 1u);
    EXPECT_NE(OnlineUsers().Lookup("me"), nullptr);
    ASSERT_NE(OnlineChannels().Lookup("Lobby"), nullptr);
    EXPECT_EQ(OnlineChannels().Lookup("Lobby")->users, 3u);
    EXPECT_EQ(OnlineChannels().Lookup("Lobby")->text, "the hall");

    // Entering raises the current channel from 3 users to 4. The "#Other" at the end does not
    // choose the channel that is counted.
    OnlineHandleServerLine("/$user carl 0 #Other");
    EXPECT_EQ(OnlineChannels().Lookup("Lobby")->users, 4u);
    EXPECT_NE(OnlineUsers().Lookup("carl"), nullptr);
    OnlineHandleServerLine("/&user \"carl\" $game");
    EXPECT_EQ(OnlineChannels().Lookup("Lobby")->users, 3u);
    EXPECT_EQ(OnlineUsers().Lookup("carl"), nullptr);
    // The eighth number lands in counters[8], because the numbers are stored from index 1 on. The
    // ninth replaces the current channel's user count, whatever entering and leaving had made of
    // it.
    OnlineHandleServerLine("/syncstats 1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(OnlineSession().counters[8], 8);
    EXPECT_EQ(OnlineChannels().Lookup("Lobby")->users, 9u);
    EXPECT_TRUE(Chat().empty()) << "the enter and leave texts are the main screen's";
}

TEST_F(OnlineLinesTest, MessageTargetsEnterChannelsGamesAndUsersAsTheirMarksSay)
{
    // The double mark keeps the target out of the channel map, but the sender is still entered as
    // a user. The word after the sender does not appear in the chat.
    OnlineHandleServerLine("/msg ##x bob z some text");
    EXPECT_EQ(OnlineChannels().GetCount(), 0u);
    EXPECT_NE(OnlineUsers().Lookup("bob"), nullptr);
    // A single mark enters the channel, without the listed flag that a "$" record sets. The "^"
    // keeps the sender out of the users and is not shown.
    OnlineHandleServerLine("/msg #Talk ^server z hi");
    EXPECT_NE(OnlineChannels().Lookup("Talk"), nullptr);
    EXPECT_EQ(OnlineChannels().Lookup("Talk")->flags, 0u);
    EXPECT_EQ(OnlineUsers().Lookup("server"), nullptr);
    // These lines are shown as sent by the player: a "$" target is entered as a game and a plain
    // name as a user.
    OnlineHandleServerLine("/msgc $Match well played");
    EXPECT_NE(OnlineGames().Lookup("Match"), nullptr);
    OnlineHandleServerLine("/msgc ann hello");
    EXPECT_NE(OnlineUsers().Lookup("ann"), nullptr);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"from bob: some text", "from server: hi", "to Match: well played",
                                                 "to ann: hello"}));
}

TEST_F(OnlineLinesTest, ErrorCodesShowTheirTextOnTheMainScreenOnly)
{
    // The main screen is not open: screen 12 reads nothing yet.
    SetScreen(12);
    EXPECT_EQ(OnlineHandleServerLine("/error notExist bob"), 0);
    SetScreen(6);
    OnlineHandleServerLine("/error NOTEXIST bob");
    EXPECT_TRUE(Chat().empty());
}

TEST_F(OnlineLinesTest, WhoisAnswersFillTheUserDataWithLocalDates)
{
    const char* saved = std::getenv("TZ");
    // Copied into a string because the setenv call below may change or free the text that getenv
    // returned.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed variable here; without it local times could still follow
    // the old zone.
    tzset();
    OnlineUserInfo info;
    // A statistics record is a kind, a date and five periods of six numbers and a rank. Kind 1 is
    // the empty item of the third list, so reading stops there and the well-formed record of kind
    // 2 is not taken.
    OnlineReadWhois("bob 1 0 #Lobby a@b 123 town 30 1 \"long text\" "
                    "0 45000.5 1 2 3 4 5 6 r1 1 2 3 4 -1 6 r2 1 2 3 4 5 6 r3 1 2 3 4 5 6 r4 1 2 3 4 5 6 r5 "
                    "1 45000 1 1 1 1 1 1 x "
                    "2 46000.25 9 9 9 9 9 9 a 9 9 9 9 9 9 b 9 9 9 9 9 9 c 9 9 9 9 9 9 d 9 9 9 9 9 9 e",
                    info);
    EXPECT_EQ(info.name, "bob");
    EXPECT_EQ(info.status, "demo");
    EXPECT_EQ(info.status2, "melee");
    EXPECT_EQ(info.where, "on Lobby");
    EXPECT_EQ(info.icq, 123u);
    EXPECT_EQ(info.age, 30);
    EXPECT_EQ(info.description, "long text");
    // Kind 1 names an empty item: the records end there.
    ASSERT_EQ(info.statistics.size(), 1u);
    // Day 45000 is 15 March 2023 and the half day is noon. The hour holds because the zone was set
    // to UTC.
    EXPECT_EQ(info.statistics[0].lastPlayed, "3/15/2023 12:00");
    EXPECT_EQ(info.statistics[0].periods[0].victories, 1u);
    // The -1 is the fifth number of the second period, so negative positions must survive the
    // reading.
    EXPECT_EQ(info.statistics[0].periods[1].position, -1);
    EXPECT_EQ(info.statistics[0].periods[4].rank, "r5");
    // A variable that was not set before is removed again; an empty TZ would not be the same as
    // none.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // The first character says where a user is: "$" in a game, "*" playing one, and no text at all
    // means not logged in.
    EXPECT_EQ(OnlineWhereText(""), "away");
    EXPECT_EQ(OnlineWhereText("$Match"), "in Match");
    EXPECT_EQ(OnlineWhereText("*Match"), "playing Match");
}

TEST(OnlineDates, AutomationDatesBecomeCalendarTimes)
{
    struct Case
    {
        double date;
        uint16_t year, month, day, hour, minute;
    };
    // Day 0 is 30 December 1899 and the fraction is the time of day, counted forward even for
    // negative dates. So -1.25 is one day back, 29 December, and a quarter day into it, 6:00.
    const Case cases[] = {{0.0, 1899, 12, 30, 0, 0},      {2.0, 1900, 1, 1, 0, 0},   {45000.5, 2023, 3, 15, 12, 0},
                          {-1.25, 1899, 12, 29, 6, 0},    {36526.75, 2000, 1, 1, 18, 0},
                          {2958465.0, 9999, 12, 31, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        uint16_t t[8] = {};
        ASSERT_TRUE(plat::OleDateToSystemTime(c.date, t));
        EXPECT_EQ(t[0], c.year);
        // The fields follow the SYSTEMTIME layout, where index 2 is the day of the week; the day
        // of the month is therefore t[3].
        EXPECT_EQ(t[1], c.month);
        EXPECT_EQ(t[3], c.day);
        EXPECT_EQ(t[4], c.hour);
        EXPECT_EQ(t[5], c.minute);
    }
    uint16_t t[8];
    EXPECT_FALSE(plat::OleDateToSystemTime(1e12, t));
    EXPECT_FALSE(plat::OleDateToSystemTime(-1e12, t));
}

TEST(OnlineServerList, TheListRoundTripsThroughTheSettings)
{
    // Declared before the registry, so the folder is destroyed after it and the files still exist
    // while the registry is torn down.
    TempFolder folder;
    plat::Registry registry(folder / "user.reg", folder / "machine.reg");
    // From here the settings go to the two files in the temporary folder, so the test neither
    // reads nor changes the user's own.
    NetSetSettingsRegistry(&registry);
    std::vector<std::string> addresses, names;
    EXPECT_EQ(OnlineReadServerList(addresses, names), 0);
    EXPECT_EQ(OnlineStoreServerList("/\"x\" \"y\""), 0) << "nothing stored to write back";
    // The names and addresses hold quotes and a percent sign, the characters that the stored text
    // uses itself, so the round trip fails if they are not escaped.
    const std::vector<std::string> wantAddresses = {"127.0.0.1:17171", "host \"b\""};
    const std::vector<std::string> wantNames = {"Loop", "100% \"Bee\""};
    EXPECT_EQ(OnlineWriteServerList(wantAddresses, wantNames), 1);
    ASSERT_EQ(OnlineReadServerList(addresses, names), 2);
    EXPECT_EQ(addresses, wantAddresses);
    EXPECT_EQ(names, wantNames);
    // A first reply's list leaves the stored one as it was.
    EXPECT_EQ(OnlineStoreServerList("/\"Other\" \"10.0.0.1\"/\"More\" \"10.0.0.2\""), 1);
    ASSERT_EQ(OnlineReadServerList(addresses, names), 2);
    EXPECT_EQ(names, wantNames);
    // The arguments are addresses first, but in the text each name stands before its address.
    EXPECT_EQ(OnlineServerListText({"a"}, {"n"}), "\"n\"\"a\"");
    // The registry is a local object, so the settings must let go of it before the test returns.
    NetSetSettingsRegistry(nullptr);
}

} // namespace online_lines_test
