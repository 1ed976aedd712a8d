// The switches the panels and dialogs read: the console values of the model buttons ("animbutton.") and of
// tool-tips and conveniences ("interface."), and the panel options that the options dialog keeps.
#pragma once
#include <cstdint>

class CConsole;

// "animbutton.": when useconsole is not 0 the console's view values and speeds replace every model's own.
struct AnimButtonSettings
{
    int32_t useConsole = 0;
    float x = 0.5f;
    float y = 0.4f;
    float z = 1.5f;
    float alpha = 0.0f;
    float beta = 1.0f;
    float speedAlpha = 0.125f;
    float speedBeta = 0.0f;
    float speedPhi = 0.0f;
};
extern AnimButtonSettings AnimButton;

// "interface." (research tool-tips are the options record's switch, GameOptions.researchToolTips).
struct InterfaceSwitches
{
    int32_t showResearchNumbers = 1;
    int32_t useRightListClickToSwitchNextTab = 1;
    int32_t showTabToolTips = 1;
    int32_t showShortcutsInToolTips = 1;
    int32_t showOtherToolTips = 1;
    int32_t showResearchTreeToolTips = 1;
    int32_t showResearchTreeDialogFirst = 0;
    int32_t oldResearchNextDialogButton = 0;
    int32_t showBuildingNumbers = 1;
};
extern InterfaceSwitches InterfaceSettings;

// Registers the nine "animbutton." entries, each on its own; answers how many were taken.
int32_t RegisterAnimButtonEntries(CConsole& console);
// Registers the ten "interface." entries in order and stops at the first the console refuses; answers how many
// were taken.
int32_t RegisterInterfaceEntries(CConsole& console);

// The panel options of the options record (dialogs/game_options.h), read live.
int32_t ShowCommandList();
int32_t ShowCommandToolTips();
int32_t ScrollersOnlyIfNeeded();
int32_t DescriptionAsToolTip();
int32_t ShowHitPointBar();
int32_t ShowShieldBar();
int32_t ShowResearchToolTips();
