/*
 * Feeds made-up SDL events, or direct key, button and wheel calls, into the input layer and reads
 * them back as buffered events and as immediate state. The devices are shared by the whole
 * process, so the order matters: open, acquire, feed, read, close. The fixture does the opening,
 * acquiring and closing; the last test instead starts video and sends its events through SDL's
 * queue and the window message pump.
 */
#include "platform/input.h"
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace input_test {

SDL_Event KeyEvent(SDL_Scancode scancode, bool down, SDL_Keycode sym = 0, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event TextEvent(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // One byte less than the array is copied at most; the zeroed event supplies the terminator.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

// Offers room for a full device buffer, so one call takes all that is waiting, and then trims the
// vector to the count reported. Tests that care about Overflow, Lost and the like pass a result
// pointer.
std::vector<plat::InputEvent> Drain(plat::InputDeviceKind kind, plat::InputResult* result = nullptr)
{
    std::vector<plat::InputEvent> out(plat::kInputBufferSize);
    size_t count = 0;
    const plat::InputResult r = plat::ReadInputEvents(kind, out.data(), out.size(), count);
    if (result)
        *result = r;
    out.resize(count);
    return out;
}

class InputDevices : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running on devices that are not ready.
    void SetUp() override
    {
        ASSERT_TRUE(plat::OpenInputDevices());
        ASSERT_TRUE(plat::AcquireInputDevice(plat::InputDeviceKind::Keyboard));
        ASSERT_TRUE(plat::AcquireInputDevice(plat::InputDeviceKind::Mouse));
    }
    void TearDown() override { plat::CloseInputDevices(); }
};

TEST(InputKeyTable, MapsSdlScancodesToDeviceScanCodesAndVirtualKeys)
{
    struct Case
    {
        SDL_Scancode sdl;
        uint8_t scan;
        uint8_t virtualKey; // of the scan code, extended bit moved to bit 8
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, 0x1B},      {SDL_SCANCODE_A, 0x1E, 0x41},
        {SDL_SCANCODE_Z, 0x2C, 0x5A},           {SDL_SCANCODE_0, 0x0B, 0x30},
        {SDL_SCANCODE_RETURN, 0x1C, 0x0D},      {SDL_SCANCODE_KP_ENTER, 0x9C, 0x0D},
        {SDL_SCANCODE_LALT, 0x38, 0x12},        {SDL_SCANCODE_RALT, 0xB8, 0x12},
        {SDL_SCANCODE_RCTRL, 0x9D, 0x11},       {SDL_SCANCODE_KP_8, 0x48, 0x26},
        {SDL_SCANCODE_UP, 0xC8, 0x26},          {SDL_SCANCODE_F12, 0x58, 0x7B},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7, 0x2C}, {SDL_SCANCODE_KP_DIVIDE, 0xB5, 0x6F},
        {SDL_SCANCODE_CAPSLOCK, 0x3A, 0x14},    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 0x90},
        {SDL_SCANCODE_SCROLLLOCK, 0x46, 0x91},  {SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ScanCodeFromSdl(c.sdl), c.scan) << c.sdl;
        // Moves the extended bit from 0x80 to 0x100: keypad Enter 0x9C becomes 0x11C. Keypad 8
        // (0x48) and Up (0x148) differ only in that bit and share virtual key 0x26.
        const uint32_t ext = ((c.scan & 0x80u) << 1) | (c.scan & 0x7Fu);
        EXPECT_EQ(plat::VirtualKeyFromScanCode(ext), c.virtualKey) << c.sdl;
    }
}

