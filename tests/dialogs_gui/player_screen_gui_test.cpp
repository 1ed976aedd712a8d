// The player screen and the Keyboard page drawn through the OpenGL back end under Xvfb and used through key
// events pushed into SDL's queue: they pass the input layer like real ones.
#include "dialogs/keyboard_page.h"
#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "gameview/input.h"
#include "gameview/interface_mode.h"
#include "platform/input.h"
#include "platform/temp_folder.h"
#include "render/renderer_interface.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

namespace player_screen_gui_test {

// The numbers are the Windows WM_KEYDOWN (256) and WM_KEYUP (257) messages. The key code is read
// from the second parameter, and any other message is dropped here.
void RouteKeys(uint32_t message, const uint32_t* params, uint8_t flags)
{
    if (message == 256)
        DispatchKeyDown(int32_t(params[1]), flags);
    else if (message == 257)
        DispatchKeyUp(int32_t(params[1]), flags);
}

// The input layer's clock while a test runs. It moves only in Press, 50 ticks before the key goes
// in and 50 between the two polls, so key timing never depends on the speed of the machine.
uint32_t fakeTicks = 1000;
uint32_t FakeTicks()
{
    return fakeTicks;
}

class PlayerScreenGui : public OpenGLWindowTest
{
protected:
    // The flags are saved before a test changes them, and the fake clock is in place before input
    // starts, so no real time gets into it. Output goes to the temporary folder, which keeps a
    // test's profiles away from real ones.
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        OpenDevice();
        ASSERT_TRUE(LoadControlLookSet());
        CFileSystem::Global().SetOutputFolder(ProgramPath(folder.path() + "/"));
        PlayerProfile = PlayerProfileState();
        savedFlags = InterfaceFlags;
        plat::SetInputTickSource(FakeTicks);
        ASSERT_TRUE(StartInput());
        ASSERT_EQ(AcquireInput(1), 1);
        SetInputDispatcher(RouteKeys);
    }
    // Takes things down in reverse: the dispatcher goes first so no key reaches a window being
    // removed, and the clock is given back only after input has stopped.
    void TearDown() override
    {
        SetInputDispatcher(nullptr);
        AcquireInput(0);
        StopInput();
        plat::SetInputTickSource(nullptr);
        InterfaceFlags = savedFlags;
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        PlayerProfile = PlayerProfileState();
        OpenGLWindowTest::TearDown();
    }
    // One key: down (with its text for characters) and up; then the frame's input.
    void Press(SDL_Scancode scancode, SDL_Keycode sym, const char* text = nullptr)
    {
        // Window events still queued from an earlier window may take the keyboard away: take them first.
        plat::WindowMessage pending;
        while (plat::PeekWindowMessage(pending)) {
        }
        // Acquired again for every key, because a window event drained just above may have
        // released the keyboard.
        AcquireInput(1);
        fakeTicks += 50;
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = scancode;
        down.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&down), 1);
        if (text) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
            ASSERT_EQ(SDL_PushEvent(&typed), 1);
        }
        // A copy of the press, so both events carry the same scancode and symbol and the release
        // matches its key.
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        ASSERT_EQ(SDL_PushEvent(&up), 1);
        plat::WindowMessage message;
        // The loop body is empty because the peeking itself takes the pushed events from the
        // queue, which has to happen before the polls below.
        while (plat::PeekWindowMessage(message)) {
        }
        PollInput();
        fakeTicks += 50;
        PollInput();
    }

    TempFolder folder;
    uint32_t savedFlags = 0;
};

TEST_F(PlayerScreenGui, TheScreenListsTheSideProfilesAndATypedNameMakesOne)
{
    InterfaceFlags = (InterfaceFlags & ~0xE000u) | 1u << 13; // the first side's screen: kind 0
    ASSERT_EQ(CreateProfile("Ann", 0), 1);
    ASSERT_EQ(CreateProfile("Bob", 0), 1);
    // The odd one out: three profiles exist but the list must show two, since this one has kind 3
    // and the screen kind 0.
    ASSERT_EQ(CreateProfile("Cat", 3), 1);

    auto* screen = new CDialog;
    ASSERT_EQ(screen->CreateFromTemplate("DIALOG01", GetInterfaceScheme(kLookDialog)), 1);
    ASSERT_EQ(screen->Run(PlayerScreenProc, 0, 0, 0), 1);
    // Drops the test's own reference. The pointer is still used below, which works only while the
    // open screen is held elsewhere.
    screen->Release();
    auto* list = dynamic_cast<CListBox*>(screen->GetItem(1240));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2) << "only the profiles of the screen's kind";
    EXPECT_EQ(list->GetCurSel(), 0);
    golden::ExpectMatchesGolden("player_screen", 640, 480, golden::ToRgb(WindowsPicture()), "tests/dialogs_gui/golden");

    // The name typed into the edit box and Return: the profile is made and becomes the current one.
    CControl* edit = screen->GetItem(1241);
    ASSERT_NE(edit, nullptr);
    // The window gets the focus first and then its edit box, so that the typed characters land in
    // the box.
    SetFocusWindow(screen, 0);
    screen->SetFocusChild(edit, 0);
    Press(SDL_SCANCODE_D, SDLK_d, "D");
    Press(SDL_SCANCODE_O, SDLK_o, "o");
    Press(SDL_SCANCODE_T, SDLK_t, "t");
    CString typed;
    screen->GetItemText(1241, typed);
    EXPECT_STREQ(typed.c_str(), "Dot");
    Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(PlayerProfile.kind, 0);
    EXPECT_STREQ(PlayerProfile.playerName.c_str(), "Dot");
    EXPECT_FALSE(FindProfileFile("Dot", 0).IsEmpty());
}

TEST_F(PlayerScreenGui, InjectedKeysRebindARowOnTheKeyboardPage)
{
    // The page works on this record through the pointer it is given, so the new binding is checked
    // here and not only in the list.
    GameSettings record;
    record.Gather();
    CDialog* page = RunKeyboardPage(&record, GetInterfaceScheme(kLookDialog));
    ASSERT_NE(page, nullptr);
    page->Release();
    auto* actions = dynamic_cast<CListBox*>(page->GetItem(kShortcutActionList));
    ASSERT_NE(actions, nullptr);
    const auto& visible = KeyboardPage().VisibleRows();
    // A row number in the list is a position among the visible rows, not the action number, so
    // action 87 is looked up to find its row.
    const int32_t attack = int32_t(std::find(visible.begin(), visible.end(), 87) - visible.begin());
    actions->SetCurSel(attack);
    SetFocusWindow(page, 0);
    WindowsPicture();

    // Return on the selected row starts the capture; the next key is then taken as the binding
    // instead of as a command.
    Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_TRUE(KeyboardPage().Capturing());
    Press(SDL_SCANCODE_E, SDLK_e, "e");
    EXPECT_FALSE(KeyboardPage().Capturing());
    EXPECT_EQ(record.shortcuts[87].key, 0x12u) << "Attack now on E";
    EXPECT_EQ(record.shortcuts[87].modifier, 0u);
    CString text;
    dynamic_cast<CListBox*>(page->GetItem(kShortcutKeyList))->GetItemText(attack, text);
    EXPECT_STREQ(text.c_str(), "translateKeyE");
}

} // namespace player_screen_gui_test
