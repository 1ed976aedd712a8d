/*
 * Checks that the animbutton and interface settings can be reached by name through a console and
 * start with the expected values. Names are looked up in the program's own console, lines are
 * executed there, and the effect is read back from the global records. Registration is tried on a
 * local console, so that a refused name can be staged without disturbing the program's one. The
 * global records outlive a single test, so the test that changes them copies them first and puts
 * them back.
 */
#include "dialogs/game_options.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "panels/interface_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace interface_settings_test {

const char* const kAnimNames[] = {"animbutton.useconsole", "animbutton.x",         "animbutton.y",
                                  "animbutton.z",          "animbutton.alpha",     "animbutton.beta",
                                  "animbutton.speedAlpha", "animbutton.speedBeta", "animbutton.speedPhi"};
const char* const kInterfaceNames[] = {"interface.ShowResearchToolTips",
                                       "interface.ShowResearchNumbers",
                                       "interface.UseRightListClickToSwitchNextTab",
                                       "interface.ShowTabToolTips",
                                       "interface.ShowShortcutsInToolTips",
                                       "interface.ShowOtherToolTips",
                                       "interface.ShowResearchTreeToolTips",
                                       "interface.ShowResearchTreeDialogFirst",
                                       "interface.OldResearchNextDialogButton",
                                       "interface.ShowBuildingNumbers"};

TEST(InterfaceSettings, TheProgramsConsoleHasAllNineteenWithTheirDefaults)
{
    for (const char* name : kAnimNames)
        EXPECT_GE(TheConsole().FindEntry(name), 0) << name;
    for (const char* name : kInterfaceNames)
        EXPECT_GE(TheConsole().FindEntry(name), 0) << name;
    // Freshly built records show the defaults whatever the global ones hold by now, so the result
    // doesn't depend on which test ran before.
    const AnimButtonSettings a;
    EXPECT_EQ(a.useConsole, 0);
    EXPECT_FLOAT_EQ(a.x, 0.5f);
    EXPECT_FLOAT_EQ(a.y, 0.4f);
    EXPECT_FLOAT_EQ(a.z, 1.5f);
    EXPECT_FLOAT_EQ(a.beta, 1.0f);
    EXPECT_FLOAT_EQ(a.speedAlpha, 0.125f);
    const InterfaceSwitches s;
    EXPECT_EQ(s.showTabToolTips, 1);
    EXPECT_EQ(s.showResearchTreeDialogFirst, 0);
    EXPECT_EQ(s.oldResearchNextDialogButton, 0);
    EXPECT_EQ(s.showBuildingNumbers, 1);
}

TEST(InterfaceSettings, ConsoleLinesReachTheVariables)
{
    // The checks below use EXPECT, which carries on after a failure, so the restoring lines at the
    // end are reached even when a value is wrong.
    const AnimButtonSettings savedAnim = AnimButton;
    const InterfaceSwitches savedSwitches = InterfaceSettings;
    const int32_t savedResearch = GameOptions.researchToolTips;
    TheConsole().Execute("animbutton.z 3.5");
    TheConsole().Execute("interface.UseRightListClickToSwitchNextTab 0");
    TheConsole().Execute("interface.ShowResearchToolTips 0");
    TheConsole().Execute("interface.ShowTabToolTips 0");
    EXPECT_FLOAT_EQ(AnimButton.z, 3.5f);
    EXPECT_EQ(InterfaceSettings.useRightListClickToSwitchNextTab, 0);
    // The command stores into the options record's switch: one variable, two ways to set it.
    EXPECT_EQ(GameOptions.researchToolTips, 0);
    EXPECT_EQ(ShowResearchToolTips(), 0);
    EXPECT_EQ(InterfaceSettings.showTabToolTips, 0);
    AnimButton = savedAnim;
    InterfaceSettings = savedSwitches;
    GameOptions.researchToolTips = savedResearch;
}

TEST(InterfaceSettings, InterfaceEntriesStopAtTheFirstRefusedNameAnimButtonOnesDoNot)
{
    int32_t dummy = 0;
    CConsole console;
    // These two names are taken beforehand, so the later registration of the same names is
    // refused.
    ASSERT_TRUE(console.Register(CConsoleEntry::InitIntVar("interface.ShowOtherToolTips", &dummy)));
    ASSERT_TRUE(console.Register(CConsoleEntry::InitIntVar("animbutton.y", &dummy)));
    // ShowOtherToolTips is sixth in the order of kInterfaceNames: five entries go in before it,
    // and the refusal keeps out those after it.
    EXPECT_EQ(RegisterInterfaceEntries(console), 5);
    EXPECT_GE(console.FindEntry("interface.ShowShortcutsInToolTips"), 0);
    EXPECT_LT(console.FindEntry("interface.ShowResearchTreeToolTips"), 0);
    EXPECT_LT(console.FindEntry("interface.ShowBuildingNumbers"), 0);
    // Nine names less the refused animbutton.y make 8, and speedPhi, the last of them, still gets
    // in.
    EXPECT_EQ(RegisterAnimButtonEntries(console), 8);
    EXPECT_GE(console.FindEntry("animbutton.speedPhi"), 0);
}

} // namespace interface_settings_test