// Thirteen SDL events become eight records: the system repeat is dropped, and the four text events
// add no record but at most fill in the character of the key press before them.
TEST_F(InputDevices, KeyEventsCarryScanCodesCharactersAndSequences)
{
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_B, true, 'b'));
    plat::FeedInputEvent(TextEvent("b"));
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_B, true, 'b', true)); // the system's repeat: ours is made above
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_B, false, 'b'));
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_LALT, true));
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_X, true, 'x'));
    plat::FeedInputEvent(TextEvent("x")); // some layouts still send it: not a second character
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_LALT, false));
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_BACKSPACE, true, SDLK_BACKSPACE));
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_E, true, 'e'));
    plat::FeedInputEvent(TextEvent("\xC3\xA9")); // é, Latin-1 0xE9
    plat::FeedInputEvent(KeyEvent(SDL_SCANCODE_R, true, 'r'));
    plat::FeedInputEvent(TextEvent("\xE2\x82\xAC")); // no 8-bit character
    const auto events = Drain(plat::InputDeviceKind::Keyboard);
    ASSERT_EQ(events.size(), 8u);
    const uint32_t offsets[] = {0x30, 0x30, 0x38, 0x2D, 0x38, 0x0E, 0x12, 0x13};
    const uint32_t data[] = {0x80, 0, 0x80, 0x80, 0, 0x80, 0x80, 0x80};
    // The text events supply 'b' and 0xE9. Backspace has no text event and still yields 0x08,
    // while the euro sign leaves its key with 0.
    const uint8_t characters[] = {'b', 0, 0, 'x', 0, 0x08, 0xE9, 0};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].offset, offsets[i]) << i;
        EXPECT_EQ(events[i].data, data[i]) << i;
        EXPECT_EQ(events[i].character, characters[i]) << i;
        // Only the X pressed while Alt is held is a system character.
        EXPECT_EQ(events[i].systemCharacter, i == 3) << i;
        if (i) {
            // The signed difference stays 1 even if the unsigned counter wraps between two events.
            EXPECT_EQ(static_cast<int32_t>(events[i].sequence - events[i - 1].sequence), 1);
        }
    }
    uint8_t keys[256];
    ASSERT_EQ(plat::ReadKeyboardState(keys), plat::InputResult::Ok);
    // 0x12 is E, pressed and not released; 0x30 is B, whose release cleared it.
    EXPECT_EQ(keys[0x12], 0x80);
    EXPECT_EQ(keys[0x30], 0);
}

TEST_F(InputDevices, MouseMotionWheelAndButtons)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    for (const SDL_Event& e : {motion, wheel, button})
        plat::FeedInputEvent(e);
    const auto events = Drain(plat::InputDeviceKind::Mouse);
    // Three SDL events give four records, since motion is split into one for X and one for Y.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].offset, plat::kMouseOffsetX);
    // data is unsigned, so movement is cast back to signed; otherwise -2 would read as a huge
    // positive number.
    EXPECT_EQ(static_cast<int32_t>(events[0].data), 3);
    EXPECT_EQ(events[1].offset, plat::kMouseOffsetY);
    EXPECT_EQ(static_cast<int32_t>(events[1].data), -2);
    EXPECT_EQ(events[2].offset, plat::kMouseOffsetWheel);
    // One wheel step counts 120, so y = -1 arrives as -120.
    EXPECT_EQ(static_cast<int32_t>(events[2].data), -120);
    // SDL numbers the right button 3, but here it is button 1, counted from 0.
    EXPECT_EQ(events[3].offset, plat::kMouseOffsetButton0 + 1);
    EXPECT_EQ(events[3].data, 0x80u);
    plat::MouseImmediateState state;
    ASSERT_EQ(plat::ReadMouseState(state), plat::InputResult::Ok);
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_EQ(state.x, 3);
    plat::FeedMouseButton(1, false);
}

