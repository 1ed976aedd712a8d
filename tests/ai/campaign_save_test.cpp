// The first mission of the sample campaign saved and loaded back with the in-game interface alive: the campaign
// offers no world to switch to, and still the loaded side is the one the scene draws for, on the saved world.
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "scene/camera/camera_view.h"
#include "shell/campaign_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/interface_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace campaign_save_test {

class CampaignSave : public SampleWorldTest
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,scripts,campaign choice,computer-player scripts,unit scripts,meshes,"
               "race models";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Scripts/Campaigns/AUR/CampaignAUR.eco",
                                          "Scripts/Campaigns/OutpostMission.eco"};
        AddScriptAndMeshFiles(data, names);
        return names;
    }
    void SetUp() override
    {
        SampleWorldTest::SetUp();
        savedFlags = InterfaceFlags;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
    }
    void TearDown() override
    {
        EmptySession();
        gameInterface.reset();
        ResetCameras();
        InterfaceFlags = savedFlags;
        SampleWorldTest::TearDown();
    }

    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
};

// A campaign starts with no world that may be shown; the sample campaign offers its mission's world before the
// mission opens, so that the briefing, the camera natives and the view's world switches may show it.
TEST_F(CampaignSave, TheSampleCampaignOffersItsMissionsWorldBeforeTheFirstTick)
{
    ASSERT_EQ(StartCampaign("AUR\\CampaignAUR"), 1);
    CWorld* world = GetSessionTables().worlds[0];
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(GetAvailableWorlds(), 1u) << "its one world, and no other";
    EXPECT_EQ(CGameInterface::ShowWorld(world, 0, 1), 1) << "a script's camera or a world switch may show it";
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 0);
    EXPECT_EQ(GetGameViewCurrentPlayer(), GetSessionTables().players[0]->GetWorldPlayer(0)) << "the person's side";
}

TEST_F(CampaignSave, ALoadedMissionShowsTheSavedSideOnItsWorld)
{
    ASSERT_EQ(StartCampaign("AUR\\CampaignAUR"), 1);
    Step(5);
    // A campaign that offers no world to switch to: the load must not need one to draw the loaded side.
    GetCampaignState().availableWorlds = 0;
    CWorldPlayer* shown = GetSessionTables().gameView->GetCurrentPlayer();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(GetGameViewCurrentPlayer(), shown);
    // The play's hash: the saved form also holds what the interface's rebuild after a load sets anew.
    const uint64_t play = HashPlayState();
    ASSERT_EQ(SaveGame(MakeSaveFileName(41).c_str(), "Outpost", 0), 1);
    Step(5);
    ASSERT_NE(HashPlayState(), play);

    ASSERT_EQ(LoadGame(MakeSaveFileName(41).c_str(), 0), 1);
    EXPECT_EQ(HashPlayState(), play) << "the load brings the mission back as it was saved";
    CGameView* view = GetSessionTables().gameView;
    ASSERT_NE(view, nullptr);
    CWorldPlayer* loaded = view->GetCurrentPlayer();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetGameViewCurrentPlayer(), loaded) << "the scene draws for the loaded side";
    EXPECT_EQ(loaded->GetWorld(), GetSessionTables().worlds[0]);
    EXPECT_EQ(GetSessionTables().currentWorld, GetSessionTables().worlds[0]);
    EXPECT_EQ(loaded->GetOwner(), GetSessionTables().players[0]) << "the person's side";
    EXPECT_EQ(CGameInterface::GetViewWorldSlot(0), 0) << "the first view shows the saved world";
}

} // namespace campaign_save_test

#endif
