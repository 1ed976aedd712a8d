// The front end driven through its window procedure over the real dialogs from the program's templates and the
// sample data's look set and backgrounds: the main menu and its version text, the chain of screens, the exit
// question, the slide show, and the screen the front end comes back to after a game.
#include "dialogs/credits_screen.h"
#include "dialogs/save_load_dialog.h"
#include "gameview/music_player.h"
#include "fixtures/child_process.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/level_fixture.h"
#include "foundation/file_system.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "net/net_services.h"
#include "platform/window.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace front_end_test {

const char* const kBackgrounds[] = {"Bkg00", "Bkg01", "Bkg02", "Bkg22", "Bkg42", "Bkg62", "BkgE0", "BkgE1", "BkgE2"};

int32_t CountItems(CDialog* dialog, int32_t id)
{
    int32_t n = 0;
    for (CControl* item : dialog->Items())
        if (item && item->GetId() == id)
            ++n;
    return n;
}

bool QuitPosted()
{
    bool quit = false;
    plat::WindowMessage message;
    while (plat::PeekWindowMessage(message))
        quit = quit || message.kind == plat::MessageKind::Quit;
    return quit;
}

class FrontEnd : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        folder = testing::TempDir() + "vantrel_front_end_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_BINARY_DIR "/tools/datakit", "--only", "interface,frontend,credits", folder}, {},
                           folder + ".log") ||
            datakit.Wait(120000) != 0) {
            made = "datakit failed: " + datakit.Output();
            return;
        }
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        for (const char* file : {"Interface\\Standard.int", "Interface\\Standard.dat", "Interface\\Frames.tex",
                                 "Interface\\Cursor.tex", "Interface\\Compass.tex", "Interface\\Interface.int",
                                 "Video\\credits.wd1", "Language\\credits.txt"})
            CFileSystem::Global().MountFile(mount, file);
        for (const char* background : kBackgrounds)
            CFileSystem::Global().MountFile(mount, std::string("Interface\\") + background + ".tex");
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    void SetUp() override
    {
        ASSERT_EQ(made, "");
        savedFlags = InterfaceFlags;
        savedMode = GetSessionTables().gameMode;
        InterfaceFlags = kInterfaceFlagsStart;
        GetSessionTables().gameMode = kModeNoGame;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
        QuitPosted();
    }
    void TearDown() override
    {
        gameInterface.reset();
        ReleaseInterfaceData();
        InterfaceFlags = savedFlags;
        GetSessionTables().gameMode = savedMode;
        QuitPosted();
    }

    // The front end as start-up shows it (the reset to the front end builds the stored screen, the main menu),
    // then the screen of the code.
    void Open(int32_t code)
    {
        InterfaceFlags &= ~kIfScreenCodeMask;
        CGameInterface::Reset(kModeNoGame, 1);
        if (code != 0)
            ShowFrontEndScreen(code);
    }
    static CDialog* Menu() { return InterfaceData().windows[kWinMenu]; }
    static CDialog* Screen() { return InterfaceData().windows[kWinScreen]; }
    // A click on a button of the screen on show.
    static void Press(int32_t command)
    {
        CDialog* target = Screen() ? Screen() : Menu();
        ASSERT_NE(target, nullptr);
        target->SendMessage(kMsgCommand, command, 0);
    }
    static void Frame() { TickWindows(0); }

    static inline std::string folder;
    static inline std::string made;
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
    int32_t savedMode = 0;
};

