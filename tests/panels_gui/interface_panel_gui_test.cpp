// The units page drawn through the OpenGL back end under Xvfb in a wide and a tall page, with an own unit
// selected (its bars, the order list, the recording buttons and a grid of command buttons), and a left click
// pushed into SDL's queue that passes the input layer and the window manager to a command button.
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/player_fixture.h"
#include "foundation/translation.h"
#include "gameview/input.h"
#include "objects/command_list.h"
#include "panels/interface_panel.h"
#include "platform/input.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "render/renderer_interface.h"
#include "ui/button.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"
#include "vehicles/order_descriptor.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace interface_panel_gui_test {

uint32_t fakeTicks = 1000;
uint32_t FakeTicks()
{
    return fakeTicks;
}

void RouteToWindows(uint32_t message, const uint32_t* params, uint8_t flags)
{
    const auto x = int32_t(params[0]), y = int32_t(params[1]);
    if (message == 513)
        DispatchLButtonDown(x, y, flags);
    else if (message == 514)
        DispatchLButtonUp(x, y, flags);
}

class InterfacePanelGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        plat::SetInputTickSource(FakeTicks);
        GameOptions = GameOptionValues{};
        BuildOrderDescriptors(); // a command button acts only for a known order
        TheTranslationMap().Set("translateInterfaceButtonWidth", CString("WWWWWWW"));
        SetTranslateHook(&TranslateFromMapHook);
        player = new CPlayer;
        part = new CWorldPlayer;
        part->SetOwner(player);
        FakeGameView::currentPlayer = part;
        unit = new CTestUnit;
        unit->player = part;
        unit->flags |= 1;
        unit->maxHitPoints = 100;
        unit->hitPoints = 60;
        AppendObject(FakeGameView::selection, unit);
        for (int32_t k = 0; k < 7; ++k) {
            CCommandEntry entry;
            entry.code = 40 + k;
            entry.name = CString(("Cmd" + std::to_string(k)).c_str());
            FakeGameView::commands.Add(entry);
        }
    }
    void TearDown() override
    {
        MouseScale = 1.0f;
        SetInputDispatcher(nullptr);
        AcquireInput(0);
        StopInput();
        plat::SetInputTickSource(nullptr);
        FakeGameView::selection.SetSize(0);
        FakeGameView::commands.SetSize(0);
        CInterfacePanel::ReleaseDisplayedObject();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        unit->Release();
        part->SetOwner(nullptr);
        delete part;
        delete player;
        GameOptions = GameOptionValues{};
        OpenGLWindowTest::TearDown();
    }
    CInterfacePanel* MakePage(CDialog* host, int32_t left, int32_t top, int32_t width, int32_t height)
    {
        CTabCtrl* tabs = MakePanelTabs(host, left, top, width, height);
        if (tabs == nullptr)
            return nullptr;
        auto* panel = new CInterfacePanel;
        const int32_t made = panel->Create(tabs, 0);
        panel->Release();
        tabs->SetCurSel(0);
        return made ? panel : nullptr;
    }
    void Frame(const std::vector<SDL_Event>& events)
    {
        fakeTicks += 50;
        for (SDL_Event e : events)
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::WindowMessage message;
        while (plat::PeekWindowMessage(message)) {
        }
        PollInput();
        DispatchMouseMove(MouseX / 8, MouseY / 8, InputFlags);
    }
    static SDL_Event MoveTo(int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = x - MouseX / 8;
        e.motion.yrel = y - MouseY / 8;
        return e;
    }
    static SDL_Event LeftButton(bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }

    FakeGameView view;
    CPlayer* player = nullptr;
    CWorldPlayer* part = nullptr;
    CTestUnit* unit = nullptr;
};

TEST_F(InterfacePanelGui, AUnitInAWideAndATallPageAndAClickOnACommand)
{
    OpenDevice();
    ASSERT_TRUE(LoadPanelLookSet(false)); // labels in the look set's FreeType font
    UseFixedFontForLook(3);               // the button width from a known measure
    CDialog* host = MakePanelHost();
    ASSERT_NE(host, nullptr);
    CInterfacePanel* wide = MakePage(host, 20, 340, 600, 120);
    ASSERT_NE(wide, nullptr);
    // Both pages in the one host: its messages go to the first tab control's page first.
    CInterfacePanel* tall = MakePage(host, 470, 40, 150, 270);
    ASSERT_NE(tall, nullptr);
    ASSERT_EQ(wide->mode, kPanelUnit);
    ASSERT_EQ(tall->mode, kPanelUnit);
    ASSERT_EQ(wide->commandButtons.size(), 7u);
    golden::ExpectMatchesGolden("interface_panel_pages", 640, 480, golden::ToRgb(WindowsPicture()),
                                "tests/panels_gui/golden");

    ASSERT_TRUE(StartInput());
    ASSERT_EQ(AcquireInput(1), 1);
    SetInputDispatcher(RouteToWindows);
    MouseX = MouseY = 0;
    MouseSpeed = 1.0f;
    MouseScale = 8.0f; // eighths of a pixel
    const UiRect r = wide->commandButtons[2]->GetRect();
    Frame({MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2)});
    Frame({LeftButton(true)});
    Frame({LeftButton(false)});
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"OnCommandButton", 2}, {"code", 42}}));
}

} // namespace interface_panel_gui_test
