/*
 * Turns buffered mouse and keyboard events into messages for one dispatcher and keeps the global
 * input state other code reads. StartInput opens the devices and AcquireInput takes a snapshot of
 * their state. Each PollInput then merges both event queues by sequence, passes them to
 * HandleMouseEvent and HandleKeyEvent, makes up events for changes the queues did not report, and
 * sends key repeats. StopInput closes the devices and puts the lock keys back.
 */
#include "gameview/input.h"

#include "shell/settings_keys.h"
#include "ui/interface_registry.h"

#include <algorithm>
#include <cstdlib>

// Indexed by scan code: bit 7 is set while the key is down, and bit 0 holds the on state of the
// three lock keys.
uint8_t KeyState[256] = {};
// Bits 0x01, 0x02 and 0x10 are mouse buttons 0, 1 and 2; 0x04, 0x08 and 0x20 follow pairs of
// modifier keys; 0x40 is set while HeldKeys has entries.
uint8_t InputFlags = 0;
// Positions are in eighths of a pixel, so slow relative movement is not lost; messages and
// GetDragOrigin give whole pixels.
int32_t MouseX = 0;
int32_t MouseY = 0;
int32_t MouseWheel = 0;
uint32_t MouseCaps = 0;
float MouseSpeed = 1.0f;
uint32_t LastKeyScanCode = 0;
float MouseScale = 1.0f;
// Bit 0 is the active state, bits 1 to 3 are the lock key states found at start, and bit 31 is the
// number pad setting.
uint32_t InputDeviceState = 0;
// Sorted by the low byte of the scan code with one entry per key, which the binary searches depend
// on.
std::vector<HeldKey> HeldKeys;

namespace {

using plat::InputDeviceKind;
using plat::InputEvent;
using plat::InputResult;

constexpr uint32_t kActive = 1u;
constexpr uint32_t kTranslateNumKeys = 1u << 31;
constexpr uint8_t kScanNumLock = 0x45;
constexpr uint8_t kScanCapsLock = 0x3A;
constexpr uint8_t kScanScrollLock = 0x46;
constexpr uint8_t kScanLeftAlt = 0x38;

struct KeyPair
{
    uint8_t scan;
    uint8_t virtualKey;
};

// Searched before the number pad table, and whatever the Num Lock state.
constexpr KeyPair kExtendedKeyTable[] = {
    {0xCB, 0x25}, {0xCD, 0x27}, {0xC8, 0x26}, {0xD0, 0x28}, {0xD2, 0x2D}, {0xD3, 0x2E},
    {0xC7, 0x24}, {0xCF, 0x23}, {0xC9, 0x21}, {0xD1, 0x22}, {0x9C, 0x0D},
};

constexpr KeyPair kNumPadKeyTable[] = {
    {0x52, 0x60}, {0x4F, 0x61}, {0x50, 0x62}, {0x51, 0x63}, {0x4B, 0x64}, {0x4C, 0x65},
    {0x4D, 0x66}, {0x47, 0x67}, {0x48, 0x68}, {0x49, 0x69}, {0x53, 0x6E},
};

// One button's last press, and the last click that may still become the first half of a double
// click. Positions are in eighths of a pixel.
struct ButtonRecord
{
    uint32_t pressTime = 0;
    int32_t pressX = 0, pressY = 0, pressWheel = 0;
    bool hasClick = false;
    uint32_t clickTime = 0;
    int32_t clickX = 0, clickY = 0;
};

InputDispatcher dispatcher = nullptr;
bool devicesOpen = false;
// Event time stamps drive auto-repeat; cleared where the devices give none.
bool timeStampsUsable = true;
ButtonRecord buttons[3];
// The character that followed the key being translated (bits 0-7) and whether it was a system one (bit 8).
uint32_t pendingCharacter = 0;
InputEvent mouseEvents[plat::kInputBufferSize];
InputEvent keyEvents[plat::kInputBufferSize];

void Send(uint32_t message, uint32_t a, uint32_t b, uint32_t c, uint8_t flags)
{
    if (!dispatcher)
        return;
    // The parameters live only for the length of the call, so a dispatcher that needs them later
    // must copy them.
    const uint32_t params[3] = {a, b, c};
    dispatcher(message, params, flags);
}

// A miss leaves virtualKey untouched, so the caller's 0 goes on meaning not found.
bool Lookup(const KeyPair* begin, const KeyPair* end, uint32_t scan, uint8_t& virtualKey)
{
    for (const KeyPair* p = begin; p != end; ++p) {
        if (p->scan == scan) {
            virtualKey = p->virtualKey;
            return true;
        }
    }
    return false;
}

bool CompareHeldKeys(const HeldKey& a, uint32_t scan)
{
    return (a.scanCode & 0xFF) < (scan & 0xFF);
}

void RemoveHeldKey(uint32_t scan)
{
    auto it = std::lower_bound(HeldKeys.begin(), HeldKeys.end(), scan, CompareHeldKeys);
    if (it != HeldKeys.end() && (it->scanCode & 0xFF) == (scan & 0xFF))
        HeldKeys.erase(it);
}

void SetFlag(uint8_t flag, bool on)
{
    InputFlags = on ? static_cast<uint8_t>(InputFlags | flag) : static_cast<uint8_t>(InputFlags & ~flag);
}

// Only bit 0 of each lock key is replaced; the down state in bit 7 stays. The toggles come as bit
// 0 Num Lock, bit 1 Caps Lock and bit 2 Scroll Lock.
void CopyToggles(uint32_t toggles)
{
    KeyState[kScanNumLock] = static_cast<uint8_t>((KeyState[kScanNumLock] & ~1u) | ((toggles >> 0) & 1u));
    KeyState[kScanCapsLock] = static_cast<uint8_t>((KeyState[kScanCapsLock] & ~1u) | ((toggles >> 1) & 1u));
    KeyState[kScanScrollLock] = static_cast<uint8_t>((KeyState[kScanScrollLock] & ~1u) | ((toggles >> 2) & 1u));
}

// Reads one device's buffered events, re-acquiring while it reports lost input.
bool ReadDevice(InputDeviceKind kind, InputEvent* out, size_t& count)
{
    for (;;) {
        const InputResult result = plat::ReadInputEvents(kind, out, plat::kInputBufferSize, count);
        if (result == InputResult::Ok)
            return true;
        if (result != InputResult::Lost)
            return false;
        // Acquiring again also replaces KeyState and InputFlags and empties HeldKeys, so the read
        // that follows builds on a new snapshot.
        if (!AcquireInput(1))
            return false;
    }
}

} // namespace

