// The interface's camera views over a session of three worlds: the views a game start makes, showing and
// swapping worlds with their camera positions, full-screen mode, worlds leaving, the compass and the saved
// interface state.
#include "fixtures/interface_views_fixture.h"
#include "fixtures/memory_archive.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/placement_view.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/placement.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace world_switching_test {

using WorldSwitching = InterfaceViewsTest;

// Drives CGameInterface through game starts, world switches, world removal and state loading, and
// checks that its tables stay in step. Each view holds pages indexed by world slot, and a page's
// record is an index into CameraStateTable, so a view keeps a separate camera for each world.
// CameraEntryTable[v].stateIndex has to name the record of the page that view v shows; several
// tests check this again after a switch, swap or removal. The campaign's availableWorlds mask
// limits which worlds can be shown, and InterfaceFlags carries the full-screen memory and the
// screen code.
TEST_F(WorldSwitching, AGameStartMakesThreeViewsWithAPageForEveryWorldAndACurrentCamera)
{
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), 0);
    EXPECT_EQ(CurrentCameraIndex, 0) << "the frame routine draws the ground only with a current camera";
    // Three views times three worlds, one record for each pair.
    EXPECT_EQ(CameraStateTable.GetSize(), 9);
    for (int v = 0; v < 3; ++v) {
        CInterfaceView* view = CGameInterface::GetView(v);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->visible, v == 0 ? 1 : 0) << "the extra views follow bit 7";
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_NE(view->pages[slot], nullptr);
        EXPECT_EQ(view->pages[3], nullptr);
        EXPECT_EQ(CameraEntryTable[v].stateIndex, view->CurrentPage()->record);
    }
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 0);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(2), 0) << "the current world's slot";
    // Centred on its world, on the surface.
    const CameraState& record = *GetCameraState(CGameInterface::GetView(0)->pages[1]->record);
    EXPECT_EQ(record.worldIndex, 1);
    // The centres lie 64 cells apart: 96 here for world 1, and 160 for world 2 in the next test.
    EXPECT_NEAR(record.x, 96, 1);
    EXPECT_EQ(record.tunnelView, 0);
    const UiRect area{0, 0, 640, 480 - 24};
    CInterfaceView* main = CGameInterface::GetView(0);
    EXPECT_EQ((UiRect{main->rect[0], main->rect[1], main->rect[2], main->rect[3]}), area)
        << "with the bar at the bottom and everything hidden the main view is the screen above the bar";
}

TEST_F(WorldSwitching, AViewSwitchedBackToAWorldFindsItsCameraWhereItWasLeft)
{
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[1], 0, 0), 1);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 1);
    ApplyCamera(RecordOf(0), 80, 20, -1, -1, -1);
    // Read back rather than taken as 80 and 20, so the comparison below can be exact even if the
    // camera call adjusts the position.
    const float x = RecordOf(0).x, y = RecordOf(0).y;
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[2], 0, 0), 1);
    // World 2 has its own page in this view, so its camera starts at that world's centre and the
    // one left in world 1 is not touched.
    EXPECT_NEAR(RecordOf(0).x, 160, 1);
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[1], 0, 0), 1);
    EXPECT_EQ(RecordOf(0).x, x);
    EXPECT_EQ(RecordOf(0).y, y);
    EXPECT_EQ(CameraEntryTable[0].stateIndex, CGameInterface::GetView(0)->CurrentPage()->record);
}

