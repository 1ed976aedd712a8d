/*
 * Turns SDL events into the buffered events and immediate states of one keyboard and one mouse.
 * FeedInputEvent translates an SDL event and hands it to the Feed functions, which update the
 * immediate state in any case but buffer an event only while its device is open, acquired and not
 * lost. A reader opens the devices, acquires the one it wants, then drains its buffer or reads its
 * state. After the focus is lost, reads report Lost until the device is acquired again.
 */
#include "platform/input.h"

#include "platform/clock.h"

#include <SDL.h>

#include <array>

namespace plat {
namespace {

// The first count entries of buffer are the waiting events, oldest first. A lost device keeps
// acquired set, which is how Lost is told from NotAcquired.
struct Device
{
    bool open = false;
    bool acquired = false;
    bool lost = false;
    bool overflow = false;
    std::array<InputEvent, kInputBufferSize> buffer{};
    size_t count = 0;
};

Device keyboard;
Device mouse;
// Shared by both devices, so events read from two buffers can be put back in the order they came.
uint32_t nextSequence = 0;
// Immediate states follow every fed event, acquired or not, as the hardware does.
uint8_t keyBytes[256] = {};
// x, y and wheel add up until ReadMouseState takes them; the buttons hold their present state.
MouseImmediateState mouseState;
// Bit 1 is Num Lock, 2 Caps Lock, 4 Scroll Lock.
uint32_t toggles = 0;
bool togglesSeeded = false;
std::vector<uint8_t> synthesized;
uint32_t (*tickSource)() = nullptr;
// The key-down that a following text event belongs to (its index in the keyboard buffer), or none.
bool pendingText = false;
size_t pendingTextIndex = 0;

Device& DeviceOf(InputDeviceKind kind)
{
    return kind == InputDeviceKind::Keyboard ? keyboard : mouse;
}

// Takes the lock states from SDL once; after that FeedKey and SynthesizeKeyPress flip the bits. It
// has to run before a flip, or the seed would overwrite it.
void SeedToggles()
{
    if (togglesSeeded)
        return;
    togglesSeeded = true;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const SDL_Keymod mods = SDL_GetModState();
    toggles = ((mods & KMOD_NUM) ? 1u : 0u) | ((mods & KMOD_CAPS) ? 2u : 0u) | ((mods & KMOD_SCROLL) ? 4u : 0u);
}

bool Buffer(Device& device, uint32_t offset, uint32_t data, uint8_t character = 0, bool system = false)
{
    if (!device.open || !device.acquired || device.lost)
        return false;
    // A full buffer keeps its older events and drops the new one; the flag makes the next read
    // report Overflow.
    if (device.count == device.buffer.size()) {
        device.overflow = true;
        return false;
    }
    InputEvent& event = device.buffer[device.count++];
    event = InputEvent{offset, data, InputTickCount(), nextSequence++, character, system};
    return true;
}

// The pointer stays inside the game's window while the mouse is the game's, so that it reaches the window's edges
// (where the view scrolls) and no click lands on another window. Its position is followed, not its raw motion:
// pointers that only give positions would not move the game's pointer at all in a relative mode.
void ConfinePointer(bool on)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* window = SDL_GetKeyboardFocus())
            SDL_SetWindowGrab(window, on ? SDL_TRUE : SDL_FALSE);
}

// Windows of the US layout give control characters for these keys; SDL sends no text for them.
uint8_t ControlCharacter(uint8_t scan)
{
    // The scan codes are Escape, Backspace, Tab and the two Enter keys, the keypad's being 0x9C.
    switch (scan) {
    case 0x01:
        return 0x1B;
    case 0x0E:
        return 0x08;
    case 0x0F:
        return 0x09;
    case 0x1C:
    case 0x9C:
        return 0x0D;
    default:
        return 0;
    }
}

// The first character of a UTF-8 text in the program's 8-bit code page (Latin-1), 0 when it has none.
uint8_t FirstCharacter(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (p[0] < 0x80)
        return p[0];
    // Latin-1 ends at 0xFF, so two bytes are the longest form that can fit: C3 A9 gives 0x03 << 6
    // | 0x29 = 0xE9. Longer sequences give 0.
    if ((p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
        const uint32_t code = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        return code < 0x100 ? static_cast<uint8_t>(code) : 0;
    }
    return 0;
}

bool AltDown()
{
    // The left and right keys have their own codes, and 0x80 in either byte means held. The bytes
    // follow fed keys even when the keyboard is not acquired.
    return (keyBytes[0x38] | keyBytes[0xB8]) & 0x80;
}

bool ShiftDown()
{
    return (keyBytes[0x2A] | keyBytes[0x36]) & 0x80;
}

bool ControlDown()
{
    return (keyBytes[0x1D] | keyBytes[0x9D]) & 0x80;
}

} // namespace

bool OpenInputDevices()
{
    SeedToggles();
    keyboard.open = mouse.open = true;
    return true;
}

