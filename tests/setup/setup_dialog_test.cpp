// The setup dialog's rules over a settings store of the test's own: the layout table, the mode lines, what
// opening shows, Test, Test all, OK and Cancel, and what each writes.
#include "fixtures/setup_fixture.h"
#include "foundation/platform_services.h"
#include "render/device_list.h"
#include "render/graphics_device.h"
#include "render/renderer_state.h"
#include "setup/dialog_model.h"
#include "setup/dialog_template.h"
#include "setup/setup_dialog.h"

#include <gtest/gtest.h>

namespace setup_dialog_test {

using namespace SetupControl;

// Packs a command as Win32 does: the notification code in the high word, the control id in the low
// word. A click has code 0, so the result is then just the id.
uint32_t Click(uint16_t id, uint16_t code = 0)
{
    return uint32_t(code) << 16 | id;
}

// Clicks as the dialog window does: automatic controls change first, then the command goes to the procedure.
void Press(DialogModel& dialog, uint16_t id)
{
    // Visibility and the enabled state are not looked at, so a test can press a hidden control.
    // For an id the layout lacks no state changes, but the command is still sent.
    if (DialogControl* c = dialog.Find(id)) {
        if (c->kind == ControlKind::CheckBox)
            c->checked = !c->checked;
        else if (c->kind == ControlKind::RadioButton)
            dialog.CheckRadio(id);
    }
    SetupDialogProc(dialog, kMessageCommand, Click(id), 0);
}

// Opens a dialog without a host or message loop. The layout is gone on return, so the model has to
// keep copies of what it needs from it. Registry values and devices that the opening should show
// must be in place before the call, since the init message fills the controls.
DialogModel OpenLayout(uint32_t id)
{
    DialogTemplate layout;
    EXPECT_TRUE(LoadDialogTemplate(id, layout));
    DialogModel dialog(layout);
    SetupDialogProc(dialog, kMessageInitDialog, 0, 0);
    return dialog;
}

class SetupDialog : public ::testing::Test
{
protected:
    void AllowWindowed() { fx.Key(plat::Hive::CurrentUser, "Graphics\\Setup").SetDword("AllowWindowedScreen", 1); }
    CGraphicsDevice* OneDevice()
    {
        return fx.AddDevice("OpenGL Hardware", kRendererOpenGL, {{640, 480, 16}, {800, 600, 16}, {1024, 768, 16}});
    }
    SetupFixture fx;
};

TEST_F(SetupDialog, TheTwoSwitchesChooseTheLayout)
{
    struct Case
    {
        uint32_t allowHardware, introButton;
        int32_t layout;
    };
    // Hardware sound allowed gives 202 or 109, not allowed 200 or 201; the intro switch picks the
    // first of each pair.
    for (const Case& c : {Case{1, 1, 202}, Case{1, 0, 109}, Case{0, 1, 200}, Case{0, 0, 201}})
        EXPECT_EQ(ChooseSetupDialog(c.allowHardware, c.introButton), c.layout);

    // Missing switches: dialog 200, and both are written with their defaults.
    OneDevice();
    int32_t seenWidth = 0;
    // RunSetupDialog does not hand out its model, so the script copies the width while the dialog
    // exists.
    fx.host.script = [&](DialogModel& d) { seenWidth = d.width; };
    EXPECT_EQ(RunSetupDialog(), -1) << "the script left the dialog open";
    // With no switches stored, the defaults 0 and 1 lead to dialog 200 in the table above. Width
    // 428 rules out 201 alone, as 202 and 109 are just as wide.
    EXPECT_EQ(seenWidth, 428);
    uint32_t value = 9;
    EXPECT_TRUE(fx.UserDword("Sound\\Setup", "AllowHardware", value) && value == 0);
    EXPECT_TRUE(fx.UserDword("Intro\\Setup", "IntroButton", value) && value == 1);
}

TEST_F(SetupDialog, TheLayoutsCarryTheirGroups)
{
    struct Case
    {
        uint32_t id;
        int32_t width;
        bool sound, misc;
    };
    // The sound controls go with allowed hardware, while the intro and autorun boxes are missing
    // from 201 alone, which is also the narrower one.
    for (const Case& c : {Case{202, 428, true, true}, Case{109, 428, true, true}, Case{200, 428, false, true},
                          Case{201, 317, false, false}}) {
        DialogTemplate layout;
        ASSERT_TRUE(LoadDialogTemplate(c.id, layout)) << c.id;
        DialogModel d(layout);
        EXPECT_EQ(d.width, c.width) << c.id;
        EXPECT_EQ(d.height, 167) << c.id;
        EXPECT_EQ(d.Has(SoundAutodetect), c.sound) << c.id;
        EXPECT_EQ(d.Has(SoundGroup), c.sound) << c.id;
        EXPECT_EQ(d.Has(PlayIntro), c.misc) << c.id;
        EXPECT_EQ(d.Has(Autorun), c.misc) << c.id;
        EXPECT_TRUE(d.Has(ModeList) && d.Has(LastDevice) && d.Has(Cancel) && d.Has(Version)) << c.id;
    }
    DialogTemplate narrow;
    ASSERT_TRUE(LoadDialogTemplate(200, narrow));
    DialogModel d(narrow);
    EXPECT_EQ(d.Find(MiscGroup)->y, 8);
    EXPECT_EQ(d.Find(PlayIntro)->y, 22);
    EXPECT_EQ(d.Find(Autorun)->y, 38);
}

TEST_F(SetupDialog, ModeLinesShowTheResultOfTheKindAndTheSpeed)
{
    CDisplayMode mode;
    mode.width = 1024;
    mode.height = 768;
    mode.bitDepth = 16;
    EXPECT_EQ(FormatModeLine(mode, true), "1024x768x16\ttranslateSetupNotTested");
    mode.testFlags = kModePassedFullScreen;
    mode.fullScreenTime = 4.0f;
    // The speed is 100 divided by the time: 100 / 4.0 = 25.00.
    EXPECT_EQ(FormatModeLine(mode, true), "1024x768x16\ttranslateSetupTestOK  25.00");
    EXPECT_EQ(FormatModeLine(mode, false), "1024x768x16\ttranslateSetupNotTested") << "windowed is its own kind";
    // Adds to the full-screen result instead of replacing it: the two kinds have separate bits,
    // and the line reads those of the kind asked for.
    mode.testFlags |= kModeFailedWindowed;
    EXPECT_EQ(FormatModeLine(mode, false), "1024x768x16\ttranslateSetupTestFailed");
    mode.windowedTime = 0.00005f; // too short to show a speed
    mode.testFlags = kModePassedWindowed;
    EXPECT_EQ(FormatModeLine(mode, false), "1024x768x16\ttranslateSetupTestOK");
}

TEST_F(SetupDialog, OpeningShowsDevicesModesAndTheStoredChoices)
{
    fx.Key(plat::Hive::CurrentUser, "Sound\\Setup").SetDword("AllowHardware", 1);
    fx.Key(plat::Hive::CurrentUser, "Sound").SetDword("SoundType", 3);
    fx.Key(plat::Hive::CurrentUser, "Intro").SetDword("ShowOnStart", 0);
    fx.AddDevice("Board", kRendererGlide, {{640, 480, 16}});
    CGraphicsDevice* gl = OneDevice();
    fx.AddDevice("Card", kRendererDirect3D, {{640, 480, 16}});
    gl->SelectMode(gl->modeList->next);

    DialogModel d = OpenLayout(202);
    EXPECT_EQ(d.GetText(Version), "v 2.01");
    EXPECT_EQ(d.GetText(Ok), "translateDialogButtonOK");
    // The suffix follows the renderer kind: Glide is recommended, OpenGL optional, and Direct3D
    // gets none. Buttons take the devices in the order they were added.
    EXPECT_EQ(d.GetText(FirstDevice), "Board (recommended for 3dfx cards)");
    EXPECT_EQ(d.GetText(FirstDevice + 1), "OpenGL Hardware (optional)");
    EXPECT_EQ(d.GetText(FirstDevice + 2), "Card");
    EXPECT_FALSE(d.IsVisible(FirstDevice + 3));
    EXPECT_TRUE(d.IsChecked(FirstDevice));
    EXPECT_FALSE(d.IsVisible(TestAll)) << "ButtonTestAll defaults to 0";
    EXPECT_FALSE(d.IsVisible(FullScreen)) << "AllowWindowedScreen defaults to 0";
    // Hidden yet checked: with windowed mode not allowed, the dialog still starts out in full
    // screen.
    EXPECT_TRUE(d.IsChecked(FullScreen));
    EXPECT_TRUE(d.IsChecked(SoundHardware));
    EXPECT_FALSE(d.IsChecked(PlayIntro));
    EXPECT_TRUE(d.IsChecked(Autorun));
    EXPECT_EQ(d.Find(ModeList)->tabStops, std::vector<int32_t>{60});
    ASSERT_EQ(d.Find(ModeList)->lines.size(), 1u);

    Press(d, FirstDevice + 1);
    ASSERT_EQ(d.Find(ModeList)->lines.size(), 3u);
    EXPECT_EQ(d.Find(ModeList)->lines[1], "800x600x16\ttranslateSetupNotTested");
    EXPECT_EQ(d.GetSelection(ModeList), 1) << "the current mode is selected";
}

TEST_F(SetupDialog, OnlyTheFirstEightDevicesCanBeChosen)
{
    for (int i = 0; i < 10; ++i)
        fx.AddDevice(("Device " + std::to_string(i)).c_str(), kRendererOpenGL, {{640, 480, 16}});
    DialogModel d = OpenLayout(200);
    EXPECT_TRUE(d.IsVisible(LastDevice));
    // Names count from 0, so the last of the eight buttons shows Device 7; devices 8 and 9 get no
    // button.
    EXPECT_EQ(d.GetText(LastDevice), "Device 7 (optional)");
    EXPECT_FALSE(d.Has(LastDevice + 1));
}

TEST_F(SetupDialog, TestRecordsTheKindAndWarnsOnlyOnce)
{
    AllowWindowed();
    CGraphicsDevice* device = OneDevice();
    DialogModel d = OpenLayout(200);
    // Each test takes the next entry. Here 1000000 stands for a stored time of 1.0, so 4000000
    // becomes 4.0 and the speed 100 / 4.0 = 25.00; 0 is a failure.
    fx.host.testResults = {4000000, 0, 0};
    Press(d, FullScreen); // windowed now
    d.SetSelection(ModeList, 2);
    Press(d, SetupControl::Test);
    CDisplayMode* mode = device->modeList->next->next;
    // Test does more than measure: it leaves the chosen mode and window kind on the device.
    EXPECT_EQ(device->selectedMode, mode);
    EXPECT_EQ(device->fullScreen, 0);
    EXPECT_EQ(mode->testFlags, kModePassedWindowed);
    EXPECT_FLOAT_EQ(mode->windowedTime, 4.0f);
    EXPECT_EQ(d.Find(ModeList)->lines[2], "1024x768x16\ttranslateSetupTestOK  25.00");
    EXPECT_EQ(d.GetSelection(ModeList), 2);
    EXPECT_FALSE(fx.host.dialogEnabledDuringTest);
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(fx.host.closes, 1);
    EXPECT_EQ(fx.host.windowsMade, 1);
    EXPECT_TRUE(fx.host.boxes.empty());

    // The same mode fails full screen: recorded separately, and the first failure warns.
    Press(d, FullScreen);
    Press(d, SetupControl::Test);
    EXPECT_EQ(mode->testFlags, kModePassedWindowed | kModeFailedFullScreen);
    ASSERT_EQ(fx.host.boxes.size(), 1u);
    EXPECT_EQ(fx.host.boxes[0].text, "translateSetupFailedWarning");
    EXPECT_EQ(fx.host.boxes[0].caption, "Vantrel Setup");
    EXPECT_TRUE(fx.host.boxes[0].owned);
    // Back to windowed, so the failure below is recorded in the windowed bit of the first mode.
    Press(d, FullScreen);
    d.SetSelection(ModeList, 0);
    Press(d, SetupControl::Test); // fails again: no second warning
    EXPECT_EQ(fx.host.boxes.size(), 1u);
    EXPECT_EQ(device->modeList->testFlags, kModeFailedWindowed);
    EXPECT_EQ(device->modeList->windowedTime, 0.0f);

    // A device that does not open fails without being closed.
    fx.host.deviceOpens = false;
    const int32_t closes = fx.host.closes;
    Press(d, SetupControl::Test);
    // Compared with the count from before the press: closing is due for a device that was opened,
    // and this one was not.
    EXPECT_EQ(fx.host.closes, closes);
    EXPECT_EQ(device->modeList->testFlags, kModeFailedWindowed);
}

TEST_F(SetupDialog, TestAllTestsEveryModeAfterAYes)
{
    fx.Key(plat::Hive::CurrentUser, "Graphics\\Setup").SetDword("ButtonTestAll", 1);
    CGraphicsDevice* device = OneDevice();
    DialogModel d = OpenLayout(201);
    EXPECT_TRUE(d.IsVisible(TestAll));
    Press(d, TestAll);
    // The host answers No unless told otherwise, and no mode is tested then.
    EXPECT_EQ(fx.host.tests, 0) << "No to the question";
    fx.host.questionAnswer = BoxAnswer::Yes;
    fx.host.testResults = {1000000, 0, 2000000};
    Press(d, TestAll);
    EXPECT_EQ(fx.host.tests, 3);
    EXPECT_EQ(fx.host.windowsMade, 3);
    EXPECT_EQ(fx.host.hides, 1);
    // One question per press. The second mode fails, but unlike a single Test this raises no
    // warning box.
    EXPECT_EQ(fx.host.boxes.size(), 2u) << "two questions, no failure warning";
    EXPECT_EQ(device->modeList->testFlags, kModePassedFullScreen);
    EXPECT_EQ(device->modeList->next->testFlags, kModeFailedFullScreen);
    EXPECT_FLOAT_EQ(device->modeList->next->next->fullScreenTime, 2.0f);
    EXPECT_EQ(device->selectedMode, device->modeList->next->next) << "left on the last mode";
    EXPECT_EQ(d.GetSelection(ModeList), 0) << "the list keeps its selection";
}

TEST_F(SetupDialog, OkAcceptsPassedModesAsksForUntestedAndRefusesFailed)
{
    fx.Key(plat::Hive::CurrentUser, "Sound\\Setup").SetDword("AllowHardware", 1);
    CGraphicsDevice* device = OneDevice();
    // Results are set by hand to skip the testing. The dialog opens in full screen, so the
    // full-screen bits are the ones OK looks at.
    device->modeList->testFlags = kModeFailedFullScreen;
    device->modeList->next->testFlags = kModePassedFullScreen;
    DialogModel d = OpenLayout(202);

    Press(d, Ok); // first mode failed
    EXPECT_FALSE(d.ended);
    ASSERT_EQ(fx.host.boxes.size(), 1u);
    EXPECT_EQ(fx.host.boxes[0].text, "translateSetupSelectImpossible");

    d.SetSelection(ModeList, 2); // untested, answered No
    Press(d, Ok);
    EXPECT_FALSE(d.ended);
    EXPECT_EQ(fx.host.boxes.back().text, "translateSetupTestRecomended");
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    // OK writes the autorun value when it saves, so its absence shows that the answer No stopped
    // it before that.
    EXPECT_FALSE(fx.AutorunValue(kind, data)) << "nothing saved yet";
    fx.host.questionAnswer = BoxAnswer::Yes;
    Press(d, Ok);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.result, 0);

