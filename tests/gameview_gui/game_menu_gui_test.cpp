// The in-game menu of the sample data's game scheme under Xvfb: the game view's menu sits in the interface bar,
// is drawn through the OpenGL back end, and mouse events fed through the input layer open it and choose Save,
// which reaches the save dialog.
#include "dialogs/game_dialogs.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "platform/window.h"
#include "render/renderer_interface.h"
#include "shell/session_services.h"
#include "ui/interface_registry.h"
#include "ui/menu.h"
#include "ui/window_manager.h"
#include "ui_gui/opengl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace game_menu_gui_test {

class GameMenuGui : public OpenGLWindowTest
{
protected:
    void TearDown() override
    {
        plat::SetInputTickSource(nullptr);
        StopInput();
        AcquireInput(0);
        SetInterfaceRegistry(nullptr);
        GetSessionTables().gameView = nullptr;
        delete view;
        gameInterface.reset();
        RemoveAllTopLevelWindows();
        InterfaceFlags = savedFlags;
        GetSessionTables().gameMode = kModeStartUp;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
        OpenGLWindowTest::TearDown();
    }
    // Pushes SDL events, pumps the window messages (which feed the input devices) and reads the frame's input.
    void Frame(std::vector<SDL_Event> events)
    {
        fakeTicks += 50;
        for (SDL_Event& e : events)
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::WindowMessage message;
        while (plat::PeekWindowMessage(message)) {
        }
        CGameInterface::ReadFrameInput(0);
        // What the scene renderer asks while it draws the frame: the pointer, which tracks the windows.
        CGameInterface::GetMouseCursor();
    }
    static SDL_Event MoveTo(const UiRect& r, int32_t dx = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = (r.left + r.right) / 2 + dx - MouseX / 8;
        e.motion.yrel = (r.top + r.bottom) / 2 - MouseY / 8;
        return e;
    }
    static SDL_Event Button(bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    static uint32_t FakeTicks() { return fakeTicks; }
    static inline uint32_t fakeTicks = 1000;

    TempFolder settings;
    plat::Registry inputRegistry{settings / "user.reg", settings / "machine.reg"};
    std::string folder = testing::TempDir() + "vantrel_game_menu_gui_" + std::to_string(::getpid());
    std::unique_ptr<CGameInterface> gameInterface;
    CGameView* view = nullptr;
    uint32_t savedFlags = InterfaceFlags;
};

TEST_F(GameMenuGui, AClickOnSaveInTheGameMenuReachesTheSaveDialog)
{
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder), "");
    OpenDevice();
    plat::SetInputTickSource(FakeTicks);
    SetInterfaceRegistry(&inputRegistry);
    AcquireInput(1);
    ASSERT_EQ(StartInput(), 1);
    CGiveToAllyDialog::ResetAmount();

    view = new CGameView;
    view->Init();
    ASSERT_NE(view->GetMenuBar(), nullptr) << "menu 8193 of a single-player game";
    GetSessionTables().gameView = view;
    gameInterface = std::make_unique<CGameInterface>();
    CGameInterface::SetScreenSize(640, 480);
    CGameInterface::Reset(kModeSkirmish, 0);
    InterfaceFlags = kInterfaceFlagsStart;
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);

    CMenuBar* menu = view->GetMenuBar();
    ASSERT_EQ(menu->items.size(), 1u);
    auto* game = dynamic_cast<CMenuBar*>(menu->items[0]);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->state & kMenuPlaced, 0u) << "the menu's title sits in the interface bar";
    const UiRect bar = CGameInterface::GetWindow(0)->GetRect();
    EXPECT_GE(game->GetRect().top, bar.top);
    EXPECT_LE(game->GetRect().bottom, bar.bottom);

    // Press on the title and move: the menu opens.
    MouseX = MouseY = 0;
    MouseSpeed = 1.0f;
    MouseScale = 8.0f;
    Frame({MoveTo(game->GetRect())});
    Frame({Button(true)});
    Frame({MoveTo(game->GetRect(), 1)});
    CMenuItem* save = nullptr;
    for (CMenuItem* item : game->items)
        if (item->commandId == 8194)
            save = item;
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save->state & kMenuHidden, 0u) << "the press opened the menu";

    // The open menu is drawn through the OpenGL back end: its Save item is not the cleared background.
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    const UiRect r = save->GetRect();
    std::vector<uint32_t> pixels(size_t(r.right - r.left) * size_t(r.bottom - r.top));
    Renderer.ReadPixels(r.left, r.top, r.right - 1, r.bottom - 1, pixels.data());
    Renderer.EndFrame(1);
    size_t drawn = 0;
    for (uint32_t pixel : pixels)
        drawn += (pixel & 0xFFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(drawn, pixels.size() / 4);

    // Onto "Save" and let go there.
    Frame({MoveTo(save->GetRect())});
    Frame({Button(false)});
    auto* dialog = dynamic_cast<CSaveLoadDialog*>(view->activeDialog);
    ASSERT_NE(dialog, nullptr) << "the menu's Save reached the game view";
    EXPECT_EQ(dialog->GetMode(), 0);
    EXPECT_TRUE(dialog->IsOpen());
}

} // namespace game_menu_gui_test
