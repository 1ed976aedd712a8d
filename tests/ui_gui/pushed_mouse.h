// A player's mouse for the window suites: motion and button events pushed into SDL's queue, read by the input
// layer as a frame reads them and dispatched to the windows under the pointer.
#pragma once
#include "gameview/input.h"
#include "platform/input.h"
#include "platform/window.h"
#include "ui/window_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

class PushedMouse
{
public:
    // Takes the input devices; a pixel of motion moves the pointer by one pixel (eight of its units).
    void Start()
    {
        plat::SetInputTickSource(Ticks);
        ASSERT_TRUE(StartInput());
        ASSERT_EQ(AcquireInput(1), 1);
        SetInputDispatcher(Route);
        MouseSpeed = 1.0f;
        MouseScale = 8.0f;
    }
    void Stop()
    {
        SetInputDispatcher(nullptr);
        MouseScale = 1.0f;
        AcquireInput(0);
        StopInput();
        plat::SetInputTickSource(nullptr);
    }
    void ClickAt(int32_t x, int32_t y)
    {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.xrel = x - MouseX / 8;
        move.motion.yrel = y - MouseY / 8;
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.state = SDL_PRESSED;
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        up.button.state = SDL_RELEASED;
        Frame({move});
        Frame({down});
        Frame({up});
        // Far enough apart that two clicks are not a double click.
        ticks += 500;
    }
    void Click(const UiRect& r) { ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

private:
    static void Route(uint32_t message, const uint32_t* params, uint8_t flags)
    {
        const auto x = int32_t(params[0]), y = int32_t(params[1]);
        if (message == 513)
            DispatchLButtonDown(x, y, flags);
        else if (message == 514)
            DispatchLButtonUp(x, y, flags);
        else if (message == 528)
            DispatchClick(x, y, flags);
    }
    static uint32_t Ticks() { return ticks; }
    void Frame(const std::vector<SDL_Event>& events)
    {
        ticks += 50;
        for (SDL_Event e : events)
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::WindowMessage message;
        while (plat::PeekWindowMessage(message)) {
        }
        PollInput();
        DispatchMouseMove(MouseX / 8, MouseY / 8, InputFlags);
    }

    static inline uint32_t ticks = 1000;
};
