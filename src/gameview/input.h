// The game's keyboard and mouse: read from the input devices once a frame, with the program's own key-state
// table, pointer position, button and modifier flags, auto-repeat and click and double-click detection.
// Every event goes to the input dispatcher as a message number with its parameters and the current flags.
#pragma once
#include "platform/input.h"

#include <cstdint>
#include <vector>

// Bit 7: key down; bit 0 of entries 0x45, 0x3A, 0x46: the Num, Caps and Scroll Lock toggles.
extern uint8_t KeyState[256];
// The scan code of the last key that went down (0 before any).
extern uint32_t LastKeyScanCode;
// 0x01 left, 0x02 right, 0x10 middle button; 0x04 Shift, 0x08 Control, 0x20 Alt; 0x40 keys held; 0x80 repeat.
extern uint8_t InputFlags;
// Pointer position in eighths of a pixel, and the wheel's sum.
extern int32_t MouseX;
extern int32_t MouseY;
extern int32_t MouseWheel;
extern uint32_t MouseCaps;
extern float MouseSpeed;
extern float MouseScale;
// Bit 0 active; bits 1-3 the Num, Caps and Scroll Lock toggles at start; bit 31 "TranslateNumKeys".
extern uint32_t InputDeviceState;

struct HeldKey
{
    uint32_t scanCode = 0;
    uint32_t keyCode = 0;
    uint32_t dueTime = 0;
};
// Sorted by the low byte of the scan code, one entry a key.
extern std::vector<HeldKey> HeldKeys;

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint8_t kInputFlagRepeat = 0x80;
constexpr uint32_t kRepeatDelayMs = 250;
constexpr uint32_t kRepeatIntervalMs = 150;

// Where input messages go (the in-game interface installs its own); params: {scan, key code} for keys,
// {x, y, wheel} for buttons. nullptr drops them.
using InputDispatcher = void (*)(uint32_t message, const uint32_t* params, uint8_t flags);
void SetInputDispatcher(InputDispatcher dispatcher);

int StartInput();
int StopInput();
int AcquireInput(int active);
int PollInput();
int GetDragOrigin(uint32_t mask, int32_t* x, int32_t* y);
// Puts the pointer on a pixel, the system pointer with it when the pixel is another (a drag that turns the camera
// holds the pointer where the drag began; the system pointer follows, or its next position would undo that).
void PlaceMouse(int32_t x, int32_t y);

uint32_t TranslateScanCode(uint32_t scanCode, uint32_t data, int repeat);
void HandleKeyEvent(const plat::InputEvent& event);
void HandleMouseEvent(const plat::InputEvent& event);