void SetInputDispatcher(InputDispatcher newDispatcher)
{
    dispatcher = newDispatcher;
}

int StartInput()
{
    RegistryKeyPair keys;
    OpenSettingsPair(keys, "Interface", InterfaceRegistry());
    // Without a stored setting the number pad translation is on.
    const uint32_t translate = QuerySettingDword(keys, "TranslateNumKeys", 1);
    InputDeviceState = translate ? (InputDeviceState | kTranslateNumKeys) : (InputDeviceState & ~kTranslateNumKeys);
    if (!plat::OpenInputDevices()) {
        keys.Close();
        return 0;
    }
    devicesOpen = true;
    timeStampsUsable = true;
    // Three axes and three buttons.
    MouseCaps = (3u << 2) | 3u;
    // The lock key states are kept from here so that StopInput can compare against them.
    InputDeviceState = (InputDeviceState & ~0xEu) | ((plat::SystemToggleStates() & 7u) << 1);
    // An AcquireInput call before the devices were open could only record the wish; it is carried
    // out now. devicesOpen must already be set, or that call would return early.
    if (InputDeviceState & kActive)
        AcquireInput(1);
    keys.Close();
    return 1;
}

int StopInput()
{
    if (devicesOpen) {
        plat::UnacquireInputDevice(InputDeviceKind::Mouse);
        plat::UnacquireInputDevice(InputDeviceKind::Keyboard);
        plat::CloseInputDevices();
        devicesOpen = false;
    }
    const uint32_t current = plat::SystemToggleStates();
    // Listed in the order of the toggle bits. If Caps Lock was off at start and is on now, bit 2
    // of InputDeviceState differs from bit 1 of current, and 0x14 is pressed to turn it back.
    const uint8_t lockKeys[3] = {0x90, 0x14, 0x91};
    for (int i = 0; i < 3; ++i) {
        if (((InputDeviceState >> (i + 1)) & 1u) != ((current >> i) & 1u))
            plat::SynthesizeKeyPress(lockKeys[i]);
    }
    HeldKeys.clear();
    return 1;
}

