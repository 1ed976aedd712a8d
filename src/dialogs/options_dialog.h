// The options dialog: the pages of every setting of GameSettings in a tab control, OK and Cancel. It edits a
// private copy of the settings and applies it only on OK; gamma, tunnel light, music volume and mouse
// sensitivity change live while their sliders move and Cancel takes them back. The player's profile is saved
// whenever the dialog closes.
#pragma once
#include "ui/dialog.h"
#include "ui/scroll_bar.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameSettings;

constexpr int32_t kOptionsTemplate = 15520;
constexpr int32_t kOptionsTabs = 1262;
constexpr int32_t kGraphicsPage = 1108;
constexpr int32_t kInterfacePage = 15521;
constexpr int32_t kSelectionPage = 15519;
constexpr int32_t kSpeedPage = 15522;
constexpr int32_t kSoundPage = 15524;
constexpr int32_t kNetworkPage = 15523;
constexpr int32_t kAutosaveSpinId = 2396;

// The arrows beside the autosave check box: a click tells the dialog where it landed.
class CAutosaveSpin : public CScrollBar
{
public:
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
};

class COptionsDialog : public CDialog
{
public:
    // Opens the dialog over the live settings; it lives on in the top-level windows until it ends. The opener's
    // follow-up runs once the accepted settings are in force (the dialog does not block).
    static void Show(void (*onApplied)() = nullptr);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);
    // The interface schemes the combo box offers, in its order; the live scheme's line is chosen.
    static void FillSchemeList(CDialog* page);
};

// What the open dialog is working on (tests and the pages): the record being edited, its page of a template,
// the scheme names of the combo box's lines and the gamma positions.
struct OptionsDialogState
{
    COptionsDialog* dialog = nullptr; // counted while open
    GameSettings* record = nullptr;   // owned
    int32_t accepted = 0;
    void (*onApplied)() = nullptr;
    int32_t gamma[3] = {25, 25, 25};
    int32_t gammaChanged = 0;
    int32_t pausedByOptions = 0;
    std::vector<std::string> schemeNames;
};

OptionsDialogState& OptionsState();
// The page made from a template in the open dialog, or none.
CDialog* OptionsPage(int32_t templateId);
