// The host's network game screen offers the game to those who search as soon as it shows: the session's state
// letter becomes the open one even though the screen does not slide in (no "slide done" ever comes).
#include "fixtures/game_setup_fixture.h"
#include "fixtures/script_fixture.h"
#include "lockstep_machines.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "ui/scheme.h"

namespace net_game_screen_shown_test {

class NetGameScreenShown : public GameSetupTest
{
protected:
    void SetUp() override
    {
        GameSetupTest::SetUp();
        uint8_t bytes[16];
        SetupGuid('N', 2).ToBytes(bytes);
        MountScriptFile("Scripts\\GameTypes\\Versus.eco", bytes, BuildGameTypeModule(0, 1), 14);
        machines = std::make_unique<lockstep_machines::Machines>(2);
    }
    void TearDown() override
    {
        if (host) {
            host->CloseItems();
            host->Release();
        }
        TheGameSetupState().EmptyLists();
        TheGameSetupState().ReleaseGameType();
        machines.reset();
        GameSetupTest::TearDown();
    }
    std::unique_ptr<lockstep_machines::Machines> machines;
    CDialog* host = nullptr;
};

TEST_F(NetGameScreenShown, TheHostsScreenOpensTheGameToSearchersWithoutASlide)
{
    machines->Activate(0);
    host = new CDialog;
    ASSERT_TRUE(host->CreateFromTemplate("DIALOG86", GetInterfaceScheme(kLookDialog)));
    ASSERT_EQ(host->GetDialogState() & kDialogSlides, 0u) << "the fixture must be a screen that does not slide";
    ASSERT_EQ(host->Run(NetGameScreenProc, 0, 0, 0), 1);
    uint8_t name[260] = {};
    ASSERT_GT(NetGetSessionName(name, sizeof name), 0u);
    EXPECT_EQ(name[0], '1') << "the search lists only sessions with the open letter";
    machines->Deactivate();
}

} // namespace net_game_screen_shown_test
