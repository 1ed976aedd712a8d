/*
 * Puts SDL's windows, event queue, mouse cursor and clipboard behind the program's own types.
 * Events from the window system and those queued by the Post functions travel the same way:
 * PeekWindowMessage or WaitWindowMessage takes one from SDL's queue, hands it raw to
 * FeedInputEvent, then lets Translate turn it into a WindowMessage or drop it. The queue functions
 * do nothing until SDL's event system runs, which StartVideo sees to. The two event numbers, the
 * cursor count and the foreground override are shared by the whole process.
 */
#include "platform/window.h"

#include "platform/input.h"
#include "platform/text.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// SDL hands out event numbers at run time, so a block of two is asked for once, on the first call,
// and kept. Asking again would give other numbers, and events already queued would no longer be
// recognised.
Uint32 QuitEventType()
{
    static const Uint32 type = SDL_RegisterEvents(2);
    return type;
}

// Registered together with the quit event, so it follows it.
Uint32 UserEventType()
{
    return QuitEventType() + 1;
}

int cursorCount = 0;

// Answers false for an event that has no message; the callers then go on to the next event. out is
// reset in either case, so its contents count only after true.
bool Translate(const SDL_Event& event, WindowMessage& out)
{
    out = WindowMessage{};
    switch (event.type) {
    case SDL_QUIT:
        out.kind = MessageKind::Quit;
        return true;
    case SDL_WINDOWEVENT:
        out.window = event.window.windowID;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = MessageKind::Close;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = MessageKind::Activate;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = MessageKind::Deactivate;
            return true;
        // SDL sends this for size changes made by the user and by calls such as SetClientSize;
        // SDL_WINDOWEVENT_RESIZED would miss the latter.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = MessageKind::Size;
            out.x = event.window.data1;
            out.y = event.window.data2;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            out.kind = MessageKind::Paint;
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = event.type == SDL_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp;
        out.window = event.key.windowID;
        // A scancode stands for the place of the key, whatever the keyboard layout; typed
        // characters arrive separately as Text.
        out.key = static_cast<uint32_t>(event.key.keysym.scancode);
        out.repeat = event.key.repeat != 0;
        return true;
    case SDL_TEXTINPUT:
        out.kind = MessageKind::Text;
        out.window = event.text.windowID;
        // Copies at most 31 bytes. The last byte keeps the zero from the reset above, so the text
        // is ended even when it fills the array.
        std::strncpy(out.text, event.text.text, sizeof(out.text) - 1);
        return true;
    case SDL_MOUSEMOTION:
        out.kind = MessageKind::MouseMove;
        out.window = event.motion.windowID;
        out.x = event.motion.x;
        out.y = event.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = event.type == SDL_MOUSEBUTTONDOWN ? MessageKind::ButtonDown : MessageKind::ButtonUp;
        out.window = event.button.windowID;
        out.button = event.button.button;
        out.x = event.button.x;
        out.y = event.button.y;
        return true;
    case SDL_MOUSEWHEEL:
        out.kind = MessageKind::Wheel;
        out.window = event.wheel.windowID;
        out.y = event.wheel.y;
        return true;
    default:
        // The registered numbers are known only at run time, so they can't be case labels.
        if (event.type == QuitEventType()) {
            out.kind = MessageKind::Quit;
            out.exitCode = event.user.code;
            return true;
        }
        if (event.type == UserEventType()) {
            out.kind = MessageKind::User;
            out.key = static_cast<uint32_t>(event.user.code);
            // Undoes the packing in PostWindowMessage: -5 was widened to pointer size with its
            // sign, and narrowing it gives -5 again.
            out.x = static_cast<int32_t>(reinterpret_cast<intptr_t>(event.user.data1));
            out.y = static_cast<int32_t>(reinterpret_cast<intptr_t>(event.user.data2));
            return true;
        }
        return false;
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
void KeepWindowSystemLibrariesLoaded(); // leak_suppressions.cpp
#endif

// Repeated calls return early and don't raise SDL's subsystem count, so a single StopVideo undoes
// them all. The error text is written only on failure.
bool StartVideo(std::string* error)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
#if defined(__SANITIZE_ADDRESS__)
    KeepWindowSystemLibrariesLoaded();
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    QuitEventType();
    return true;
}

// SDL destroys the windows still left when its video part ends, so Window objects have to be
// destroyed before this call.
void StopVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string VideoDriverName()
{
    const char* name = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

std::string LastVideoError()
{
    const char* text = SDL_GetError();
    return text ? text : "";
}

Window::~Window()
{
    Destroy();
}

// The window held before is gone even when the new one can't be made, so one object never owns
// two. After a failure handle_ is null and the other methods do nothing or answer false or zeros.
bool Window::Create(const char* title, int width, int height, uint32_t flags, std::string* error)
{
    Destroy();
    Uint32 sdlFlags = 0;
    if (flags & WindowOpenGL)
        sdlFlags |= SDL_WINDOW_OPENGL;
    if (flags & WindowResizable)
        sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (flags & WindowFullScreen)
        sdlFlags |= SDL_WINDOW_FULLSCREEN;
    sdlFlags |= (flags & WindowHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    handle_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, sdlFlags);
    if (!handle_ && error)
        *error = SDL_GetError();
    return handle_ != nullptr;
}

void Window::Destroy()
{
    if (handle_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(handle_));
        handle_ = nullptr;
    }
}

void Window::SetTitle(const char* title)
{
    if (handle_)
        SDL_SetWindowTitle(static_cast<SDL_Window*>(handle_), title);
}

// True means that the request was passed on, not that the window system granted the size.
bool Window::SetClientSize(int width, int height)
{
    if (!handle_ || width <= 0 || height <= 0)
        return false;
    SDL_SetWindowSize(static_cast<SDL_Window*>(handle_), width, height);
    return true;
}

void Window::GetClientSize(int& width, int& height) const
{
    width = height = 0;
    if (handle_)
        SDL_GetWindowSize(static_cast<SDL_Window*>(handle_), &width, &height);
}

bool Window::SetFullScreen(bool fullScreen)
{
    return handle_ &&
           SDL_SetWindowFullscreen(static_cast<SDL_Window*>(handle_), fullScreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

void Window::Show(bool visible)
{
    if (!handle_)
        return;
    if (visible)
        SDL_ShowWindow(static_cast<SDL_Window*>(handle_));
    else
        SDL_HideWindow(static_cast<SDL_Window*>(handle_));
}

bool Window::IsShown() const
{
    return handle_ && (SDL_GetWindowFlags(static_cast<SDL_Window*>(handle_)) & SDL_WINDOW_SHOWN);
}

void Window::SetPosition(int x, int y)
{
    if (handle_)
        SDL_SetWindowPosition(static_cast<SDL_Window*>(handle_), x, y);
}

void Window::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (handle_)
        SDL_GetWindowPosition(static_cast<SDL_Window*>(handle_), &x, &y);
}

void Window::SetBordered(bool bordered)
{
    if (handle_)
        SDL_SetWindowBordered(static_cast<SDL_Window*>(handle_), bordered ? SDL_TRUE : SDL_FALSE);
}

bool Window::IsBordered() const
{
    return handle_ && !(SDL_GetWindowFlags(static_cast<SDL_Window*>(handle_)) & SDL_WINDOW_BORDERLESS);
}

void Window::Maximize()
{
    if (handle_)
        SDL_MaximizeWindow(static_cast<SDL_Window*>(handle_));
}

void Window::Restore()
{
    if (handle_)
        SDL_RestoreWindow(static_cast<SDL_Window*>(handle_));
}

// SDL never gives a window the id 0, so 0 can stand for a closed window, as it does for "no
// window" in WindowMessage.
uint32_t Window::Id() const
{
    return handle_ ? SDL_GetWindowID(static_cast<SDL_Window*>(handle_)) : 0;
}

bool PeekWindowMessage(WindowMessage& message)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Input gets the event before translation, so it also sees those that make no message.
        FeedInputEvent(event);
        if (Translate(event, message))
            return true;
    }
    return false;
}

