/*
 * Shows a caller's pixels in a window through SDL and reads SDL's table of held keys. The pixels
 * are wrapped as a surface, blitted to the window's own surface and then brought to the screen.
 */
#include "platform/surface.h"

#include "platform/window.h"

#include <SDL.h>

namespace plat {

bool PresentWindowPixels(Window& window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    auto* handle = static_cast<SDL_Window*>(window.NativeHandle());
    if (handle == nullptr || pixels == nullptr || width <= 0 || height <= 0 || stride < width)
        return false;
    SDL_Surface* target = SDL_GetWindowSurface(handle);
    if (target == nullptr)
        return false;
    // Wraps the pixels without copying them, so freeing the surface leaves them alone. The pitch
    // is in bytes: a stride of 640 pixels gives 2560.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                             stride * 4, SDL_PIXELFORMAT_RGB888);
    if (source == nullptr)
        return false;
    const bool copied = SDL_BlitSurface(source, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(source);
    return copied && SDL_UpdateWindowSurface(handle) == 0;
}

bool IsKeyHeld(uint32_t scanCode)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state != nullptr && scanCode < static_cast<uint32_t>(count) && state[scanCode] != 0;
}

} // namespace plat
