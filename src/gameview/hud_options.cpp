/*
 * Keeps the live interface options as separate values of 0 or 1 and converts them to and from one
 * flags word. The setters for temperature and clock switch each other off and then mark the shown
 * values as forgotten, which makes CGameView::UpdateHudValues write the shared item again. Bit 8
 * is stored elsewhere and is only passed through here.
 */
#include "gameview/hud_options.h"

#include "gameview/game_view.h"
#include "gameview/placement_view.h"
#include "shell/game_mode_link.h"
#include "shell/session_services.h"

namespace hud_options {

// The options of a player who never opened the options dialog.
constexpr int32_t On(uint32_t bit)
{
    // On(0x20000) gives 1 and On(0x40000) gives 0, so a new player starts with the clock and
    // without the temperature.
    return (kInterfaceOptionDefaults & bit) ? 1 : 0;
}
int32_t showClock = On(0x20000), showTemperature = On(0x40000);
int32_t pauseOnDialog = On(0x4000), bit15 = On(0x8000), pauseOnDialog2 = On(0x10000), bit24 = On(0x1000000);

// The message window's first item is written again at the next update.
void ForgetShownHud()
{
    CGameView* view = GetSessionTables().gameView;
    if (!view || CurrentGameMode() > 3)
        return;
    // These markers differ from any real reading, so the next update sees a change and either
    // writes the chosen text or blanks the item.
    view->shownTemperature = int32_t(CGameView::kNoValue);
    view->shownWind[0] = view->shownWind[1] = int32_t(CGameView::kNoValue);
    view->shownHours = view->shownMinutes = 255;
    view->shownConsoleText = EmptyString;
}

} // namespace hud_options

using namespace hud_options;

int32_t GetShowTemperature() { return showTemperature; }
int32_t GetShowClock() { return showClock; }
int32_t GetPauseOnFullScreenDialog() { return pauseOnDialog; }
void SetPauseOnFullScreenDialog(int32_t on) { pauseOnDialog = on ? 1 : 0; }
int32_t GetInterfaceOptionBit15() { return bit15; }
void SetInterfaceOptionBit15(int32_t on) { bit15 = on ? 1 : 0; }
int32_t GetPauseOnFullScreenDialog2() { return pauseOnDialog2; }
void SetPauseOnFullScreenDialog2(int32_t on) { pauseOnDialog2 = on ? 1 : 0; }
int32_t GetInterfaceOptionBit24() { return bit24; }
void SetInterfaceOptionBit24(int32_t on) { bit24 = on ? 1 : 0; }

// Turning it off leaves the clock as it is; only turning it on clears the other.
void SetShowTemperature(int32_t on)
{
    showTemperature = on ? 1 : 0;
    if (on)
        showClock = 0;
    ForgetShownHud();
}

void SetShowClock(int32_t on)
{
    showClock = on ? 1 : 0;
    if (on)
        showTemperature = 0;
    ForgetShownHud();
}

// Builds the word from the live values, in the same bits that SetInterfaceOptionFlags takes apart.
uint32_t GetInterfaceOptionFlags()
{
    return (GetInterfaceOptionBit8() ? 0x100u : 0) | (GetShowTemperature() ? 0x40000u : 0) | (GetShowClock() ? 0x20000u : 0) |
           (pauseOnDialog ? 0x4000u : 0) | (bit15 ? 0x8000u : 0) | (pauseOnDialog2 ? 0x10000u : 0) |
           (bit24 ? 0x1000000u : 0);
}

void SetInterfaceOptionFlags(uint32_t flags)
{
    SetInterfaceOptionBit8((flags & 0x100) != 0);
    SetPauseOnFullScreenDialog(flags & 0x4000);
    SetInterfaceOptionBit15(flags & 0x8000);
    SetPauseOnFullScreenDialog2(flags & 0x10000);
    SetInterfaceOptionBit24(flags & 0x1000000);
    // With 0x60000 the clock goes on first and the next call turns it off again. With 0x20000
    // alone that call gets 0 and leaves the clock on.
    SetShowClock(flags & 0x20000);
    // Both bits set: the temperature, the later setter, wins.
    SetShowTemperature(flags & 0x40000);
}
