// The end-of-game and choice screens on the sample data, drawn through the OpenGL back end under Xvfb against
// their stored pictures and used by mouse clicks pushed into SDL's queue: the results screen after its count-up,
// whose tabs a click turns; the campaign choice in both of its forms, where a click on a campaign shows its
// description; and the change of unit script, opened by the game view's shortcut command, whose OK gives the
// chosen script to the selected platoons.
#include "dialogs/change_script_dialog.h"
#include "dialogs/results_window.h"
#include "dialogs/select_campaign_dialog.h"
#include "dialogs/statistics_dialog.h"
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "fixtures/selection_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "objects/object_creation.h"
#include "players/world_player.h"
#include "render/renderer_interface.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"
#include "ui_gui/pushed_mouse.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace results_gui_test {

// The sample data of the screens, made once for the program and mounted file by file; empty, or what went wrong.
std::string MakeScreenData()
{
    static std::string made = [] {
        const std::string folder = testing::TempDir() + "vantrel_results_gui_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_BINARY_DIR "/tools/datakit", "--only",
                            "interface,frontend,results screen,campaign choice,unit scripts,language", folder},
                           {}, folder + ".log") ||
            datakit.Wait(120000) != 0)
            return "datakit failed: " + datakit.Output();
        const std::string mount = ProgramPath(folder);
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (!entry.is_regular_file())
                continue;
            std::string name = std::filesystem::relative(entry.path(), folder).string();
            for (char& c : name)
                if (c == '/')
                    c = '\\';
            CFileSystem::Global().MountFile(mount, name);
        }
        return std::string();
    }();
    return made;
}

uint64_t statisticsClock = 0;
uint64_t StatisticsClock()
{
    return statisticsClock;
}

// The screen as the back end draws it, as RGB.
std::vector<uint8_t> DrawScreen()
{
    return golden::ToRgb(OpenGLWindowTest::WindowsPicture());
}

void ExpectScreen(const char* golden)
{
    golden::ExpectMatchesGolden(golden, 640, 480, DrawScreen(), "tests/dialogs_gui/golden");
}

// The sample data's screens on the window, their texts translated, and the player's mouse.
class SampleScreenGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        ASSERT_EQ(MakeScreenData(), "");
        OpenDevice();
        Renderer.SetGamma = nullptr;
        ASSERT_TRUE(LoadLanguages());
        mouse.Start();
    }
    void TearDown() override
    {
        mouse.Stop();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetTranslateHook(DefaultTranslateHook);
        TheTranslationMap().Clear();
        OpenGLWindowTest::TearDown();
    }

    PushedMouse mouse;
};

// The front end of the sample data on the first side's game menu (0x22).
class FrontEndGui : public SampleScreenGui
{
protected:
    void SetUp() override
    {
        SampleScreenGui::SetUp();
        savedFlags = InterfaceFlags;
        savedMode = GetSessionTables().gameMode;
        GetSessionTables().gameMode = kModeNoGame;
        InterfaceFlags = (kInterfaceFlagsStart & ~kIfScreenCodeMask) | 0x22u << 8;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
        CStatisticsDialog::SetClock(StatisticsClock);
        statisticsClock = 1000;
    }
    void TearDown() override
    {
        CStatisticsDialog::SetClock(nullptr);
        GetSessionTables().playerRecords.clear();
        GetSessionTables().recordResult = 0;
        gameInterface.reset();
        InterfaceFlags = savedFlags;
        GetSessionTables().gameMode = savedMode;
        SampleScreenGui::TearDown();
    }

    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
    int32_t savedMode = 0;
};