TEST_F(InputDevices, OverflowLostAndUnacquired)
{
    // Five events more than fit: the buffer stays at its capacity, and Overflow is reported by one
    // read and gone by the next.
    for (size_t i = 0; i < plat::kInputBufferSize + 5; ++i)
        plat::FeedMouseWheel(1);
    plat::InputResult result;
    EXPECT_EQ(Drain(plat::InputDeviceKind::Mouse, &result).size(), plat::kInputBufferSize);
    EXPECT_EQ(result, plat::InputResult::Overflow);
    Drain(plat::InputDeviceKind::Mouse, &result);
    EXPECT_EQ(result, plat::InputResult::Ok);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    plat::FeedInputEvent(focus);
    // Pressed after the focus was lost. After acquiring again the buffer is empty, so the press
    // was not queued, yet the immediate state shows the key down.
    plat::FeedKey(0x10, true);
    Drain(plat::InputDeviceKind::Keyboard, &result);
    EXPECT_EQ(result, plat::InputResult::Lost);
    uint8_t keys[256];
    EXPECT_EQ(plat::ReadKeyboardState(keys), plat::InputResult::Lost);
    ASSERT_TRUE(plat::AcquireInputDevice(plat::InputDeviceKind::Keyboard));
    EXPECT_TRUE(Drain(plat::InputDeviceKind::Keyboard, &result).empty());
    EXPECT_EQ(result, plat::InputResult::Ok);
    ASSERT_EQ(plat::ReadKeyboardState(keys), plat::InputResult::Ok);
    EXPECT_EQ(keys[0x10], 0x80) << "the immediate state follows the keyboard while the device was lost";
    plat::FeedKey(0x10, false);

    // Three distinct answers: Lost after the focus went, NotAcquired after giving the device up,
    // NoDevice once closed.
    plat::UnacquireInputDevice(plat::InputDeviceKind::Keyboard);
    Drain(plat::InputDeviceKind::Keyboard, &result);
    EXPECT_EQ(result, plat::InputResult::NotAcquired);
    // TearDown closes once more, so closing must be harmless when already done.
    plat::CloseInputDevices();
    Drain(plat::InputDeviceKind::Keyboard, &result);
    EXPECT_EQ(result, plat::InputResult::NoDevice);
    EXPECT_FALSE(plat::AcquireInputDevice(plat::InputDeviceKind::Mouse));
}

TEST_F(InputDevices, LockKeysFlipTheTogglesAndSynthesisedPressesAreRecorded)
{
    // The toggles may start in either position, so results are compared with this value by XOR.
    const uint32_t start = plat::SystemToggleStates();
    plat::FeedKey(0x3A, true);
    plat::FeedKey(0x3A, true); // a second down without an up is no new press
    plat::FeedKey(0x3A, false);
    // Scan code 0x3A is Caps Lock, bit 2. Two downs without an up flip it once; flipping twice
    // would give start again.
    EXPECT_EQ(plat::SystemToggleStates(), start ^ 2u);
    plat::ClearSynthesizedKeyPresses();
    plat::SynthesizeKeyPress(0x14);
    plat::SynthesizeKeyPress(0x91);
    // Virtual key 0x14 flips Caps Lock back, start ^ 2 ^ 2 = start, and 0x91, Scroll Lock, then
    // flips bit 4.
    EXPECT_EQ(plat::SystemToggleStates(), start ^ 4u);
    EXPECT_EQ(plat::SynthesizedKeyPresses(), (std::vector<uint8_t>{0x14, 0x91}));
    // A second Scroll Lock press restores the toggles to start, and the record is emptied again.
    plat::SynthesizeKeyPress(0x91);
    plat::ClearSynthesizedKeyPresses();
}

// Events pushed onto the system queue reach the devices through the window layer's pump.
TEST(InputFromWindowQueue, PushedSdlEventsAreBuffered)
{
    // The dummy driver needs no display; SDL reads the variable when video starts, so it must be
    // set first.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(plat::StartVideo());
    ASSERT_TRUE(plat::OpenInputDevices());
    ASSERT_TRUE(plat::AcquireInputDevice(plat::InputDeviceKind::Keyboard));
    SDL_Event down = KeyEvent(SDL_SCANCODE_SPACE, true, ' ');
    SDL_Event up = KeyEvent(SDL_SCANCODE_SPACE, false, ' ');
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    plat::WindowMessage message;
    std::vector<plat::MessageKind> kinds;
    // Pumps until the queue is empty. Each pushed event has to come out twice: as a window message
    // here and as a buffered device event below.
    while (plat::PeekWindowMessage(message))
        kinds.push_back(message.kind);
    EXPECT_EQ(kinds, (std::vector<plat::MessageKind>{plat::MessageKind::KeyDown, plat::MessageKind::KeyUp}));
    const auto events = Drain(plat::InputDeviceKind::Keyboard);
    ASSERT_EQ(events.size(), 2u);
    // 0x39 is the scan code of the space bar; data 0x80 marks the press and 0 the release.
    EXPECT_EQ(events[0].offset, 0x39u);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[1].data, 0u);
    plat::CloseInputDevices();
    plat::StopVideo();
}

} // namespace
