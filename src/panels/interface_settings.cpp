/*
 * Owns the two global switch records and puts them under console control before main starts.
 * Console entries are bound either to the address of a field, so that the console works on the
 * field itself, or to a small setter that stores the number it is given. The functions at the end
 * read the options record at each call and keep no copy, so a changed option counts from the next
 * call on.
 */
#include "panels/interface_settings.h"

#include "dialogs/game_options.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"

AnimButtonSettings AnimButton;
InterfaceSwitches InterfaceSettings;

namespace {

// Writes the options record and not InterfaceSettings, so the console command and
// ShowResearchToolTips() work on one shared value.
void SetResearchToolTips(int32_t value)
{
    GameOptions.researchToolTips = value;
}

void SetResearchNumbers(int32_t value)
{
    InterfaceSettings.showResearchNumbers = value;
}

void SetRightClickNextTab(int32_t value)
{
    InterfaceSettings.useRightListClickToSwitchNextTab = value;
}

// Before main, like every other console entry of the program.
const bool registered = [] {
    // Both records are defined above in this file, so they hold their defaults before their
    // addresses are handed out. The returned counts are dropped: a refused entry does not stop the
    // program's start.
    RegisterAnimButtonEntries(TheConsole());
    RegisterInterfaceEntries(TheConsole());
    return true;
}();

} // namespace

int32_t RegisterAnimButtonEntries(CConsole& console)
{
    AnimButtonSettings& a = AnimButton;
    const CConsoleEntry entries[] = {
        CConsoleEntry::InitIntVar("animbutton.useconsole", &a.useConsole),
        CConsoleEntry::InitFloatVar("animbutton.x", &a.x),
        CConsoleEntry::InitFloatVar("animbutton.y", &a.y),
        CConsoleEntry::InitFloatVar("animbutton.z", &a.z),
        CConsoleEntry::InitFloatVar("animbutton.alpha", &a.alpha),
        CConsoleEntry::InitFloatVar("animbutton.beta", &a.beta),
        CConsoleEntry::InitFloatVar("animbutton.speedAlpha", &a.speedAlpha),
        CConsoleEntry::InitFloatVar("animbutton.speedBeta", &a.speedBeta),
        CConsoleEntry::InitFloatVar("animbutton.speedPhi", &a.speedPhi),
    };
    int32_t taken = 0;
    // A refusal costs just that one entry: if the console turns down only animbutton.y, the six
    // after it are still offered and the answer is 8.
    for (const CConsoleEntry& entry : entries)
        taken += console.Register(entry) ? 1 : 0;
    return taken;
}

int32_t RegisterInterfaceEntries(CConsole& console)
{
    InterfaceSwitches& s = InterfaceSettings;
    const CConsoleEntry entries[] = {
        CConsoleEntry::InitCommandVoidInt("interface.ShowResearchToolTips", &SetResearchToolTips),
        CConsoleEntry::InitCommandVoidInt("interface.ShowResearchNumbers", &SetResearchNumbers),
        CConsoleEntry::InitCommandVoidInt("interface.UseRightListClickToSwitchNextTab", &SetRightClickNextTab),
        CConsoleEntry::InitIntVar("interface.ShowTabToolTips", &s.showTabToolTips),
        CConsoleEntry::InitIntVar("interface.ShowShortcutsInToolTips", &s.showShortcutsInToolTips),
        CConsoleEntry::InitIntVar("interface.ShowOtherToolTips", &s.showOtherToolTips),
        CConsoleEntry::InitIntVar("interface.ShowResearchTreeToolTips", &s.showResearchTreeToolTips),
        CConsoleEntry::InitIntVar("interface.ShowResearchTreeDialogFirst", &s.showResearchTreeDialogFirst),
        CConsoleEntry::InitIntVar("interface.OldResearchNextDialogButton", &s.oldResearchNextDialogButton),
        CConsoleEntry::InitIntVar("interface.ShowBuildingNumbers", &s.showBuildingNumbers),
    };
    int32_t taken = 0;
    // The order of the table matters here, because a refusal ends the loop: if the fourth entry is
    // refused, the answer is 3 and the last six are not offered.
    for (const CConsoleEntry& entry : entries) {
        if (!console.Register(entry))
            break;
        ++taken;
    }
    return taken;
}

int32_t ShowCommandList()
{
    return GameOptions.commandList;
}

int32_t ShowCommandToolTips()
{
    return GameOptions.commandToolTips;
}

int32_t ScrollersOnlyIfNeeded()
{
    return GameOptions.scrollersOnlyIfNeeded;
}

int32_t DescriptionAsToolTip()
{
    return GameOptions.descriptionAsToolTip;
}

int32_t ShowHitPointBar()
{
    return GameOptions.hitPointProgress;
}

int32_t ShowShieldBar()
{
    return GameOptions.shieldProgress;
}

int32_t ShowResearchToolTips()
{
    return GameOptions.researchToolTips;
}