// A player of the ended game: harvest, what was built, spent and destroyed (units and buildings of the players
// on slots 0, 2 and 4), and units at the first experience levels.
PlayerRecord Player(const char* name, int32_t side, int32_t slot, int32_t colour, int32_t local, int32_t scale)
{
    PlayerRecord record;
    CPlayerCounters& c = record.counters;
    c.playerName = name;
    c.playerRace = side;
    c.playerIndex = slot;
    c.playerColourIndex = colour;
    c.playerIsLocal = local;
    c.Word(CPlayerCounters::kMoneyIncome) = 3000 * scale;
    c.Word(14) = 500 * scale;
    c.Word(CPlayerCounters::kBuildingsPlaced) = 4 * scale;
    c.Word(CPlayerCounters::kUnitsRegistered) = 9 * scale;
    c.Word(CPlayerCounters::kResearchesFinished) = 2 * scale;
    c.Word(CPlayerCounters::kMoneySpent) = 2800 * scale;
    c.Word(5) = 1200 * scale;
    c.Word(6) = 1000 * scale;
    c.Word(8) = 400 * scale;
    c.Word(12) = 200 * scale;
    c.Word(CPlayerCounters::kUnitsRemoved0) = 5 - scale;
    for (int32_t other : {0, 2, 4})
        if (other != slot) {
            c.Word(CPlayerCounters::kUnitsDestroyed + other) = 3 * scale + other;
            c.Word(CPlayerCounters::kBuildingsDestroyed + other) = scale + other / 2;
        }
    for (int32_t level = 0; level < scale + 1; ++level)
        c.Word(CPlayerCounters::kUnitsByLevel + level) = 4 - level;
    for (int32_t i = 0; i < 16; ++i) {
        c.Word(CPlayerCounters::kUnitsDestroyedTotal) += c.Word(CPlayerCounters::kUnitsDestroyed + i);
        c.Word(CPlayerCounters::kBuildingsDestroyedTotal) += c.Word(CPlayerCounters::kBuildingsDestroyed + i);
    }
    c.Word(CPlayerCounters::kScore) = 1000 * scale;
    return record;
}

class ResultsGui : public FrontEndGui
{
protected:
    // A game of three players on two sides that the first side's player ended himself (end value 0); the front end
    // comes back on the results screen.
    CResultsWindow* EndGame()
    {
        SessionTables& session = GetSessionTables();
        session.playerRecords = {Player("Ann", 2, 4, 1, 0, 1), Player("Bob", 1, 0, 0, 1, 3), Player("", 1, 2, 2, 0, 2)};
        session.recordResult = 0;
        CGameInterface::Reset(kModeNoGame, 1);
        return dynamic_cast<CResultsWindow*>(InterfaceData().windows[kWinScreen]);
    }
    // Timer messages until the count-up of the page on show has ended.
    static void CountUp(CResultsWindow* results)
    {
        results->SendMessage(kMsgTimer, 0, 0);
        statisticsClock += 1000000000;
        results->SendMessage(kMsgTimer, 0, 0);
        statisticsClock += 1500000000;
        results->SendMessage(kMsgTimer, 0, 0);
    }
};

TEST_F(ResultsGui, TheCountedUpPagesMatchTheirPicturesAndAClickOnATabTurnsThePage)
{
    CResultsWindow* results = EndGame();
    ASSERT_NE(results, nullptr);
    CStatisticsDialog* summary = results->Page(0);
    ASSERT_NE(summary, nullptr);
    CountUp(results);
    EXPECT_FALSE(summary->IsRunning()) << "the count-up ended after two seconds";
    ExpectScreen("results_summary");

    CTabCtrl* tabs = results->Tabs();
    ASSERT_NE(tabs, nullptr);
    mouse.Click(tabs->GetTab(3)->GetRect());
    ASSERT_EQ(tabs->GetCurSel(), 3) << "the click turned to the units destroyed";
    EXPECT_EQ(summary->Columns()[0].shown[0], 0) << "the page left is reset";
    CStatisticsDialog* units = results->Page(3);
    ASSERT_TRUE(units->IsRunning()) << "the page shown counts up anew";
    EXPECT_EQ(units->Columns()[0].shown[1], 0);
    CountUp(results);
    ExpectScreen("results_units_destroyed");

    mouse.Click(tabs->GetTab(1)->GetRect());
    ASSERT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(units->IsRunning());
    CountUp(results);
    ExpectScreen("results_money");

    // The close button ends the screen and its background; the side's game menu is back.
    CGameMenuWindow* background = results->Background();
    ASSERT_NE(background, nullptr);
    background->AddRef();
    mouse.Click(results->GetItem(CResultsWindow::kCloseId)->GetRect());
    EXPECT_FALSE(background->IsOpen());
    background->Release();
    EXPECT_EQ(InterfaceData().windows[kWinScreen], nullptr);
    EXPECT_NE(InterfaceData().windows[kWinMenu], nullptr);
    EXPECT_EQ(FrontEndScreenCode(), 0x22);
}

