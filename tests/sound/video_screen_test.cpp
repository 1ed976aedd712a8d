// The video screen over generated one-second clips with a fake second output as their clock: subtitles by the
// fraction played, the slider's jumps, the queue of cut-scenes, the pause of game and music, the forms and their
// ends.
#include "sound_test_support.h"

#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "fixtures/fake_audio_stream.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/video_clip.h"
#include "foundation/console.h"
#include "gameview/interface_mode.h"
#include "gameview/music_player.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "render/recording_back_end.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "sound/video_screen.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/video_control.h"
#include "ui/window_manager.h"

namespace video_screen_test {

// Output frames in one second. The clips last one second, so a fraction of a clip times kSecond is
// also the number of frames the output must have played to reach it.
constexpr uint64_t kSecond = kVideoSoundRate;

// cut1 has three good entries, and its PosY applies to the second and third. cut2 starts with a
// good entry, but the unknown keyword after it makes the whole section refused.
const char* const kSubtitles = "// the test's cut-scenes\n"
                               "cutscene cut1\n"
                               "{\n"
                               "text 0.25 \"First words\"\n"
                               "PosY 0.5\n"
                               "text 0.5 \"Half way there\"\n"
                               "text 0.75 \"Three quarters\"\n"
                               "}\n"
                               "cutscene cut2\n"
                               "{\n"
                               "text 0.1 \"Never shown\"\n"
                               "colour red\n"
                               "}\n";

// The screen's state, the profile, the interface flags and the session tables are globals that
// outlive a test, so SetUp puts each into a known state and the tests can run in any order.
class VideoScreenTest : public SoundTest
{
protected:
    // The clips and subtitles are mounted once for all tests. VideoSEL is the only side intro
    // among them: side 3 finds its video and side 2 does not, which the intro tests rely on.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(MountTestClip("cut1", 25, 0x2080C0));
        ASSERT_TRUE(MountTestClip("cut2", 25, 0xC08020));
        ASSERT_TRUE(MountTestClip("VideoSEL", 25, 0x30A050));
        MountSubtitles(kSubtitles);
    }
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(LoadControlLookSet());
        InstallFakeAudioStream();
        RecordingBackEnd::Open({});
        GetSessionTables().gameMode = 0;
        SetGamePaused(0);
        SoundPlayMusic(1);
        InterfaceFlags |= 0xFFu << 8; // a screen code the tests never show
        // Assigned whole, not or-ed in: bits such as kVideoPlaying or kVideoShowPos left by an
        // earlier test go, and subtitles start switched on.
        VideoScreenState() = kVideoSubtitles;
        PlayerProfile.seenVideos.clear();
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave its screen open. It is ended first,
        // while the windows, the recording back end and the fake output it may still use are all
        // there.
        if (CDialog* screen = OpenVideoScreenDialog())
            screen->EndDialog(-1);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        CGameInterface::CloseWindows(0);
        SetGamePaused(0);
        RecordingBackEnd::Close();
        RemoveFakeAudioStream();
        SoundTest::TearDown();
    }
    // One frame: the video control draws (and so takes its picture), then the screen's timer runs.
    void Frame()
    {
        DrawWindows();
        TickWindows(++frame);
    }
    // Plays on to that fraction of the one-second clip and runs a frame.
    void PlayTo(double fraction)
    {
        // The fraction counts from the output's start, not from the last call: PlayTo(0.3) after
        // PlayTo(0.2) advances by a tenth of a second. A target already passed only runs a frame;
        // without that check the unsigned subtraction would wrap to a huge advance. The assertion
        // leaves only this helper, not the test that called it.
        FakeAudioStream* out = LastFakeStream();
        ASSERT_NE(out, nullptr);
        const auto target = uint64_t(fraction * double(kSecond));
        if (target > out->PlayedFrames())
            out->Advance(target - out->PlayedFrames());
        Frame();
    }
    // Needs an open screen, as the dialog is used without a null check; the tests assert that it
    // is open first.
    static CSlider* Slider() { return dynamic_cast<CSlider*>(OpenVideoScreenDialog()->GetItem(kVideoItemSlider)); }
    // As the user drags it (or lets it go): the slider reports its new position to the screen.
    static void MoveSlider(int32_t position, bool final)
    {
        Slider()->Changed(FractionOf(position, 0, 100), final ? 1 : 0);
    }
    // Copied into std::string so that gtest can compare whole lists and print them when they
    // differ.
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (const CString& line : VideoScreenSubtitleLines())
            out.emplace_back(line.c_str());
        return out;
    }

    // Built before SetUp runs and destroyed after TearDown, so the interface it provides is there
    // for both.
    InterfaceFixture fixture;
    uint32_t frame = 0;
};

