#include "platform/message_box.h"

#include "platform/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace plat {

void ShowErrorBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

MessageBoxAnswer ShowMessageBox(const char* caption, const char* text, MessageBoxKind kind, const Window* owner)
{
    const bool question = kind == MessageBoxKind::YesNo;
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver != nullptr && std::strcmp(driver, "dummy") != 0) {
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
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    return question ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
}

} // namespace plat