// An event without a message doesn't end the wait, so the time left is worked out anew in each
// round: with 100 ms asked and 30 spent, the next wait lasts at most 70.
bool WaitWindowMessage(WindowMessage& message, int timeoutMs)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event;
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            Uint64 spent = SDL_GetTicks64() - start;
            // Once the time is used up, a message already queued is still taken. A timeout of 0
            // comes here in the first round and so never blocks.
            if (spent >= static_cast<Uint64>(timeoutMs))
                return PeekWindowMessage(message);
            left = static_cast<int>(timeoutMs - spent);
        }
        if (!(left < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, left)))
            return false;
        FeedInputEvent(event);
        if (Translate(event, message))
            return true;
    }
}

// Unlike SDL_QUIT, whose message keeps exit code 0, this carries the caller's code. The request is
// dropped when the event system isn't running.
void PostQuit(int exitCode)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event{};
    event.type = QuitEventType();
    event.user.code = exitCode;
    SDL_PushEvent(&event);
}

bool PostWindowMessage(uint32_t number, int32_t x, int32_t y)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event{};
    event.type = UserEventType();
    event.user.code = static_cast<Sint32>(number);
    event.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(x));
    event.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(y));
    // SDL answers 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // failure, so only 1 counts.
    return SDL_PushEvent(&event) == 1;
}