TEST_F(WorldSwitching, ShowingAWorldIsRefusedWhenUnavailableAndForcedItAppliesTheLayerAgain)
{
    // The mask has one bit for each world slot: 0x5 allows 0 and 2 and shuts out world 1.
    GetCampaignState().availableWorlds = 0x5;
    EXPECT_EQ(CGameInterface::ShowWorld(worlds[1], 0, 0), 0);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 0) << "nothing changed";
    EXPECT_EQ(CGameInterface::ShowWorld(nullptr, 0, 0), 0);
    EXPECT_EQ(CGameInterface::ShowWorld(worlds[0], 5, 0), 0) << "no view 5";

    // The low byte starts with neither layer's bits. 0x45, 0x2A and 0x90 share no bit and together
    // fill the byte, so each comparison below accounts for all eight bits.
    worlds[0]->worldFlags = (worlds[0]->worldFlags & ~0xFFu) | 0x90u;
    // Set directly in the record, so the world's flags do not match it until a layer is applied.
    RecordOf(0).tunnelView = 1;
    EXPECT_EQ(CGameInterface::ShowWorld(worlds[0], 0, 0), 1);
    EXPECT_EQ(worlds[0]->worldFlags & 0xFFu, 0x90u) << "already shown: nothing is applied";
    // The last argument forces the work even though the world is already shown: 0x90 becomes 0xD5.
    EXPECT_EQ(CGameInterface::ShowWorld(worlds[0], 0, 1), 1);
    EXPECT_EQ(RecordOf(0).tunnelView, 1);
    EXPECT_EQ(worlds[0]->worldFlags & 0xFFu, 0x90u | 0x45u) << "tunnels: 0x45 set, 0x2A clear, 0x10 and 0x80 kept";
    // Its first argument is the opposite of tunnelView: 1 means the surface. The byte goes from
    // 0xD5 to 0xBA, so the tunnel bits are cleared as the surface bits are set.
    EXPECT_EQ(CGameInterface::SetGroundView(1, 0), 1);
    EXPECT_EQ(worlds[0]->worldFlags & 0xFFu, 0x90u | 0x2Au);
    EXPECT_EQ(RecordOf(0).tunnelView, 0);
}

TEST_F(WorldSwitching, SwappingViewsExchangesTheirWorldsWithTheCameraPositions)
{
    // View 2 is still hidden here; a view can be given a world without being visible.
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[2], 2, 0), 1);
    ApplyCamera(RecordOf(0), 20, 30, -1, -1, -1);
    ApplyCamera(RecordOf(2), 150, 40, -1, -1, -1);
    const float x0 = RecordOf(0).x, x2 = RecordOf(2).x;
    CGameInterface::SwapViews(0, 2);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 2);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(2), 0);
    // Each view already has a page for the other's world with a position of its own, so changing
    // the shown page would not be enough: the position has to be carried over.
    EXPECT_EQ(RecordOf(0).x, x2);
    EXPECT_EQ(RecordOf(2).x, x0);
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), 0) << "the current view keeps its index";
    EXPECT_EQ(CameraEntryTable[0].stateIndex, CGameInterface::GetView(0)->CurrentPage()->record);
    CGameInterface::SwapViews(0, 3);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 2) << "views outside 0 to 2 do nothing";
}

TEST_F(WorldSwitching, FullScreenModeRemembersTheCurrentViewOnce)
{
    // Views 1 and 2 have to be visible before the mode starts, so that leaving it can be seen to
    // bring back all three.
    CGameInterface::ShowExtraViews(1);
    CGameInterface::MakeViewCurrent(2);
    ASSERT_EQ(CurrentCameraIndex, 2);
    CGameInterface::SetMode(1);
    // The top two bits hold the remembered view: 3 while it is view 2, and 0 outside full-screen
    // mode.
    EXPECT_EQ(InterfaceFlags >> 30, 3u);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(CGameInterface::GetView(v)->visible, 0);
        EXPECT_EQ(CameraEntryTable[v].active, 0);
    }
    // Another view becomes current inside the mode. If the second call stored it, leaving would
    // return to view 0 instead of 2.
    CGameInterface::MakeViewCurrent(0);
    CGameInterface::SetMode(1);
    EXPECT_EQ(InterfaceFlags >> 30, 3u) << "entering twice keeps the first stored view";
    CGameInterface::SetMode(0);
    EXPECT_EQ(InterfaceFlags >> 30, 0u);
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), 2);
    EXPECT_EQ(CurrentCameraIndex, 2);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(CGameInterface::GetView(v)->visible, 1);
    CGameInterface::SetMode(0);
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), 2) << "leaving twice does nothing";
}