TEST_F(FrontEnd, TheMainMenuShowsItsButtonsOverItsBackgroundAndTheVersionOnce)
{
    Open(0);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Screen(), nullptr) << "the main menu's buttons join the background window";
    EXPECT_EQ(Menu()->GetRect(), (UiRect{0, 0, 640, 480}));
    for (int32_t id : {2, 161, 263, 266})
        EXPECT_NE(Menu()->GetItem(id), nullptr) << id;
    ASSERT_EQ(CountItems(Menu(), kVersionItem), 1);
    CControl* version = Menu()->GetItem(kVersionItem);
    EXPECT_EQ(version->GetRect().left, 0);
    EXPECT_EQ(version->GetRect().bottom, 480);
    EXPECT_EQ(std::string(version->GetText()).rfind("translateVersionPrefix", 0), std::string::npos)
        << "no text for the prefix key: the plain prefix";
    Menu()->SendMessage(kMsgInit, 0, 0);
    EXPECT_EQ(CountItems(Menu(), kVersionItem), 1) << "initialised again, still one";

    Press(2);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(FrontEndScreenCode(), 2);
    EXPECT_EQ(Menu()->GetItem(kVersionItem), nullptr) << "only the main menu shows the version";
    EXPECT_NE(Menu()->GetItem(0x41), nullptr) << "the race choice";
}

TEST_F(FrontEnd, ResultsLeadFromScreenToScreenKeepingTheRace)
{
    const struct
    {
        int32_t from, command, to;
        bool screenWindow; // the new screen has a window of its own (the player screens)
    } cases[] = {
        {0, 2, 2, false},         // the race choice
        {2, 0x41, 0x41, true},    // the second race's player screen
        {0x41, 0, 0x40, false},   // back: the main menu under the race's bits
        {0x40, 2, 0x42, false},   // a result without race bits takes the current ones: the race's menu
        {0x42, 0, 0x40, false},   // back from the race's menu
        {0, 161, 0xA1, true},     // the skirmish player screen
        {0xA1, 0, 0xA0, false},   // back
        {0xE0, 0xE1, 0xE1, false} // the next slide
    };
    for (const auto& c : cases) {
        Open(c.from);
        ASSERT_EQ(FrontEndScreenCode(), c.from);
        Press(c.command);
        EXPECT_EQ(FrontEndScreenCode(), c.to) << c.from << " -> " << c.command;
        EXPECT_NE(Menu(), nullptr);
        EXPECT_EQ(Screen() != nullptr, c.screenWindow) << c.to;
        EXPECT_FALSE(QuitPosted());
    }
}

// Back from the multiplayer or skirmish screens the main menu keeps their bits, and so does its Campaign result:
// the race choice must be there under them too, not an empty screen without a way on.
TEST_F(FrontEnd, CampaignFromTheMainMenuAfterTheNetworkOrSkirmishScreensShowsTheRaceChoice)
{
    for (const int32_t context : {0x80, 0xA0}) {
        Open(context);
        Press(2);
        EXPECT_EQ(FrontEndScreenCode(), context | 2);
        ASSERT_NE(Menu(), nullptr);
        EXPECT_NE(Menu()->GetItem(0x41), nullptr) << std::hex << context << ": the race choice";
        EXPECT_NE(Menu()->GetItem(0), nullptr) << std::hex << context << ": its way back";
    }
}

TEST_F(FrontEnd, ThePlayerScreenRefusesToGoOnWithoutAPlayer)
{
    Open(0xA1);
    ASSERT_NE(Screen(), nullptr);
    Press(163);
    EXPECT_EQ(FrontEndScreenCode(), 0xA1) << "no player chosen or named: the screen stays";
    EXPECT_TRUE(Screen()->IsOpen());
}

TEST_F(FrontEnd, ExitIsAskedOnceAndYesEndsTheProgramOnTheNextFrame)
{
    Open(0);
    GameInterfaceData& d = InterfaceData();
    const size_t windows = TopLevelWindows().size();
    Press(kFrontEndResultExit);
    EXPECT_EQ(TopLevelWindows().size(), windows + 1) << "the question";
    EXPECT_TRUE(Menu()->IsOpen());
    EXPECT_EQ(d.exitAnswer, -1) << "no answer yet";

    d.exitAnswer = 7; // No
    Frame();
    EXPECT_EQ(d.exitAnswer, -1);
    EXPECT_TRUE(Menu()->IsOpen());
    EXPECT_FALSE(QuitPosted());

    d.exitAnswer = 6; // Yes
    Frame();
    EXPECT_EQ(d.exitAnswer, -1);
    EXPECT_TRUE(QuitPosted()) << "the menu ended with 266";
}