// Only the relative motion is filled in. Translate reads the position, so the resulting MouseMove
// has x, y and window 0, and the motion itself is visible only in the raw event given to
// FeedInputEvent.
bool PostMouseMotion(int32_t dx, int32_t dy)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return SDL_PushEvent(&event) == 1;
}

// Buttons 4 and 5, SDL's two extra ones, are accepted as well.
bool PostMouseButton(int button, bool down)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS) || button < 1 || button > 5)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = SDL_GetTicks();
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    return SDL_PushEvent(&event) == 1;
}

// Queues just the key event, with no SDL_TEXTINPUT, so a posted key brings no Text message.
bool PostKey(const char* name, bool down)
{
    const SDL_Scancode scancode = name ? SDL_GetScancodeFromName(name) : SDL_SCANCODE_UNKNOWN;
    if (!SDL_WasInit(SDL_INIT_EVENTS) || scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return SDL_PushEvent(&event) == 1;
}

// Calls must balance: from 0, two hides give -2, one show gives -1 with the cursor still hidden,
// and a second show gives 0 and brings it back. Before video starts only the count changes.
int ShowCursor(bool show)
{
    cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

bool SetClipboardText(const std::string& text)
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // SDL allocates the text for the caller, who must give it back with SDL_free, after the copy
    // above.
    SDL_free(text);
    return result;
}

bool SetClipboardPlainText(const char* bytes)
{
    return SetClipboardText(Utf8FromLatin1(bytes != nullptr ? bytes : ""));
}

// out is emptied even when the answer is false. SDL reports no text for an empty string, so an
// empty clipboard text also reads as false.
bool GetClipboardPlainText(std::string& out)
{
    out.clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return false;
    out = Latin1FromUtf8(GetClipboardText());
    return true;
}

namespace {

// Only the exact texts "0" and "1" count; anything else, such as "10", leaves the choice to the
// window system.
int ForegroundOverrideStart()
{
    const char* forced = std::getenv("VANTREL_FOREGROUND");
    if (forced != nullptr && (std::strcmp(forced, "0") == 0 || std::strcmp(forced, "1") == 0))
        return forced[0] - '0';
    return -1;
}

// The environment is read once, at program start; later changes to it have no effect. Being
// atomic, the value may be set on one thread while another asks.
std::atomic<int> foregroundOverride{ForegroundOverrideStart()};

} // namespace

// The override is looked at first, so with 1 even a closed window counts as foreground.
bool IsForegroundWindow(const Window& window)
{
    const int forced = foregroundOverride.load();
    if (forced >= 0)
        return forced == 1;
    auto* handle = static_cast<SDL_Window*>(window.NativeHandle());
    if (handle == nullptr)
        return false;
    if (VideoDriverName() == "dummy")
        return true;
    return (SDL_GetWindowFlags(handle) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SetForegroundOverride(int mode)
{
    // Brings any number down to the three modes: -3 becomes -1 and 7 becomes 1.
    foregroundOverride = mode < 0 ? -1 : (mode != 0 ? 1 : 0);
}

} // namespace plat
