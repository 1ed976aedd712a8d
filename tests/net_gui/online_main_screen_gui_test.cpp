// The main online screen drawn through the OpenGL back end under Xvfb: the controls it builds in code, the lists
// and the chat, as one picture.
#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "online/online_services.h"
#include "render/renderer_interface.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"

namespace online_main_screen_gui_test {

// Sets up an online session without a network and compares the drawn main screen with a stored
// picture. SetUp fills the global translation map, session values and user list before the test
// creates the dialog, because OnlineMainScreen works on that shared state when Run starts it. The
// test then counts the listed users, draws one frame and hands its pixels to the golden
// comparison. TearDown resets the session state and windows for the next test.
class OnlineMainScreenGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        OpenDevice();
        // A failed ASSERT here leaves SetUp at once; the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(LoadControlLookSet());
        SetTranslateHook(&TranslateFromMapHook);
        // Fixed texts keep the labels the same on every run, which a comparison with a stored
        // picture needs.
        for (const auto& [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"translateUsers_Channels_Games", "Users;Channels;Games"},
                 {"translateBNServer_sChannel_s2", "%s - %s"},
                 {"translateBNPlayers_d_dGames_d_dChannels_d", "Players %d/%d, games %d/%d, channels %d"},
                 {"translateBNDemoUser_s", "%s (demo)"},
                 {"translateBattleNetNewChannel", "Channel"},
                 {"translateBattleNetNewGame", "New game"},
                 {"transtaleBattleNetWhisper", "Whisper"},
                 {"translateBattleNetLadder", "Ladder"},
                 {"translateBattleNetMonthLadder", "Month"},
                 {"translateBattleNetWeekLadder", "Week"},
                 {"translateBattleNetChannelBack", "Back"}})
            TheTranslationMap().Set(key, text);
        OnlineClearSession();
        OnlineSessionValues& s = OnlineSession();
        s.serverName = "Loopback";
        s.channel = "Lobby";
        s.userName = "me";
        s.textB = "Welcome to the loopback server.";
        OnlineUsers().SetAt("ann", OnlineUserEntry{kOnlineListed, 0});
        OnlineUsers().SetAt("bob", OnlineUserEntry{kOnlineListed, 1});
        // A record that has no socket: the screen opens as if logged in, and nothing is sent.
        OnlineConnections().push_back(std::make_shared<OnlineConnection>());
    }
    void TearDown() override
    {
        // Also reached after a failed ASSERT in the test, when the dialog was never ended, so the
        // windows are removed here too.
        OnlineSetMainScreen(nullptr);
        OnlineConnections().clear();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        OnlineClearSession();
        NetSessionFlags = 0;
        SetTranslateHook(&DefaultTranslateHook);
        OpenGLWindowTest::TearDown();
    }
};

TEST_F(OnlineMainScreenGui, TheScreenDrawsItsListsChatAndButtons)
{
    auto* screen = new CDialog;
    ASSERT_TRUE(screen->Create(kDialogStylePixels | kDialogStyleVisible, UiRect{0, 0, 640, 480}, nullptr));
    ASSERT_EQ(screen->Run(OnlineMainScreen, 0, 0, 0), 1);
    auto* users = dynamic_cast<CListBox*>(screen->GetItem(kOnlineMainList));
    ASSERT_TRUE(users);
    EXPECT_EQ(users->GetCount(), 3) << "ann, bob and the own user";

    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    std::vector<uint32_t> pixels(size_t(640) * 480);
    // The corners are inclusive: 0 to 639 and 0 to 479 give 640 * 480 = 307200 pixels, the size of
    // the buffer.
    Renderer.ReadPixels(0, 0, 639, 479, pixels.data());
    Renderer.EndFrame(1);
    golden::ExpectMatchesGolden("online_main_screen", 640, 480, golden::ToRgb(pixels), "tests/net_gui/golden");

    screen->EndDialog(-1);
    screen->Release();
}

} // namespace online_main_screen_gui_test
