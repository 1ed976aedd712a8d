// Options chosen in the options dialog and taken with OK, met in the running game: the clock or the temperature on
// the message window, the designer's and the refit's pause, the side-colour lights on their textures, the shape of
// the selection band, the hover tool-tip over buildings, the video screen's size and subtitles, and the turn length
// of a network game, which travels to every machine as an order.
#include "designer/full_screen_dialog.h"
#include "dialogs/game_settings.h"
#include "dialogs/live_settings_guard.h"
#include "dialogs/options_dialog.h"
#include "dialogs/full_screen_flag.h"
#include "fixtures/game_dialog_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/interface_calls.h"
#include "gameview/input.h"
#include "gameview/placement_view.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "scene/texture/texture.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "sound/video_screen.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scroll_bar.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace options_in_game_test {

class OptionsInGame : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_EQ(LoadGameDialogInterface("Game"), "");
        InterfaceTables.screenWidth = 640;
        InterfaceTables.screenHeight = 480;
        GetSessionTables().gameMode = kModeSkirmish;
        NetResetSession();
        ResetInterfaceTexts();
    }
    void TearDown() override
    {
        if (view->activeDialog && view->activeDialog->IsOpen())
            view->activeDialog->EndDialog(-1);
        if (CDialog* screen = OpenVideoScreenDialog())
            screen->EndDialog(-1);
        SetGamePaused(0);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        FullScreenDialogOpen = 0;
        NetSessionFlags = 0;
        NetResetSession();
        SelectionTest::TearDown();
    }

    // Opens the options dialog, lets `choose` set its pages and presses OK.
    template <typename Choose> void ChooseAndOk(Choose choose)
    {
        COptionsDialog::Show();
        ASSERT_NE(OptionsState().dialog, nullptr);
        choose();
        OptionsState().dialog->SendMessage(kMsgCommand, 1, 0);
        ASSERT_EQ(OptionsState().dialog, nullptr) << "OK ended the dialog";
    }
    static CButton* Button(int32_t page, int32_t id)
    {
        return dynamic_cast<CButton*>(OptionsPage(page)->GetItem(id));
    }
    static void Check(int32_t page, int32_t id, bool on)
    {
        CButton* box = Button(page, id);
        ASSERT_NE(box, nullptr) << id;
        box->SetCheck(on ? 1 : 0);
    }
    // One button of a group of radio buttons.
    static void Radio(int32_t page, std::initializer_list<int32_t> group, int32_t chosen)
    {
        for (int32_t id : group)
            Check(page, id, id == chosen);
    }
    // The view's ticks, as the game runs them, until the message window's 16-tick update came.
    void Ticks(int32_t n = 16)
    {
        for (int32_t i = 0; i < n; ++i)
            view->Tick(0);
    }
    // A band dragged over the ground from one cell to another with the camera turned an eighth of a turn.
    std::vector<CRefPersistentObject*> Band(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        CurrentCamera.headingByte = 32;
        ReleaseHoveredObject();
        view->RemoveFromSelection(nullptr);
        SetGameViewCursorCell(x0, y0);
        view->OnLButtonDown(0, 0);
        SetGameViewCursorCell(x1, y1);
        view->OnDrag(1, 0, 0, 0, 0);
        view->OnLButtonUp(0, 0);
        CurrentCamera.headingByte = 0;
        std::vector<CRefPersistentObject*> out;
        if (CObjectArray* slot = view->GetSelectionSlot(0))
            for (CRefPersistentObject* entry : *slot)
                out.push_back(entry);
        return out;
    }

    LiveSettingsGuard guard;
};

