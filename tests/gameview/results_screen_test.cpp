// The results screen over the sample data's look set and backgrounds: it shows when a game has ended and the
// front end comes back, lists the players by score, closes with its background by Escape or its close button and
// returns to the stored front-end screen; its tabs restart the count-up; over a game it pauses and resumes.
#include "dialogs/full_screen_flag.h"
#include "dialogs/results_window.h"
#include "dialogs/statistics_dialog.h"
#include "fixtures/child_process.h"
#include "fixtures/interface_fixture.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "platform/file.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_image.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace results_screen_test {

// Drives the results screen through generated sample data, from the end of a game to the return to
// the front end. The suite builds and mounts the data once; each test then gets a fresh game
// interface at 640 by 480 and a clock that the tests move by hand. EndGame puts player records
// into the session tables and resets the interface, which opens the screen; the tests send it
// messages and read the window table, flags and pages back. Those tables, the clock hook, the
// interface flags and the translation map are shared by the whole process, so what a test changes
// there has to be put back.
uint64_t clockNow = 0;
// Handed to the statistics dialog as a plain function, so its time has to live in a global. It
// stands still until a test changes clockNow, which makes the count-up independent of how fast the
// machine runs.
uint64_t TestClock()
{
    return clockNow;
}

PlayerRecord Player(const char* name, int32_t race, int32_t score, int32_t local, int32_t slot)
{
    PlayerRecord record;
    record.counters.playerName = name;
    record.counters.playerRace = race;
    record.counters.playerIsLocal = local;
    record.counters.playerIndex = slot;
    record.counters.Word(CPlayerCounters::kScore) = score;
    // Twice the score, so a page's figures differ from the score but can be worked out: 900 points
    // give 1800 here.
    record.counters.Word(1) = score * 2;
    return record;
}

// The folder and the outcome of making it belong to the suite; the interface and the saved globals
// belong to one test.
class ResultsScreen : public testing::Test
{
protected:
    // Makes the data once for all tests, because starting the tool for each of them would be slow.
    // A failure is kept in made with the tool's output, and SetUp then fails each test with that
    // text.
    static void SetUpTestSuite()
    {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = testing::TempDir() + "vantrel_results_" + std::to_string(::getpid());
        ChildProcess datakit;
        // Wait is reached only when Start succeeded, and an exit code other than 0 counts as a
        // failure too.
        if (!datakit.Start(
                {VANTREL_BINARY_DIR "/tools/datakit", "--only", "interface,frontend,results screen,language", folder},
                {}, folder + ".log") ||
            datakit.Wait(120000) != 0) {
            made = "datakit failed: " + datakit.Output();
            return;
        }
        // The file system is given a drive letter and backslashes, so a folder /tmp/x is mounted
        // as Z:\tmp\x, in the same style as the names of the files below.
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        for (const char* file : {"Interface\\Standard.int", "Interface\\Standard.dat", "Interface\\Frames.tex",
                                 "Interface\\Cursor.tex", "Interface\\Compass.tex", "Interface\\Interface.int",
                                 "Textures\\BannerAURStat.tex", "Textures\\BannerKORStat.tex", "Language\\English.lan"})
            CFileSystem::Global().MountFile(mount, file);
        // The choice of pictures matters: there is no Bkg29 and no Bkg4f, so the fallback test can
        // ask for them and must get a shared picture. Mounting more backgrounds here would change
        // its expected names.
        for (const char* background : {"Bkg00", "Bkg02", "Bkg22", "Bkg09", "Bkg0f", "Bkg2f"})
            CFileSystem::Global().MountFile(mount, std::string("Interface\\") + background + ".tex");
    }
    static void TearDownTestSuite()
    {
        // The overloads with an error code do not throw, so a folder that is missing or cannot be
        // removed does not disturb the end of the suite.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs against data that was not
        // made.
        ASSERT_EQ(made, "");
        savedFlags = InterfaceFlags;
        savedMode = GetSessionTables().gameMode;
        InterfaceFlags = kInterfaceFlagsStart;
        GetSessionTables().gameMode = kModeNoGame;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
        // The clock is a static setting that outlives the test; TearDown has to take it off again
        // or later tests would run on a clock that stands still.
        CStatisticsDialog::SetClock(TestClock);
        clockNow = 1000;
    }
    void TearDown() override
    {
        CStatisticsDialog::SetClock(nullptr);
        GetSessionTables().playerRecords.clear();
        GetSessionTables().recordResult = 0;
        gameInterface.reset();
        ReleaseInterfaceData();
        InterfaceFlags = savedFlags;
        GetSessionTables().gameMode = savedMode;
        // Cleared by hand as well, because a test that stops at a failed assertion may leave its
        // screen open and the flag set.
        FullScreenDialogOpen = 0;
    }

