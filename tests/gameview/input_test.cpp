/*
 * Drives the keyboard and mouse code without real devices. The tests feed events to the platform
 * layer, PollInput turns them into messages, and a recording dispatcher collects those in a global
 * list for comparison. Time comes from a fake clock that the tests advance by hand, so repeat and
 * double-click limits can be checked to the millisecond. Key state, flags and mouse position are
 * globals shared by all the tests, so the fixture has to release, stop and detach everything after
 * each one.
 */
#include "gameview/input.h"

#include "foundation/platform_services.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "ui/interface_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace input_test {

// One dispatched message with its first three parameters. The defaulted comparison lets a test
// check a whole message at once.
struct Sent
{
    uint32_t message;
    uint32_t a, b, c;
    uint8_t flags;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> sent;
uint32_t fakeNow = 0;

uint32_t FakeClock()
{
    return fakeNow;
}

// Copies the parameters at once, so nothing depends on the array after the call. It reads three of
// them whatever the message is.
void Record(uint32_t message, const uint32_t* params, uint8_t flags)
{
    sent.push_back({message, params[0], params[1], params[2], flags});
}

// The message numbers alone, for tests where order matters and parameters do not.
std::vector<uint32_t> Messages()
{
    std::vector<uint32_t> out;
    for (const Sent& s : sent)
        out.push_back(s.message);
    return out;
}

// Devices open and active over a registry of the test's own, a fake clock and a recording dispatcher.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetInterfaceRegistry(&registry);
        // Far from the previous test's clicks, and not near 0.
        static uint32_t base = 1000000;
        base += 1000000;
        fakeNow = base;
        plat::SetInputTickSource(FakeClock);
        plat::ClearSynthesizedKeyPresses();
        sent.clear();
        SetInputDispatcher(Record);
        MouseX = MouseY = MouseWheel = 0;
        MouseSpeed = MouseScale = 1.0f;
        // Asked for before the start: the request is remembered while no device is open, as the
        // last test of the file shows.
        AcquireInput(1);
        ASSERT_EQ(StartInput(), 1);
        // Drops whatever starting up sent, so tests count from an empty list.
        sent.clear();
    }
    void TearDown() override
    {
        // Must come first: the releases take effect through a poll, which needs the devices still
        // running.
        ReleaseAll();
        StopInput();
        AcquireInput(0);
        SetInputDispatcher(nullptr);
        plat::SetInputTickSource(nullptr);
        // The registry is a member of the fixture and dies with it, so the global pointer must not
        // outlive the test.
        SetInterfaceRegistry(nullptr);
    }
    // Lets no key or button stay down into the next test.
    void ReleaseAll()
    {
        for (int scan = 0; scan < 256; ++scan)
            plat::FeedKey(static_cast<uint8_t>(scan), false);
        for (int b = 0; b < 4; ++b)
            plat::FeedMouseButton(b, false);
        PollInput();
    }
    // Press and release are both fed before the single poll. The hold time can therefore be seen
    // only if events keep the time at which they were fed, not the time of polling.
    void Click(int button, uint32_t holdMs, int32_t moveBefore = 0, int32_t moveDuring = 0)
    {
        if (moveBefore)
            plat::FeedMouseMotion(moveBefore, 0);
        plat::FeedMouseButton(button, true);
        fakeNow += holdMs;
        if (moveDuring)
            plat::FeedMouseMotion(moveDuring, 0);
        plat::FeedMouseButton(button, false);
        PollInput();
    }

    // Declared before the registry, whose file paths are built from it.
    TempFolder folder;
    plat::Registry registry{folder / "user.reg", folder / "machine.reg"};
};

