// The program's main window and its message queue. Window-system events arrive as the small window messages
// the game's message procedure handles; the OpenGL layer draws into the same window. Without a display the
// video driver can be SDL's "dummy" one (SDL_VIDEODRIVER=dummy): windows then exist but show nothing.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Starts and stops the window system. Start answers false, with a message, when no video driver works.
bool StartVideo(std::string* error = nullptr);
void StopVideo();
// Name of the video driver in use ("x11", "dummy"), empty before StartVideo.
std::string VideoDriverName();
// The display system's account of its last failure (a window, a display mode or a context refused); empty
// when it has none.
std::string LastVideoError();

enum WindowFlags : uint32_t {
    WindowOpenGL = 1u << 0, // the OpenGL layer may draw into it
    WindowResizable = 1u << 1,
    WindowFullScreen = 1u << 2,
    WindowHidden = 1u << 3,
};

class Window
{
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Create(const char* title, int width, int height, uint32_t flags, std::string* error = nullptr);
    void Destroy();
    bool IsOpen() const { return handle_ != nullptr; }

    void SetTitle(const char* title);
    bool SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    bool SetFullScreen(bool fullScreen);
    void Show(bool visible);
    bool IsShown() const;
    // Moves the window's client area to (x, y) on the desktop.
    void SetPosition(int x, int y);
    void GetPosition(int& x, int& y) const;
    // With or without the window frame and its caption.
    void SetBordered(bool bordered);
    bool IsBordered() const;
    // Fills the desktop (maximised), or back to its normal size.
    void Maximize();
    void Restore();
    uint32_t Id() const;
    // The window system's own handle (an SDL_Window*), for the layers inside src/platform only.
    void* NativeHandle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

enum class MessageKind : uint8_t {
    None,
    Quit,       // the program was asked to end (PostQuit, or the session is closing)
    Close,      // the user closed the window
    Activate,   // focus gained
    Deactivate, // focus lost
    Size,       // x, y: new client size
    Paint,      // the window must be drawn again
    KeyDown,    // key: scan code of the window system (SDL scancode), repeat: 1 for auto-repeat
    KeyUp,
    Text,       // text: UTF-8 text typed
    MouseMove,  // x, y: client position
    ButtonDown, // button: 1 left, 2 middle, 3 right; x, y
    ButtonUp,
    Wheel, // y: notches, positive away from the user
    User,  // key: the program's own message number, x and y: its two values (PostWindowMessage)
};

struct WindowMessage
{
    MessageKind kind = MessageKind::None;
    uint32_t window = 0; // Window::Id of the window it is for, 0 for none
    int32_t x = 0;
    int32_t y = 0;
    uint32_t key = 0;
    uint8_t button = 0;
    bool repeat = false;
    int exitCode = 0; // with Quit
    char text[32] = {};
};

// Takes the next message without waiting; false when there is none.
bool PeekWindowMessage(WindowMessage& message);
// Waits up to timeoutMs (negative: for ever) for the next message; false on time-out.
bool WaitWindowMessage(WindowMessage& message, int timeoutMs);
// Queues a Quit message with the exit code; safe from any thread.
void PostQuit(int exitCode);
// Queues a message of the program's own (kind User); safe from any thread. False when the queue is not running.
bool PostWindowMessage(uint32_t number, int32_t x, int32_t y);
// Queues input as the window system would deliver it, for runs without a person at the keys: a relative mouse
// motion, a mouse button (1 left, 2 middle, 3 right) going down or up, a key (an SDL key name such as "F10" or
// "Return") going down or up. False when the queue is not running or the key has no such name.
bool PostMouseMotion(int32_t dx, int32_t dy);
bool PostMouseButton(int button, bool down);
bool PostKey(const char* name, bool down);

// Whether the window holds the input focus, as the foreground window does. A display without a window manager
// (Xvfb) may never hand out the focus, and the dummy driver has none, so it counts every window as foreground.
// SetForegroundOverride: 1 every window counts as foreground, 0 none does, -1 ask the window system (the start
// value, unless VANTREL_FOREGROUND is 0 or 1 in the environment).
bool IsForegroundWindow(const Window& window);
void SetForegroundOverride(int mode);

// Shows (true) or hides (false) the mouse cursor by a display count, as the program's callers count it: the
// cursor shows while the count is 0 or more. Answers the new count.
int ShowCursor(bool show);

// The system clipboard, as UTF-8 text.
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();
// The clipboard as plain text of the program's 8-bit code page (Latin-1), lines ended by CR LF: the bytes up to
// the first zero are placed; reading answers false when the clipboard holds no text. Characters without a
// Latin-1 form read as '?'.
bool SetClipboardPlainText(const char* bytes);
bool GetClipboardPlainText(std::string& out);

} // namespace plat
