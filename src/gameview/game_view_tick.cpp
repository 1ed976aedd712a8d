// The game view's tick: the first tick's set-up, the one tick an order runs while paused, the countdowns and the
// 16-tick work (pruning, alliance requests, interface values).
#include "dialogs/game_dialogs.h"
#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "gameview/banners.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/interface_calls.h"
#include "gameview/map_tool_tip.h"
#include "gameview/message_window.h"
#include "gameview/placement_view.h"
#include "gameview/research_view.h"
#include "gameview/view_text.h"
#include "net/net_services.h"
#include "objects/game_object.h"
#include "panels/list_window.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "world/placement.h"
#include "world/world.h"

#include <cstdio>
#include <string>
#include <utility>

// Read by the speed commands too.
int32_t ShowSetSpeedTextInSingle = 1;
// Read by the hover tool-tip.
int32_t RestMoneyInBuildingTooltip = 1;

namespace {

// Both start settings count as on for anything but 0; the first tick reads them once, so a later
// change has no effect on a running view.
int32_t ShowMapAtStart = 1;
int32_t ShowPanelAtStart = 1;

// The constant exists for the side effect of its initialiser at program start. The && chain
// registers the variables in order, so a Register that returns false leaves the ones after it
// unregistered.
[[maybe_unused]] const bool gameViewTickRegistered =
    CConsoleEntry::InitIntVar("interface.ShowMapAtStart", &ShowMapAtStart).Register() &&
    CConsoleEntry::InitIntVar("interface.ShowPanelAtStart", &ShowPanelAtStart).Register() &&
    CConsoleEntry::InitIntVar("interface.RestMoneyInBuildingTooltip", &RestMoneyInBuildingTooltip).Register() &&
    CConsoleEntry::InitIntVar("interface.ShowSetSpeedTextInSingle", &ShowSetSpeedTextInSingle).Register();

// The bar's money (8464) and power (8465) figures are plain numbers.
void GameViewTickBarNumber(int32_t control, int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the closing zero.
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    InterfaceSetBarText(control, text);
}

} // namespace

void CGameView::Tick(uint32_t)
{
    // Returning here freezes the whole tick, countdowns included, while this kind of dialog is up
    // in a paused game.
    if (IsGamePaused() && activeDialog && activeDialog->GetKind() == 20)
        return;
    // The flag falls before the set-up runs, so the block is entered once for each time it is
    // raised.
    if (firstTickPending) {
        firstTickPending = 0;
        if (IsNetworkGame())
            SendPlayerInfo();
        else
            ApplyUserBanners();
        InterfaceShowMap(ShowMapAtStart != 0);
        InterfaceShowSidePanel(ShowPanelAtStart != 0);
    }
    // A host's closing message becomes due on the session thread; the box opens here, as a client's does.
    if (std::string text; IsNetworkGame() && NetTakeDueScriptMessage(text))
        ShowFinalMessage(text.c_str());
    // The end of a network pause is decided on the session's threads; the pending mode ends here.
    if (IsNetworkGame() && NetTakeModeCancel())
        CancelMode(1);
    bool pauseAtEnd = false;
    // A negative pauseAfterTick means no pause is due. From 0 this tick ends paused; from 1 this
    // tick only lowers it to 0 and the next one ends paused.
    if (pauseAfterTick >= 0) {
        const int32_t was = pauseAfterTick--;
        if (was < 1) {
            pauseAfterTick = -1;
            pauseAtEnd = true;
            // Zeroed countdowns make the command list and the 16-tick work below run in this very
            // tick. Otherwise the paused view could show values up to 15 ticks old.
            commandRefreshCountdown = 0;
            selectionCheckCountdown = 0;
            GetPlacement().ResetTickCounter();
        }
    }
    // Production starts once. A network game holds it back until allPlayersReady is set, and the
    // test is repeated each tick until then.
    if (!productionStarted && (!IsNetworkGame() || allPlayersReady)) {
        productionStarted = true;
        production.ApplyAll();
    }
    music.Tick();
    // dynamic_cast gives null for a null pointer, so having no active dialog needs no test of its
    // own.
    if (auto* alliances = dynamic_cast<CAllianceDialog*>(activeDialog))
        alliances->Tick();
    else if (auto* gift = dynamic_cast<CGiveToAllyDialog*>(activeDialog))
        gift->Tick();
    TickSidePanelPages();
    TickListWindow();
    TickResearchView(*this);
    // Each countdown is tested before it is lowered: from 15 the work comes every 16th tick, from 0 at once.
    if (commandRefreshCountdown-- < 1) {
        commandRefreshCountdown = 15;
        RefreshCommandList();
    }
    GetPlacement().Tick();
    if (ownershipChanged)
        ApplyOwnershipChanges();
    // A negative countdown means no refresh is waiting; testing that first keeps an idle countdown
    // from being lowered further. From 2 the refresh comes on the third tick: 2 becomes 1, 1
    // becomes 0, and the test of 0 fires.
    if (powerRefreshCountdown >= 0 && powerRefreshCountdown-- < 1) {
        GetPlacement().RefreshPowerNetwork(powerRefreshValue);
        powerRefreshValue = 0;
        powerRefreshCountdown = -1;
    }
    if (selectionCheckCountdown-- < 1) {
        selectionCheckCountdown = 15;
        DoSixteenTickWork();
    }
    // The pause comes last, so the one tick an order was given has done all its work before the
    // game stops.
    if (pauseAtEnd)
        InterfacePauseSinglePlayer(1);
}