    // A game of three players has ended in a mission of the first side with an end value of 1; the front end
    // comes back from the first side's menu (0x22).
    void EndGame(bool everyMoneyColumn = false, const std::function<void(PlayerRecord&)>& more = nullptr)
    {
        SessionTables& session = GetSessionTables();
        // The order 100, 900, 500 is neither rising nor falling, so the sorted list 900, 500, 100
        // shows that the screen sorted it. The player without a name brings in the default name.
        session.playerRecords = {Player("Ann", 2, 100, 0, 4), Player("Bob", 1, 900, 1, 0), Player("", 1, 500, 0, 2)};
        // Money of every kind: ammunition, gifts and shipments add the money page's optional columns.
        for (PlayerRecord& record : session.playerRecords) {
            // The switch is part of the loop condition, so without it the loop does not run at
            // all. With it word 4 becomes 9000 and the ten words from 5 to 14 become 500 each.
            for (int32_t word = 4; everyMoneyColumn && word <= 14; ++word)
                record.counters.Word(word) = word == 4 ? 9000 : 500;
            // Runs after the other values are set, so a caller may overwrite any of them, and it
            // runs once for each of the three players.
            if (more)
                more(record);
        }
        session.recordResult = 1;
        // The shift binds tighter than the or: the old screen code is cleared and 0x2200 put in
        // its place, and the other flags stay. FrontEndScreenCode has to give 0x22 again once the
        // results are closed.
        InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | 0x22u << 8;
        // The records, the result and the screen code must be in place before this call, since the
        // reset opens the screen from them.
        CGameInterface::Reset(kModeNoGame, 1);
    }
    // Null both when the window slot is empty and when a dialog of another class sits in it, so
    // one check covers both cases.
    static CResultsWindow* Results() { return dynamic_cast<CResultsWindow*>(InterfaceData().windows[kWinScreen]); }
    static CDialog* Menu() { return InterfaceData().windows[kWinMenu]; }
    static bool HasText(CDialog* dialog, const char* text)
    {
        // Compares the whole text of a label, not a part of it; controls that are not labels are
        // passed over.
        for (CControl* item : dialog->Items())
            if (auto* label = dynamic_cast<CStatic*>(item); label && std::string(label->GetText()) == text)
                return true;
        return false;
    }

    // Empty means that the data was made; any other text is the reason why it was not.
    static inline std::string folder;
    static inline std::string made;
    // Built before SetUp runs and, being declared before the game interface, destroyed after it.
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
    int32_t savedMode = 0;
};

TEST_F(ResultsScreen, AnEndedGameShowsThePlayersByScoreAndEscapeReturnsToTheStoredScreen)
{
    EndGame();
    CResultsWindow* results = Results();
    ASSERT_NE(results, nullptr) << "the front end shows the results instead of its menu";
    EXPECT_EQ(results->GetKind(), 20);
    EXPECT_EQ(FullScreenDialogOpen, 1);
    EXPECT_TRUE(GetSessionTables().playerRecords.empty()) << "the screen keeps a copy; the shell's list goes";
    ASSERT_EQ(results->Records().size(), 3u);
    EXPECT_EQ(results->Records()[0].playerName, CString("Bob"));
    // The player without a name and 500 points belongs between Bob with 900 and Ann with 100.
    EXPECT_EQ(results->Records()[1].Word(CPlayerCounters::kScore), 500);
    EXPECT_EQ(results->Records()[2].playerName, CString("Ann"));
    // The player list: names, and the side's default name for a player without one.
    EXPECT_TRUE(HasText(results, "Bob"));
    // No language is loaded in this test, so the key itself appears in place of a name. Tests that
    // do load one must clear the translations afterwards, or this label would depend on the order
    // of the tests.
    EXPECT_TRUE(HasText(results, "translatePlayerNameAUR"));
    ASSERT_NE(results->Tabs(), nullptr);
    EXPECT_EQ(results->Tabs()->GetCount(), 5);
    EXPECT_EQ(results->Tabs()->GetCurSel(), 0);
    ASSERT_NE(results->Background(), nullptr);
    EXPECT_TRUE(results->Background()->IsOpen());
    EXPECT_EQ(results->Background()->GetKind(), 19);

    CGameMenuWindow* background = results->Background();
    // Closing may drop the last reference to either window. The test holds one of its own on both,
    // so that IsOpen can still be asked afterwards, and gives them back at the end.
    background->AddRef();
    results->AddRef();
    // 27 is the code of the Escape key; the screen acts when the key is released.
    EXPECT_EQ(results->SendMessage(kMsgKeyUp, 0, 27), 1);
    EXPECT_FALSE(results->IsOpen());
    EXPECT_FALSE(background->IsOpen()) << "the background goes with the screen";
    EXPECT_EQ(FullScreenDialogOpen, 0);
    EXPECT_EQ(Results(), nullptr);
    ASSERT_NE(Menu(), nullptr) << "the stored screen is back";
    EXPECT_EQ(FrontEndScreenCode(), 0x22);
    EXPECT_EQ(InterfaceFlags & kIfMissionResults, 0u);
    results->Release();
    background->Release();
}