    DialogModel again = OpenLayout(202);
    again.SetSelection(ModeList, 1); // passed
    Press(again, SoundNone);
    Press(again, Ok);
    EXPECT_TRUE(again.ended);
    uint32_t value = 9;
    EXPECT_TRUE(fx.UserDword("Sound", "SoundType", value) && value == 0);
}

TEST_F(SetupDialog, SavedSoundIntroAndAutorunFollowTheControls)
{
    CGraphicsDevice* device = OneDevice();
    device->modeList->testFlags = kModePassedFullScreen;
    struct Case
    {
        uint32_t allowHardware, introButton;
        uint16_t soundButton;
        bool intro, autorun;
        uint32_t soundType;
        bool showOnStartWritten;
    };
    // In the third row the intro switch is 0, so ShowOnStart is left as it was. In the fourth,
    // hardware is not allowed and dialog 200 has no sound buttons: the press on SoundNone changes
    // no control, and OK stores 2.
    for (const Case& c :
         {Case{1, 1, SoundAutodetect, true, true, 1, true}, Case{1, 1, SoundSoftware, false, false, 2, true},
          Case{1, 0, SoundHardware, false, true, 3, false}, Case{0, 1, SoundNone, true, false, 2, true}}) {
        SetupFixture local;
        local.AddDevice("OpenGL Hardware", kRendererOpenGL, {{640, 480, 16}})->modeList->testFlags =
            kModePassedFullScreen;
        local.Key(plat::Hive::CurrentUser, "Sound\\Setup").SetDword("AllowHardware", c.allowHardware);
        local.Key(plat::Hive::CurrentUser, "Intro\\Setup").SetDword("IntroButton", c.introButton);
        // 7 cannot come from a check box, so reading it back proves that OK did not write the
        // value.
        local.Key(plat::Hive::CurrentUser, "Intro").SetDword("ShowOnStart", 7);
        DialogModel d = OpenLayout(static_cast<uint32_t>(ChooseSetupDialog(c.allowHardware, c.introButton)));
        Press(d, c.soundButton);
        // A press toggles, so the box is pressed just when it differs from the wanted state.
        if (d.IsChecked(PlayIntro) != c.intro)
            Press(d, PlayIntro);
        if (d.IsChecked(Autorun) != c.autorun)
            Press(d, Autorun);
        Press(d, Ok);
        ASSERT_TRUE(d.ended);
        uint32_t value = 99;
        EXPECT_TRUE(local.UserDword("Sound", "SoundType", value));
        EXPECT_EQ(value, c.soundType) << c.soundButton;
        EXPECT_TRUE(local.UserDword("Intro", "ShowOnStart", value));
        EXPECT_EQ(value, c.showOnStartWritten ? uint32_t(c.intro) : 7u);
        uint32_t kind = 0;
        std::vector<uint8_t> data;
        ASSERT_TRUE(local.AutorunValue(kind, data));
        EXPECT_EQ(kind, plat::kRegSz);
        // The stored switch is the reverse of the box: checked gives '0', unchecked '1'.
        EXPECT_EQ(data, std::vector<uint8_t>{uint8_t(c.autorun ? '0' : '1')}) << "one byte, no terminator";

        // The stored switch opens the next dialog unchecked exactly when it reads "1".
        DialogModel next = OpenLayout(202);
        EXPECT_EQ(next.IsChecked(Autorun), c.autorun);
    }
}