void CloseInputDevices()
{
    for (Device* device : {&keyboard, &mouse}) {
        // The pointer has to be freed before the reset below wipes the acquired flag. Key bytes,
        // mouse state and toggles outlive the close.
        if (device == &mouse && device->acquired)
            ConfinePointer(false);
        *device = Device{};
    }
    pendingText = false;
}

bool InputDevicesOpen()
{
    return keyboard.open && mouse.open;
}

bool AcquireInputDevice(InputDeviceKind kind)
{
    Device& device = DeviceOf(kind);
    if (!device.open)
        return false;
    // A new or regained device starts with an empty buffer; acquiring one that is already held
    // keeps its waiting events.
    if (!device.acquired || device.lost) {
        device.count = 0;
        device.overflow = false;
    }
    device.acquired = true;
    device.lost = false;
    if (kind == InputDeviceKind::Mouse)
        ConfinePointer(true);
    return true;
}

void UnacquireInputDevice(InputDeviceKind kind)
{
    Device& device = DeviceOf(kind);
    if (kind == InputDeviceKind::Mouse && device.acquired)
        ConfinePointer(false);
    device.acquired = false;
    device.lost = false;
    device.count = 0;
    device.overflow = false;
}

bool InputDeviceAcquired(InputDeviceKind kind)
{
    const Device& device = DeviceOf(kind);
    return device.acquired && !device.lost;
}

void MarkInputLost(InputDeviceKind kind)
{
    Device& device = DeviceOf(kind);
    // Only an acquired device can be lost. Its waiting events go either way, so none from before
    // the loss are read later.
    if (device.acquired)
        device.lost = true;
    device.count = 0;
}

InputResult ReadInputEvents(InputDeviceKind kind, InputEvent* out, size_t max, size_t& count)
{
    count = 0;
    Device& device = DeviceOf(kind);
    if (!device.open)
        return InputResult::NoDevice;
    // Asked before acquired, since a lost device still has that flag set.
    if (device.lost)
        return InputResult::Lost;
    if (!device.acquired)
        return InputResult::NotAcquired;
    count = device.count < max ? device.count : max;
    for (size_t i = 0; i < count; ++i)
        out[i] = device.buffer[i];
    // Moves what did not fit to the front: with 5 waiting and max 3, entries 3 and 4 become 0 and
    // 1 and count drops to 2.
    for (size_t i = count; i < device.count; ++i)
        device.buffer[i - count] = device.buffer[i];
    device.count -= count;
    // The events have moved or gone, so pendingTextIndex no longer names the key-down; a late text
    // would land on another event.
    if (kind == InputDeviceKind::Keyboard)
        pendingText = false;
    // Reported once, and along with the events already copied: count holds on Overflow just as it
    // does on Ok.
    if (device.overflow) {
        device.overflow = false;
        return InputResult::Overflow;
    }
    return InputResult::Ok;
}

InputResult ReadKeyboardState(uint8_t keys[256])
{
    if (!keyboard.open)
        return InputResult::NoDevice;
    if (keyboard.lost)
        return InputResult::Lost;
    if (!keyboard.acquired)
        return InputResult::NotAcquired;
    for (int i = 0; i < 256; ++i)
        keys[i] = keyBytes[i];
    return InputResult::Ok;
}

InputResult ReadMouseState(MouseImmediateState& state)
{
    if (!mouse.open)
        return InputResult::NoDevice;
    if (mouse.lost)
        return InputResult::Lost;
    if (!mouse.acquired)
        return InputResult::NotAcquired;
    state = mouseState;
    // Movement is what came since the last read, so it starts again from zero; the buttons stay.
    mouseState.x = mouseState.y = mouseState.wheel = 0;
    return InputResult::Ok;
}

uint32_t SystemToggleStates()
{
    SeedToggles();
    return toggles;
}

void SynthesizeKeyPress(uint8_t virtualKey)
{
    SeedToggles();
    synthesized.push_back(virtualKey);
    // Virtual keys 0x90, 0x14 and 0x91 are Num, Caps and Scroll Lock. Any other key gives 0, which
    // leaves the toggles unchanged.
    const uint32_t bit = virtualKey == 0x90 ? 1u : virtualKey == 0x14 ? 2u : virtualKey == 0x91 ? 4u : 0u;
    toggles ^= bit;
    if (bit && SDL_WasInit(SDL_INIT_VIDEO)) {
        const SDL_Keymod flag = bit == 1 ? KMOD_NUM : bit == 2 ? KMOD_CAPS : KMOD_SCROLL;
        // Keeps SDL's own modifier state in step with the flipped toggle.
        SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ flag));
    }
}

const std::vector<uint8_t>& SynthesizedKeyPresses()
{
    return synthesized;
}

void ClearSynthesizedKeyPresses()
{
    synthesized.clear();
}

uint32_t InputTickCount()
{
    // A null source falls back to the platform clock.
    return tickSource ? tickSource() : TickCountMs();
}

void SetInputTickSource(uint32_t (*source)())
{
    tickSource = source;
}