TEST_F(ResultsScreen, TheCloseButtonAndTheEndCloseBothWindowsAndOtherKeysAndCommandsDoNot)
{
    EndGame();
    CResultsWindow* results = Results();
    ASSERT_NE(results, nullptr);
    // The result 1 says that the message was taken, not that it closed anything; the window must
    // still be open after both messages.
    EXPECT_EQ(results->SendMessage(kMsgKeyUp, 0, 'A'), 1);
    EXPECT_EQ(results->SendMessage(kMsgCommand, 1, 0), 1) << "commands of the page are swallowed";
    EXPECT_TRUE(results->IsOpen());
    CGameMenuWindow* background = results->Background();
    background->AddRef();
    // Only the background is held here, so the results pointer must not be used again until it is
    // fetched anew below.
    results->SendMessage(kMsgCommand, CResultsWindow::kCloseId, 0);
    EXPECT_FALSE(background->IsOpen());
    EXPECT_EQ(Results(), nullptr);
    EXPECT_EQ(FrontEndScreenCode(), 0x22);
    background->Release();

    // Ended from outside, the screen takes its background along as well.
    EndGame();
    results = Results();
    ASSERT_NE(results, nullptr);
    background = results->Background();
    background->AddRef();
    // Called directly, without a key or command message, so the background must be closed by the
    // end of the dialog itself and not just by the message handling.
    results->EndDialog(-1);
    EXPECT_FALSE(background->IsOpen());
    EXPECT_EQ(FullScreenDialogOpen, 0);
    EXPECT_EQ(Results(), nullptr);
    EXPECT_EQ(FrontEndScreenCode(), 0x22);
    background->Release();
}

// At 640 by 480 with the sample looks every page, framed, stays in the tab control's area and on the screen,
// and so do the cells of its table.
TEST_F(ResultsScreen, EveryPageAndItsTableStayInsideTheTabControlOnTheScreen)
{
    EndGame();
    CResultsWindow* results = Results();
    ASSERT_NE(results, nullptr);
    const UiRect area = results->Tabs()->GetRect();
    EXPECT_LE(area.right, 640);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CStatisticsDialog* page = results->Page(i);
        ASSERT_NE(page, nullptr);
        const UiRect r = page->GetRect();
        EXPECT_GE(r.left, area.left);
        EXPECT_GE(r.top, area.top);
        EXPECT_LE(r.right, area.right);
        EXPECT_LE(r.bottom, area.bottom);
        // Counted so that a page without any controls fails instead of passing with nothing
        // checked.
        int32_t cells = 0;
        for (const CControl* item : page->Items()) {
            EXPECT_LE(item->GetRect().right, r.right);
            ++cells;
        }
        EXPECT_GT(cells, 0);
    }
    results->SendMessage(kMsgCommand, CResultsWindow::kCloseId, 0);
}