// Drops dead entries first, then settles the alliance request dialog, then brings the figures on
// screen up to date. Tick calls it through selectionCheckCountdown.
void CGameView::DoSixteenTickWork()
{
    PruneSelections();
    PruneGroups();
    // A record stays only while its building exists and has flag bit 2 set. Going from the back
    // lets an entry be removed without skipping one: with A, B, C and B dropped, C moves to index
    // 1, the size becomes 2 and the loop goes on at A.
    for (int32_t i = buildingRecords.GetSize() - 1; i >= 0; --i) {
        const CRefPersistentObject* building = buildingRecords[i].building;
        if (building && (building->flags & 2) != 0)
            continue;
        for (int32_t k = i; k + 1 < buildingRecords.GetSize(); ++k)
            ProductionGroupKind::Assign(buildingRecords[k], buildingRecords[k + 1]);
        buildingRecords.SetSize(buildingRecords.GetSize() - 1, -1, false);
    }
    CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    // The delay is counted in calls of this method, normally 16 ticks each, and holds back only
    // the opening of a new dialog.
    if (allianceRequestDelay > 0) {
        --allianceRequestDelay;
    } else if (side && side->allianceRequests && !activeDialog && side->GetFirstAllianceRequest() >= 0) {
        // The request dialog opens only when no other dialog is active, so it never replaces one
        // the player is using.
        auto* dialog = new CAllianceRequestDialog;
        activeDialog = dialog;
        dialog->Open(side->GetFirstAllianceRequest());
    }
    // The dialog ends when its request is gone: each asking side owns one bit of allianceRequests,
    // so side 3 tests 8. Having no side, or a negative asking side, ends it too.
    if (activeDialog && activeDialog->GetKind() == CAllianceRequestDialog::kKind) {
        const int32_t asking = static_cast<CAllianceRequestDialog*>(activeDialog)->GetRequestingSide();
        if (!side || asking < 0 || !(side->allianceRequests & (1u << asking)))
            EndActiveDialog();
    }
    // A dialog that closed by itself is let go here. The pointer is cleared before Release, so
    // code run by the release finds no active dialog.
    if (activeDialog && !activeDialog->IsOpen())
        std::exchange(activeDialog, nullptr)->Release();
    if (currentPlayer) {
        const int32_t money = currentPlayer->GetMoney();
        // The argument both stores and passes the new figure, so the bar is written only when the
        // amount changes.
        if (money != shownMoney)
            GameViewTickBarNumber(8464, shownMoney = money);
        // The bar's second number is the side's power: the chain totals of its network heads.
        const int32_t sum = currentPlayer->SumBuildingValue();
        if (sum != shownBuildingSum)
            GameViewTickBarNumber(8465, shownBuildingSum = sum);
    }
    UpdateHudValues();
}

// Writes both figures without comparing them. It also stores them as shown, so the next 16-tick
// work does not write the same numbers again.
void CGameView::UpdateBarValues()
{
    if (!currentPlayer || GetSessionTables().gameMode == kModeEditor || !InterfaceBarHasItems(8464, 8465))
        return;
    GameViewTickBarNumber(8464, shownMoney = currentPlayer->GetMoney());
    GameViewTickBarNumber(8465, shownBuildingSum = currentPlayer->SumBuildingValue());
}

// After this the next 16-tick work writes each figure that is not itself -1.
void CGameView::ResetBarValues()
{
    shownMoney = shownBuildingSum = -1;
}

// Temperature and clock share message control 8464 and the wind has 8465. Each is rewritten only
// when it differs from the stored shown value; ForgetShownHud puts marker values there to force a
// rewrite.
void CGameView::UpdateHudValues()
{
    const SessionTables& session = GetSessionTables();
    const CWorld* world = currentPlayer ? currentPlayer->GetWorld() : nullptr;
    const bool showTemperature = GetShowTemperature() != 0;
    const bool showClock = GetShowClock() != 0;
    if (world) {
        const int32_t temperature = world->temperature;
        if (temperature != shownTemperature && showTemperature) {
            const std::string shown = FormatViewText(Translate("translateTemperatureFormat"), temperature);
            // Written only on a change, so turning the display on relies on the marker to bring up
            // an unchanged temperature.
            InterfaceSetMessageControlText(8464, shown.c_str());
        } else if (!showTemperature && shownTemperature == int32_t(kNoValue) && !showClock) {
            // With both displays off, the marker shows that an option has just changed, and the
            // old text is blanked once.
            InterfaceSetMessageControlText(8464, "");
        }
        // Stored even while hidden, which also removes the marker so that the blanking is not
        // repeated.
        shownTemperature = temperature;
    }
    const uint32_t minutesOfDay = ClockMinutesOfDay(session.tickCounter);
    const uint8_t hours = uint8_t(minutesOfDay / 60);
    // Minutes are rounded down to tens: minute 877 of the day gives 14 hours and 37 minutes, shown
    // as 14 and 30. The text therefore changes at most once per ten game minutes.
    const uint8_t minutes = uint8_t(minutesOfDay % 60 / 10 * 10);
    if (hours != shownHours || minutes != shownMinutes) {
        if (showClock) {
            const std::string clock = FormatClockText(hours, minutes);
            InterfaceSetMessageControlText(8464, clock.c_str());
        } else if (shownHours == 255 && !showTemperature) {
            InterfaceSetMessageControlText(8464, "");
        }
        shownHours = hours;
        shownMinutes = minutes;
    }
    if (world && (world->wind[3] != shownWind[0] || world->wind[4] != shownWind[1])) {
        shownWind[0] = world->wind[3];
        shownWind[1] = world->wind[4];
        // A wind[5] below 1 gives an empty text, which clears the item.
        const std::string wind =
            world->wind[5] < 1 ? std::string() : FormatWindText(world->wind[5], shownWind[0], shownWind[1]);
        InterfaceSetMessageControlText(8465, wind.c_str());
    }
    RefreshConsoleText();
}