TEST_F(WorldSwitching, AWorldLeavingMovesItsViewsAndRenumbersTheRecordsAfterIt)
{
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[1], 1, 0), 1);
    ApplyCamera(RecordOf(1), 100, 30, -1, -1, -1);
    const float x1 = RecordOf(1).x;
    CGameInterface::RemoveWorld(worlds[0]);
    // The test empties the session's slot itself after RemoveWorld, and from then on it owns the
    // world; it is deleted at the end.
    GetSessionTables().worlds[0] = nullptr;
    EXPECT_EQ(CameraStateTable.GetSize(), 6) << "the removed world's three records are gone";
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 1) << "the first available world";
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(1), 1);
    // The record's index may have changed but its contents may not; a page left with its old index
    // would read another camera or run past the table, which now ends at 5.
    EXPECT_EQ(RecordOf(1).x, x1) << "the records after the removed ones moved down with their pages";
    for (int v = 0; v < 3; ++v) {
        CInterfaceView* view = CGameInterface::GetView(v);
        EXPECT_EQ(view->pages[0], nullptr);
        EXPECT_EQ(CameraEntryTable[v].stateIndex, view->CurrentPage()->record);
        for (CViewPage* page : view->pages) {
            if (page) {
                EXPECT_LT(page->record, 6);
            }
        }
    }
    // World 2 is still in the session but no longer available, so once world 1 goes there is
    // nothing left to show.
    GetCampaignState().availableWorlds = 0x2;
    CGameInterface::RemoveWorld(worlds[1]);
    EXPECT_EQ(CGameInterface::GetView(0), nullptr) << "no other world is available: the views go";
    EXPECT_EQ(CGameInterface::GetCurrentViewIndex(), -1);
    EXPECT_EQ(CameraEntryTable.GetSize(), 0);
    EXPECT_EQ(CurrentCameraIndex, -1);
    delete worlds[0];
}

TEST_F(WorldSwitching, NextWorldStepsToTheNextAvailableWorld)
{
    GetCampaignState().availableWorlds = 0x5;
    CGameInterface::NextWorld();
    // From slot 0 with the mask 0x5 the step passes over 1 to 2; the next one wraps round to 0.
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 2) << "world 1 is not available";
    CGameInterface::NextWorld();
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 0);
    // With a single available world the search ends where it began, and the view stays.
    GetCampaignState().availableWorlds = 0x1;
    CGameInterface::NextWorld();
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 0);
}

TEST_F(WorldSwitching, TheCompassSitsInTheTopRightCornerOfTheView)
{
    // The view is 640 by 456: the square root of the area is 540, a sixth of it 90.
    CGameInterface::PlaceCompass(0);
    // The left edge is 640 - 90 = 550, and the top edge is that of the view.
    EXPECT_EQ(CGameInterface::GetCompassRect(), (UiRect{550, 0, 640, 90}));
    CGameInterface::PlaceCompass(3);
    EXPECT_EQ(CGameInterface::GetCompassRect(), (UiRect{550, 0, 640, 90})) << "other indexes do nothing";
}

TEST_F(WorldSwitching, TheCompassTurnsWithTheCameraToKeepNorthUp)
{
    const UiRect rect{550, 0, 640, 90};
    struct Case
    {
        float heading;
        float topLeft[2]; // where the picture's top left corner goes
        const char* what;
    };
    const float pi = 3.14159265f;
    // The picture turns counterclockwise about its centre (595, 45) by the heading. The top left
    // corner lies at (-45, -45) from there; a quarter turn takes it to (-45, 45), which is (550,
    // 90) on the screen.
    for (const Case& c :
         {Case{0.0f, {550, 0}, "looking north: upright"},
          Case{pi / 2, {550, 90}, "screen right is south: north on the left"},
          Case{pi, {640, 90}, "looking south: upside down"}, Case{3 * pi / 2, {640, 0}, "north on the right"}}) {
        float corners[4][2];
        CGameInterface::CompassCorners(rect, c.heading, corners);
        EXPECT_NEAR(corners[0][0], c.topLeft[0], 0.01) << c.what;
        EXPECT_NEAR(corners[0][1], c.topLeft[1], 0.01) << c.what;
        // The picture keeps its size: opposite corners stay a diagonal apart.
        EXPECT_NEAR(std::hypot(corners[2][0] - corners[0][0], corners[2][1] - corners[0][1]), 90 * std::sqrt(2.0f),
                    0.01)
            << c.what;
    }
}