// The headings in the sample language, with every money column shown: a heading's text is centred on its column
// and broken at its width, so a word wider than the column runs into the neighbouring heading at 640 pixels.
TEST_F(ResultsScreen, NoHeadingRunsIntoItsNeighbourInTheSampleLanguage)
{
    // Loaded before the screen opens, so that the pages carry real words; widths measured on the
    // translate keys would say nothing about the sample language.
    ASSERT_TRUE(LoadLanguages());
    EndGame(true);
    CResultsWindow* results = Results();
    ASSERT_NE(results, nullptr);
    CScheme* look = GetInterfaceScheme(2);
    ASSERT_NE(look, nullptr);
    // Widths depend on the font, so the texts are measured with the one that the interface look
    // itself names.
    const CBitmapFont* font = GetInterfaceFont(look->GetState(0)->FontNumber());
    ASSERT_NE(font, nullptr);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CStatisticsDialog* page = results->Page(i);
        ASSERT_NE(page, nullptr);
        // The area the text covers, not the control's rectangle. The right and bottom edges lie
        // just outside it, as the ranges printed on failure show.
        struct Extent
        {
            int32_t left, right, top, bottom;
            std::string text;
        };
        std::vector<Extent> texts;
        for (CControl* item : page->Items()) {
            auto* label = dynamic_cast<CStatic*>(item);
            if (!label || label->GetId() != kStatisticsHeadingId || *label->GetText() == 0)
                continue;
            // A text that still contains the word is a key for which the sample language has no
            // entry.
            EXPECT_EQ(std::string(label->GetText()).find("translate"), std::string::npos) << label->GetText();
            const UiRect r = label->GetRect();
            const int32_t width = LayoutText(label->GetText(), kTextTop | kTextLeft, *font, -1).width;
            const int32_t centre = (r.left + r.right) / 2;
            // The odd pixel goes to the right: a text 31 wide centred on 100 covers 85 up to 116,
            // which is again 31 wide.
            texts.push_back({centre - width / 2, centre + (width + 1) / 2, r.top, r.bottom, label->GetText()});
        }
        // Page 1 holds the money columns and needs at least seven headings. Without this check,
        // columns that failed to appear would leave nothing to collide and the test would pass.
        EXPECT_GE(texts.size(), i == 1 ? 7u : 1u) << "every money column";
        for (size_t a = 0; a < texts.size(); ++a) {
            EXPECT_GE(texts[a].left, page->GetRect().left) << texts[a].text;
            EXPECT_LE(texts[a].right, page->GetRect().right) << texts[a].text;
            // Starting after a compares each pair once and no heading with itself.
            for (size_t b = a + 1; b < texts.size(); ++b) {
                // Headings in different rows may share columns, so both directions have to
                // overlap. Texts that just touch are allowed: [85, 116) and [116, 140) do not
                // overlap, because 116 is not less than 116.
                const bool sameBand = texts[a].top < texts[b].bottom && texts[b].top < texts[a].bottom;
                EXPECT_FALSE(sameBand && texts[a].left < texts[b].right && texts[b].left < texts[a].right)
                    << '"' << texts[a].text << "\" [" << texts[a].left << ", " << texts[a].right << ") and \""
                    << texts[b].text << "\" [" << texts[b].left << ", " << texts[b].right << ")";
            }
        }
    }
    results->SendMessage(kMsgCommand, CResultsWindow::kCloseId, 0);
    // Hook and map belong to the process. Tests that expect untranslated keys would fail after
    // this one if they were left filled.
    SetTranslateHook(DefaultTranslateHook);
    TheTranslationMap().Clear();
}