TEST_F(FrontEnd, SlidesOfferBackAndNextOnlyWhereTheirBackgroundsAreAndExitLeaves)
{
    const struct
    {
        int32_t code;
        bool back, next;
    } cases[] = {{0xE0, false, true}, {0xE1, true, true}, {0xE2, true, false}};
    for (const auto& c : cases) {
        Open(c.code);
        ASSERT_NE(Menu(), nullptr);
        CControl* exit = Menu()->GetItem(kFrontEndResultLeave);
        ASSERT_NE(exit, nullptr) << c.code;
        EXPECT_EQ(Menu()->GetItem(c.code - 1) != nullptr, c.back) << c.code;
        EXPECT_EQ(Menu()->GetItem(c.code + 1) != nullptr, c.next) << c.code;
        EXPECT_EQ(exit->GetRect().left, int32_t(7 * InterfaceTables.scaleX)) << "at the left margin";
        EXPECT_LT(exit->GetRect().bottom, 480) << "a text line above the bottom edge";
        if (CControl* back = Menu()->GetItem(c.code - 1)) {
            EXPECT_GT(back->GetRect().left, exit->GetRect().right);
        }
        EXPECT_EQ(CountItems(Menu(), -1) - 1, 0) << "no slide text without its key's translation";
    }
    Press(kFrontEndResultLeave);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(FrontEnd, ComingBackFromAGameShowsTheScreenOfWhereTheGameCameFrom)
{
    const struct
    {
        int32_t gameMode;
        int32_t code;
        uint32_t netFlags;
        int32_t expected;
    } cases[] = {
        {kModeEditor, 0x22, 0, 0},                  // leaving the editor: the main menu
        {kModeCampaign, 0x21, 0, 0x22},             // a race's campaign: the race's menu
        {kModeNetwork, 0x85, 0, 0x84},              // a network game: the connection screen
        {kModeNetwork, 0x85, kNetOnlineGame, 0x8C}, // one from the online service: its main screen
        {kModeNetwork, 0x8F, 0, 0x8F},              // a lobby's game comes back to the lobby's code
        {kModeSkirmish, 0xA1, 0, 0xA3},             // a skirmish: its set-up screen
    };
    const uint32_t savedNet = NetSessionFlags.load();
    for (const auto& c : cases) {
        CGameInterface::Reset(c.gameMode, 0);
        InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | uint32_t(c.code) << 8;
        NetSessionFlags = c.netFlags;
        CGameInterface::Reset(kModeNoGame, 0);
        EXPECT_EQ(FrontEndScreenCode(), c.expected) << c.gameMode << " " << c.code;
    }
    NetSessionFlags = savedNet;
}

TEST_F(FrontEnd, TheSkirmishSetUpScreenRunsItsProcedureAndWithoutLevelsGoesBack)
{
    // The interface data alone holds no game type nor level: the set-up screen shows, starts nothing and goes
    // back to the player screen at its first frame.
    Open(0xA3);
    EXPECT_EQ(FrontEndScreenCode(), 0xA3);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_NE(Screen()->GetItem(265), nullptr) << "the set-up screen's start button";
    EXPECT_EQ(GetSessionTables().gameMode, kModeNoGame);
    Frame();
    EXPECT_EQ(FrontEndScreenCode(), 0xA1);
    EXPECT_EQ(GetSessionTables().gameMode, kModeNoGame);
}

TEST_F(FrontEnd, TheLoadScreensOpenTheLoadDialogAndCancelGoesBackToTheMenuBefore)
{
    // The dialog lists and writes its files in the output folder: this process's own, not the working folder.
    UseTestOutputFolder();
    const std::pair<int32_t, int32_t> cases[] = {{35, 34}, {67, 66}, {99, 98}, {164, 163}};
    for (const auto& [code, back] : cases) {
        Open(code);
        auto* dialog = dynamic_cast<CSaveLoadDialog*>(Screen());
        ASSERT_NE(dialog, nullptr) << code;
        EXPECT_EQ(dialog->GetMode(), kLoadMode);
        ASSERT_NE(Menu(), nullptr) << "over the background of the screen";
        CDialog* background = Menu();
        background->AddRef();
        Press(2);
        EXPECT_FALSE(background->IsOpen()) << "the dialog ends the background it holds";
        background->Release();
        EXPECT_EQ(FrontEndScreenCode(), back) << code;
        EXPECT_EQ(dynamic_cast<CSaveLoadDialog*>(Screen()), nullptr);
    }
}

TEST_F(FrontEnd, TheCreditsScrollOverTheirVideoUntilEscapeAndTheMusicIsOnAfter)
{
    Open(0);
    SoundPlayMusic(0);
    Press(153);
    EXPECT_EQ(FrontEndScreenCode(), 153);
    CreditsScreenState& credits = CreditsState();
    ASSERT_NE(credits.dialog, nullptr) << "the credits need their video and text";
    EXPECT_EQ(Screen(), credits.frame);
    EXPECT_NE(credits.dialog->GetItem(kCreditsVideoItem), nullptr);
    ASSERT_TRUE(credits.ready);
    const std::string shown = credits.text.substr(credits.first, credits.end - credits.first);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), credits.rows + 1);
    EXPECT_NE(credits.text.find("<*>Programming"), std::string::npos);

    // Every row height plus one step the part shown moves on by a row; past the end it starts again.
    const size_t rowsInText = size_t(std::count(credits.text.begin(), credits.text.end(), '\n'));
    const int32_t framesPerRow = credits.rowHeight / 2 + 1;
    bool wrapped = false;
    size_t lastFirst = credits.first;
    for (size_t row = 0; row < rowsInText + 2 && !wrapped; ++row) {
        for (int32_t i = 0; i < framesPerRow; ++i)
            credits.dialog->SendMessage(kMsgTimer, 0, 0);
        wrapped = credits.first < lastFirst;
        lastFirst = credits.first;
    }
    EXPECT_TRUE(wrapped) << "the credits start again";
    EXPECT_EQ(credits.first, 0u);

    credits.dialog->SendMessage(kMsgKeyDown, 0, 27);
    EXPECT_EQ(credits.dialog, nullptr);
    EXPECT_EQ(credits.frame, nullptr);
    EXPECT_TRUE(IsMusicEnabled()) << "music on after the credits, though it was off before";
    EXPECT_EQ(FrontEndScreenCode(), 0);
    EXPECT_NE(Menu(), nullptr);
}

TEST(SlidePlacement, TheFirstLineGivesPlaceAndLookOrTheTextIsNoSlideText)
{
    const struct
    {
        const char* text;
        bool placed;
        int32_t x, y, look;
        const char* rest;
    } cases[] = {
        {"40,60,200\nHello", true, 40, 60, 2, "Hello"},     // a look the look set does not have: look 2
        {"40,60,*\nStar", true, 40, 60, 2, "Star"},         // "*": look 2
        {"-5,7,abc\nBad look", true, -5, 7, 2, "Bad look"}, // a bad number: look 2
        {"40,60,2", false, 0, 0, 0, ""},                    // no line end
        {"40;60,2\nx", false, 0, 0, 0, ""},
        {"40,99999,2\nfar", false, 0, 0, 0, ""}, // far off any screen
        {"Plain text\n", false, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        int32_t x = 0, y = 0, look = -1;
        const char* rest = nullptr;
        ASSERT_EQ(ReadSlidePlacement(c.text, x, y, look, rest), c.placed) << c.text;
        if (!c.placed)
            continue;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(look, c.look) << c.text;
        EXPECT_STREQ(rest, c.rest);
    }
}

} // namespace front_end_test
