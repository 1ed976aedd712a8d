/*
 * Drives the setup dialog from its template to the saved settings. RunSetupDialog loads a template
 * and runs it through the host, and SetupDialogProc fills the controls and then answers commands.
 * Tests store their pass and fail bits and times in the modes of the shared GraphicsDeviceList,
 * where the mode list and the OK button read them back. That list must be filled beforehand, as
 * buttons and results are indexes into it. OK saves sound, intro and autorun choices before the
 * dialog ends; the graphics defaults are written after it.
 */
#include "setup/setup_dialog.h"

#include "foundation/translation.h"
#include "platform/log.h"
#include "render/device_list.h"
#include "render/graphics_device.h"
#include "render/renderer_state.h"
#include "setup/setup_host.h"
#include "setup/setup_settings.h"

#include <cstdio>

// Stays set for the rest of the run, so only the first failed single test warns.
bool SetupWarned = false;

namespace {

// The buttons' ids run on from FirstDevice, and button m stands for entry m of GraphicsDeviceList.
constexpr int32_t kDeviceButtons = 8;
constexpr size_t kControlTextLimit = 259; // a 260-byte buffer with its terminating zero
constexpr const char* kCaption = "Vantrel";

const char* Tr(const char* key)
{
    return Translate(key);
}

// Null for an index outside the list, including the -1 of CheckedButton, so callers need just one
// check.
CGraphicsDevice* DeviceAt(int32_t index)
{
    if (index < 0 || index >= GraphicsDeviceList.GetSize())
        return nullptr;
    return GraphicsDeviceList[index];
}

// The first checked device button's number, or -1.
int32_t CheckedButton(const DialogModel& dialog)
{
    for (int32_t m = 0; m < kDeviceButtons; ++m)
        if (dialog.IsChecked(static_cast<uint16_t>(SetupControl::FirstDevice + m)))
            return m;
    return -1;
}

// Walks the linked list, so index 2 of three modes gives the third, while 3 runs off the end and
// gives null. A negative index skips the loop and is turned into null at the return.
CDisplayMode* ModeAt(const CGraphicsDevice& device, int32_t index)
{
    CDisplayMode* mode = device.modeList;
    for (int32_t i = 0; mode != nullptr && i < index; ++i)
        mode = mode->next;
    return index >= 0 ? mode : nullptr;
}

// The list's selected mode becomes the device's current one; the full-screen flag follows box 301.
void TakeDialogChoice(const DialogModel& dialog, CGraphicsDevice& device)
{
    // With no line selected the device keeps the mode it had.
    if (CDisplayMode* mode = ModeAt(device, dialog.GetSelection(SetupControl::ModeList)))
        device.SelectMode(mode);
    device.fullScreen = dialog.IsChecked(SetupControl::FullScreen) ? 1 : 0;
}

// Full-screen and windowed results have bits of their own, so a mode can pass in one and fail or
// be untested in the other.
uint32_t PassedBit(bool fullScreen)
{
    return fullScreen ? kModePassedFullScreen : kModePassedWindowed;
}

uint32_t FailedBit(bool fullScreen)
{
    return fullScreen ? kModeFailedFullScreen : kModeFailedWindowed;
}

// Opens, tests and closes the device in its current mode and records the result in that mode. Answers
// whether this test must warn (a single test failing for the first time in the run).
bool TestCurrentMode(DialogModel& dialog, int32_t deviceIndex, CGraphicsDevice& device, bool single)
{
    SetupHost& host = TheSetupHost();
    // Mode and screen kind are read before the device opens, so the result is filed under what was
    // asked for.
    CDisplayMode* mode = device.selectedMode;
    const bool fullScreen = device.fullScreen != 0;
    const int32_t opened = host.OpenTestDevice(deviceIndex);
    uint64_t elapsed = 0;
    if (opened) {
        // The render test pumps window messages while it runs, so the dialog is marked disabled
        // for just that time.
        dialog.enabled = false;
        elapsed = host.RunRenderTest();
        dialog.enabled = true;
    }
    bool warn = false;
    // Zero covers both a device that did not open and a test that was aborted; either counts as a
    // failure. A passed test reports at least 1.
    if (elapsed != 0) {
        host.CloseTestDevice();
    } else {
        if (single && !SetupWarned) {
            warn = true;
            SetupWarned = true;
        }
        // Only a device that did open is closed.
        if (opened)
            host.CloseTestDevice();
    }
    if (mode == nullptr)
        return warn;
    if (elapsed != 0) {
        // Setting one bit and clearing its opposite keeps passed and failed exclusive for this
        // screen kind. The newest result wins, and the bits of the other kind stay as they were.
        mode->testFlags = (mode->testFlags | PassedBit(fullScreen)) & ~FailedBit(fullScreen);
    } else {
        mode->testFlags = (mode->testFlags | FailedBit(fullScreen)) & ~PassedBit(fullScreen);
    }
    const uint32_t perMs = host.TicksPerMs();
    // Ticks over ticks per millisecond give milliseconds: 6,000,000,000 ticks at 3,000,000 per
    // millisecond are 2000 ms, stored as 2.0 seconds. A failed test stores 0, which FormatModeLine
    // shows without a speed.
    const float seconds =
        elapsed != 0 && perMs != 0 ? static_cast<float>(static_cast<double>(elapsed) / perMs * 0.001) : 0.0f;
    (fullScreen ? mode->fullScreenTime : mode->windowedTime) = seconds;
    return warn;
}

// FillModeList selects the device's current mode, which after a run over all modes is the last one
// tested. The user's own line is therefore remembered and put back.
void RefillKeepingSelection(DialogModel& dialog, const CGraphicsDevice* device)
{
    const int32_t selection = dialog.GetSelection(SetupControl::ModeList);
    FillModeList(dialog, device);
    dialog.SetSelection(SetupControl::ModeList, selection);
}

void OnTest(DialogModel& dialog)
{
    const int32_t index = CheckedButton(dialog);
    CGraphicsDevice* device = DeviceAt(index);
    if (device == nullptr)
        return;
    TakeDialogChoice(dialog, *device);
    const bool warn = TestCurrentMode(dialog, index, *device, true);
    // The list is rebuilt before the warning appears, so the new result is already in it when the
    // box opens.
    RefillKeepingSelection(dialog, device);
    TheSetupHost().RecreateTestWindow();
    if (warn)
        TheSetupHost().MessageBox(&dialog, Tr("translateSetupFailedWarning"), "Vantrel Setup", BoxButtons::Ok);
}

void OnTestAll(DialogModel& dialog)
{
    const int32_t index = CheckedButton(dialog);
    CGraphicsDevice* device = DeviceAt(index);
    if (device == nullptr)
        return;
    SetupHost& host = TheSetupHost();
    if (host.MessageBox(&dialog, Tr("translateSetupTestAllWarning"), kCaption, BoxButtons::YesNo) != BoxAnswer::Yes)
        return;
    for (CDisplayMode* mode = device->modeList; mode != nullptr; mode = mode->next) {
        device->SelectMode(mode);
        device->fullScreen = dialog.IsChecked(SetupControl::FullScreen) ? 1 : 0;
        // Passing false keeps failures in this run from warning, and from using up the one warning
        // a single test may give.
        TestCurrentMode(dialog, index, *device, false);
        host.RecreateTestWindow();
    }
    RefillKeepingSelection(dialog, device);
    host.HideTestWindow();
}

void OnOk(DialogModel& dialog)
{
    const int32_t index = CheckedButton(dialog);
    CGraphicsDevice* device = DeviceAt(index);
    if (device == nullptr)
        return;
    // Taken afresh from the dialog, because testing all modes leaves the device on the last of
    // them.
    TakeDialogChoice(dialog, *device);
    const CDisplayMode* mode = device->selectedMode;
    const uint32_t flags = mode ? mode->testFlags : 0;
    const bool fullScreen = device->fullScreen != 0;
    SetupHost& host = TheSetupHost();
    // A passed mode is accepted at once, a failed one is refused, and an untested one is accepted
    // only after a Yes. A mode tested only in a window counts as untested while full screen is
    // checked. In the refused cases the dialog stays open.
    if (flags & PassedBit(fullScreen)) {
        SaveSoundIntroSettings(dialog);
        dialog.End(index);
    } else if (flags & FailedBit(fullScreen)) {
        host.MessageBox(&dialog, Tr("translateSetupSelectImpossible"), kCaption, BoxButtons::Ok);
    } else if (host.MessageBox(&dialog, Tr("translateSetupTestRecomended"), kCaption, BoxButtons::YesNo) ==
               BoxAnswer::Yes) {
        SaveSoundIntroSettings(dialog);
        dialog.End(index);
    }
}

void OnInitDialog(DialogModel& dialog)
{
    using namespace SetupControl;
    dialog.SetText(Version, "v 2.01");
    // The template's caption is itself the translation key, cut to the same length as the control
    // texts.
    std::string caption = dialog.caption.substr(0, kControlTextLimit);
    dialog.caption = Tr(caption.c_str());
    for (uint16_t id :
         {Ok, FullScreen, RendererLabel, ModeLabel, Test, TestAll, Autorun, PlayIntro, SoundHardware, SoundSoftware,
          SoundNone, SoundAutodetect, SoundGroup, GraphicsGroup, MiscGroup, PerformanceLabel, Cancel})
        TranslateControlText(dialog, id);
    // Must come before the FillModeList call below, which reads this box to choose between
    // full-screen and windowed results.
    dialog.SetChecked(FullScreen, true);
    if (ReadSetupDword("Graphics\\Setup", "ButtonTestAll", 0) == 0)
        dialog.Hide(TestAll);
    if (ReadSetupDword("Graphics\\Setup", "AllowWindowedScreen", 0) == 0)
        dialog.Hide(FullScreen);
    // Places the text after the tab that FormatModeLine puts between a mode's size and its test
    // result.
    dialog.SetTabStops(ModeList, {60});
    for (int32_t m = 0; m < kDeviceButtons; ++m) {
        const auto id = static_cast<uint16_t>(FirstDevice + m);
        const CGraphicsDevice* device = DeviceAt(m);
        // With two devices, buttons 2 to 7 are hidden.
        if (device == nullptr) {
            dialog.Hide(id);
            continue;
        }
        const char* name = device->name.c_str();
        std::string text = name;
        if (device->rendererType == kRendererGlide)
            text += " (recommended for 3dfx cards)";
        else if (device->rendererType == kRendererOpenGL)
            text += " (optional)";
        dialog.SetText(id, text);
    }
    dialog.SetChecked(FirstDevice, true);
    if (const CGraphicsDevice* first = DeviceAt(0))
        FillModeList(dialog, first);
    // The numbers match those SaveSoundIntroSettings writes. A missing value reads as 2, software;
    // 0 and unknown values select no sound.
    switch (ReadSetupDword("Sound", "SoundType", 2)) {
    case 1:
        dialog.SetChecked(SoundAutodetect, true);
        break;
    case 2:
        dialog.SetChecked(SoundSoftware, true);
        break;
    case 3:
        dialog.SetChecked(SoundHardware, true);
        break;
    default:
        dialog.SetChecked(SoundNone, true);
        break;
    }
    // IntroButton at 0 hides the box, and saving then leaves ShowOnStart alone.
    if (ReadSetupDword("Intro\\Setup", "IntroButton", 1) == 0)
        dialog.Hide(PlayIntro);
    else if (ReadSetupDword("Intro", "ShowOnStart", 1) != 0)
        dialog.SetChecked(PlayIntro, true);
    dialog.SetChecked(Autorun, true);
    plat::RegKey machine;
    // Without the key there is nothing to switch, so the box goes. Otherwise it stays checked
    // unless autorun is switched off.
    if (!OpenAutorunKey(machine))
        dialog.Hide(Autorun);
    else if (AutorunSwitchedOff(machine))
        dialog.SetChecked(Autorun, false);
}

// Without a selected mode, width, height and bit depth are written as 0, so no older values remain
// beside the new renderer name.
void WriteDefaultDevice(const CGraphicsDevice& device)
{
    const char* key = "Graphics\\Default";
    WriteSetupString(key, "Renderer", device.name.c_str());
    const CDisplayMode* mode = device.selectedMode;
    WriteSetupDword(key, "Width", mode ? static_cast<uint32_t>(mode->width) : 0);
    WriteSetupDword(key, "Height", mode ? static_cast<uint32_t>(mode->height) : 0);
    WriteSetupDword(key, "BitDepth", mode ? static_cast<uint32_t>(mode->bitDepth) : 0);
    WriteSetupDword(key, "RendererType", static_cast<uint32_t>(device.rendererType));
    WriteSetupDword(key, "FullScreen", device.fullScreen ? 1 : 0);
}

} // namespace