using Lines_ = std::vector<std::string>;

TEST_F(VideoScreenTest, SubtitlesShowByTheFractionOfTheVideoPlayed)
{
    PlayCutscene({CString("cut1")}, 0);
    CDialog* screen = OpenVideoScreenDialog();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(VideoScreenState() & kVideoPlaying);
    EXPECT_TRUE(VideoScreenState() & kVideoOneVideo);
    ASSERT_EQ(VideoScreenSubtitles().size(), 3u);
    EXPECT_EQ(VideoScreenNextSubtitle(), 0);

    // The entries lie at 0.25, 0.5 and 0.75, so the steps fall before the first, just after it,
    // still before the second, and just after the second.
    PlayTo(0.2);
    EXPECT_EQ(Lines(), Lines_{});
    PlayTo(0.3);
    EXPECT_EQ(Lines(), Lines_{"First words"});
    PlayTo(0.45);
    EXPECT_EQ(Lines(), Lines_{"First words"});
    PlayTo(0.55);
    EXPECT_EQ(Lines(), Lines_{"Half way there"});
    // The slider runs from 0 to 100, so 0.55 of the video is position 55.
    EXPECT_EQ(Slider()->GetPos(), 55);
    // PosY 0.5: the line starts half way down the video area.
    const UiRect area = screen->GetItem(kVideoItemControl)->GetRect();
    EXPECT_EQ(screen->GetItem(kVideoItemFirstLine)->GetRect().top, area.top + area.Height() / 2);

    // Without the subtitles bit the entries still advance but nothing is shown.
    VideoScreenState() &= ~kVideoSubtitles;
    PlayTo(0.8);
    // Clearing the bit does not take away the line already on screen; it only keeps "Three
    // quarters" from replacing it.
    EXPECT_EQ(Lines(), Lines_{"Half way there"});
    // Playing past the last entry leaves the index at 3, one beyond the end. After a jump by the
    // slider it stops at 2 instead, as the next test shows.
    EXPECT_EQ(VideoScreenNextSubtitle(), 3);
}

TEST_F(VideoScreenTest, TheSliderJumpsToTheLastEntryReachedAndBackBeforeTheFirst)
{
    PlayCutscene({CString("cut1")}, 0);
    ASSERT_NE(OpenVideoScreenDialog(), nullptr);
    Frame();
    // 80 lies past all three entries at once, so a jump must not show the two it skips.
    MoveSlider(80, true);
    EXPECT_EQ(Lines(), Lines_{"Three quarters"}) << "only the last entry passed is shown";
    EXPECT_EQ(VideoScreenNextSubtitle(), 2) << "at most the last entry";
    Frame();
    EXPECT_NEAR(
        dynamic_cast<CVideoControl*>(OpenVideoScreenDialog()->GetItem(kVideoItemControl))->Stream().GetPosition(), 0.8,
        0.05);

    // A drag not yet finished already moves the subtitles, backwards too: at 40 the entry at 0.25
    // is passed and the one at 0.5 is next, hence index 1.
    MoveSlider(40, false);
    EXPECT_EQ(Lines(), Lines_{"First words"});
    EXPECT_EQ(VideoScreenNextSubtitle(), 1);
    MoveSlider(10, true);
    EXPECT_EQ(Lines(), Lines_{}) << "back before the first entry removes the subtitles";
    EXPECT_EQ(VideoScreenNextSubtitle(), 0);
}