// A heading draws inside its own control, which cuts what lies beyond: the units page's "Destroyed" lost its "D"
// once the experience columns took their room. With figures of a long game every heading shows whole.
TEST_F(ResultsScreen, EveryHeadingShowsWholeInItsControl)
{
    ASSERT_TRUE(LoadLanguages());
    // Two sizes of game, since the columns share their width according to the figures: one with
    // two digits and one with three.
    for (int32_t most : {38, 250}) {
        SCOPED_TRACE(most);
        EndGame(true, [most](PlayerRecord& record) {
            record.counters.Word(21) = most; // units built
            record.counters.Word(70) = most / 10;
            // Nine levels with falling counts: 38 gives 38, 35 and so on down to 14, and 250 goes
            // down to 226, so the number of digits stays the same across the levels.
            for (int32_t level = 0; level < 9; ++level)
                record.counters.Word(59 + level) = most - 3 * level;
        });
        CResultsWindow* results = Results();
        ASSERT_NE(results, nullptr);
        CScheme* look = GetInterfaceScheme(2);
        ASSERT_NE(look, nullptr);
        const CBitmapFont* font = GetInterfaceFont(look->GetState(0)->FontNumber());
        ASSERT_NE(font, nullptr);
        int32_t headings = 0;
        for (int32_t i = 0; i < 5; ++i) {
            CStatisticsDialog* page = results->Page(i);
            ASSERT_NE(page, nullptr);
            for (CControl* item : page->Items()) {
                auto* label = dynamic_cast<CStatic*>(item);
                if (!label || label->GetId() != kStatisticsHeadingId || *label->GetText() == 0)
                    continue;
                ++headings;
                UiRect area;
                // The client area is what the text is drawn in, so it is the limit here and not
                // the control's outer rectangle.
                label->GetClientRect(area);
                std::string text = label->GetText();
                // Cuts the text at its line breaks, as a heading may have several lines and each
                // must fit. For "A\nB" it takes "A", then "B" with end at 3, and start becomes 4,
                // beyond the size of 3, which ends the loop. Without the limit to the text's size
                // the last line would run on from npos.
                for (size_t start = 0; start <= text.size();) {
                    const size_t end = std::min(text.find('\n', start), text.size());
                    const std::string line = text.substr(start, end - start);
                    EXPECT_LE(LayoutText(line.c_str(), label->GetTextFlags(), *font, -1).width, area.Width())
                        << "page " << i << ": \"" << line << '"';
                    start = end + 1;
                }
            }
        }
        // Guards against a pass in which the id or the class of the headings no longer matches and
        // nothing is measured.
        EXPECT_GT(headings, 20);
        // The screen must be closed before the next size is tried, because EndGame opens a new
        // one.
        results->SendMessage(kMsgCommand, CResultsWindow::kCloseId, 0);
    }
    SetTranslateHook(DefaultTranslateHook);
    TheTranslationMap().Clear();
}