// Any non-zero value counts as on; the two settings together pick one of four templates.
int32_t ChooseSetupDialog(uint32_t allowHardware, uint32_t introButton)
{
    if (allowHardware != 0)
        return introButton != 0 ? 202 : 109;
    return introButton != 0 ? 200 : 201;
}

int32_t RunSetupDialog()
{
    const uint32_t allowHardware = ReadSetupDword("Sound\\Setup", "AllowHardware", 0);
    const uint32_t introButton = ReadSetupDword("Intro\\Setup", "IntroButton", 1);
    const int32_t id = ChooseSetupDialog(allowHardware, introButton);
    DialogTemplate layout;
    std::string error;
    // A template that cannot be loaded gives -1, the same result as Cancel, so only the log tells
    // them apart.
    if (!LoadDialogTemplate(static_cast<uint32_t>(id), layout, &error)) {
        plat::Log("Setup: dialog %d cannot be built: %s\n", id, error.c_str());
        return -1;
    }
    DialogModel dialog(layout);
    const int32_t result = TheSetupHost().RunModal(dialog);
    if (result < 0)
        return -1;
    // Written only for a result that names a listed device; a cancelled dialog has already
    // returned and leaves the stored defaults untouched.
    if (const CGraphicsDevice* device = DeviceAt(result))
        WriteDefaultDevice(*device);
    return result;
}

