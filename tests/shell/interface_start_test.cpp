// A game started with the in-game interface object alive: the start gives views and a current camera on the
// mission's world, so that the frame routine draws the ground; a saved game brings the camera, the window
// switches and the list window's pages of the selected factory back.
#include "buildings/building.h"
#include "fixtures/level_fixture.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "panels/list_window.h"
#include "players/player.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/game_start.h"
#include "shell/mission_file.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace interface_start_test {

// Each test begins with a saved 64 by 64 mission, an empty session, the no-game mode and a live
// interface object, and then starts the game itself from `settings`. The interface object has to
// exist before StartMultiplayerGame runs, because the tests check the views and the bar which that
// start leaves behind.
class InterfaceStart : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        const plat::Guid level = WriteLevel("Arena", 64, 64, 2);
        auto* made = new CWorld;
        ASSERT_EQ(LoadTestLevel(*made, level, 0, 0), 1);
        ASSERT_EQ(AddWorld(made, 0, -1), 1);
        ASSERT_EQ(SaveMission("Arena", TestGuid(0x4D, 2), 0), 1);
        // The world was in the session just to be written out. Emptying the session here means the
        // start has to read the mission from its file and can't find this world still in slot 0.
        EmptySession();
        SetGameMode(kModeNoGame);
        // The GUID must be the one passed to SaveMission above, since the start finds the mission
        // by it.
        SetGameStartMission(settings, TestGuid(0x4D, 2), 15, 0, false, false);
        for (int slot = 0; slot < 16; ++slot)
            SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
        // Slot 0 is filled after the loop, which would otherwise set it back to empty. The result
        // is one player in slot 0 and 15 empty slots.
        SetGameStartSlot(settings, 0, 0, 1, 1, "Me", nullptr);
        // InterfaceFlags is global and the tests switch its bits, so its value is kept before the
        // interface object is made and put back in TearDown.
        savedFlags = InterfaceFlags;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
    }
    void TearDown() override
    {
        // The session goes first, while the interface object still exists. The looks are released
        // after the interface, and just in the test that loaded them.
        EmptySession();
        gameInterface.reset();
        if (looksLoaded)
            ReleaseInterfaceData();
        ResetCameras();
        InterfaceFlags = savedFlags;
        SavedGameTest::TearDown();
    }

    GameStartSettings settings;
    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
    bool looksLoaded = false;
};

TEST_F(InterfaceStart, ASkirmishStartGivesACurrentCameraOnTheMissionsWorld)
{
    ASSERT_EQ(CurrentCameraIndex, -1);
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
    EXPECT_EQ(CurrentCameraIndex, 0);
    EXPECT_EQ(CamerasEnabled, 1);
    ASSERT_GT(CameraEntryTable.GetSize(), 0);
    EXPECT_EQ(CameraEntryTable[0].active, 1);
    // 640 is the width given to SetScreenSize in SetUp, so the first camera reaches the right edge
    // of the screen.
    EXPECT_EQ(CameraEntryTable[0].right, 640);
    const CameraState* state = GetViewCameraState(0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->worldIndex, 0);
    EXPECT_EQ(GetActiveViewPane(), 0);
    // Starting from -1 shows that the call really wrote world 0 into `shown`.
    int32_t shown = -1;
    EXPECT_TRUE(GetViewPaneWorldIndex(0, shown));
    EXPECT_EQ(shown, 0);
    EXPECT_NE(CGameInterface::GetWindow(0), nullptr) << "the bar is built";

    SetGameMode(kModeNoGame);
    EXPECT_EQ(CurrentCameraIndex, -1) << "the front-end has no views";
}

TEST_F(InterfaceStart, ASavedGameBringsTheCameraAndTheWindowSwitchesBack)
{
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
    // The two offsets differ, so a swap of x and y would be noticed, and the saved position can't
    // be mistaken for the one a fresh start gives.
    const float x = GetViewCameraState(0)->x - 9, y = GetViewCameraState(0)->y - 7;
    SetCameraPosition(x, y, -1, -1, -1, 0);
    ASSERT_FLOAT_EQ(GetViewCameraState(0)->x, x);
    CGameInterface::ShowMap(1);
    ASSERT_EQ(SaveGame(MakeSaveFileName(21).c_str(), "Views", 0), 1);
    // Camera and map switch are both changed after the save. If the load restored nothing, x would
    // be 20 too large and the map bit would be clear.
    SetCameraPosition(x + 20, y + 20, -1, -1, -1, 0);
    CGameInterface::ShowMap(0);
    ASSERT_EQ(LoadGame(MakeSaveFileName(21).c_str(), 0), 1);
    EXPECT_EQ(CurrentCameraIndex, 0);
    ASSERT_NE(GetViewCameraState(0), nullptr);
    EXPECT_FLOAT_EQ(GetViewCameraState(0)->x, x);
    EXPECT_FLOAT_EQ(GetViewCameraState(0)->y, y);
    EXPECT_NE(InterfaceFlags & kIfMap, 0u);
}

TEST_F(InterfaceStart, ASavedGameWithAFactorySelectedShowsItsProductionPagesAgain)
{
    // The list window's tab control needs looks.
    looksLoaded = LoadPanelLookSet();
    ASSERT_TRUE(looksLoaded);
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
    CPlayer* me = GetSessionTables().players[0];
    CGameView* view = GetSessionTables().gameView;
    ASSERT_NE(me, nullptr);
    ASSERT_NE(view, nullptr);
    view->SelectAndRefresh(Place("Factory", me, 20, 20));
    ASSERT_NE(GetListWindow(), nullptr);
    ASSERT_NE(GetListWindow()->GetTabs(), nullptr);
    ASSERT_EQ(GetListWindow()->GetTabs()->GetCount(), 2) << "land and air";
    ASSERT_NE(InterfaceFlags & kIfListPanel, 0u);
    ASSERT_EQ(SaveGame(MakeSaveFileName(22).c_str(), "Factory", 0), 1);

    ASSERT_EQ(LoadGame(MakeSaveFileName(22).c_str(), 0), 1);
    // The view is read from the session tables again, because `view` and `me` were fetched before
    // the load replaced the session's contents.
    CGameObject* selected = GetSessionTables().gameView->GetFirstSelected();
    ASSERT_NE(selected, nullptr) << "the factory is selected again";
    CListWindow* list = GetListWindow();
    ASSERT_NE(list, nullptr);
    // The rebuilt interface took the list window's pages away after the view had chosen them: an empty grid.
    ASSERT_NE(list->GetTabs(), nullptr) << "the list window shows no pages";
    EXPECT_EQ(list->GetTabs()->GetCount(), 2);
    // The list window must show the very object that is selected after the load, not merely some
    // factory with two pages.
    EXPECT_EQ(CListWindow::ShownFactory(), selected);
    EXPECT_NE(InterfaceFlags & kIfListPanel, 0u);
}

} // namespace interface_start_test