TEST_F(WorldSwitching, TheGameViewLooksAtACellThroughTheCurrentViewsPage)
{
    // This view is never entered in the session tables; LookAtCell reaches the camera through
    // CGameInterface alone.
    CGameView view;
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[1], 0, 0), 1);
    // The last argument is the layer, 1 for the tunnels. Column 100 belongs to world 1, the world
    // shown by the line before.
    view.LookAtCell(100, 20, 1);
    EXPECT_NEAR(RecordOf(0).x, 100, 1.0);
    EXPECT_NEAR(RecordOf(0).y, 20, 1.0);
    EXPECT_EQ(RecordOf(0).tunnelView, 1) << "the view switched to the tunnels first";
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 1) << "the page of the world shown moved";
    view.LookAtCell(90, 30, 0);
    EXPECT_EQ(RecordOf(0).tunnelView, 0);
    EXPECT_NEAR(RecordOf(0).x, 90, 1.0);
}

// The object model and the placement marks ask which layer the current view shows; a band dragged on the
// surface has to mark the surface's field, or the player sees no frame.
TEST_F(WorldSwitching, TheLayerAskedOfTheGameViewIsTheOneTheCurrentViewShows)
{
    // Clears any explicit layer, so that the answer has to come from the view.
    SetCurrentViewLayer(-1);
    EXPECT_EQ(GetCurrentViewLayer(), 0) << "the surface, though nothing set a layer";
    ASSERT_EQ(CGameInterface::SetGroundView(0, 0), 1);
    EXPECT_EQ(GetCurrentViewLayer(), 1) << "the tunnels";
    // The layer belongs to a view's camera: view 0 stays in the tunnels while view 2 becomes
    // current on the surface.
    CGameInterface::ShowExtraViews(1);
    CGameInterface::MakeViewCurrent(2);
    EXPECT_EQ(GetCurrentViewLayer(), 0) << "another view, on the surface";

    SetInterfaceOptionBit8(false);
    CPlacement& placement = GetGameViewPlacement();
    const CPoint3 from{10, 10, 0}, to{12, 12, 0};
    // The first argument sets the marks (1) or removes them (0). Cell (11, 11) lies inside the
    // band from 10 to 12, and only its surface field may change.
    placement.MarkSelectionRect(1, from, to, 0, 0);
    EXPECT_EQ(CellMark(CellGrid.Get(11, 11), 0), 1) << "the band on the surface";
    EXPECT_EQ(CellMark(CellGrid.Get(11, 11), 1), 0);
    // The cell grid is shared, so the band is taken off again before the placement is destroyed.
    placement.MarkSelectionRect(0, from, to, 0, 0);
    EXPECT_EQ(CellMark(CellGrid.Get(11, 11), 0), 0);
    DestroyGameViewPlacement();
}

TEST_F(WorldSwitching, RecallingAGroupOnAnotherWorldShowsThatWorldAndCentresOnTheGroup)
{
    CPlayer* side = CreatePlayer(0, 1, 0, 1, 0, "Al");
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->GetWorldPlayer(0) && side->GetWorldPlayer(1));
    auto* view = new CGameView;
    GetSessionTables().gameView = view;
    view->SetCurrentPlayer(side->GetWorldPlayer(0));
    CTestUnit* unit = MakeUnit(side->GetWorldPlayer(1));
    // A cell is 256 units wide and 128 is its middle: 100 * 256 + 128 = 25728 lies in column 100,
    // which is in world 1.
    unit->position = CPoint3{100 * 256 + 128, 20 * 256 + 128, 0x800};
    // The group is filled by hand, so recalling it is the only step here that can switch the world
    // or the current player.
    view->groups.SetSize(4);
    view->groups[3].world = 1;
    view->groups[3].members.Add(unit);
    view->SelectGroup(3);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 1) << "the current view shows the group's world";
    EXPECT_EQ(view->GetCurrentPlayer(), side->GetWorldPlayer(1)) << "and the side's part there is current";
    EXPECT_NEAR(RecordOf(0).x, 100, 1.0) << "a switch of worlds centres on the group at once";
    EXPECT_NEAR(RecordOf(0).y, 20, 1.0);
    // The session must not keep a pointer to a deleted view. The unit is released last because the
    // view's group still lists it.
    GetSessionTables().gameView = nullptr;
    delete view;
    unit->Release();
}