TEST_F(SetupDialog, AutorunReadsOnlyAOneCharacterOne)
{
    OneDevice();
    struct Case
    {
        std::vector<uint8_t> data;
        bool checked;
    };
    // One terminating null is allowed for, so {'1', 0} still counts as 1. A second character or a
    // second null does not match, and the box stays checked.
    for (const Case& c : {Case{{'1'}, false}, Case{{'1', 0}, false}, Case{{'0'}, true}, Case{{'1', '0'}, true},
                          Case{{'1', 0, 0}, true}}) {
        plat::RegKey key;
        ASSERT_TRUE(
            key.Create(plat::Hive::LocalMachine, "SOFTWARE\\Kestrow\\Vantrel", plat::RegAccess::All, fx.registry()));
        key.SetValue("NotStartAutorun", plat::kRegSz, c.data.data(), c.data.size());
        DialogModel d = OpenLayout(202);
        EXPECT_EQ(d.IsChecked(Autorun), c.checked) << c.data.size();
    }
}

TEST_F(SetupDialog, CancelEndsWithMinusOneAndWritesNothing)
{
    // With a passed mode OK would save without a question, so the missing values below are due to
    // Cancel.
    OneDevice()->modeList->testFlags = kModePassedFullScreen;
    fx.Key(plat::Hive::CurrentUser, "Sound").SetDword("SoundType", 3);
    fx.Key(plat::Hive::CurrentUser, "Intro").SetDword("ShowOnStart", 0);
    fx.host.script = [](DialogModel& d) {
        // Id 2 is IDCANCEL, which a Win32 dialog sends for Escape; the Cancel button of this
        // layout has an id of its own.
        SetupDialogProc(d, kMessageCommand, 2, 0); // Escape is not handled
        EXPECT_FALSE(d.ended);
        Press(d, Cancel);
    };
    EXPECT_EQ(RunSetupDialog(), -1);
    EXPECT_FALSE(fx.UserHas("Graphics\\Default", "Renderer"));
    EXPECT_FALSE(fx.UserHas("Graphics\\Default", "Width"));
    uint32_t value = 0;
    EXPECT_TRUE(fx.UserDword("Sound", "SoundType", value) && value == 3);
    EXPECT_TRUE(fx.UserDword("Intro", "ShowOnStart", value) && value == 0);
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    EXPECT_FALSE(fx.AutorunValue(kind, data));
}