TEST_F(ResultsScreen, AClickOnATabRestartsTheCountUpOfThePageItShows)
{
    EndGame();
    CResultsWindow* results = Results();
    ASSERT_NE(results, nullptr);
    results->SendMessage(kMsgTimer, 0, 0);
    // The clock counts in nanoseconds, so this is one second. The timer message before it gives
    // the count-up its starting point, and the one after it makes the page work out its figures
    // again.
    clockNow += 1000000000;
    results->SendMessage(kMsgTimer, 0, 0);
    CStatisticsDialog* summary = results->Page(0);
    ASSERT_NE(summary, nullptr);
    // Bob leads the list with a score of 900 and therefore 1800 in word 1; half of that is 900.
    EXPECT_EQ(summary->Columns()[0].shown[0], 900) << "half of the largest harvest after one second";
    CTabCtrl* tabs = results->Tabs();
    const UiRect tab = tabs->GetTab(3)->GetRect();
    // A press in the middle of the tab takes the same path as a player's click, so the link from
    // the tab control to the pages is tested too.
    tabs->OnLButtonDown((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2, 0);
    EXPECT_EQ(tabs->GetCurSel(), 3);
    EXPECT_FALSE(summary->IsRunning());
    // The page that is left goes back to zero, so it counts up from the start when it is shown
    // again.
    EXPECT_EQ(summary->Columns()[0].shown[0], 0);
    EXPECT_TRUE(results->Page(3)->IsRunning());
    EXPECT_EQ(results->CurrentPage(), results->Page(3));
    results->SendMessage(kMsgCommand, CResultsWindow::kCloseId, 0);
}

TEST_F(ResultsScreen, TheBackgroundFallsBackToTheSharedPictureAndThenToTheMainMenus)
{
    struct Case
    {
        int32_t side, endValue, number;
    };
    // The first hexadecimal digit is twice the side, and side 0 is treated like side 2. The last
    // digit is F for an end value of 0 and 9 for the others tried, 1, 5 and -1. Side 3 with -1
    // therefore gives 0x69.
    for (const Case& c :
         {Case{1, 1, 0x29}, Case{1, 0, 0x2F}, Case{2, 5, 0x49}, Case{0, 0, 0x4F}, Case{3, -1, 0x69}, Case{3, 0, 0x6F}})
        EXPECT_EQ(CResultsWindow::BackgroundNumber(c.side, c.endValue), c.number) << c.side << " " << c.endValue;
    struct Pick
    {
        int32_t number, alternative;
        const char* name;
    };
    // 0x2F has a picture of its own. 0x29 and 0x4F have none and use the shared one with the same
    // last digit, Bkg09 and Bkg0f. 0x25 has neither and takes its alternative 0x22. 0x35 ends at
    // Bkg00, with no alternative as well as with one that has no picture either.
    for (const Pick& p : {Pick{0x29, -1, "Interface\\Bkg09.tex"}, Pick{0x2F, -1, "Interface\\Bkg2f.tex"},
                          Pick{0x4F, -1, "Interface\\Bkg0f.tex"}, Pick{0x25, 0x22, "Interface\\Bkg22.tex"},
                          Pick{0x35, -1, "Interface\\Bkg00.tex"}, Pick{0x35, 0x34, "Interface\\Bkg00.tex"}})
        EXPECT_EQ(std::string(CGameMenuWindow::ChooseBackground(p.number, p.alternative).c_str()), p.name)
            << std::hex << p.number;
}

// The mean colour of the sample picture the screen would show for a side and an end value.
struct Rgb
{
    long r, g, b;
};
// Asks the screen's own rules for the name, then reads that file straight from the sample folder.
// A problem is recorded as a failure and gives black, as the fatal assertions cannot be used in a
// function that returns a value.
Rgb BackgroundColour(const std::string& folder, int32_t side, int32_t endValue)
{
    std::string name = CGameMenuWindow::ChooseBackground(CResultsWindow::BackgroundNumber(side, endValue), -1).c_str();
    // The chosen name has backslashes, while the folder is read through its real path.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(folder + "/" + name, bytes)) {
        ADD_FAILURE() << name;
        return {};
    }
    void* block = bytes.data();
    int32_t size = int32_t(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    TextureImageArray images;
    int32_t counts[3] = {1, 1, 1};
    if (!ReadTextureStream(images, stream, counts) || images.empty()) {
        ADD_FAILURE() << name << " does not read";
        return {};
    }
    const CTextureImage& image = *images[0];
    const long count = long(image.width) * long(image.height);
    long sum[3] = {};
    // Shifts of 16, 8 and 0 take red, green and blue out of each texel: 0xFF8000 adds 255, 128 and
    // 0.
    for (long i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += long(image.Texels()[i] >> (16 - 8 * c) & 0xFF);
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

// A victory leaves its mission the value 1, a defeat or the player's own end 0: every side's winner sees gold,
// every loser and every player who ended the game deep red.
TEST_F(ResultsScreen, AWinShowsGoldAndALossOrAnEndDeepRedForEverySide)
{
    for (int32_t side = 1; side <= 3; ++side) {
        const Rgb won = BackgroundColour(folder, side, 1);
        // Gold means much red, nearly as much green and little blue. A mean of (200, 150, 40)
        // passes both checks, as 200 is more than 80 and 300 at least 200; a deep red such as
        // (120, 20, 30) fails the second.
        EXPECT_GT(won.r, 2 * won.b) << "won, side " << side;
        EXPECT_GE(2 * won.g, won.r) << "won, side " << side << ": gold, not red";
        const Rgb lost = BackgroundColour(folder, side, 0);
        EXPECT_GE(lost.r, 2 * lost.g) << "lost, side " << side;
        EXPECT_GT(lost.r, lost.b) << "lost, side " << side;
    }
}

TEST_F(ResultsScreen, OverAGameTheScreenPausesItAndClosingResumesIt)
{
    GetSessionTables().gameMode = kModeCampaign;
    // Starts from a running game, so that the pause seen below can come only from the screen.
    SetGamePaused(0);
    GetSessionTables().playerRecords = {Player("Bob", 3, 10, 1, 0)};
    // The test releases this pointer at the end without having added a reference, so Open leaves
    // one with its caller. That also keeps the window valid after Escape has closed it.
    CResultsWindow* results = CResultsWindow::Open(1);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(IsGamePaused(), 1u);
    EXPECT_EQ(FullScreenDialogOpen, 1);
    results->SendMessage(kMsgKeyUp, 0, 27);
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(FullScreenDialogOpen, 0);
    results->Release();
    // TearDown destroys the interface before it restores the saved mode, so the campaign mode is
    // taken off here first.
    GetSessionTables().gameMode = kModeNoGame;
}

} // namespace results_screen_test