// The clock never showed: the HUD read switches that only tests set.
TEST_F(OptionsInGame, TheMessageWindowShowsTheClockOrTheTemperatureAsChosen)
{
    TheTranslationMap().Set("translateClockTimeAM", CString("%d:%02d AM"));
    TheTranslationMap().Set("translateTemperatureFormat", CString("%d degrees"));
    world->temperature = 17;
    GetSessionTables().tickCounter = 700; // one in the morning
    ChooseAndOk([] { EXPECT_TRUE(Button(kSelectionPage, 1391)->IsChecked()) << "the clock is the start value"; });
    Ticks();
    EXPECT_EQ(InterfaceMessageControlText(8464), "1:00 AM");

    ChooseAndOk([] { Radio(kSelectionPage, {1390, 1391, 1392}, 1392); });
    Ticks();
    EXPECT_EQ(InterfaceMessageControlText(8464), "17 degrees") << "the item is written again at the next update";

    ChooseAndOk([] { Radio(kSelectionPage, {1390, 1391, 1392}, 1390); });
    Ticks();
    EXPECT_EQ(InterfaceMessageControlText(8464), "") << "neither: the item is emptied";
    for (const char* key : {"translateClockTimeAM", "translateTemperatureFormat"})
        TheTranslationMap().Set(key, CString(key));
}

// The designer and the refit never paused the game, and their pause options started off.
TEST_F(OptionsInGame, TheDesignerAndTheRefitPauseTheGameWhenChosen)
{
    ChooseAndOk([] {
        EXPECT_TRUE(Button(kSelectionPage, 1389)->IsChecked()) << "on from the start";
        EXPECT_TRUE(Button(kSelectionPage, 1050)->IsChecked()) << "on from the start";
        EXPECT_FALSE(Button(kSelectionPage, 1049)->IsChecked()) << "the research dialogs' is off";
    });
    for (const int32_t command : {138, 140}) {
        SCOPED_TRACE(command == 138 ? "designer" : "refit");
        view->ExecuteCommand(command, 1, 1);
        auto* designer = dynamic_cast<CFullScreenDialog*>(view->activeDialog);
        ASSERT_NE(designer, nullptr);
        EXPECT_NE(IsGamePaused(), 0u) << "the game tick waits while the designer is open";
        designer->SendMessage(kMsgKeyUp, 0, 27);
        EXPECT_EQ(IsGamePaused(), 0u);
    }

    ChooseAndOk([] {
        Check(kSelectionPage, 1389, false);
        Check(kSelectionPage, 1050, false);
    });
    for (const int32_t command : {138, 140}) {
        view->ExecuteCommand(command, 1, 1);
        auto* designer = dynamic_cast<CFullScreenDialog*>(view->activeDialog);
        ASSERT_NE(designer, nullptr);
        EXPECT_EQ(IsGamePaused(), 0u) << command << ": the game runs on";
        designer->SendMessage(kMsgKeyUp, 0, 27);
    }
}

// The side-colour lights switched nothing: the two textures take the light level's grey (their flag 0x40).
TEST_F(OptionsInGame, TheSideColourLightsMarkTheirTwoTextures)
{
    CTexture* sideColour = CTexture::Create(32, 32, 1, 0x8888, "Textures\\SideColorB.tex");
    CTexture* leader = CTexture::Create(32, 32, 1, 0x8888, "Textures\\Leader.tex");
    CTexture* other = CTexture::Create(32, 32, 1, 0x8888, "Textures\\SideColor.tex");
    ChooseAndOk([] { Check(kGraphicsPage, 9242, true); });
    EXPECT_NE(sideColour->drawFlags & 0x40, 0u);
    EXPECT_NE(leader->drawFlags & 0x40, 0u);
    EXPECT_EQ(other->drawFlags & 0x40, 0u) << "only those two";
    ChooseAndOk([] {
        EXPECT_TRUE(Button(kGraphicsPage, 9242)->IsChecked()) << "the dialog shows what is on";
        Check(kGraphicsPage, 9242, false);
    });
    EXPECT_EQ(sideColour->drawFlags & 0x40, 0u);
    EXPECT_EQ(leader->drawFlags & 0x40, 0u);
    for (CTexture* texture : {sideColour, leader, other})
        texture->Release();
}