// Answers 1 for a message it handled and 0 for one it did not.
int32_t SetupDialogProc(DialogModel& dialog, uint32_t message, uint32_t wparam, intptr_t)
{
    if (message == kMessageInitDialog) {
        OnInitDialog(dialog);
        return 1;
    }
    if (message != kMessageCommand)
        return 0;
    // The low 16 bits carry the control's id and the high 16 its notification code: 0x00010005 is
    // code 1 from control 5.
    const uint32_t id = wparam & 0xFFFF;
    const uint32_t code = wparam >> 16;
    // Code 0 is a plain click. This refill and the next do not return; they go on to the switch,
    // whose default answers 0.
    if (id >= SetupControl::FirstDevice && id <= SetupControl::LastDevice && code == 0)
        FillModeList(dialog, DeviceAt(static_cast<int32_t>(id - SetupControl::FirstDevice)));
    if (id == SetupControl::FullScreen && code == 0)
        FillModeList(dialog, DeviceAt(CheckedButton(dialog)));
    switch (id) {
    case SetupControl::Ok:
        OnOk(dialog);
        return 1;
    case SetupControl::Test:
        OnTest(dialog);
        return 1;
    case SetupControl::TestAll:
        OnTestAll(dialog);
        return 1;
    case SetupControl::Cancel:
        dialog.End(-1);
        return 1;
    default:
        return 0;
    }
}

