// Keys in the game view: the modifier rule of the shortcut rows (with a player's own binding), the quick-record
// key on both edges, the keys a paused network game lets through, unit-order shortcuts that need an enabled
// button, the full-screen dialogs' shortcuts and the edge-grid key; and SDL key events that reach the view
// through the input layer and the interface's frame input.
#include "designer/full_screen_dialog.h"
#include "dialogs/game_dialogs.h"
#include "dialogs/shortcut_table.h"
#include "fixtures/interface_views_fixture.h"
#include "fixtures/selection_fixture.h"
#include "gameview/command_keys.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "net/net_services.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "players/player.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/interface_registry.h"
#include "vehicles/order.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace view_keys_test {

constexpr int32_t kLCtrl = 0x1D, kRCtrl = 0x9D, kLAlt = 0x38, kLShift = 0x2A;
constexpr int32_t kKey2 = 0x03, kPlus = 0x4E, kCapsLock = 0x3A, kNumLock = 0x45, kS = 0x1F, kG = 0x22;

class ViewKeys : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        NetResetSession();
        SetGameRate(20);
        own = Unit(firstPart, 10, 10);
    }
    void TearDown() override
    {
        for (ShortcutBinding& binding : ShortcutBindings)
            binding = ShortcutBinding{};
        NetSessionFlags = 0;
        // A dialog a test opened would stay on the screen's window list and take the next suite's keys.
        if (view->activeDialog && view->activeDialog->IsOpen())
            view->activeDialog->EndDialog(0);
        GetSessionTables().gameMode = kModeStartUp;
        SetGamePaused(0);
        NetResetSession();
        SetGameRate(20);
        SelectionTest::TearDown();
    }
    void SelectOwn()
    {
        view->RemoveFromSelection(nullptr);
        view->AddToSelection(own, 0, 0);
    }
    // Presses and lets go of a key with a modifier held (0 none).
    int32_t Press(int32_t key, int32_t modifier = 0)
    {
        if (modifier)
            Key(modifier, true);
        const int32_t used = view->OnKeyDown(key, 0);
        if (modifier)
            Key(modifier, false);
        return used;
    }
    std::vector<int32_t> QueuedCodes() const
    {
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < QueuedCount(); ++i)
            codes.push_back(Queued(i)->code);
        return codes;
    }

    CTestUnit* own = nullptr;
};

TEST_F(ViewKeys, ARowFiresOnlyWithItsOwnModifierOrWithNoneHeld)
{
    struct Case
    {
        int32_t key, modifier, used, lastGroupKey;
        uint32_t rate;
    };
    const Case cases[] = {
        {kKey2, kLCtrl, 1, 1 - 65536, 20},     // create group 2
        {kKey2, kLAlt, 1, 65536 + 0xFFFF, 20}, // platoon 2: Alt does not stand in for Ctrl
        {kKey2, kRCtrl, 0, -1, 20},            // the rows name the left Ctrl; the plain row wants none held
        {kPlus, 0, 1, -1, 25},                 // faster
        {kPlus, kLShift, 0, -1, 20},           // a row without modifier with one held
    };
    for (const Case& c : cases) {
        SetGameRate(20);
        view->lastGroupKey = -1;
        EXPECT_EQ(Press(c.key, c.modifier), c.used) << c.key << " with " << c.modifier;
        EXPECT_EQ(view->lastGroupKey, c.lastGroupKey) << c.key << " with " << c.modifier;
        EXPECT_EQ(GameRate.load(), c.rate) << c.key << " with " << c.modifier;
    }
    // A row that accepts any modifier: select visible (",") with Ctrl adds.
    EXPECT_EQ(Press(0x33, kLCtrl), 1);
    EXPECT_EQ(view->GetFirstSelected(), own);

    // The player's own binding replaces the default: faster is Ctrl and plus now.
    const int32_t row = FindShortcutRow(155);
    ASSERT_GE(row, 0);
    ShortcutBindings[row] = ShortcutBinding{1, uint32_t(kPlus), uint32_t(kLCtrl)};
    SetGameRate(20);
    EXPECT_EQ(Press(kPlus), 0);
    EXPECT_EQ(Press(kPlus, kLCtrl), 1);
    EXPECT_EQ(GameRate.load(), 25u);
    EXPECT_EQ(view->OnKeyDown(kPlus, 0x80), 0) << "a repeat is left to the windows";
}

TEST_F(ViewKeys, TheQuickRecordKeyFiresOnBothEdgesAndOthersOnlyOnThePress)
{
    SelectOwn();
    EXPECT_EQ(view->OnKeyDown(kCapsLock, 0), 1);
    EXPECT_EQ(view->recording, 2);
    EXPECT_EQ(view->OnKeyUp(kCapsLock), 1);
    EXPECT_EQ(view->recording, 0);
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{245, 246}));
    EXPECT_EQ(view->OnKeyUp(kPlus), 0);
    EXPECT_EQ(GameRate.load(), 20u);
}

