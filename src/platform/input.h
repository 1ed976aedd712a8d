// The keyboard and the mouse as buffered input devices. The window layer feeds every SDL event it takes to
// FeedInputEvent; while a device is acquired its key and button changes are kept as buffered event records
// {offset, data, time stamp, sequence} that the game reads once a frame, beside an immediate state. Keys are
// named by the keyboard device's scan codes (SDL scancodes go through a fixed table), axes and buttons by
// their offsets in the mouse's state record (0 x, 4 y, 8 wheel, 12.. buttons). The wheel counts 120 a notch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;

namespace plat {

struct InputEvent
{
    uint32_t offset = 0;    // scan code, or the mouse state offset
    uint32_t data = 0;      // 0x80 key/button down, 0 up; axis deltas as signed 32-bit values
    uint32_t timeStamp = 0; // InputTickCount() when it happened
    uint32_t sequence = 0;  // shared by both devices, so their events can be merged in order
    // The character the keyboard layout gave for a key-down (8-bit, 0 for none), and whether it came with Alt
    // held (a system character). Not part of the device record; the game takes it in place of the
    // character messages that followed the key.
    uint8_t character = 0;
    bool systemCharacter = false;
};

enum class InputResult { Ok, Lost, NotAcquired, NoDevice, Overflow };

constexpr size_t kInputBufferSize = 256;
constexpr uint32_t kMouseOffsetX = 0;
constexpr uint32_t kMouseOffsetY = 4;
constexpr uint32_t kMouseOffsetWheel = 8;
constexpr uint32_t kMouseOffsetButton0 = 12;
// Not in the device's record: where the system pointer stands, in pixels of the window, for pointers that give a
// position (remote desktops, virtual machines, tablets, tools that move the pointer). The game's pointer goes there.
// Motion the window system gives only as a movement comes as deltas at kMouseOffsetX and kMouseOffsetY.
constexpr uint32_t kMouseOffsetPointerX = 0x100;
constexpr uint32_t kMouseOffsetPointerY = 0x104;

struct MouseImmediateState
{
    int32_t x = 0, y = 0, wheel = 0; // deltas since the last read
    uint8_t buttons[4] = {};
};

enum class InputDeviceKind { Keyboard, Mouse };

// Opens both devices (idempotent); Close forgets them, their buffers and their acquisition.
bool OpenInputDevices();
void CloseInputDevices();
bool InputDevicesOpen();

// Acquiring starts buffering and, for the mouse, keeps the system pointer inside the focused window. Answers false
// when the device is not open.
bool AcquireInputDevice(InputDeviceKind kind);
void UnacquireInputDevice(InputDeviceKind kind);
bool InputDeviceAcquired(InputDeviceKind kind);
// Another program or the window system took the device: reads answer Lost until it is acquired again.
void MarkInputLost(InputDeviceKind kind);

// Takes up to `max` buffered events, oldest first. A buffer that overflowed answers Overflow once (with the
// events that were kept).
InputResult ReadInputEvents(InputDeviceKind kind, InputEvent* out, size_t max, size_t& count);
// 256 key bytes, bit 7 set while down.
InputResult ReadKeyboardState(uint8_t keys[256]);
InputResult ReadMouseState(MouseImmediateState& state);

// The lock keys' toggles as the system keeps them: bit 0 Num Lock, bit 1 Caps Lock, bit 2 Scroll Lock.
uint32_t SystemToggleStates();
// Presses a key on the system's behalf (only the lock keys' virtual keys 0x90 Num Lock, 0x14 Caps Lock and
// 0x91 Scroll Lock do anything: they flip that toggle). Each one is recorded.
void SynthesizeKeyPress(uint8_t virtualKey);
const std::vector<uint8_t>& SynthesizedKeyPresses();
void ClearSynthesizedKeyPresses();

// The fixed table from SDL scancodes to the keyboard device's scan codes (0 for keys it doesn't have), and
// the system mapping from a scan code (extended bit in bit 8) to a virtual key on a US layout.
uint8_t ScanCodeFromSdl(int sdlScancode);
uint8_t VirtualKeyFromScanCode(uint32_t extendedScanCode);

// Puts the system pointer on a pixel of the focused window, as the game does when it holds its pointer in place
// (a drag that turns the camera); the window system then reports the position.
void MoveSystemPointer(int32_t x, int32_t y);

// Milliseconds, wrapping at 2^32: the clock of the event stamps. Tests may put their own in its place
// (nullptr restores TickCountMs).
uint32_t InputTickCount();
void SetInputTickSource(uint32_t (*source)());

// Called by the window layer for every event it takes off the system queue.
void FeedInputEvent(const SDL_Event& event);
// Direct feeds, as FeedInputEvent makes them from SDL events; scan is the device's scan code.
void FeedKey(uint8_t scan, bool down, uint8_t character = 0, bool systemCharacter = false);
void FeedMouseMotion(int32_t dx, int32_t dy);
void FeedMousePosition(int32_t x, int32_t y);
void FeedMouseWheel(int32_t delta);
void FeedMouseButton(int button, bool down); // 0 left, 1 right, 2 middle, 3 fourth

} // namespace plat
