// The main online screen against the test server: what it shows when it opens, the chat line and whispers, the
// list kinds and the list notices, the commands while a game starts, the channel and game dialogs, the ladder
// and the user information.
#include "dialogs/player_profile.h"
#include "foundation/guid_text.h"
#include "net/net_setup.h"
#include "online_main_fixture.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <cstring>

namespace online_main_screen_test {

using online_main_fixture::OnlineMainFixture;

// Adds shortcuts that work the screen through its controls and messages. They use `dialog`, so
// OpenMainScreen must have succeeded before they are called, except for Stamp().
class OnlineMainScreenTest : public OnlineMainFixture
{
protected:
    // Null when the item is missing or is no list box; the callers here use the result without a
    // test.
    CListBox* List(int32_t id) { return dynamic_cast<CListBox*>(dialog->GetItem(id)); }
    void ShowKind(int32_t kind)
    {
        // The selection is set first, because the screen's procedure reads it when the message
        // arrives. Kinds are 0 for users, 1 for channels and 2 for games.
        List(kOnlineKindList)->SetCurSel(kind);
        Send(kMsgSelectionChanged, kOnlineKindList);
    }
    void Whisper(bool on) { dynamic_cast<CButton*>(dialog->GetItem(kOnlineWhisper))->SetCheck(on ? 1 : 0); }
    std::vector<std::string> Chat(const std::string& text)
    {
        // Runs inside SentBy, so the result holds just the lines this Enter caused, and an empty
        // vector means that the text was not sent.
        return SentBy([&] {
            dialog->SetItemText(kOnlineChatLine, text.c_str());
            EXPECT_EQ(Send(kMsgEditEnter, kOnlineChatLine, 1), 0);
            EXPECT_EQ(Text(dialog, kOnlineChatLine), "") << "the chat line is emptied in every case";
        });
    }
    // The dialog that runs over the screen (the focus window), none when the screen itself has the focus.
    CDialog* Over()
    {
        // The cast yields null when nothing has the focus or the focus window is not a dialog, so
        // both cases count as no dialog on top.
        auto* focus = dynamic_cast<CDialog*>(GetFocusWindow());
        return focus != dialog ? focus : nullptr;
    }
    // Taken from the same look-up as the screen's own stamp, so the expected "/plays" and "/playc"
    // lines hold for whatever stamp the program has.
    std::string Stamp() { return GuidToString(LookUpProgramStamp()); }
};

TEST_F(OnlineMainScreenTest, OpeningShowsTheChannelTheOwnUserAndTheWelcomeAndRemembersTheService)
{
    OpenMainScreen();
    EXPECT_EQ(NetSessionFlags.load(), kNetOnlineGame | kNetOnlineScreens);
    EXPECT_EQ(OnlineGetMainScreen(), dialog);
    // "Test" is the name given to OnlineResolveServers, and "Lobby" is the channel from the
    // server's login reply.
    EXPECT_EQ(Text(dialog, kOnlineStatusServer), "Test - Lobby");
    EXPECT_EQ(Rows(dialog, kOnlineKindList), (std::vector<std::string>{"Users", "Channels", "Games"}));
    EXPECT_EQ(Rows(dialog, kOnlineMainList), std::vector<std::string>{"me"});
    EXPECT_EQ(List(kOnlineMainList)->GetCurSel(), 0);
    EXPECT_EQ(Rows(dialog, kOnlineChatList), std::vector<std::string>{"Welcome"});
    EXPECT_TRUE(OnlineSession().textB.empty()) << "the welcome is shown once";
    uint8_t stamp[16];
    LookUpProgramStamp().ToBytes(stamp);
    // Opening the screen stores the program's stamp as the last used provider, compared here as 16
    // raw bytes.
    EXPECT_EQ(std::memcmp(PlayerProfile.connectionProvider, stamp, 16), 0);
    ShowKind(1);
    EXPECT_EQ(Rows(dialog, kOnlineMainList), std::vector<std::string>{"Lobby"});

}

// Calls the screen's procedure directly on a bare dialog, without any login. `dialog` stays null,
// so TearDown will not clean this window up and the test has to do it.
TEST_F(OnlineMainScreenTest, AScreenWithoutConnectionGoesBackToTheConnectionScreen)
{
    auto* screen = new CDialog;
    ASSERT_TRUE(screen->Create(kDialogStylePixels | kDialogStyleVisible, UiRect{0, 0, 640, 480}, nullptr));
    EXPECT_EQ(OnlineMainScreen(screen, kMsgInit, 0, 0), 1);
    // The command goes to the screen's own procedure, which here is none: the flags tell the step was taken.
    EXPECT_EQ(NetSessionFlags.load(), kNetOnlineGame | kNetOnlineScreens);
    EXPECT_TRUE(Rows(screen, kOnlineMainList).empty()) << "the list is not filled without a connection";
    // The main screen pointer is withdrawn before the dialog is released, so nothing is left
    // pointing to it.
    OnlineSetMainScreen(nullptr);
    screen->Close();
    screen->Release();
}

TEST_F(OnlineMainScreenTest, TheChatLineSendsCommandsTextsAndWhispersAsTheSelectionSays)
{
    OpenMainScreen();
    // The second member marks a demo user, whose row reads "bob (demo)" while the name in the map
    // stays "bob".
    const OnlineUserEntry demo{kOnlineListed, 1}, plain{kOnlineListed, 0};
    OnlineUsers().SetAt("bob", demo);
    // The map and the list are separate: SetAt changes the record, and this call tells the shown
    // list about it. A notice appends its row, hence the order me, bob, ann below.
    OnlineListUserChanged("bob", nullptr, &demo);
    OnlineUsers().SetAt("ann", plain);
    OnlineListUserChanged("ann", nullptr, &plain);
    ASSERT_EQ(Rows(dialog, kOnlineMainList), (std::vector<std::string>{"me", "bob (demo)", "ann"}));

    struct Case
    {
        const char* text;
        bool whisper;
        int32_t kind;    // the list kind shown
        int32_t row;     // the selected row, -1 none
        uint32_t state;  // the session state
        std::vector<std::string> sent;
    };
    // Plain text is wrapped in quotes with '"' sent as %22 and '%' as %25, so neither can end or
    // distort the argument. A text that starts with '/' goes out untouched, even with the whisper
    // box set.
    const Case cases[] = {
        {"/who is \"there\"", false, 0, 0, 0, {"/who is \"there\""}},
        {"say \"hi\"", false, 0, 0, 0, {"/send \"say %22hi%22\""}},
        {"100%", false, 0, 0, 0, {"/send \"100%25\""}},
        {"", false, 0, 0, 0, {}},
        {"psst", true, 0, -1, 0, {}},                             // no target
        {"psst", true, 0, 1, 0, {"/msg \"bob\" \"psst\""}},      // the demo row whispers to the plain name
        {"psst", true, 0, 0, 0, {"/msg \"ann\" \"psst\""}},
        {"psst", true, 0, 2, 0, {}},                              // not to oneself
        {"psst", true, 0, 0, 4, {}},                              // not while hosting a game
        {"all", true, 1, 0, 0, {"/msg \"#Lobby\" \"all\""}},
        {"/send \"raw\"", true, 0, -1, 0, {"/send \"raw\""}},
    };
    // Rebuilt from the map, the users stand in its order: ann, bob, me.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Must come before the row is selected, because rebuilding the list selects its first row.
        ShowKind(c.kind);
        List(kOnlineMainList)->SetCurSel(c.row);
        Whisper(c.whisper);
        // Swaps the state bits alone; the flags that mark an online game stay set.
        NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | c.state;
        EXPECT_EQ(Chat(c.text), c.sent);
    }
    NetSessionFlags = NetSessionFlags.load() & ~kNetStateBits;