void FeedKey(uint8_t scan, bool down, uint8_t character, bool systemCharacter)
{
    SeedToggles();
    // Read before the byte is overwritten: a lock flips only on the change from up to down, so a
    // repeated key-down does not flip it back.
    const bool wasDown = keyBytes[scan] & 0x80;
    keyBytes[scan] = down ? 0x80 : 0;
    if (down && !wasDown)
        toggles ^= scan == 0x45 ? 1u : scan == 0x3A ? 2u : scan == 0x46 ? 4u : 0u;
    if (down && !character)
        character = ControlCharacter(scan);
    // Text belongs to the latest key event only; a key-up in between also ends the wait.
    pendingText = false;
    // Waits for text only if the key-down was really stored and has no character yet; it is then
    // the last entry in the buffer.
    if (Buffer(keyboard, scan, down ? 0x80 : 0, character, systemCharacter) && down && !character) {
        pendingText = true;
        pendingTextIndex = keyboard.count - 1;
    }
}

void FeedMouseMotion(int32_t dx, int32_t dy)
{
    mouseState.x += dx;
    mouseState.y += dy;
    // An axis that did not move makes no event. Negative steps travel as two's complement: -3 is
    // stored as 0xFFFFFFFD.
    if (dx)
        Buffer(mouse, kMouseOffsetX, static_cast<uint32_t>(dx));
    if (dy)
        Buffer(mouse, kMouseOffsetY, static_cast<uint32_t>(dy));
}

// Positions go to the buffer alone; the immediate state counts movement only.
void FeedMousePosition(int32_t x, int32_t y)
{
    Buffer(mouse, kMouseOffsetPointerX, static_cast<uint32_t>(x));
    Buffer(mouse, kMouseOffsetPointerY, static_cast<uint32_t>(y));
}

void MoveSystemPointer(int32_t x, int32_t y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* window = SDL_GetKeyboardFocus())
            SDL_WarpMouseInWindow(window, x, y);
}

void FeedMouseWheel(int32_t delta)
{
    mouseState.wheel += delta;
    if (delta)
        Buffer(mouse, kMouseOffsetWheel, static_cast<uint32_t>(delta));
}

void FeedMouseButton(int button, bool down)
{
    // Also drops the -1 that FeedInputEvent passes for a button it does not know.
    if (button < 0 || button > 3)
        return;
    mouseState.buttons[button] = down ? 0x80 : 0;
    Buffer(mouse, kMouseOffsetButton0 + static_cast<uint32_t>(button), down ? 0x80 : 0);
}

void FeedInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The game makes its own auto-repeat.
        if (event.key.repeat)
            return;
        const uint8_t scan = ScanCodeFromSdl(event.key.keysym.scancode);
        if (!scan)
            return;
        const bool down = event.type == SDL_KEYDOWN;
        uint8_t character = 0;
        bool system = false;
        const SDL_Keycode sym = event.key.keysym.sym;
        // Without Alt or Control the character stays 0 here, and the text event that follows fills
        // it in.
        if (down && sym >= 0x20 && sym < 0x7F) {
            // With Alt or Control held no text event follows: the layout's character comes from the key.
            if (AltDown()) {
                character = static_cast<uint8_t>(sym);
                // The key's symbol ignores Shift, so letters are raised by hand: 0x61 - 0x20 =
                // 0x41, 'A'.
                if (ShiftDown() && character >= 'a' && character <= 'z')
                    character = static_cast<uint8_t>(character - 0x20);
                system = true;
            } else if (ControlDown() && sym >= 'a' && sym <= 'z') {
                // Letters become control codes 1 to 26: Control with C gives 3.
                character = static_cast<uint8_t>(sym - 'a' + 1);
            }
        }
        FeedKey(scan, down, character, system);
        return;
    }
    case SDL_TEXTINPUT:
        // Fills in the character of the key-down already in the buffer. With Alt held, the
        // character was taken from the key itself.
        if (pendingText && !AltDown()) {
            keyboard.buffer[pendingTextIndex].character = FirstCharacter(event.text.text);
            pendingText = false;
        }
        return;
    case SDL_MOUSEMOTION:
        // The window system's own events carry the pointer's position in their window; motion made by the
        // program itself (PostMouseMotion) names no window and is a movement only.
        if (event.motion.windowID != 0 && !SDL_GetRelativeMouseMode())
            FeedMousePosition(event.motion.x, event.motion.y);
        else
            FeedMouseMotion(event.motion.xrel, event.motion.yrel);
        return;
    case SDL_MOUSEWHEEL:
        // One notch counts 120, and a flipped wheel has its sign turned back: y = 1 gives 120, or
        // -120 when flipped.
        FeedMouseWheel(event.wheel.y * 120 * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers the middle button before the right one; here right is 1 and middle 2.
        const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                           : event.button.button == SDL_BUTTON_RIGHT  ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                           : event.button.button == SDL_BUTTON_X1     ? 3
                                                                      : -1;
        FeedMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        return;
    }
    case SDL_WINDOWEVENT:
        // Foreground devices are taken away with the focus.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Both devices stay lost when the focus returns, until the program acquires them
            // again.
            MarkInputLost(InputDeviceKind::Keyboard);
            MarkInputLost(InputDeviceKind::Mouse);
        }
        return;
    default:
        return;
    }
}

} // namespace plat