TEST_F(ViewKeys, APausedNetworkGameLetsOnlyEscapeAndThePauseKeyThrough)
{
    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen;
    NetSetPause(1);
    ASSERT_TRUE(IsNetworkGamePaused());
    EXPECT_EQ(view->OnKeyDown(kPlus, 0), 1) << "swallowed";
    EXPECT_EQ(view->OnKeyUp(kPlus), 1);
    EXPECT_EQ(NetPendingCommandCount(), 0);
    EXPECT_EQ(Press(kNumLock, kLCtrl), 1) << "the pause key with a modifier its row does not take";
    EXPECT_NE(NetSessionFlags.load() & kNetPauseRequest, 0u) << "did nothing";
    view->mode = 2;
    EXPECT_EQ(view->OnKeyDown(1, 0), 1);
    EXPECT_EQ(view->mode, 0) << "Escape left the target mode";
    EXPECT_EQ(view->OnKeyDown(kNumLock, 0), 1);
    EXPECT_EQ(NetSessionFlags.load() & kNetPauseRequest, 0u) << "the host ended the pause";
}

TEST_F(ViewKeys, AUnitOrderShortcutNeedsAnEnabledButtonOfTheSelection)
{
    SelectOwn();
    // "S" is stop, change of script with Alt and the assembly point: without a stop button the key goes on
    // to the assembly point, which a unit has not.
    EXPECT_EQ(view->GetCommandList().GetCount(), 0);
    EXPECT_EQ(Press(kS), 1);
    EXPECT_EQ(QueuedCount(), 0);
    CCommandEntry stop;
    stop.code = 5;
    stop.anyFlag = 0;
    view->GetCommandList().Add(stop);
    Press(kS);
    EXPECT_EQ(QueuedCount(), 0) << "a disabled button";
    view->GetCommandList()[0].anyFlag = 1;
    EXPECT_EQ(Press(kS), 1);
    EXPECT_EQ(QueuedCodes(), std::vector<int32_t>{5});
}

TEST_F(ViewKeys, FullScreenDialogsPassTheirShortcutsAndThePauseKey)
{
    GetSessionTables().gameMode = kModeSkirmish;
    int32_t paused = 7;
    EXPECT_EQ(view->HandleDialogShortcut(kPlus, paused), 0);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(view->HandleDialogShortcut(0x3B, paused), 1); // F1: construction
    auto* designer = dynamic_cast<CFullScreenDialog*>(view->activeDialog);
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->GetMode(), 0);
    EXPECT_EQ(view->HandleDialogShortcut(0x3C, paused), 1); // F2: research, which ends the designer
    EXPECT_EQ(view->activeDialog->GetKind(), CResearchDialog::kKind);
    EXPECT_EQ(view->HandleDialogShortcut(kNumLock, paused), 1);
    EXPECT_EQ(paused, 1);
    EXPECT_NE(IsGamePaused(), 0u);
    NetSessionFlags = kNetGameOpen;
    EXPECT_EQ(view->HandleDialogShortcut(kNumLock, paused), 0) << "not in a network game";
    EXPECT_EQ(paused, 0);
}

TEST_F(ViewKeys, TheEdgeGridShowsWhileItsKeyIsHeldWithItsModifier)
{
    EXPECT_EQ(IsCommandKeyDown(), 0);
    Key(kG, true);
    EXPECT_EQ(IsCommandKeyDown(), 0) << "the row wants Alt";
    Key(kLAlt, true);
    EXPECT_EQ(IsCommandKeyDown(), 1);
    Key(kG, false);
    EXPECT_EQ(IsCommandKeyDown(), 0);
    Key(kLAlt, false);
}

// SDL key events through the input devices and the interface's frame input into the session's game view.
class KeysFromSdl : public InterfaceViewsTest
{
protected:
    void SetUp() override
    {
        InterfaceViewsTest::SetUp();
        SetInterfaceRegistry(&registry);
        AcquireInput(1);
        ASSERT_EQ(StartInput(), 1);
        side = CreatePlayer(0, 1, 0, 1, 0, "Al");
        ASSERT_NE(side, nullptr);
        view = new CGameView;
        view->SetCurrentPlayer(side->GetWorldPlayer(0));
        GetSessionTables().gameView = view;
        GetSessionTables().gameMode = kModeSkirmish;
        SetGameRate(20);
    }
    void TearDown() override
    {
        for (int scan = 0; scan < 256; ++scan)
            plat::FeedKey(uint8_t(scan), false);
        PollInput();
        StopInput();
        AcquireInput(0);
        SetInterfaceRegistry(nullptr);
        SetGamePaused(0);
        SetGameRate(20);
        GetSessionTables().gameMode = kModeStartUp;
        GetSessionTables().gameView = nullptr;
        delete view;
        InterfaceViewsTest::TearDown();
    }
    static void Tap(SDL_Scancode scancode)
    {
        for (bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.scancode = scancode;
            plat::FeedInputEvent(event);
        }
        CGameInterface::ReadFrameInput(0);
    }

    TempFolder folder;
    plat::Registry registry{folder / "user.reg", folder / "machine.reg"};
    CPlayer* side = nullptr;
    CGameView* view = nullptr;
};

TEST_F(KeysFromSdl, PauseAndSpeedKeysWorkInTheRunningProgram)
{
    Tap(SDL_SCANCODE_KP_PLUS);
    EXPECT_EQ(GameRate.load(), 25u);
    Tap(SDL_SCANCODE_KP_MULTIPLY);
    EXPECT_EQ(GameRate.load(), 20u);
    Tap(SDL_SCANCODE_NUMLOCKCLEAR);
    EXPECT_NE(IsGamePaused(), 0u);
    Tap(SDL_SCANCODE_NUMLOCKCLEAR);
    EXPECT_EQ(IsGamePaused(), 0u);
}

} // namespace view_keys_test