    // A game's row: the whisper goes to "$" and the game's name.
    const OnlineGameInfo game;
    // Only the map matters for the later switch to the games, which rebuilds the rows from it.
    OnlineGames().SetAt("Duel", game);
    OnlineListGameChanged("Duel", nullptr, &game);
    ShowKind(2);
    List(kOnlineMainList)->SetCurSel(0);
    Whisper(true);
    EXPECT_EQ(Chat("gg"), std::vector<std::string>{"/msg \"$Duel\" \"gg\""});

    // A text longer than a line may hold is cut, never split inside an escape.
    Whisper(false);
    // Escaping turns 3000 quotes into 9000 characters, more than a line may hold. The line has to
    // end in a whole "%22" followed by the closing quote.
    const std::vector<std::string> sent = Chat(std::string(3000, '"'));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_LT(sent[0].size(), kOnlineMaxLine);
    EXPECT_EQ(sent[0].substr(sent[0].size() - 4), "%22\"");
}

TEST_F(OnlineMainScreenTest, TheListFollowsTheRecordsOfItsKindAndTheNamesBehindItsRows)
{
    std::string out = "unchanged";
    // Called before OpenMainScreen on purpose: without a screen both functions return 0 and leave
    // `out` alone.
    EXPECT_EQ(OnlineListUserChanged("x", nullptr, nullptr), 0) << "no screen, no list";
    EXPECT_EQ(OnlineGetSelectedUserName(out, nullptr), 0);
    OpenMainScreen();
    const OnlineUserEntry demo{kOnlineListed, 1}, plain{kOnlineListed, 0};
    struct Step
    {
        const char* name;
        const OnlineUserEntry* leaving;
        const OnlineUserEntry* arriving;
        std::vector<std::string> rows;
    };
    // The two pointers tell what happened: no leaving record means added, no arriving record means
    // removed, and both mean changed. An empty name with neither clears the list. The steps build
    // on each other, so their order matters.
    const Step steps[] = {
        {"Bob", nullptr, &demo, {"me", "Bob (demo)"}},
        {"Ann", nullptr, &plain, {"me", "Bob (demo)", "Ann"}},
        {"Ann", &plain, &demo, {"me", "Bob (demo)", "Ann"}}, // a changed user stays as shown
        {"BOB", &demo, nullptr, {"me", "Ann"}},              // removed ignoring case
        {"", nullptr, nullptr, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(OnlineListUserChanged(s.name, s.leaving, s.arriving), 1);
        EXPECT_EQ(Rows(dialog, kOnlineMainList), s.rows);
    }

    // The map behind the rows answers the plain name; a row it lacks answers its own text.
    OnlineUsers().RemoveAll();
    OnlineUsers().SetAt("me", plain);
    OnlineUsers().SetAt("Bob", demo);
    ShowKind(1);
    ShowKind(0);
    EXPECT_EQ(Rows(dialog, kOnlineMainList), (std::vector<std::string>{"Bob (demo)", "me"}))
        << "switching back rebuilds the users from the map";
    EXPECT_EQ(List(kOnlineMainList)->GetCurSel(), 0) << "and selects the first row";
    // The selected row reads "Bob (demo)", yet the answer is "Bob": the name comes from the record
    // behind the row.
    EXPECT_EQ(OnlineGetSelectedUserName(out, nullptr), 1);
    EXPECT_EQ(out, "Bob");
    // A name passed in wins over the selection.
    const std::string given = "given";
    OnlineGetSelectedUserName(out, &given);
    EXPECT_EQ(out, "given");
    List(kOnlineMainList)->SetCurSel(-1);
    OnlineGetSelectedUserName(out, nullptr);
    EXPECT_EQ(out, "given") << "no selection leaves the name as it was";

    // Channels and games change the list only while it shows their kind.
    const OnlineChannelInfo channel;
    // The notice is accepted with 1 although users are shown; the two user rows stay as they are.
    // "Far" is not in the channel map, so it is also absent after the switch to channels.
    EXPECT_EQ(OnlineListChannelChanged("Far", nullptr, &channel), 1);
    EXPECT_EQ(Rows(dialog, kOnlineMainList).size(), 2u);
    ShowKind(1);
    OnlineListChannelChanged("Near", nullptr, &channel);
    EXPECT_EQ(Rows(dialog, kOnlineMainList), (std::vector<std::string>{"Lobby", "Near"}));
    // Channel names, like user names, are matched ignoring case when a row is removed.
    OnlineListChannelChanged("LOBBY", &channel, nullptr);
    EXPECT_EQ(Rows(dialog, kOnlineMainList), std::vector<std::string>{"Near"});
    const OnlineGameInfo game;
    ShowKind(2);
    OnlineListGameChanged("Duel", nullptr, &game);
    // A record on both sides is a change, so the game keeps its single row instead of getting a
    // second one.
    OnlineListGameChanged("Duel", &game, &game);
    EXPECT_EQ(Rows(dialog, kOnlineMainList), std::vector<std::string>{"Duel"});
}

TEST_F(OnlineMainScreenTest, CommandsSendTheirLinesOpenTheDialogsAndWaitWhileAGameStarts)
{
    OpenMainScreen();
    struct Case
    {
        int32_t command;
        const char* text;
        uint32_t state;
        std::vector<std::string> sent;
        int32_t result;
    };
    const std::string stamp = Stamp();
    // States 2 and 3 hold commands back with result 0 and send nothing, whereas the host screen's
    // command in state 4 returns 1. The trailing pair of quotes in the "/plays" line is the empty
    // password.
    const Case cases[] = {
        {kOnlineNewChannel, "Far \"away\"", 0, {"/join \"Far %22away%22\""}, 1},
        {kOnlineNewGame, "Duel", 0, {"/plays \"" + stamp + "\" \"Duel\" \"\""}, 1},
        {kOnlineLadder, "", 0, {"/ladder"}, 1},
        {kOnlineWeekLadder, "", 0, {"/ladderw"}, 1},
        {kOnlineMonthLadder, "", 0, {"/ladderm"}, 1},
        {kOnlineNewGame, "Duel", 2, {}, 0},
        {kOnlineLadder, "", 3, {}, 0},
        {kOnlineHostScreen, "", 4, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | c.state;
        dialog->SetItemText(kOnlineChatLine, c.text);
        // Neither expected result is -1, so a command that was never sent would fail the
        // comparison.
        int32_t result = -1;
        EXPECT_EQ(SentBy([&] { result = Send(kMsgCommand, c.command); }), c.sent);
        EXPECT_EQ(result, c.result);
    }
    // The other commands returned 1 as well but are not recorded, because MainFixtureProc keeps
    // just the codes from 0 to 511.
    EXPECT_EQ(ended, std::vector<int32_t>{kOnlineHostScreen}) << "6 passes on to the front end";
    NetSessionFlags = NetSessionFlags.load() & ~kNetStateBits;
    dialog->SetItemText(kOnlineChatLine, "");
    // A result of 1 lets the character through to the edit box, and 0 swallows it.
    EXPECT_EQ(Send(kMsgChar, kOnlineChatLine, 'a'), 1);
    NetSessionFlags = NetSessionFlags.load() | 3;
    EXPECT_EQ(Send(kMsgChar, kOnlineChatLine, 'a'), 0) << "typing waits while a game is joined";
    EXPECT_EQ(Send(kMsgLButtonDblClk, kOnlineMainList), 0);
    NetSessionFlags = NetSessionFlags.load() & ~kNetStateBits;

    // An empty chat line opens the channel dialog.
    Send(kMsgCommand, kOnlineNewChannel);
    ASSERT_TRUE(Over());
    EXPECT_TRUE(Over()->GetItem(1156));
    EXPECT_FALSE(Over()->GetItem(1205)) << "the channel dialog has no password";
}

TEST_F(OnlineMainScreenTest, TheChannelAndGameDialogsSendTheirLinesAndKeepTheirFields)
{
    OpenMainScreen();
    const std::string stamp = Stamp();
    struct Case
    {
        int32_t resource;
        DialogProc procedure;
        const char* name;
        const char* password;
        std::vector<std::string> sent;
        bool open; // still open after OK
    };
    // An empty name sends nothing and keeps the dialog open, even when a password is given.
    // Otherwise creating sends "/plays" and joining "/playc", with name and password escaped like
    // chat text: "50%" becomes "50%25".
    const Case cases[] = {
        {kOnlineChannelDialogId, OnlineCreateChannelDialog, "", "", {}, true},
        {kOnlineChannelDialogId, OnlineCreateChannelDialog, "Far", "", {"/join \"Far\""}, false},
        {kOnlineGameDialogId, OnlineCreateGameDialog, "Duel", "", {"/plays \"" + stamp + "\" \"Duel\" \"\""}, false},
        {kOnlineGameDialogId, OnlineCreateGameDialog, "50%", "p\"w", {"/plays \"" + stamp + "\" \"50%25\" \"p%22w\""},
         false},
        {kOnlineGameDialogId, OnlineJoinGameDialog, "Duel", "pw", {"/playc \"" + stamp + "\" \"Duel\" \"pw\""}, false},
        {kOnlineGameDialogId, OnlineJoinGameDialog, "", "pw", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a join dialog does not start with the name from an earlier step.
        OnlineJoinGameName().clear();
        CDialog* over = OnlineRunDialog(c.resource, c.procedure);
        ASSERT_TRUE(over);
        // OK may close the dialog, and it is still asked for IsOpen afterwards, so the test holds
        // its own reference until the end of the loop.
        over->AddRef();
        over->SetItemText(1156, c.name);
        over->SetItemText(1205, c.password);
        EXPECT_EQ(SentBy([&] { over->SendMessage(kMsgEditEnter, 1156, 1); }), c.sent) << "Enter acts as OK";
        EXPECT_EQ(over->IsOpen() != 0, c.open);
        // Needed for the cases that stay open, since the next dialog and the focus check expect
        // the main screen on top.
        over->EndDialog(-1);
        EXPECT_EQ(GetFocusWindow(), dialog) << "the screen takes the focus back";
        over->Release();
    }

    // Limits and Tab: the name and password take 20 characters; Tab goes between the two boxes.
    CDialog* create = OnlineRunDialog(kOnlineGameDialogId, OnlineCreateGameDialog);
    ASSERT_TRUE(create);
    EXPECT_EQ(dynamic_cast<CEdit*>(create->GetItem(1205))->Limit(), 20);
    // Character 9 is Tab. The result 0 shows that the dialog used it up for moving the focus, so
    // it does not end up in the text.
    EXPECT_EQ(create->SendMessage(kMsgChar, 1205, 9), 0);
    EXPECT_EQ(create->GetFocusChild(nullptr), create->GetItem(1156)) << "back from the password to the name";
    EXPECT_EQ(create->SendMessage(kMsgChar, 1156, 9), 0);
    EXPECT_EQ(create->GetFocusChild(nullptr), create->GetItem(1205));
    create->EndDialog(-1);

    // Double-clicking a game opens the join dialog with its name.
    const OnlineGameInfo game;
    // No list notice is needed here, as switching to the games rebuilds the rows from the map.
    OnlineGames().SetAt("Duel", game);
    List(kOnlineKindList)->SetCurSel(2);
    Send(kMsgSelectionChanged, kOnlineKindList);
    List(kOnlineMainList)->SetCurSel(0);
    EXPECT_EQ(Send(kMsgLButtonDblClk, kOnlineMainList), 1);
    ASSERT_TRUE(Over());
    EXPECT_EQ(Text(Over(), 1156), "Duel");
    EXPECT_EQ(Over()->SendMessage(kMsgChar, 1380, 9), 0) << "the join dialog's Tab from elsewhere goes to the name";
    EXPECT_EQ(Over()->GetFocusChild(nullptr), Over()->GetItem(1156));
    Over()->EndDialog(-1);

    // Double-clicks on users and channels ask the server.
    OnlineUsers().SetAt("Bob", OnlineUserEntry{kOnlineListed, 1});
    List(kOnlineKindList)->SetCurSel(0);
    Send(kMsgSelectionChanged, kOnlineKindList);
    List(kOnlineMainList)->SetCurSel(0);
    // The row shows the demo mark, but the request carries the plain name. "Bob" stands before
    // "me" in the map's order, so row 0 is the right one.
    EXPECT_EQ(SentBy([&] { Send(kMsgLButtonDblClk, kOnlineMainList); }), std::vector<std::string>{"/whois \"Bob\""});
    List(kOnlineKindList)->SetCurSel(1);
    Send(kMsgSelectionChanged, kOnlineKindList);
    List(kOnlineMainList)->SetCurSel(0);
    EXPECT_EQ(SentBy([&] { Send(kMsgLButtonDblClk, kOnlineMainList); }), std::vector<std::string>{"/join \"Lobby\""});
}

TEST_F(OnlineMainScreenTest, TheLadderShowsItsRecordsAndItsColumnsGoTogether)
{
    OpenMainScreen();
    // The names of the game kinds by index. Index 1 is empty on purpose, so records for kind 1
    // must be refused.
    OnlineSession().lists[2] = {"Skirmish", "", "Duel"};
    OnlineSession().userName = "Me";
    // name, time, victories, defeats, disconnects, points, position, two unused.
    const std::string ann = "\"ann\" \"0\" \"4\" \"2\" \"1\" \"-3\" \"1\" \"x\" \"y\"";
    // "ME" matches the session's "Me" ignoring case, so this row gets the colour prefix in front
    // of its texts.
    const std::string me = "\"ME\" \"0\" \"1\" \"0\" \"0\" \"12\" \"2\" \"x\" \"y\"";
    struct Case
    {
        std::string text;
        int32_t kind;
        bool shown;
        std::vector<std::string> names, points, games;
    };
    // The number at the start of the text is the game kind, an index into the names above, while
    // the second member chooses the period for the title. In the second case the empty field at
    // the end does not count as a record. Text that cannot be used leaves the columns empty, so
    // rows from the case before must vanish too.
    const Case cases[] = {
        {"0 " + ann + " " + me, 0, true, {"ann", "<0xFFA0ffA0>ME"}, {"0", "<0xFFA0ffA0>12"}, {"7", "<0xFFA0ffA0>1"}},
        {"2 " + ann + " \"\"", 1, true, {"ann"}, {"0"}, {"7"}},
        {"1 " + ann, 0, false, {}, {}, {}},                   // an empty kind
        {"7 " + ann, 0, false, {}, {}, {}},                   // no such kind
        {"x " + ann, 0, false, {}, {}, {}},
        {"0 \"ann\" \"0\" \"4\"", 0, false, {}, {}, {}},     // uneven columns
        {"0", 0, false, {}, {}, {}},                          // no record
    };
    CDialog* ladder = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is 1 even for text that shows no record, so what was accepted is judged by
        // the columns.
        EXPECT_EQ(OnlineShowLadder(c.text, c.kind), 1);
        if (!ladder)
            ladder = OnlineLadderDialog();
        ASSERT_TRUE(ladder);
        EXPECT_EQ(OnlineLadderDialog(), ladder) << "one dialog, refilled";
        EXPECT_EQ(Rows(ladder, 1302), c.names);
        EXPECT_EQ(Rows(ladder, 1052), c.points);
        EXPECT_EQ(Rows(ladder, 1057), c.games);
        // Checked for refused records as well: the title has to go from "This week" back to "All
        // time" although no row is shown.
        EXPECT_EQ(Text(ladder, 1420), c.kind == 0 ? "All time" : "This week") << "the title is the kind's";
    }
    // Eight columns without a list box. The fill must return 0 and not use the null pointers, both
    // with a title item and without one.
    CListBox* columns[8];
    for (int32_t i = 0; i < 8; ++i)
        columns[i] = nullptr;
    const std::string text = "0 " + ann;
    EXPECT_EQ(OnlineFillStatisticTable(ladder->GetItem(1420), columns, 0, &text), 0) << "lists missing";
    EXPECT_EQ(OnlineFillStatisticTable(nullptr, columns, 5, &text), 0);

    // Selecting in the dates column selects that row everywhere; scrolling the names scrolls all.
    OnlineShowLadder("0 " + ann + " " + me + " " + ann, 0);
    auto* dates = dynamic_cast<CListBox*>(ladder->GetItem(1058));
    dates->SetCurSel(2);
    // Setting the selection alone reaches one list; this message makes the ladder copy it to the
    // other seven columns.
    ladder->SendMessage(kMsgSelectionChanged, 1058, 0);
    for (const int32_t id : {1051, 1302, 1052, 1057, 1054, 1055, 1056})
        EXPECT_EQ(dynamic_cast<CListBox*>(ladder->GetItem(id))->GetCurSel(), 2) << id;
    auto* names = dynamic_cast<CListBox*>(ladder->GetItem(1302));
    names->SetTopIndex(1);
    ladder->SendMessage(kMsgScrollFinal, 1302, 0);
    // Compared with what the names column reports, not with 1, so the check also holds if the list
    // limits how far it scrolls.
    for (const int32_t id : {1051, 1052, 1057, 1054, 1055, 1056, 1058})
        EXPECT_EQ(dynamic_cast<CListBox*>(ladder->GetItem(id))->GetTopIndex(), names->GetTopIndex()) << id;

    ladder->SendMessage(kMsgCommand, 1417, 0);
    EXPECT_FALSE(OnlineLadderDialog()) << "any command closes it";
}

TEST_F(OnlineMainScreenTest, TheUserInformationShowsStatisticsAndSendsTheOwnData)
{
    OpenMainScreen();
    // The statistics below belong to these names by index, so statistics[2] is the entry for
    // "Duel".
    OnlineSession().lists[2] = {"Skirmish", "", "Duel"};
    OnlineUserInfo info;
    info.name = "ann";
    info.email = "ann@example.org";
    info.statistics.resize(3);
    info.statistics[1].lastPlayed = "yesterday"; // its kind has an empty item: not offered
    info.statistics[2].lastPlayed = "today";
    info.statistics[2].periods[0].position = 0;
    // Period 4 is the fifth item of the period text, "Last month". Its position of -1 is shown as
    // an empty field, unlike the position 0 in the first period.
    info.statistics[2].periods[4] = OnlineStatPeriod{5, 6, 7, 0, -1, 0, "Captain"};

    // Another user's data: the statistics by kind and period, the boxes read only.
    OnlineShowUserInfo(info);
    auto* shown = dynamic_cast<CDialog*>(GetFocusWindow());
    ASSERT_TRUE(shown && shown != dialog);
    // The close command further down may drop the window's own reference, and IsOpen is asked
    // after it.
    shown->AddRef();
    OnlineUserInfo other = info;
    other.name = "bob";
    OnlineShowUserInfo(other);
    EXPECT_EQ(OnlineShownUserInfo().name, "ann") << "answers are ignored while the dialog is open";
    auto* kinds = dynamic_cast<CComboBox*>(shown->GetItem(1017));
    ASSERT_TRUE(kinds);
    // Of the three entries one is offered. "Skirmish" has a name but untouched statistics, index 1
    // has statistics but no name, and "Duel" has both.
    EXPECT_EQ(kinds->List()->GetCount(), 1);
    EXPECT_EQ(Text(shown, 1017), "Duel");
    EXPECT_EQ(Text(shown, 1399), "0") << "position 0 shows 0";
    dynamic_cast<CComboBox*>(shown->GetItem(1016))->SetCurSel(4);
    shown->SendMessage(kMsgComboChanged, 1016, 0);
    const std::pair<int32_t, const char*> lastMonth[] = {{1402, "today"}, {1400, "5"}, {1401, "6"},
                                                         {1403, "7"},     {1399, ""},  {1404, "Captain"}};
    for (const auto& [id, text] : lastMonth)
        EXPECT_EQ(Text(shown, id), text) << id;
    // For another user's data a result of 0 swallows the input, both typed characters and editing
    // keys, while 1 lets it pass on to the control.
    EXPECT_EQ(shown->SendMessage(kMsgChar, 1405, 'x'), 0) << "another user's e-mail takes no typing";
    EXPECT_EQ(shown->SendMessage(kMsgEditKey, 1405, 0x2E), 0);
    for (const int32_t key : {0x25, 0x27, 0x24, 0x23})
        EXPECT_EQ(shown->SendMessage(kMsgEditKey, 1405, key), 1) << "the cursor keys still move";
    EXPECT_EQ(shown->SendMessage(kMsgChar, 1380, 'x'), 0);
    // Unlike the boxes before it, this one accepts typing even while another user is shown.
    EXPECT_EQ(shown->SendMessage(kMsgChar, 1409, 'x'), 1);
    // A negative visual state means the button is hidden. For the own data below the same test has
    // to give the opposite.
    EXPECT_FALSE(shown->GetItem(1418)->GetVisualState() >= 0) << "no update for another user";
    shown->SendMessage(kMsgCommand, 1419, 0);
    EXPECT_FALSE(shown->IsOpen());
    shown->Release();

    // No statistics at all; the own data (the name in another case) may be sent back.
    OnlineUserInfo own;
    // The profile's name is "me". The dialog must still treat this as the own data, and the update
    // line carries "me", not the spelling given here.
    own.name = "ME";
    own.email = "me@example.org";
    OnlineShowUserInfo(own);
    shown = dynamic_cast<CDialog*>(GetFocusWindow());
    ASSERT_TRUE(shown && shown != dialog);
    // Without statistics each of these fields shows the text set for "no statistic" in SetUp, and
    // the list of kinds is empty.
    for (const int32_t id : {1402, 1400, 1401, 1403, 1399, 1404})
        EXPECT_EQ(Text(shown, id), "none") << id;
    EXPECT_EQ(dynamic_cast<CComboBox*>(shown->GetItem(1017))->List()->GetCount(), 0);
    EXPECT_TRUE(shown->GetItem(1418)->GetVisualState() >= 0);
    EXPECT_EQ(shown->SendMessage(kMsgChar, 1405, 'x'), 1) << "the own e-mail may change";
    shown->SetItemText(1406, "Far \"away\"");
    shown->SetItemText(1409, "50%");
    // Fields left unset go out as -1. The first number is written as unsigned, so there -1 becomes
    // 4294967295, while the two later ones stay "-1". The free texts are escaped as in chat.
    EXPECT_EQ(SentBy([&] { shown->SendMessage(kMsgCommand, 1418, 0); }),
              std::vector<std::string>{
                  "/update \"me\" \"me@example.org\" \"4294967295\" \"Far %22away%22\" \"-1\" \"-1\" \"50%25\""});
    shown->SetItemText(1407, "7");
    shown->SetItemText(1431, "12345");
    dynamic_cast<CComboBox*>(shown->GetItem(1408))->SetCurSel(1);
    // With the fields filled, "7" is padded to "07" and the selected index 1 is sent as "01",
    // while 12345 goes out unpadded. The second update also shows that sending the first one did
    // not close the dialog.
    EXPECT_EQ(SentBy([&] { shown->SendMessage(kMsgCommand, 1418, 0); }),
              std::vector<std::string>{
                  "/update \"me\" \"me@example.org\" \"12345\" \"Far %22away%22\" \"07\" \"01\" \"50%25\""});
    shown->SendMessage(kMsgCommand, 1417, 0);
}

} // namespace online_main_screen_test
