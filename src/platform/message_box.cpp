#include "platform/message_box.h"

#include "platform/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace {

// Boxes open only where the program runs its window system: SDL's video started with a real driver. Before that
// (the installation test, a video start that failed) and under the dummy driver of the tests, text is all there is.
bool DisplayReachable(std::string& why)
{
    // Test runs under a real X server have nobody to close a box: they turn boxes off.
    if (const char* off = std::getenv("VANTREL_NO_MESSAGE_BOXES"); off && *off) {
        why = "message boxes are turned off (VANTREL_NO_MESSAGE_BOXES)";
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        why = "the video system is not started";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0) {
        why = "the video driver is the dummy one";
        return false;
    }
    return true;
}

} // namespace

void ShowErrorBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    std::string why;
    if (DisplayReachable(why) && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) != 0)
        std::fprintf(stderr, "%s: (no message box could be shown: %s)\n", caption, SDL_GetError());
}

MessageBoxAnswer ShowMessageBox(const char* caption, const char* text, MessageBoxKind kind, const Window* owner,
                                MessageBoxAnswer unshown)
{
    const bool question = kind == MessageBoxKind::YesNo;
    std::string why;
    if (DisplayReachable(why)) {
        const SDL_MessageBoxButtonData ok[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
        const SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                  {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = owner ? static_cast<SDL_Window*>(owner->NativeHandle()) : nullptr;
        data.title = caption;
        data.message = text;
        data.numbuttons = question ? 2 : 1;
        data.buttons = question ? yesNo : ok;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0)
            return pressed == 1               ? MessageBoxAnswer::Yes
                   : pressed == 2 || question ? MessageBoxAnswer::No
                                              : MessageBoxAnswer::Ok;
        why = SDL_GetError();
    }
    const MessageBoxAnswer answer = question ? unshown : MessageBoxAnswer::Ok;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fprintf(stderr, "%s: (no message box could be shown: %s%s)\n", caption, why.c_str(),
                 !question ? "" : answer == MessageBoxAnswer::Yes ? "; answered Yes" : "; answered No");
    std::fflush(stderr);
    return answer;
}

} // namespace plat
