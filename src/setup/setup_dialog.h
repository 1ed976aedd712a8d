// The setup dialog: device buttons, the mode list with each mode's test result and speed, Test and Test all,
// the full-screen box, the sound, intro and autorun choices, and on OK the choices written to the settings.
// The procedure works on a DialogModel, so its rules run without a display.
#pragma once
#include "setup/dialog_model.h"

#include <cstdint>
#include <string>

class CGraphicsDevice;
class CDisplayMode;

// Window messages the procedure handles.
constexpr uint32_t kMessageInitDialog = 0x0110;
constexpr uint32_t kMessageCommand = 0x0111;

// Control ids of the setup dialogs.
namespace SetupControl {
enum : uint16_t {
    Ok = 1,
    Test = 3,
    TestAll = 4,
    FirstDevice = 101,
    LastDevice = 108,
    FullScreen = 301,
    RendererLabel = 303,
    ModeLabel = 304,
    ModeList = 1001,
    SoundAutodetect = 1002,
    SoundHardware = 1003,
    SoundSoftware = 1004,
    SoundNone = 1005,
    SoundGroup = 1006,
    GraphicsGroup = 1007,
    MiscGroup = 1008,
    PlayIntro = 1009,
    Autorun = 1010,
    PerformanceLabel = 1013,
    Cancel = 1014,
    Version = 1015,
};
} // namespace SetupControl

// Test-result bits of a display mode.
constexpr uint32_t kModePassedFullScreen = 0x1;
constexpr uint32_t kModeFailedFullScreen = 0x2;
constexpr uint32_t kModePassedWindowed = 0x4;
constexpr uint32_t kModeFailedWindowed = 0x8;

// The dialog layout for the two switches: 202, 109, 200 or 201.
int32_t ChooseSetupDialog(uint32_t allowHardware, uint32_t introButton);
// Chooses the layout, runs the dialog and writes "Graphics\Default" for the chosen device; the device's
// index, or -1 when cancelled.
int32_t RunSetupDialog();
// The procedure: TRUE (1) for a handled message, FALSE (0) otherwise.
int32_t SetupDialogProc(DialogModel& dialog, uint32_t message, uint32_t wparam, intptr_t lparam);
void FillModeList(DialogModel& dialog, const CGraphicsDevice* device);
// One line of the mode list for the kind (full screen or windowed).
std::string FormatModeLine(const CDisplayMode& mode, bool fullScreen);
void SaveSoundIntroSettings(DialogModel& dialog);
void TranslateControlText(DialogModel& dialog, uint16_t id);

// Set by the first failed single test of the run.
extern bool SetupWarned;