// The selection shape was stored where the band never looked: the isometric band takes the ground under the screen
// rectangle, the square one the rectangle of cells.
TEST_F(OptionsInGame, TheSelectionBandTakesTheShapeChosen)
{
    CTestUnit* onRow = Unit(firstPart, 32, 30);
    CTestUnit* aboveRow = Unit(firstPart, 32, 29);
    ChooseAndOk([] { Radio(kSelectionPage, {9237, 9225}, 9237); });
    std::vector<CRefPersistentObject*> taken = Band(30, 30, 34, 30);
    EXPECT_EQ(taken.size(), 2u) << "the diamond under the turned screen rectangle reaches the row above";
    EXPECT_NE(std::find(taken.begin(), taken.end(), aboveRow), taken.end());
    ChooseAndOk([] { Radio(kSelectionPage, {9237, 9225}, 9225); });
    EXPECT_EQ(Band(30, 30, 34, 30), (std::vector<CRefPersistentObject*>{onRow})) << "the row of cells only";
}

// Switching the building tool-tips off left the view showing them.
TEST_F(OptionsInGame, TheHoverToolTipOverBuildingsFollowsTheOption)
{
    CBuilding* works = Place("Works", firstPart, 40, 40);
    const auto hover = [this, works] {
        view->RemoveHoverTooltip();
        for (int frame = 0; frame < 25; ++frame)
            view->GetObjectCursor(works);
        return view->hoverTip != nullptr;
    };
    ChooseAndOk([] { Check(kSelectionPage, 9241, false); });
    EXPECT_FALSE(hover());
    ChooseAndOk([] { Check(kSelectionPage, 9241, true); });
    EXPECT_TRUE(hover());
    view->RemoveHoverTooltip();
}

// Large videos and subtitles were fixed: the video screen opens at the size chosen and with the subtitles' bit.
TEST_F(OptionsInGame, TheVideoScreenTakesTheSizeAndSubtitlesChosen)
{
    for (const bool large : {true, false}) {
        ChooseAndOk([large] {
            Check(kSoundPage, 1365, large);
            Check(kSoundPage, 1275, large);
        });
        EXPECT_EQ((VideoScreenState() & kVideoSubtitles) != 0, large);
        OpenVideoScreen(-1, nullptr);
        CDialog* screen = OpenVideoScreenDialog();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetItem(kVideoItemControl), nullptr);
        EXPECT_EQ(screen->GetItem(kVideoItemControl)->GetRect().Width(), large ? 384 : 256);
        screen->EndDialog(-1);
    }
}

// A changed turn length of a running network game was dropped: the host's view sends it as an order that every
// machine runs at its turn; a client sends nothing.
TEST_F(OptionsInGame, ANetworkGamesTurnLengthTravelsAsAnOrderFromTheHost)
{
    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen;
    view->allPlayersReady = 1;
    const int32_t ticksPerTurn = NetGetTicksPerTurn();
    const int32_t wanted = ticksPerTurn == 9 ? 10 : 9;
    const auto chooseTurnLength = [wanted] {
        auto* slider = dynamic_cast<CSlider*>(OptionsPage(kNetworkPage)->GetItem(1273));
        ASSERT_NE(slider, nullptr);
        slider->SetPos(wanted);
    };
    ChooseAndOk(chooseTurnLength);
    EXPECT_EQ(NetPendingCommandCount(), 1);
    EXPECT_EQ(view->GetMessage()[12] | view->GetMessage()[13] << 8, 158) << "the turn-length order";
    EXPECT_EQ(NetGetTicksPerTurn(), ticksPerTurn) << "nothing changes before the order's turn";

    NetResetSession();
    NetSessionFlags = kNetGameOpen | kNetClient;
    ChooseAndOk(chooseTurnLength);
    EXPECT_EQ(NetPendingCommandCount(), 0) << "only the host sets the turn length";
    EXPECT_EQ(NetGetTicksPerTurn(), ticksPerTurn);
}

} // namespace options_in_game_test