TEST_F(SetupDialog, OkWritesTheChosenDeviceForTheGame)
{
    AllowWindowed();
    CGraphicsDevice* device = OneDevice();
    // OK judges the kind chosen in the script, windowed, so this pass spares the question.
    device->modeList->next->testFlags = kModePassedWindowed;
    fx.host.script = [](DialogModel& d) {
        Press(d, FullScreen);
        d.SetSelection(ModeList, 1);
        Press(d, Ok);
    };
    EXPECT_EQ(RunSetupDialog(), 0);
    EXPECT_EQ(fx.UserString("Graphics\\Default", "Renderer"), "OpenGL Hardware");
    uint32_t value = 0;
    EXPECT_TRUE(fx.UserDword("Graphics\\Default", "Width", value) && value == 800);
    EXPECT_TRUE(fx.UserDword("Graphics\\Default", "Height", value) && value == 600);
    EXPECT_TRUE(fx.UserDword("Graphics\\Default", "BitDepth", value) && value == 16);
    EXPECT_TRUE(fx.UserDword("Graphics\\Default", "RendererType", value) && value == 1);
    EXPECT_TRUE(fx.UserDword("Graphics\\Default", "FullScreen", value) && value == 0);

    // The game's own read of the setting finds that device and mode.
    device->SelectMode(device->modeList);
    // The selection was moved back to the first mode just above, so finding the second one
    // selected again shows that the stored 800x600 was read.
    EXPECT_EQ(FindDefaultDevice(), 0);
    EXPECT_EQ(device->selectedMode, device->modeList->next);
    EXPECT_EQ(ReadRendererType(), 1);
}

} // namespace