std::string FormatModeLine(const CDisplayMode& mode, bool fullScreen)
{
    char size[48];
    // Three numbers of at most 11 characters, two separators, the tab and the terminating zero
    // make 37 bytes, so 48 are enough.
    std::snprintf(size, sizeof size, "%dx%dx%d\t", mode.width, mode.height, mode.bitDepth);
    std::string line = size;
    if (mode.testFlags & PassedBit(fullScreen))
        line += Tr("translateSetupTestOK");
    else if (mode.testFlags & FailedBit(fullScreen))
        line += Tr("translateSetupTestFailed");
    else
        line += Tr("translateSetupNotTested");
    const float seconds = fullScreen ? mode.fullScreenTime : mode.windowedTime;
    // The speed is 100 over the seconds taken, so a 2-second test shows 50.00. The threshold
    // leaves out untested and failed modes, whose time is 0, and keeps the division away from
    // zero.
    if (seconds > 0.0001f) {
        char speed[64];
        std::snprintf(speed, sizeof speed, "  %.2f", 100.0 / seconds);
        line += speed;
    }
    return line;
}

// The old lines go first, so a null device leaves an empty list. The selection ends on the
// device's current mode, or is -1 when that mode is not in the list.
void FillModeList(DialogModel& dialog, const CGraphicsDevice* device)
{
    dialog.ResetList(SetupControl::ModeList);
    if (device == nullptr)
        return;
    const bool fullScreen = dialog.IsChecked(SetupControl::FullScreen);
    int32_t index = 0, current = -1;
    for (const CDisplayMode* mode = device->modeList; mode != nullptr; mode = mode->next, ++index) {
        dialog.AddLine(SetupControl::ModeList, FormatModeLine(*mode, fullScreen));
        if (mode == device->selectedMode)
            current = index;
    }
    dialog.SetSelection(SetupControl::ModeList, current);
}

void SaveSoundIntroSettings(DialogModel& dialog)
{
    using namespace SetupControl;
    // Unless AllowHardware is set, 2 is written whatever the sound buttons say. When it is set,
    // the first checked button in this order decides, and no checked button means 0.
    uint32_t soundType = 2;
    if (ReadSetupDword("Sound\\Setup", "AllowHardware", 0) != 0) {
        soundType = dialog.IsChecked(SoundNone)         ? 0
                    : dialog.IsChecked(SoundAutodetect) ? 1
                    : dialog.IsChecked(SoundSoftware)   ? 2
                    : dialog.IsChecked(SoundHardware)   ? 3
                                                        : 0;
    }
    WriteSetupDword("Sound", "SoundType", soundType);
    if (ReadSetupDword("Intro\\Setup", "IntroButton", 1) != 0)
        WriteSetupDword("Intro", "ShowOnStart", dialog.IsChecked(PlayIntro) ? 1 : 0);
    plat::RegKey machine;
    // The stored switch turns autorun off, so it is the opposite of the box.
    if (OpenAutorunKey(machine))
        WriteAutorunSwitch(machine, !dialog.IsChecked(Autorun));
}

// The control's current text serves as the key, so a second call would look up the translated text
// instead. Controls the chosen template lacks are skipped.
void TranslateControlText(DialogModel& dialog, uint16_t id)
{
    if (!dialog.Has(id))
        return;
    const std::string key = dialog.GetText(id).substr(0, kControlTextLimit);
    dialog.SetText(id, Tr(key.c_str()));
}