TEST_F(WorldSwitching, TheInterfaceStateRoundTripsAndRefusesSlotsOutsideTheTable)
{
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[2], 0, 0), 1);
    ASSERT_EQ(CGameInterface::ShowWorld(worlds[1], 1, 0), 1);
    ApplyCamera(RecordOf(0), 170, 33, -1, -1, -1);
    const float x = RecordOf(0).x;
    InterfaceFlags |= kIfMap | kIfExtraViews;
    MemoryArchive bytes;
    ASSERT_EQ(CGameInterface::SaveState(bytes.Writer()), 1);

    // Builds fresh views on world 0 and drops both flags, so what is found after the load can only
    // have come from the saved bytes.
    CGameInterface::Reset(kModeSkirmish, 0);
    InterfaceFlags &= ~(kIfMap | kIfExtraViews);
    ASSERT_EQ(CGameInterface::GetViewWorldSlot(0), 0);
    CArchive& reader = bytes.Reader();
    ASSERT_EQ(CGameInterface::LoadState(reader), 1);
    EXPECT_EQ(reader.GetState(), kStreamOk);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 2);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(1), 1);
    EXPECT_EQ(RecordOf(0).x, x);
    EXPECT_NE(InterfaceFlags & kIfMap, 0u);
    EXPECT_NE(InterfaceFlags & kIfExtraViews, 0u);
    // A bit that was not set at the save stays clear: loading adds nothing of its own.
    EXPECT_EQ(InterfaceFlags & kIfSidePanel, 0u);

    // A damaged record: slots 7 and -3 must not index the world table.
    const int32_t fields[] = {0, 7, -3, 2, 0x10, 0, 0};
    MemoryArchive damaged;
    CArchive& writer = damaged.Writer();
    for (int32_t v : fields)
        writer.WriteI32(v);
    CArchive& read = damaged.Reader();
    // Bad slots do not make the load fail. It still returns 1, and the views concerned keep the
    // worlds they show.
    EXPECT_EQ(CGameInterface::LoadState(read), 1);
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 2) << "left as it was";
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(1), 1);
}

TEST_F(WorldSwitching, LeavingAGameRewritesTheFrontEndScreenCode)
{
    struct Case
    {
        uint32_t code;
        int32_t previousMode;
        uint32_t network;
        uint32_t expected;
    } cases[] = {
        {0x8F, kModeNetwork, 0, 0x8F},              // a lobby's code stays
        {0x81, kModeNetwork, 0, 0x84},              // multiplayer: screen 4
        {0x81, kModeNetwork, kNetOnlineGame, 0x8C}, // after an online game: 12
        {0xA7, kModeSkirmish, 0, 0xA3},             // skirmish: screen 3
        {0x25, kModeCampaign, 0, 0x22},             // a race campaign: its screen 2
        {0x25, kModeEditor, 0, 0x00},               // leaving the editor: screen 0
        {0x05, kModeCampaign, 0, 0x05},             // no context: unchanged
    };
    for (const Case& c : cases) {
        // The first Reset sets up the mode that is to be left. The code and the network flags are
        // written after it, so that the second Reset finds exactly these values.
        CGameInterface::Reset(c.previousMode, 0);
        NetSessionFlags = c.network;
        // The code occupies the bits from 8 upwards, so 0x8F is stored as 0x8F00 and the other
        // flags are kept.
        InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | c.code << 8;
        CGameInterface::Reset(kModeNoGame, 0);
        EXPECT_EQ((InterfaceFlags & kIfScreenCodeMask) >> 8, c.expected) << std::hex << c.code;
        // Without a game there are no views, and no camera may stay current.
        EXPECT_EQ(CGameInterface::GetView(0), nullptr);
        EXPECT_EQ(CurrentCameraIndex, -1);
        NetSessionFlags = 0;
    }
}

} // namespace world_switching_test