// The key is due 400 ms after the press and every 150 ms from then on: 400, 550, 700, 850 and
// 1000. The step from 550 to 1000 is a single poll, which has to send the three repeats that fell
// due in between.
TEST_F(InputTest, HeldKeyRepeatsAfter400MsThenEvery150)
{
    plat::FeedKey(0x1E, true, 'a'); // A
    PollInput();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kKeyDown);
    EXPECT_EQ(sent[0].a, 0x1Eu);
    // The virtual key is in the low byte and the character in the byte above it: 0x41 and 0x61
    // give 0x6141.
    EXPECT_EQ(sent[0].b, 0x41u | ('a' << 8));
    EXPECT_EQ(sent[0].flags & kInputFlagRepeat, 0);
    EXPECT_EQ(InputFlags & 0x40, 0x40);
    ASSERT_EQ(HeldKeys.size(), 1u);

    // (time after the press, repeats sent by then in all)
    const std::pair<uint32_t, size_t> steps[] = {{249, 0}, {250, 0}, {399, 0}, {400, 1}, {549, 1}, {550, 2}, {1000, 5}};
    const uint32_t press = fakeNow;
    for (auto [after, repeats] : steps) {
        fakeNow = press + after;
        PollInput();
        EXPECT_EQ(sent.size(), 1 + repeats) << "at " << after;
    }
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].message, kKeyDown);
        EXPECT_EQ(sent[i].b, sent[0].b);
        // Repeats are ordinary key-down messages with the same key code; this flag alone sets them
        // apart from the first press.
        EXPECT_EQ(sent[i].flags & kInputFlagRepeat, kInputFlagRepeat);
    }

    sent.clear();
    plat::FeedKey(0x1E, false);
    PollInput();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kKeyUp);
    EXPECT_TRUE(HeldKeys.empty());
    EXPECT_EQ(InputFlags & 0x40, 0);
}

// A second press without a release must not add a second entry, or the key would repeat twice as
// often. The entry keeps its place and its delay starts again.
TEST_F(InputTest, KeyDownTwiceKeepsOneEntryWithTheNewDueTime)
{
    plat::FeedKey(0x10, true);
    PollInput();
    fakeNow += 100;
    plat::FeedKey(0x10, true);
    plat::FeedKey(0x20, true);
    PollInput();
    ASSERT_EQ(HeldKeys.size(), 2u);
    EXPECT_EQ(HeldKeys[0].scanCode, 0x10u);
    EXPECT_EQ(HeldKeys[0].dueTime, fakeNow + kRepeatDelayMs);
    EXPECT_EQ(HeldKeys[1].scanCode, 0x20u);
}

// Keyboard and mouse are separate devices, but their events must come out in the order they
// happened. Flags show the state at that event: 0x01 left button and 0x04 Shift for the second
// message, with 0x08 Control and 0x02 right button added by the fourth.
TEST_F(InputTest, ModifiersAndMergeBySequence)
{
    plat::FeedKey(0x2A, true); // left Shift
    plat::FeedMouseButton(0, true);
    plat::FeedKey(0x1D, true); // left Control
    plat::FeedMouseButton(1, true);
    PollInput();
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{256, 513, 256, 516}));
    EXPECT_EQ(sent[1].flags & 0x05, 0x05);
    EXPECT_EQ(sent[3].flags & 0x0F, 0x0F);
    EXPECT_EQ(InputFlags & 0x3F, 0x0F);
}

TEST_F(InputTest, ClicksAndDoubleClicks)
{
    using V = std::vector<uint32_t>;
    // A short press sends down, up and then a click, 528. A second click near enough in time and
    // place adds the double click, 515.
    Click(0, 150);
    EXPECT_EQ(Messages(), (V{513, 514, 528}));
    sent.clear();
    fakeNow += 200;
    Click(0, 100, 20); // 2.5 px from the first click
    EXPECT_EQ(Messages(), (V{513, 514, 528, 515}));
    sent.clear();
    fakeNow += 100;
    // A finished double click does not serve as the first half of another one.
    Click(0, 100);
    EXPECT_EQ(Messages(), (V{513, 514, 528})) << "a third click starts over";
    sent.clear();
    // A hold of 150 ms counted as a click above; 250 ms does not.
    Click(0, 250);
    EXPECT_EQ(Messages(), (V{513, 514})) << "held too long: no click";
    sent.clear();
    Click(0, 10);
    EXPECT_EQ(Messages(), (V{513, 514, 528, 515})) << "the long press did not count against the third click";
    sent.clear();
    // Eight counts make a pixel here, so 16 counts are 2 px. That is too far while the button is
    // held, though 2.5 px between two clicks was accepted.
    Click(2, 10, 0, 16);
    EXPECT_EQ(Messages(), (V{519, 520})) << "moved 2 px while held: no click";
    sent.clear();
    fakeNow += 1000;
    Click(1, 10);
    fakeNow += 401;
    Click(1, 10);
    EXPECT_EQ(Messages(), (V{516, 517, 529, 516, 517, 529})) << "over 400 ms apart";
    sent.clear();
    fakeNow += 1000;
    Click(0, 10);
    // 24 counts are 3 px, just past what a double click allows, although the time would fit.
    Click(0, 10, 24);
    EXPECT_EQ(Messages(), (V{513, 514, 528, 513, 514, 528})) << "3 px apart";
}