class CampaignChoiceGui : public FrontEndGui
{
protected:
    void SetUp() override
    {
        FrontEndGui::SetUp();
        CGameInterface::Reset(kModeNoGame, 1);
    }
    static CSelectCampaignDialog* Choice()
    {
        return dynamic_cast<CSelectCampaignDialog*>(InterfaceData().windows[kWinScreen]);
    }
    static std::string Text(CDialog* dialog, int32_t id)
    {
        CString text;
        dialog->GetItemText(id, text);
        return text.c_str();
    }
};

TEST_F(CampaignChoiceGui, TheSidesCampaignsAreOfferedOverTheirBackgroundAndAClickShowsTheDescription)
{
    ASSERT_EQ(FrontEndMenuResult(257), 1) << "the first side's campaign button";
    CSelectCampaignDialog* choice = Choice();
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->HasDescriptionBox()) << "the campaigns have descriptions";
    auto* list = dynamic_cast<CListBox*>(choice->GetItem(kSelectCampaignList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    ExpectScreen("campaign_choice");

    ASSERT_GE(list->Rows().size(), 2u);
    mouse.Click(list->Rows()[0]->GetRect());
    ASSERT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(Text(choice, kSelectCampaignDescription),
              "Hold the outpost in the middle of\nthe valley against the three\nwarlords of its corners.");
    ExpectScreen("campaign_choice_described");
    mouse.Click(list->Rows()[1]->GetRect());
    ASSERT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(Text(choice, kSelectCampaignDescription),
              "Lead the first column across the\nfrontier and found a base in the\nopen land beyond it.")
        << "each campaign has its own description";

    // Closed without a choice (the list lost its selection): the main menu.
    list->SetCurSel(-1);
    mouse.Click(choice->GetItem(1)->GetRect());
    EXPECT_TRUE(choice->IsOpen()) << "OK without a campaign chosen does nothing";
    choice->AddRef();
    choice->EndDialog(-1);
    EXPECT_TRUE(choice->ChosenName().IsEmpty());
    EXPECT_EQ(FrontEndScreenCode(), 0);
    choice->Release();
}

TEST_F(CampaignChoiceGui, WithoutDescriptionsTheSmallerTemplateIsShown)
{
    auto* background = new CGameMenuWindow;
    ASSERT_EQ(background->Create(UiRect{0, 0, 640, 480}, 0x25, 0x22, 0), 1);
    CSelectCampaignDialog* choice = CSelectCampaignDialog::Open(
        {"AUR\\TutorialAUR", "AUR\\TutorialAUR2"}, {"First steps", "Building a base"}, {"", ""}, 0, background);
    background->Release();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->HasDescriptionBox());
    EXPECT_EQ(Text(choice, kSelectCampaignTitle), "Choose a tutorial");
    ExpectScreen("campaign_choice_small");
    choice->EndDialog(-1);
    choice->Release();
}

// The selection suites' session, driven from a window suite.
class ScriptedSession : public SelectionTest
{
public:
    void Begin() { SetUp(); }
    void End() { TearDown(); }
    void TestBody() override {}
    CGameView* View() const { return view; }
    CWorldPlayer* Own() const { return firstPart; }
    CWorldPlayer* Other() const { return secondPart; }
};

