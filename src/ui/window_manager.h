// The window manager: the top-level windows in z-order (index 0 the bottom), the keyboard focus, the routing
// of mouse and key messages, the per-frame call and the drawing of every window once a frame.
#pragma once
#include <cstdint>
#include <vector>

class CWindow;

// Cursor codes the mouse-move dispatch answers.
constexpr int32_t kCursorNoWindow = 36;
constexpr int32_t kCursorWindowAsks = 37;
constexpr int32_t kMouseMoveWantsCursor = 271;

// The top-level list; each entry holds one reference.
const std::vector<CWindow*>& TopLevelWindows();
CWindow* GetFocusWindow();
int32_t GetFocusCapture();

// The interface's model tint (a word of four equal bytes) that drawing hands to the scene.
extern uint32_t InterfaceModelTint;

// Appends a window at the top (the list takes a reference).
void AddTopLevelWindow(CWindow* window);
void RemoveTopLevelWindow(CWindow* window);
// Removes every top-level window, top first.
void RemoveAllTopLevelWindows();
void InsertWindowAbove(CWindow* window, CWindow* reference);
void InsertWindowBelow(CWindow* window, CWindow* reference);

void SetFocusWindow(CWindow* window, int32_t capture);
void ClearFocusWindow();

CWindow* WindowFromPoint(int32_t x, int32_t y);
CWindow* ChildWindowFromPoint(int32_t x, int32_t y);

int32_t DispatchMouseMove(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchLButtonDown(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchLButtonUp(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchLButtonDblClk(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchRButtonDown(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchRButtonUp(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchClick(int32_t x, int32_t y, uint32_t inputFlags);
int32_t DispatchKeyDown(int32_t key, uint32_t inputFlags);
int32_t DispatchKeyUp(int32_t key, uint32_t inputFlags);

void TickWindows(uint32_t frame);
void DrawWindows();