TEST_F(InputTest, MouseMotionScalesAndDragOrigin)
{
    // The two factors multiply to 1, so the stored position keeps the fed counts. Messages carry
    // pixels: 40 / 8 is 5 and -24 / 8 is -3.
    MouseSpeed = 2.0f;
    MouseScale = 0.5f;
    plat::FeedMouseMotion(40, -24);
    plat::FeedMouseWheel(240);
    PollInput();
    EXPECT_EQ(MouseX, 40);
    EXPECT_EQ(MouseY, -24);
    EXPECT_EQ(MouseWheel, 240);
    EXPECT_TRUE(sent.empty());

    int32_t x = 0, y = 0;
    plat::FeedMouseButton(1, true);
    PollInput();
    EXPECT_EQ(sent.back().a, 5u);
    EXPECT_EQ(static_cast<int32_t>(sent.back().b), -3);
    EXPECT_EQ(GetDragOrigin(0x02, &x, &y), 0) << "not moved yet";
    plat::FeedMouseMotion(8, 0);
    PollInput();
    EXPECT_EQ(GetDragOrigin(0x01, &x, &y), 0) << "left not held";
    // The origin is the place of the press, (5, -3), not the current position, which has moved on
    // one pixel.
    ASSERT_EQ(GetDragOrigin(0x02, &x, &y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -3);
}

TEST_F(InputTest, ReconcilesAfterOverflowLostInputAndDeactivation)
{
    plat::FeedKey(0x11, true);
    PollInput();
    sent.clear();
    // The buffer fills up and the release is dropped: the next poll makes it from the immediate state.
    for (size_t i = 0; i < plat::kInputBufferSize / 2; ++i) {
        // Each pass adds two events, so half the buffer size in passes fills it and leaves no room
        // for the release of 0x11.
        plat::FeedKey(0x20, true);
        plat::FeedKey(0x20, false);
    }
    plat::FeedKey(0x11, false);
    // The poll that meets the overflow returns 2 and sends nothing; the one after it compares the
    // states and sends the missing release.
    EXPECT_EQ(PollInput(), 2);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(PollInput(), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Sent{kKeyUp, 0x11, 0x57, 0, 0x40}));
    EXPECT_TRUE(HeldKeys.empty());

    // Another program takes the devices: re-acquiring takes the state as it is, nothing stays down.
    plat::FeedKey(0x12, true);
    plat::FeedMouseButton(0, true);
    PollInput();
    sent.clear();
    plat::MarkInputLost(plat::InputDeviceKind::Keyboard);
    plat::MarkInputLost(plat::InputDeviceKind::Mouse);
    plat::FeedKey(0x12, false);
    plat::FeedMouseButton(0, false);
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(KeyState[0x12] & 0x80, 0);
    EXPECT_EQ(InputFlags & 0x41, 0);
    EXPECT_TRUE(HeldKeys.empty());

    // Keys held across a deactivation send no key-down on return, but their release sends key up.
    sent.clear();
    AcquireInput(0);
    EXPECT_EQ(PollInput(), 0);
    // Pressed while input is inactive: acquiring again must take over the key's state without
    // reporting a press.
    plat::FeedKey(0x13, true);
    AcquireInput(1);
    EXPECT_EQ(KeyState[0x13] & 0x80, 0x80);
    // Well past the repeat delay, so an entry wrongly made for the held key would show up as a
    // repeat.
    fakeNow += 1000;
    PollInput();
    EXPECT_TRUE(sent.empty());
    plat::FeedKey(0x13, false);
    PollInput();
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{257}));
}