class ChangeScriptGui : public SampleScreenGui
{
protected:
    void SetUp() override
    {
        SampleScreenGui::SetUp();
        session.Begin();
        ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);
    }
    void TearDown() override
    {
        // The game view holds the dialog it opened and lets it go with itself.
        if (CDialog* open = session.View()->activeDialog)
            open->EndDialog(-1);
        for (CPlatoon* p : platoons)
            p->Release();
        session.End();
        SampleScreenGui::TearDown();
    }
    // The script of that file, by the identity the file system found in it.
    static ScriptIdentity IdentityOf(const std::string& file)
    {
        CFileEntry entry;
        ScriptIdentity identity{};
        if (!CFileSystem::Global().FindFile("Scripts\\Units\\" + file + ".eco", entry) || !entry.guid) {
            ADD_FAILURE() << "no unit script " << file;
            return identity;
        }
        entry.guid->ToBytes(identity.data());
        return identity;
    }
    // A platoon on the map running the script, selected (an own one unless another part is given).
    CPlatoon* SelectPlatoon(const ScriptIdentity& script, CWorldPlayer* owner = nullptr)
    {
        auto* p = new CPlatoon;
        p->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        p->SetPlayer(owner ? owner : session.Own());
        p->SetScriptByGuid(script.data());
        platoons.push_back(p);
        session.View()->GetCurrentSelection().Add(p);
        return p;
    }
    static ScriptIdentity Running(const CPlatoon* p)
    {
        ScriptIdentity identity;
        p->GetScriptGuid(identity.data());
        return identity;
    }

    // The game view's shortcut command for the dialog; the dialog it opened, or none.
    CChangeScriptDialog* OpenByShortcut()
    {
        if (session.View()->ExecuteCommand(124, 1, 0) != 1)
            return nullptr;
        return dynamic_cast<CChangeScriptDialog*>(session.View()->activeDialog);
    }

    ScriptedSession session;
    std::vector<CPlatoon*> platoons;
};

TEST_F(ChangeScriptGui, TheSampleScriptsAreOfferedAndOkGivesAnotherOneToTheSelectedPlatoons)
{
    const ScriptIdentity first = IdentityOf("Platoon0"), second = IdentityOf("Platoon1");
    ASSERT_NE(first, second);
    // Another side's platoon takes no script from this side.
    SelectPlatoon(first, session.Other());
    EXPECT_EQ(OpenByShortcut(), nullptr);
    session.View()->GetCurrentSelection().SetSize(0);

    CPlatoon* a = SelectPlatoon(first);
    CPlatoon* b = SelectPlatoon(first);
    ASSERT_EQ(Running(a), first);
    CChangeScriptDialog* dialog = OpenByShortcut();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(session.View()->ExecuteCommand(124, 1, 0), 0) << "one dialog at a time";
    auto* list = dynamic_cast<CListBox*>(dialog->GetItem(kChangeScriptList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2) << "the two platoon scripts, each once";
    ASSERT_EQ(dialog->Identities().size(), 2u);
    const int32_t running = dialog->Identities()[0] == first ? 0 : 1;
    EXPECT_EQ(dialog->InitialIndex(), running) << "both run the same script: it is preselected";
    EXPECT_EQ(list->GetCurSel(), running);
    ExpectScreen("change_script");

    // OK on the script they all run already changes nothing.
    mouse.Click(dialog->GetItem(1)->GetRect());
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(session.Own()->orderQueue.empty()) << "no order for the script they run";
    dialog = OpenByShortcut();
    ASSERT_NE(dialog, nullptr);
    list = dynamic_cast<CListBox*>(dialog->GetItem(kChangeScriptList));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->Rows().size(), 2u);
    mouse.Click(list->Rows()[size_t(1 - running)]->GetRect());
    ASSERT_EQ(list->GetCurSel(), 1 - running);
    mouse.Click(dialog->GetItem(1)->GetRect());
    EXPECT_FALSE(dialog->IsOpen()) << "OK ends the dialog";
    ASSERT_EQ(session.Own()->orderQueue.size(), 1u);
    ASSERT_NE(session.Own()->orderQueue[0].order, nullptr);
    EXPECT_EQ(session.Own()->orderQueue[0].order->code, 291);
    // The game's next tick runs the side's orders.
    session.Own()->RunOrderQueue();
    EXPECT_EQ(Running(a), second);
    EXPECT_EQ(Running(b), second);
}

} // namespace results_gui_test