// The wish is stored even while no device is open, so StartInput can act on it. Returns 1 when the
// devices were switched and 0 when there are none.
int AcquireInput(int active)
{
    InputDeviceState = active ? (InputDeviceState | kActive) : (InputDeviceState & ~kActive);
    if (!devicesOpen)
        return 0;
    if (!active) {
        plat::UnacquireInputDevice(InputDeviceKind::Mouse);
        plat::UnacquireInputDevice(InputDeviceKind::Keyboard);
        // Without this, keys held at the moment of deactivation would still be listed for
        // repeating.
        HeldKeys.clear();
        SetFlag(0x40, false);
        return 1;
    }
    plat::AcquireInputDevice(InputDeviceKind::Mouse);
    plat::AcquireInputDevice(InputDeviceKind::Keyboard);
    const uint32_t toggles = plat::SystemToggleStates();
    HeldKeys.clear();
    uint8_t keys[256] = {};
    plat::ReadKeyboardState(keys);
    plat::MouseImmediateState mouse;
    plat::ReadMouseState(mouse);
    // Taking over the state directly sends no messages for keys that changed while input was
    // inactive, and PollInput then finds no difference to report.
    std::copy(keys, keys + 256, KeyState);
    // Clearing all flags also drops 0x40, in step with the emptied HeldKeys: a key held during the
    // switch does not repeat until a new press.
    InputFlags = 0;
    SetFlag(0x01, mouse.buttons[0] & 0x80);
    SetFlag(0x02, mouse.buttons[1] & 0x80);
    SetFlag(0x10, mouse.buttons[2] & 0x80);
    SetFlag(0x04, (keys[0x2A] | keys[0x36]) & 0x80);
    SetFlag(0x08, (keys[0x1D] | keys[0x9D]) & 0x80);
    SetFlag(0x20, (keys[0x38] | keys[0xB8]) & 0x80);
    // Must follow the copy into KeyState, which overwrites bit 0 of the lock keys.
    CopyToggles(toggles);
    return 1;
}

