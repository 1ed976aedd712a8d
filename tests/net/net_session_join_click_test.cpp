// Joining from the session screen as a player does it: the row and the Join button are clicked with the mouse,
// which leaves the screen without the focus, and the join must still be followed to its end by the timer.
#include "dialogs/player_profile.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/netplay_fixture.h"
#include "net/setup_controls.h"
#include "platform/temp_folder.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

namespace net_session_join_click_test {

// Clicks through the session screen against a host node in the same process and checks with which
// result the dialog ends. The dialog runs on RecordingProc, which stores the result in EndedWith
// and passes each message on to the screen's own procedure, so the test can watch without changing
// the screen's behaviour. The fixture sets up the globals before the test and puts them back
// afterwards. The test sends the timer messages itself while it waits, first for the host's row
// and then for the end of the join.
int32_t& EndedWith()
{
    // -100 stands for "not ended yet"; the test's last wait compares with it, so it must differ
    // from the results the screen can end with.
    static int32_t result = -100;
    return result;
}

int32_t RecordingProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    if (message == kMsgEnded)
        EndedWith() = lparam;
    return NetSessionScreenProc(dialog, message, wparam, lparam);
}

std::string Encoded(char letter, const std::string& name)
{
    // The letter becomes the first byte and is encoded with the name: '1' and "LanGame" give the
    // eight bytes "1LanGame".
    const std::string bytes = letter + name;
    return NetEncodeName(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class NetSessionJoinClick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        registry = std::make_unique<plat::Registry>(folder / "user.reg", folder / "machine.reg");
        NetSetSettingsRegistry(registry.get());
        session = std::make_unique<CNetSession>();
        session->settings.closeLingerMs = 0;
        NetSessionFlags = 0;
        PlayerProfile = PlayerProfileState{};
        savedStamp = ProgramStamp;
        ProgramStamp = plat::Guid{};
        EndedWith() = -100;
    }
    void TearDown() override
    {
        // Still null when a test stops before it makes the dialog.
        if (dialog) {
            dialog->Close();
            dialog->Release();
        }
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        session.reset();
        NetSessionFlags = 0;
        // The registry is handed over as a bare pointer, so it is taken back while the fixture's
        // member still lives.
        NetSetSettingsRegistry(nullptr);
        PlayerProfile = PlayerProfileState{};
        ProgramStamp = savedStamp;
    }

    // Press and release the left button over a control, through the window manager as the input does.
    static void ClickAt(int32_t x, int32_t y)
    {
        DispatchMouseMove(x, y, 0);
        DispatchLButtonDown(x, y, 1);
        DispatchLButtonUp(x, y, 0);
    }
    void ClickItem(int32_t id)
    {
        CControl* item = dialog->GetItem(id);
        ASSERT_NE(item, nullptr);
        // The middle of the control: with left 100 and right 180, x is 140.
        const UiRect& r = item->GetRect();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void ClickFirstRow()
    {
        CListBox* list = SetupList(dialog, kNetSessionList);
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->Rows().empty());
        const UiRect& r = list->Rows()[0]->GetRect();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    TempFolder folder;
    std::unique_ptr<plat::Registry> registry;
    std::unique_ptr<CNetSession> session;
    plat::Guid savedStamp;
    CDialog* dialog = nullptr;
};

TEST_F(NetSessionJoinClick, AJoinStartedByClickingTheButtonEndsOnTheClientsSetupScreen)
{
    nettest::Node host;
    plat::NetSessionDesc d = nettest::Desc();
    d.application = ProgramStamp;
    d.name = Encoded('1', "LanGame");
    ASSERT_EQ(host.play.InitializeConnection("127.0.0.1", plat::NetPlay::kNetAnyPort), plat::NetResult::Ok);
    ASSERT_EQ(host.play.Open(d, plat::kNetOpenCreate), plat::NetResult::Ok);
    ASSERT_EQ(host.play.CreatePlayer(host.id, "Host", "Host", &host.event, nullptr, 0, plat::kNetPlayerServer),
              plat::NetResult::Ok);

    // The host was opened on any free port, so the real number is known only now.
    NetSetConnection("127.0.0.1", host.play.Port());
    dialog = new CDialog;
    ASSERT_TRUE(dialog->CreateFromTemplate("DIALOG85", GetInterfaceScheme(kLookDialog)));
    ASSERT_EQ(dialog->Run(RecordingProc, 0, 0, 0), 1);
    SetFocusWindow(dialog, 0); // as the front end leaves a screen it shows
    ASSERT_TRUE(nettest::WaitUntil([&] {
        dialog->SendMessage(kMsgTimer, 0, 0);
        return SetupList(dialog, kNetSessionList)->Rows().size() == 1;
    }));

    ClickFirstRow();
    // A failed assertion in a click helper returns only from that helper, so the selection is
    // checked here before the test goes on.
    ASSERT_EQ(SetupList(dialog, kNetSessionList)->GetCurSel(), 0);
    ClickItem(kNetJoinButton);
    ASSERT_EQ(NetSessionFlags.load() & kNetStateBits, 2u) << "the join waits for the host's answer";
    EXPECT_NE(GetFocusWindow(), dialog) << "the fixture must show the focus given up by the button";

    // The timer message goes straight to the dialog, whichever window has the focus by now.
    EXPECT_TRUE(nettest::WaitUntil([&] {
        dialog->SendMessage(kMsgTimer, 0, 0);
        return EndedWith() != -100;
    })) << "the join was never followed up";
    EXPECT_EQ(EndedWith(), 7) << "the client's setup screen";
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, kNetGameOpen | kNetClient);
    EXPECT_TRUE(nettest::WaitUntil([&] { return host.System(plat::kNetSysCreatePlayer).size() == 1; }));
}

} // namespace net_session_join_click_test