TEST_F(VideoScreenTest, AMalformedSectionGivesNoSubtitlesAtAll)
{
    PlayCutscene({CString("cut2")}, 0);
    ASSERT_NE(OpenVideoScreenDialog(), nullptr);
    EXPECT_TRUE(VideoScreenSubtitles().empty());
    // -1 stands for no subtitles, unlike 0, which means that the first entry is still to come.
    EXPECT_EQ(VideoScreenNextSubtitle(), -1);
    // Well past the 0.1 of the entry before the bad line, so that entry would show by now had it
    // been kept.
    PlayTo(0.5);
    EXPECT_EQ(Lines(), Lines_{});
    EXPECT_TRUE(VideoScreenState() & kVideoPlaying);
}

TEST_F(VideoScreenTest, LongTextsBreakAtBlanksIntoPiecesOfAboutEqualLength)
{
    // Ten units a byte make the widths easy to work out: a width of 200 holds 20 characters. The
    // plus sign turns the lambda into a plain function pointer.
    auto tenEach = +[](const char*, int32_t length) { return length * 10; };
    struct Case
    {
        const char* text;
        int32_t count;
        int32_t width;
        std::vector<std::string> lines;
    };
    // In the first case the 27 characters are cut at the middle blank into two pieces of 13, each
    // 130 wide and within 200. The width is no hard limit: the last piece of the second case and
    // the whole text without blanks are wider than allowed and still come back uncut. An empty
    // text gives no line at all, not one empty line.
    const Case cases[] = {
        {"one two three four five six", 2, 200, {"one two three", "four five six"}},
        {"aaaa bbbbbbbbbbbbbbbb cc", 2, 120, {"aaaa", "bbbbbbbbbbbbbbbb cc"}}, // the first cut would be too wide
        {"no-blanks-at-all", 2, 100, {"no-blanks-at-all"}},
        {"a b c d e f", 3, 40, {"a b", "c d", "e f"}},
        {"", 1, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (const CString& line : BreakSubtitle(c.text, c.count, c.width, tenEach))
            got.emplace_back(line.c_str());
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(VideoScreenTest, ACutsceneAskedForWhileOneShowsIsQueuedAndPlaysNext)
{
    PlayCutscene({CString("cut1")}, 0);
    ASSERT_NE(OpenVideoScreenDialog(), nullptr);
    PlayCutscene({CString("cut2"), CString("cut1")}, 0);
    // Of the two names asked for, only cut2 waits in the queue; cut1 is the video already showing.
    ASSERT_EQ(VideoScreenQueue().size(), 1u);
    EXPECT_STREQ(VideoScreenQueue()[0].c_str(), "cut2");

    PlayTo(1.2);
    Frame(); // the control sees the end and tells the screen
    ASSERT_NE(OpenVideoScreenDialog(), nullptr);
    EXPECT_TRUE(VideoScreenQueue().empty());
    // The queued name has moved to the end of the screen's own list, so the same dialog goes on
    // with index 1.
    ASSERT_EQ(VideoScreenNames().size(), 2u);
    EXPECT_STREQ(VideoScreenNames()[1].c_str(), "cut2");
    EXPECT_EQ(VideoScreenCurrent(), 1);
    EXPECT_TRUE(VideoScreenState() & kVideoPlaying);

    // More than a second beyond 1.2, so the second clip is over whether the output counts on from
    // the first or starts again at zero.
    PlayTo(2.5);
    Frame();
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr) << "the one-video screen closes after the last video";
}

TEST_F(VideoScreenTest, TheScreenPausesTheGameAndTheMusicUntilItCloses)
{
    PlayCutscene({CString("cut1")}, 0);
    CDialog* screen = OpenVideoScreenDialog();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(IsGamePaused(), 1u);
    EXPECT_EQ(IsMusicEnabled(), 0);
    EXPECT_EQ(DispatchKeyDown(27, 0), 1);
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(IsMusicEnabled(), 1);
    EXPECT_FALSE(VideoScreenState() & (kVideoOpen | kVideoPlaying));

    // What was off before stays off.
    SetGamePaused(1);
    SoundPlayMusic(0);
    PlayCutscene({CString("cut1")}, 0);
    ASSERT_NE(OpenVideoScreenDialog(), nullptr);
    OpenVideoScreenDialog()->SendMessage(kMsgLButtonUp, 0, 0); // a click ends the one-video form
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_EQ(IsGamePaused(), 1u);
    EXPECT_EQ(IsMusicEnabled(), 0);
}

TEST_F(VideoScreenTest, MissingVideosAndNetworkGamesOpenNothing)
{
    PlayCutscene({CString("nothing")}, 0);
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr) << "the one-video form closes at once";
    // The screen that closed at once has also left the game unpaused.
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(PlayMissionCutscene("nothing"), 0);
    EXPECT_TRUE(PlayerProfile.seenVideos.empty());

    // cut1 is mounted, so here it is the game mode and not a missing file that keeps the screen
    // shut.
    GetSessionTables().gameMode = 2;
    PlayCutscene({CString("cut1")}, 0);
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_EQ(PlaySideIntro(nullptr), 0);

    // The side intro needs its side's video: side 2's is not there.
    GetSessionTables().gameMode = 4;
    // The side is held in bits 13 to 15, the top three bits of the screen code in bits 8 to 15.
    // The mask 0xE000 clears just those three, and 2u << 13 gives 0x4000 for side 2.
    InterfaceFlags = (InterfaceFlags & ~0xE000u) | 2u << 13;
    EXPECT_EQ(PlaySideIntro(nullptr), 0);
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_EQ(FrontEndScreenCode(), 0) << "the front end shows its main menu again";
}

TEST_F(VideoScreenTest, TheSideIntroPlaysItsSidesVideoAndTellsItsOwnerAtTheEnd)
{
    auto* owner = new CDialog;
    ASSERT_EQ(owner->Create(0x10000001, UiRect{0, 0, 100, 100}, nullptr), 1);
    ASSERT_EQ(owner->Run(RecordingProc, 0, 0, 0), 1);
    // Drops what the owner received while it was created and run, so a command found later was
    // sent after this point.
    RecordedMessages.clear();
    InterfaceFlags = (InterfaceFlags & ~0xE000u) | 3u << 13;
    ASSERT_EQ(PlaySideIntro(owner), 1);
    ASSERT_EQ(VideoScreenNames().size(), 1u);
    EXPECT_STREQ(VideoScreenNames()[0].c_str(), "VideoSEL");
    EXPECT_TRUE(VideoScreenState() & kVideoSideIntro);
    // Past the end of the clip; as with the queue, a second frame follows so that the screen
    // learns of the end.
    PlayTo(1.2);
    Frame();
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_FALSE(VideoScreenState() & (kVideoSideIntro | kVideoNotifyDue));
    EXPECT_NE(std::find(RecordedMessages.begin(), RecordedMessages.end(), RecordedMessage{owner, kMsgCommand, 0, 0}),
              RecordedMessages.end());
    EXPECT_FALSE(owner->IsOpen()) << "the owner is ended with the screen";
    // Released only now, because the checks above still use the pointer after the screen has ended
    // the dialog.
    owner->Release();
}

TEST_F(VideoScreenTest, TheListFormPlaysStopsAndGoesBackToTheFrontEndScreen)
{
    GetSessionTables().gameMode = 4;
    AddSeenVideo("cut1");
    AddSeenVideo("cut2");
    // The 7 is the front-end screen to return to; it is checked again after the close at the end
    // of the test.
    OpenVideoScreen(7, nullptr);
    CDialog* screen = OpenVideoScreenDialog();
    ASSERT_NE(screen, nullptr);
    // Unlike the one-video form, the list form opens without playing and waits for the Play
    // command.
    EXPECT_FALSE(VideoScreenState() & (kVideoOneVideo | kVideoPlaying));
    auto* list = dynamic_cast<CListBox*>(screen->GetItem(kVideoItemList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    CString second;
    list->GetItemText(1, second);
    // The list shows the translated text and not the bare video name; in these tests that is the
    // key with "translate" before it, as on the close button below.
    EXPECT_STREQ(second.c_str(), "translatecut2");
    EXPECT_EQ(list->GetCurSel(), 0);
    ASSERT_NE(screen->GetItem(kVideoItemClose), nullptr);
    EXPECT_STREQ(screen->GetItem(kVideoItemClose)->GetText(), "translateCloseVideo");
    // The video area stands at the front end's place.
    EXPECT_EQ(screen->GetItem(kVideoItemControl)->GetRect().left, 90);
    EXPECT_EQ(screen->GetItem(kVideoItemControl)->GetRect().top, 40);

    list->SetCurSel(1);
    screen->SendMessage(kMsgCommand, kVideoItemPlay, 0);
    EXPECT_EQ(VideoScreenCurrent(), 1);
    EXPECT_TRUE(VideoScreenState() & kVideoPlaying);
    screen->SendMessage(kMsgCommand, kVideoItemStop, 0);
    // Stopping sets the current video back to -1 but leaves the dialog open, so another line can
    // be played.
    EXPECT_EQ(VideoScreenCurrent(), -1);
    EXPECT_FALSE(VideoScreenState() & kVideoPlaying);
    // With no line selected nothing plays.
    list->SetCurSel(-1);
    EXPECT_EQ(PlaySelectedVideo(screen), 0);
    EXPECT_FALSE(VideoScreenState() & kVideoPlaying);

    screen->SendMessage(kMsgCommand, kVideoItemClose, 0);
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_EQ(FrontEndScreenCode(), 7) << "the front end goes back to the screen it came from";
}

TEST_F(VideoScreenTest, ShowPosWritesThePositionIntoItsText)
{
    // The console answers true once it has printed the command's line, so it needs an output.
    static std::string said;
    TheConsole().SetOutput([](const char* text) { said += text; });
    ASSERT_TRUE(TheConsole().Execute("Video.ShowPos 1")) << said;
    EXPECT_TRUE(VideoScreenState() & kVideoShowPos);
    PlayCutscene({CString("cut1")}, 0);
    ASSERT_NE(OpenVideoScreenDialog(), nullptr);
    PlayTo(0.5);
    CControl* position = OpenVideoScreenDialog()->GetItem(kVideoItemPosition);
    ASSERT_NE(position, nullptr);
    // atof gives 0 for text that is no number, so a value near 0.5 also proves that the control
    // holds a readable position.
    EXPECT_NEAR(std::atof(position->GetText()), 0.5, 0.05);
    ASSERT_TRUE(TheConsole().Execute("Video.ShowPos 0"));
    EXPECT_FALSE(VideoScreenState() & kVideoShowPos);
}

} // namespace

namespace video_screen_test {

// Screen 8 of a race is the side's intro: a race menu's button leads to it only when the side's video exists;
// the video screen then runs as the front end's screen window, and its end brings back that race's main menu.
TEST_F(VideoScreenTest, TheFrontEndsScreenEightPlaysTheSidesIntroAndReturnsToTheRacesMainMenu)
{
    GetSessionTables().gameMode = 4;
    // A screen code holds the side in its upper three bits and the screen in its lower five: 0x42
    // is side 2, screen 2, because 2 * 32 + 2 = 66.
    ShowFrontEndScreen(0x42);
    ASSERT_EQ(FrontEndScreenCode(), 0x42);
    CDialog* menu = InterfaceData().windows[kWinMenu];
    ASSERT_NE(menu, nullptr);
    // The button's command is the code of the screen it leads to: 0x48 is side 2, screen 8.
    menu->SendMessage(kMsgCommand, 0x48, 0);
    EXPECT_EQ(FrontEndScreenCode(), 0x42) << "the second side has no intro video: its button does nothing";
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);

    ShowFrontEndScreen(0x62);
    // The window is fetched again, since menu was read before the front end changed its screen.
    InterfaceData().windows[kWinMenu]->SendMessage(kMsgCommand, 0x68, 0);
    ASSERT_EQ(FrontEndScreenCode(), 0x68);
    CDialog* screen = OpenVideoScreenDialog();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(InterfaceData().windows[kWinScreen], screen) << "the front end's screen window";
    ASSERT_EQ(VideoScreenNames().size(), 1u);
    EXPECT_STREQ(VideoScreenNames()[0].c_str(), "VideoSEL");
    EXPECT_TRUE(VideoScreenState() & kVideoPlaying);
    PlayTo(1.2);
    Frame();
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    // 0x68 without its lower five bits is 0x60: the side stays 3 and the screen becomes 0.
    EXPECT_EQ(FrontEndScreenCode(), 0x60) << "the third side's main menu";
}

} // namespace video_screen_test