// Returns 0 when the poll ran or input is not active, 1 when the mouse could not be read and 2
// when the keyboard could not.
int PollInput()
{
    if (!(InputDeviceState & kActive) || !devicesOpen)
        return 0;
    size_t mouseCount = 0;
    if (!ReadDevice(InputDeviceKind::Mouse, mouseEvents, mouseCount))
        return 1;
    plat::MouseImmediateState mouse;
    plat::ReadMouseState(mouse);
    size_t keyCount = 0;
    if (!ReadDevice(InputDeviceKind::Keyboard, keyEvents, keyCount))
        return 2;
    uint8_t keys[256] = {};
    plat::ReadKeyboardState(keys);

    size_t m = 0, k = 0;
    while (m < mouseCount || k < keyCount) {
        // The signed difference keeps the order when the sequence wraps: 0xFFFFFFFF against 1
        // gives -2, so the mouse event goes first. On equal numbers the key goes first.
        const bool takeMouse =
            m < mouseCount &&
            (k == keyCount || static_cast<int32_t>(mouseEvents[m].sequence - keyEvents[k].sequence) < 0);
        if (takeMouse)
            HandleMouseEvent(mouseEvents[m++]);
        else
            HandleKeyEvent(keyEvents[k++]);
    }

    // Compares the real key state with what the events led to and makes up an event for each
    // difference. Without this, a release missing from the buffer would leave its key down.
    for (uint32_t scan = 0; scan < 256; ++scan) {
        if ((keys[scan] ^ KeyState[scan]) & 0x80) {
            plat::InputEvent made;
            made.offset = scan;
            made.data = keys[scan];
            made.timeStamp = plat::InputTickCount();
            made.sequence = 0xFFFFFFFFu;
            HandleKeyEvent(made);
        }
    }
    const uint8_t buttonFlags[3] = {0x01, 0x02, 0x10};
    // The same check for the buttons, whose known state is in InputFlags.
    for (uint32_t b = 0; b < 3; ++b) {
        if ((mouse.buttons[b] != 0) != ((InputFlags & buttonFlags[b]) != 0)) {
            plat::InputEvent made;
            made.offset = plat::kMouseOffsetButton0 + b;
            made.data = mouse.buttons[b];
            made.timeStamp = plat::InputTickCount();
            HandleMouseEvent(made);
        }
    }

    const uint32_t now = plat::InputTickCount();
    // Runs from the back, so erasing entry i does not shift those still to come.
    for (size_t i = HeldKeys.size(); i-- > 0;) {
        HeldKey& held = HeldKeys[i];
        const int32_t late = static_cast<int32_t>(now - held.dueTime);
        if (late < 0)
            continue;
        if (keys[held.scanCode & 0xFF] & 0x80) {
            // Late by two and a half intervals sends two repeats and moves dueTime on by two,
            // keeping the half for the next poll. Late by less than one sends none, so the first
            // repeat comes one interval after dueTime.
            const uint32_t n = static_cast<uint32_t>(late) / kRepeatIntervalMs;
            // The dispatcher may change HeldKeys, which would leave the reference dangling, so
            // sending works from a copy.
            const HeldKey copy = held;
            for (uint32_t r = 0; r < n; ++r)
                Send(kKeyDown, copy.scanCode, copy.keyCode, 0, static_cast<uint8_t>(InputFlags | kInputFlagRepeat));
            // A dispatcher may have released the keys meanwhile (deactivation empties HeldKeys).
            if (i < HeldKeys.size() && HeldKeys[i].scanCode == copy.scanCode)
                HeldKeys[i].dueTime += kRepeatIntervalMs * n;
        } else {
            HeldKeys.erase(HeldKeys.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    SetFlag(0x40, !HeldKeys.empty());
    return 0;
}

// Returns 1 and the press position in pixels when the button is down and the pointer is no longer
// exactly there. The mask must be a single button flag; x and y may be null and stay untouched
// when 0 is returned.
int GetDragOrigin(uint32_t mask, int32_t* x, int32_t* y)
{
    const int b = mask == 0x01 ? 0 : mask == 0x02 ? 1 : mask == 0x10 ? 2 : -1;
    if (b < 0 || !(InputFlags & mask))
        return 0;
    const ButtonRecord& record = buttons[b];
    if (MouseX == record.pressX && MouseY == record.pressY)
        return 0;
    if (x)
        *x = record.pressX / 8;
    if (y)
        *y = record.pressY / 8;
    return 1;
}

// Puts the virtual key in bits 0 to 7, the character in bits 8 to 15, left Alt in bit 24 and the
// system character mark in bit 25. Key 0x41 with character 0x61 gives 0x6141. Returns 0 for a key
// without a virtual key.
uint32_t TranslateScanCode(uint32_t scanCode, uint32_t data, int repeat)
{
    const uint32_t character = pendingCharacter;
    // Used up at once, so a character cannot pass to a later key.
    pendingCharacter = 0;
    // Moves the extended mark from bit 7 to bit 8: 0xCB becomes 0x14B.
    const uint32_t ext = ((scanCode & 0x80) << 1) | (scanCode & 0x7F);
    uint8_t virtualKey = 0;
    if (!Lookup(std::begin(kExtendedKeyTable), std::end(kExtendedKeyTable), scanCode, virtualKey)) {
        const bool numPad = (InputDeviceState & kTranslateNumKeys) && (KeyState[kScanNumLock] & 1);
        if (!numPad || !Lookup(std::begin(kNumPadKeyTable), std::end(kNumPadKeyTable), scanCode, virtualKey))
            virtualKey = plat::VirtualKeyFromScanCode(ext);
    }
    if (!virtualKey)
        return 0;
    const bool leftAlt = KeyState[kScanLeftAlt] != 0;
    uint32_t keyCode = virtualKey | (leftAlt ? 1u << 24 : 0u);
    // Characters come only from a key-down; a repeat carries the one of its press through the held key.
    if (data != 0 && repeat == 0 && (character & 0xFF)) {
        keyCode |= (character & 0xFF) << 8;
        if (character & 0x100)
            keyCode |= 1u << 25;
    }
    return keyCode;
}

void HandleKeyEvent(const plat::InputEvent& event)
{
    const uint32_t scan = event.offset & 0xFF;
    const bool down = (event.data & 0x80) != 0;
    // Only bit 7 follows the event; the lock state in bit 0 stays.
    KeyState[scan] = static_cast<uint8_t>((KeyState[scan] & 0x7F) | (event.data & 0x80));
    if (down)
        LastKeyScanCode = scan;
    // Must be set before TranslateScanCode, which reads and clears it.
    pendingCharacter = event.character | (event.systemCharacter ? 0x100u : 0u);
    const uint32_t keyCode = TranslateScanCode(scan, event.data & 0xFF, 0);
    const uint32_t due = (timeStampsUsable ? event.timeStamp : plat::InputTickCount()) + kRepeatDelayMs;
    if (scan == 0x2A || scan == 0x36)
        SetFlag(0x04, down);
    else if (scan == 0x1D || scan == 0x9D)
        SetFlag(0x08, down);
    else if (scan == 0x38 || scan == 0xB8)
        SetFlag(0x20, down);
    // A lock key changes state on its press, not on its release.
    if (down && (scan == kScanCapsLock || scan == kScanScrollLock || scan == kScanNumLock))
        KeyState[scan] ^= 1;
    if (down) {
        Send(kKeyDown, scan, keyCode, 0, InputFlags);
        // Removing before inserting keeps one entry per key: a second press without a release
        // replaces the key code and starts the repeat delay anew.
        RemoveHeldKey(scan);
        auto it = std::lower_bound(HeldKeys.begin(), HeldKeys.end(), scan, CompareHeldKeys);
        HeldKeys.insert(it, HeldKey{scan, keyCode, due});
    } else {
        Send(kKeyUp, scan, keyCode, 0, InputFlags);
        RemoveHeldKey(scan);
    }
    // Set after sending, so the message of a first key press does not yet carry 0x40.
    SetFlag(0x40, !HeldKeys.empty());
}

// The system pointer moves only when the whole pixel differs, but the fraction is always dropped:
// at 83, placing at 10 moves nothing and sets 80.
void PlaceMouse(int32_t x, int32_t y)
{
    if (x != MouseX / 8 || y != MouseY / 8)
        plat::MoveSystemPointer(x, y);
    MouseX = x * 8;
    MouseY = y * 8;
}

void HandleMouseEvent(const plat::InputEvent& event)
{
    const auto delta = static_cast<int32_t>(event.data);
    switch (event.offset) {
    case plat::kMouseOffsetX:
        // The scaled step is cut towards zero: 3 at speed 1.5 and scale 1 adds 4 eighths of a
        // pixel.
        MouseX += static_cast<int32_t>(static_cast<float>(delta) * MouseSpeed * MouseScale);
        return;
    case plat::kMouseOffsetY:
        MouseY += static_cast<int32_t>(static_cast<float>(delta) * MouseSpeed * MouseScale);
        return;
    case plat::kMouseOffsetPointerX:
        // Pointer offsets carry an absolute position in pixels, so speed and scale do not apply.
        MouseX = delta * 8;
        return;
    case plat::kMouseOffsetPointerY:
        MouseY = delta * 8;
        return;
    case plat::kMouseOffsetWheel:
        MouseWheel += delta;
        return;
    case plat::kMouseOffsetButton0:
    case plat::kMouseOffsetButton0 + 1:
    case plat::kMouseOffsetButton0 + 2:
        break;
    default:
        return;
    }
    const uint32_t b = event.offset - plat::kMouseOffsetButton0;
    const uint8_t flag = b == 0 ? 0x01 : b == 1 ? 0x02 : 0x10;
    const bool down = (event.data & 0x80) != 0;
    // Set before sending, so a press message carries its own button as down and a release message
    // as up.
    SetFlag(flag, down);
    const auto x = static_cast<uint32_t>(MouseX / 8);
    const auto y = static_cast<uint32_t>(MouseY / 8);
    const auto wheel = static_cast<uint32_t>(MouseWheel);
    ButtonRecord& record = buttons[b];
    if (down) {
        // Each button has three numbers in a row for press, release and double click, and one from
        // 528 on for a click. Button 1 uses 516, 517, 518 and 529.
        Send(513 + 3 * b, x, y, wheel, InputFlags);
        record.pressTime = event.timeStamp;
        record.pressX = MouseX;
        record.pressY = MouseY;
        record.pressWheel = MouseWheel;
        return;
    }
    Send(514 + 3 * b, x, y, wheel, InputFlags);
    // A click is a release within 200 ms of the press and less than 2 pixels (16 eighths) away on
    // each axis. The unsigned time difference stays right when the clock wraps.
    const bool click = event.timeStamp - record.pressTime <= 200 && std::abs(MouseX - record.pressX) < 16 &&
                       std::abs(MouseY - record.pressY) < 16;
    if (!click)
        return;
    Send(528 + b, x, y, wheel, InputFlags);
    // A second click within 400 ms and under 3 pixels from the first also sends the double click,
    // after its own click message. Clearing hasClick makes a third click start a new pair.
    if (record.hasClick && event.timeStamp - record.clickTime <= 400 && std::abs(MouseX - record.clickX) < 24 &&
        std::abs(MouseY - record.clickY) < 24) {
        Send(515 + 3 * b, x, y, wheel, InputFlags);
        record.hasClick = false;
        record.clickTime = 0;
    } else {
        // A click that comes too late or too far away becomes the first of a new pair.
        record.hasClick = true;
        record.clickTime = event.timeStamp;
        record.clickX = MouseX;
        record.clickY = MouseY;
    }
}
