// A dialog with two buttons and a menu bar, drawn through the OpenGL back end under Xvfb and used through
// mouse events pushed into SDL's queue: they pass the input layer and the frame's input like real ones.
#include "fixtures/dialog_fixture.h"
#include "gameview/input.h"
#include "opengl_window.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "render/renderer_interface.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/window_manager.h"

#include <SDL.h>

#include <vector>

namespace dialog_menu_test {

std::vector<std::pair<uint32_t, int32_t>> MenuCommands;

int32_t MenuRecorder(CMenuBar*, uint32_t message, int32_t first, int32_t)
{
    if (message == kMenuMsgCommand)
        MenuCommands.emplace_back(message, first);
    return 1;
}

// The frame's input as the in-game interface routes it to the window manager: the pointer position once a
// frame, the buttons as they come.
void RouteToWindows(uint32_t message, const uint32_t* params, uint8_t flags)
{
    const auto x = int32_t(params[0]), y = int32_t(params[1]);
    switch (message) {
    case 513:
        DispatchLButtonDown(x, y, flags);
        break;
    case 514:
        DispatchLButtonUp(x, y, flags);
        break;
    case 528:
        DispatchClick(x, y, flags);
        break;
    default:
        break;
    }
}

// The input clock steps 50 ms a frame, so that a loaded machine cannot stretch a click past its time limit or
// turn two clicks into a double click.
uint32_t fakeTicks = 1000;
uint32_t FakeTicks()
{
    return fakeTicks;
}

class DialogMenuGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        plat::SetInputTickSource(FakeTicks);
    }
    void TearDown() override
    {
        plat::SetInputTickSource(nullptr);
        OpenGLWindowTest::TearDown();
    }
    // Pushes events, pumps the window messages (which feed the input devices) and reads the frame's input.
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
    static SDL_Event Button(bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    void ClickAt(int32_t x, int32_t y)
    {
        Frame({MoveTo(x, y)});
        Frame({Button(true)});
        Frame({Button(false)});
        fakeTicks += 500;
    }
    static uint32_t Pixel(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
    {
        return pixels[size_t(y) * 640 + size_t(x)] & 0xFFFFFF;
    }
};

CMenuItem* Centre(CMenuItem* item, int32_t& x, int32_t& y)
{
    x = (item->GetRect().left + item->GetRect().right) / 2;
    y = (item->GetRect().top + item->GetRect().bottom) / 2;
    return item;
}

TEST_F(DialogMenuGui, ADialogWithButtonsAndAMenuIsDrawnAndClicked)
{
    OpenDevice();
    ASSERT_TRUE(LoadDialogLookSet());
    RecordedMessages.clear();
    MenuCommands.clear();

    // A template dialog with two buttons (dialog units of 2 pixels), run modeless.
    TemplateSpec spec;
    spec.style = 0x10400040;
    spec.x = 20;
    spec.y = 20;
    spec.cx = 220;
    spec.cy = 120;
    spec.font = true;
    TemplateItemSpec ok;
    ok.style = 0x50010001;
    ok.x = 20;
    ok.y = 80;
    ok.cx = 60;
    ok.cy = 10;
    ok.id = 1;
    ok.text = "&OK";
    TemplateItemSpec cancel = ok;
    cancel.style = 0x50010000;
    cancel.x = 120;
    cancel.id = 2;
    cancel.text = "Cancel";
    spec.items = {ok, cancel};
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* dialog = new CDialog;
    ASSERT_EQ(dialog->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 1);
    ASSERT_EQ(dialog->Run(RecordingProc, 0, 0, 0), 1);
    dialog->Release();
    ASSERT_EQ(dialog->Items().size(), 2u);
    const UiRect okRect = dialog->Items()[0]->GetRect();
    const UiRect cancelRect = dialog->Items()[1]->GetRect();

    // The game's menu 8193 as a bar along the top of the screen.
    plat::MenuHandle handle = plat::LoadMenu(8193);
    ASSERT_NE(handle, nullptr);
    auto* menu = new CMenuBar(handle);
    plat::DestroyMenu(handle);
    UiRect bar{0, 0, 640, 40};
    ASSERT_EQ(menu->Open(bar, MenuRecorder, 0, 0), 1);

    // Drawn: the dialog's frame, both buttons and the menu title differ from the cleared background.
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    std::vector<uint32_t> pixels(640 * 480);
    Renderer.ReadPixels(0, 0, 639, 479, pixels.data());
    Renderer.EndFrame(1);
    EXPECT_NE(Pixel(pixels, dialog->GetRect().left + 1, dialog->GetRect().top + 1), 0u);
    EXPECT_NE(Pixel(pixels, okRect.left + 2, okRect.top + 2), 0u);
    EXPECT_NE(Pixel(pixels, cancelRect.left + 2, cancelRect.top + 2), 0u);
    EXPECT_NE(Pixel(pixels, 2, 2), 0u);
    EXPECT_EQ(Pixel(pixels, 600, 400), 0u);

    // Clicking through the input layer.
    ASSERT_TRUE(StartInput());
    ASSERT_EQ(AcquireInput(1), 1);
    SetInputDispatcher(RouteToWindows);
    MouseX = MouseY = 0;
    MouseSpeed = 1.0f;
    MouseScale = 8.0f;
    ClickAt((cancelRect.left + cancelRect.right) / 2, (cancelRect.top + cancelRect.bottom) / 2);
    ClickAt((okRect.left + okRect.right) / 2, (okRect.top + okRect.bottom) / 2);
    std::vector<int32_t> commands;
    for (const auto& [message, id] : RecordedCommands())
        if (message == kMsgCommand)
            commands.push_back(id);
    EXPECT_EQ(commands, (std::vector<int32_t>{2, 1}));

    // The menu: press on the title, move onto "Save" (its second item) and release there.
    auto* popup = static_cast<CMenuBar*>(menu->Items()[0]);
    int32_t x = 0, y = 0;
    Centre(popup, x, y);
    Frame({MoveTo(x, y)});
    Frame({Button(true)});
    Frame({MoveTo(x + 1, y)});
    EXPECT_FALSE(popup->Items()[1]->state & kMenuHidden);
    Centre(popup->Items()[1], x, y);
    Frame({MoveTo(x, y)});
    EXPECT_TRUE(popup->Items()[1]->state & kMenuHighlighted);
    Frame({Button(false)});
    EXPECT_EQ(MenuCommands, (std::vector<std::pair<uint32_t, int32_t>>{{kMenuMsgCommand, 8194}}));

    SetInputDispatcher(nullptr);
    StopInput();
    menu->Destroy();
    menu->Release();
    RemoveAllTopLevelWindows();
    ClearFocusWindow();
    MouseScale = 1.0f;
}

} // namespace