// A number-pad key gives a digit code only with both the setting and Num Lock on: 0x48 is then
// 0x68, otherwise the arrow code 0x26. The separate arrow key 0xC8 gives 0x26 even with both on,
// and unassigned scan codes give 0.
TEST_F(InputTest, KeyCodeTables)
{
    struct Case
    {
        uint8_t scan;
        bool translateNumKeys;
        bool numLock;
        uint32_t virtualKey;
    };
    const Case cases[] = {
        {0x48, true, true, 0x68},   {0x48, true, false, 0x26},  {0x48, false, true, 0x26},  {0x52, true, true, 0x60},
        {0x53, true, true, 0x6E},   {0xC8, true, true, 0x26},   {0xCB, false, false, 0x25}, {0xD0, true, true, 0x28},
        {0x9C, false, false, 0x0D}, {0xD3, false, false, 0x2E}, {0x1E, false, false, 0x41}, {0x9D, false, false, 0x11},
        {0x00, false, false, 0},    {0x59, false, false, 0},
    };
    for (const Case& c : cases) {
        // The top bit holds the number-key setting; the low bit of the Num Lock key's state is its
        // toggle.
        InputDeviceState = c.translateNumKeys ? (InputDeviceState | 0x80000000u) : (InputDeviceState & 0x7FFFFFFFu);
        KeyState[0x45] = c.numLock ? 1 : 0;
        EXPECT_EQ(TranslateScanCode(c.scan, 0x80, 0), c.virtualKey) << std::hex << int(c.scan);
    }
}

TEST_F(InputTest, LeftAltLetterCarriesAltBitsAndCharacter)
{
    plat::FeedKey(0x38, true);
    plat::FeedKey(0x1F, true, 's', true);
    PollInput();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].b, 0x12u | (1u << 24));
    // Bit 24 marks left Alt as held and is already set on Alt's own message. Bit 25 appears on the
    // letter alone.
    EXPECT_EQ(sent[1].b, 0x53u | ('s' << 8) | (1u << 24) | (1u << 25));
    EXPECT_EQ(sent[1].flags & 0x20, 0x20);
    // The right Alt key sets the flag but not the key code's bit.
    plat::FeedKey(0x38, false);
    plat::FeedKey(0xB8, true);
    plat::FeedKey(0x1F, false);
    PollInput();
    EXPECT_EQ(sent.back().b & (1u << 24), 0u);
    EXPECT_EQ(InputFlags & 0x20, 0x20);
}

TEST_F(InputTest, TranslateNumKeysIsWrittenWhenAbsentAndReadWhenPresent)
{
    plat::RegKey key;
    ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Interface", plat::RegAccess::All, registry));
    uint32_t value = 0;
    // The fixture's registry starts empty, so this value can only have been written by StartInput
    // in SetUp.
    ASSERT_TRUE(key.QueryDword("TranslateNumKeys", value));
    EXPECT_EQ(value, 1u);
    EXPECT_NE(InputDeviceState & 0x80000000u, 0u);

    ASSERT_TRUE(key.SetDword("TranslateNumKeys", 0));
    // The setting is read at the start, so a changed value needs a stop and a new start.
    StopInput();
    ASSERT_EQ(StartInput(), 1);
    EXPECT_EQ(InputDeviceState & 0x80000000u, 0u);
}

TEST_F(InputTest, StopInputRestoresTheLockToggles)
{
    const uint32_t atStart = plat::SystemToggleStates();
    plat::FeedKey(0x3A, true); // Caps Lock pressed during play
    plat::FeedKey(0x3A, false);
    PollInput();
    // Bit 1 of the system toggles is Caps Lock. One press must have left the key's own toggle bit
    // opposite to it.
    EXPECT_EQ(KeyState[0x3A] & 1, ((atStart >> 1) & 1) ^ 1);
    StopInput();
    // Stopping puts the lock back by pressing Caps Lock, virtual key 0x14, once on the player's
    // behalf.
    EXPECT_EQ(plat::SynthesizedKeyPresses(), (std::vector<uint8_t>{0x14}));
    EXPECT_EQ(plat::SystemToggleStates(), atStart);
    plat::ClearSynthesizedKeyPresses();
    ASSERT_EQ(StartInput(), 1);
    StopInput();
    EXPECT_TRUE(plat::SynthesizedKeyPresses().empty()) << "nothing changed: nothing to restore";
    // Started again because TearDown still polls and stops the input.
    ASSERT_EQ(StartInput(), 1);
}

// Uses no fixture, so no device is open. Acquiring fails with 0, yet bit 0 keeps the request for a
// later start.
TEST(InputWithoutDevices, AcquireAndPollDoNothing)
{
    EXPECT_EQ(AcquireInput(1), 0);
    EXPECT_EQ(InputDeviceState & 1u, 1u);
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(AcquireInput(0), 0);
}

} // namespace
