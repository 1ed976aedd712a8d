// The game's one main window: its creation for every display pass (with the frame semaphore and the tick
// events), its windowed and full-screen forms, the mouse block during start-up work, the message pump and the
// window's message procedure.
#pragma once
#include "platform/window.h"

#include <atomic>
#include <cstdint>

// The window system's messages the program posts to itself (PostWindowMessage numbers).
constexpr uint32_t kMessageOnlineLookup = 1;       // the online client's host look-up ended
constexpr uint32_t kMessageOnlineLookupSecond = 2; // its second look-up ended
constexpr uint32_t kMessageOnlineSocket = 3;       // an event of its socket

// The main window (not open before the first pass).
plat::Window& MainWindow();
// Where MoveMainWindow put the window; ResizeMainWindow keeps it there.
extern int32_t MainWindowOrigin[2];
// Set while start-up work or a video runs: mouse messages are swallowed.
extern std::atomic<uint32_t> MouseInputBlocked;

// Starts the window system; without a display it falls back to SDL's dummy video, saying so. False when no
// window system could start.
bool RegisterMainWindowClass();
// Creates the main window, titled "Vantrel", at (5, 5) with that client size, not yet shown, and with it a new
// frame semaphore and new tick events. Null when the window could not be made.
plat::Window* CreateMainWindow(int32_t width, int32_t height);
void DestroyMainWindow();
// Shows (show != 0) or hides the window.
void ShowMainWindow(int32_t show);
// A framed 640 by 480 window at (5, 5). Returns 1.
int SetWindowedMode();
// No frame, filling the desktop. Returns 1.
int SetFullScreenWindow();
// The client area becomes width by height, at MainWindowOrigin. Returns 1.
int ResizeMainWindow(int32_t width, int32_t height);
// Remembers (x, y) and moves the window there at 640 by 480.
void MoveMainWindow(int32_t x, int32_t y);

void BlockMouseInput();
void UnblockMouseInput();

// Handles every waiting message. A quit message is kept for the frame loop.
void PumpMessages();

// What the window procedure did with a message.
enum class MessageHandling { Handled, Default };
// The main window's message procedure: activation acquires or releases the keyboard and switches the
// renderer's pass-through; the back-quote key is kept from the system; mouse messages are swallowed while
// MouseInputBlocked is set; the online client's messages go to it.
MessageHandling MainWindowProc(const plat::WindowMessage& message);
