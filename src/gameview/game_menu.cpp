// The in-game menu and the side panel's procedure, how the side panel is built, and the one game dialog: which
// opens, which one replaces which, and the restart question.
#include "buildings/building.h"
#include "designer/full_screen_dialog.h"
#include "dialogs/change_script_dialog.h"
#include "dialogs/game_dialogs.h"
#include "dialogs/results_window.h"
#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/designer_notices.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/interface_mode.h"
#include "gameview/message_window.h"
#include "gameview/selection_rules.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_panel.h"
#include "panels/interface_settings.h"
#include "panels/list_window.h"
#include "panels/panel_services.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_mode_link.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "ui/message_box.h"
#include "ui/tab_control.h"
#include "ui/window.h"

#include <cstdio>
#include <utility>

namespace {

// Building type that OpenChangeWeaponDialog refuses to hand to the designer; the designer then
// opens without a building.
constexpr int32_t kNoWeaponKind = 33;
constexpr int32_t kMessageBoxYesNo = 4100;
constexpr int32_t kAnswerYes = 6;

// Its address goes to ShowMessageBox and RestartAnswer reads it later, so it must outlive the
// AskRestart call; -1 means that no answer is waiting.
int32_t restartAnswer = -1;

// The box records the button it was ended with and then closes (with -1, as every box does): the answer is
// taken at the close.
int32_t RestartAnswer(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    // Runs before the test below, because that test reads the answer which the box's own procedure
    // records.
    const int32_t result = MessageBoxProc(dialog, message, wparam, lparam);
    if (message == kMsgEnded && restartAnswer == kAnswerYes) {
        // Cleared before the restart, so that a further end message finds -1 and cannot start a
        // second one.
        restartAnswer = -1;
        RestartFromStartSave();
    }
    return result;
}

int32_t WindowKindOf(CWindow* window)
{
    auto* dialog = dynamic_cast<CDialog*>(window);
    // A null window or one that is not a dialog gives 0, which matches neither kind MenuProc tests
    // for (6 and 7).
    return dialog ? dialog->GetKind() : 0;
}

bool SidePanelShown()
{
    return (InterfaceFlags & kIfSidePanel) != 0;
}

bool OneWorldOnly()
{
    // The count alone is not enough: a single world sitting in slot 1 gives a count of 1 and still
    // fails here. Slot 0 is not tested, so an empty session passes too.
    const SessionTables& session = GetSessionTables();
    return CountSessionWorlds() <= 1 && !session.worlds[1] && !session.worlds[2] && !session.worlds[3];
}

} // namespace

bool CGameView::DialogIsOpen()
{
    // A dialog that has closed stays in activeDialog until TakeDialogSlot or EndDialogOf releases
    // it, so a pointer that is set does not mean a dialog is on the screen.
    return activeDialog && activeDialog->IsOpen();
}

// The common steps of opening: nothing over an open dialog; the hover tip goes and the old dialog is dropped.
static bool TakeDialogSlot(CGameView& view)
{
    // Refusal comes before anything is changed, so a caller that gets false can simply return.
    if (view.DialogIsOpen())
        return false;
    view.RemoveHoverTooltip();
    // The slot is emptied before the release, so code run by the release does not find the old
    // dialog through the view. No EndDialog is needed, since an open dialog was turned away above.
    if (CDialog* old = std::exchange(view.activeDialog, nullptr))
        old->Release();
    return true;
}


static void OpenGiveToAllyDialog(CGameView& view, int32_t mode)
{
    // Mode 0 gives units and mode 1 gives money, as the two callers below pass it.
    if (!TakeDialogSlot(view))
        return;
    auto* dialog = new CGiveToAllyDialog;
    view.activeDialog = dialog;
    dialog->Open(mode);
}

static void OpenDesigner(CGameView& view, int32_t mode, CBuilding* building)
{
    // The slot must already be empty, because the assignment below releases nothing; both callers
    // go through TakeDialogSlot first. Mode 0 is construction, mode 1 the weapon change, and only
    // mode 1 brings a building, which may be null.
    auto* designer = new CFullScreenDialog;
    designer->Open(mode, building);
    view.activeDialog = designer;
}

// Ends the open dialog when its kind is one of those named (the designer by its mode) and drops it.
static void EndDialogOf(CGameView& view, bool designerMode0, bool designerMode1, bool research)
{
    CDialog* dialog = view.activeDialog;
    if (!dialog || !dialog->IsOpen())
        return;
    const int32_t kind = dialog->GetKind();
    bool ends = research && (kind == CResearchDialog::kKind || kind == CResearchTreeWindow::kKind);
    if (kind == CFullScreenDialog::kKind) {
        const int32_t mode = static_cast<CFullScreenDialog*>(dialog)->GetMode();
        // The designer is judged by its mode alone. OpenConstructionDialog passes false, true,
        // true: an open weapon designer (mode 1) is ended, while an open construction designer
        // (mode 0) stays and makes the following TakeDialogSlot refuse.
        ends = (mode == 0 && designerMode0) || (mode == 1 && designerMode1);
    }
    if (!ends)
        return;
    // Ended first and released afterwards, through the slot, so activeDialog has to survive the
    // EndDialog call.
    dialog->EndDialog(-1);
    std::exchange(view.activeDialog, nullptr)->Release();
}

int32_t CGameView::OpenSaveLoadDialog(int32_t mode)
{
    // The network test stands first: in a network game the hover tip and the held dialog stay
    // untouched.
    if (IsNetworkGame() || !TakeDialogSlot(*this))
        return 0;
    activeDialog = CSaveLoadDialog::Open(mode, -1, nullptr);
    return 1;
}

void CGameView::OpenSideColourDialog()
{
    if (!TakeDialogSlot(*this))
        return;
    auto* dialog = new CSideColourDialog;
    activeDialog = dialog;
    dialog->Open();
}

void CGameView::OpenChangeScriptDialog()
{
    if (!TakeDialogSlot(*this))
        return;
    ResetMode();
    auto* dialog = new CChangeScriptDialog;
    dialog->Open();
    activeDialog = dialog;
}

void CGameView::ShowResults()
{
    // The results window has its own member and does not pass through TakeDialogSlot, so it can
    // appear beside an open dialog. The previous one is ended here, which keeps it to one at a
    // time.
    if (CDialog* old = std::exchange(resultsWindow, nullptr)) {
        old->EndDialog(-1);
        old->Release();
    }
    resultsWindow = CResultsWindow::Open(1);
}

void CGameView::OpenConstructionDialog()
{
    if (IsNetworkGame() && !allPlayersReady)
        return;
    EndDialogOf(*this, false, true, true);
    if (!TakeDialogSlot(*this))
        return;
    // Comes after the slot is taken, so a refused request leaves the current mode alone.
    ResetMode();
    OpenDesigner(*this, 0, nullptr);
}

void CGameView::OpenChangeWeaponDialog()
{
    if (IsNetworkGame() && !allPlayersReady)
        return;
    EndDialogOf(*this, true, false, true);
    // The building is picked before ResetMode, so nothing the reset does to the selection can
    // alter what the designer receives.
    CGameObject* first = GetFirstSelected();
    auto* building = HasClassBits(first, kClassBuilding) ? dynamic_cast<CBuilding*>(first) : nullptr;
    // A building of another player, of type 33 or without changeable equipment does not stop the
    // dialog: the designer opens with none.
    if (building && (building->GetPlayer() != currentPlayer || building->buildingType == kNoWeaponKind ||
                     !building->CanChangeEquipment()))
        building = nullptr;
    if (!TakeDialogSlot(*this))
        return;
    ResetMode();
    OpenDesigner(*this, 1, building);
}

// The research command, the windows' switch buttons and the Research key inside them: the list and the tree take
// each other's place and hand on the pause one of them imposed; the first request after opening by the shortcut
// (the release of that key) is used up.
void CGameView::SwitchResearchView(int32_t shortcut)
{
    // Either designer gives way, but the research windows are spared, since the code below needs
    // the open one to decide what replaces it.
    EndDialogOf(*this, true, true, false);
    // A research window that has already closed counts as none, so the request opens a fresh one
    // instead of swapping.
    CDialog* dialog = activeDialog && activeDialog->IsOpen() ? activeDialog : nullptr;
    // Expects an emptied slot. The slot is filled before Create, and the first argument 1 sets a
    // swap apart from a fresh opening, which passes 0.
    auto swapIn = [this](auto* made, int32_t pause) {
        activeDialog = made;
        made->Create(1, pause, 0);
    };
    if (auto* list = dynamic_cast<CResearchDialog*>(dialog)) {
        if (list->TakeOpenedByShortcut())
            return;
        RemoveHoverTooltip();
        // Read while the slot still holds the window, since the pointer must not be used after the
        // release; the tree receives the value as the second argument of Create.
        const int32_t pause = list->TakePauseFlag();
        list->EndDialog(-1);
        std::exchange(activeDialog, nullptr)->Release();
        swapIn(new CResearchTreeWindow, pause);
        return;
    }
    if (auto* tree = dynamic_cast<CResearchTreeWindow*>(dialog)) {
        if (tree->TakeOpenedByShortcut())
            return;
        RemoveHoverTooltip();
        const int32_t pause = tree->TakePauseFlag();
        tree->EndDialog(-1);
        std::exchange(activeDialog, nullptr)->Release();
        swapIn(new CResearchDialog, pause);
        return;
    }
    // Reached when neither research window is open; another kind of open dialog still blocks the
    // request here.
    if (!TakeDialogSlot(*this))
        return;
    if (InterfaceSettings.showResearchTreeDialogFirst) {
        auto* tree = new CResearchTreeWindow;
        activeDialog = tree;
        tree->Create(0, 0, shortcut);
    } else {
        auto* list = new CResearchDialog;
        activeDialog = list;
        list->Create(0, 0, shortcut);
    }
}

void CGameView::OpenAllianceDialog()
{
    if (!OneWorldOnly() || !TakeDialogSlot(*this))
        return;
    auto* dialog = new CAllianceDialog;
    activeDialog = dialog;
    dialog->Open();
}

void CGameView::OpenGiveUnitsDialog()
{
    CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    // The order of the tests matters: side is null without a current player, so currentPlayer is
    // not followed when it is null.
    if (DialogIsOpen() || !side || !side->giveUnitsToAllies || !currentPlayer->HasAlliedController() ||
        !SelectionIsOwnCommandable())
        return;
    OpenGiveToAllyDialog(*this, 0);
}

void CGameView::OpenGiveMoneyDialog()
{
    CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    // Unlike giving units, this needs a session with one world, but no selection.
    if (!side || !currentPlayer->HasAlliedController() || !OneWorldOnly() || DialogIsOpen() || !side->giveMoneyToAllies)
        return;
    OpenGiveToAllyDialog(*this, 1);
}

void CGameView::AskRestart()
{
    if (IsNetworkGame())
        return;
    const SessionTables& session = GetSessionTables();
    const int32_t worlds = CountSessionWorlds();
    const char* key = "translateRestartBaseMessage";
    // With gameMode 0, one world gives the single game text; three worlds give the mission text
    // when slot 0 is filled and the base text when it is empty.
    if (session.gameMode == 1 || (session.gameMode == 0 && worlds == 1))
        key = "translateRestartGameSingleMessage";
    else if (session.worlds[0])
        key = "translateRestartMissionMessage";
    // Only asks; the restart itself happens in RestartAnswer once the box ends with yes.
    ShowMessageBox(Translate(key), kMessageBoxYesNo, RestartAnswer, &restartAnswer, nullptr, nullptr, 1);
}

int32_t CGameView::MenuProc(CWindow* window, uint32_t message, int32_t id, int32_t value)
{
    switch (message) {
    case 1:
        return 1;
    case 2:
        if (WindowKindOf(window) == 7) {
            ++GetPanelState().smallWindowMessages;
        } else if (WindowKindOf(window) == 6) {
            CTabCtrl* tabs = SidePanelTabs();
            // The loop condition also covers a missing tab control, in which case no page is told.
            for (int32_t tab = 0; tabs && tab < tabs->GetCount(); ++tab)
                SendSidePanelPageMessage(tabs->GetPage(tab), 2, id, value);
        }
        return 1;
    case 20:
        // The side panel slid in or out: the units page's tips come back with it or go.
        if (CInterfacePanel* panel = GetInterfacePanel())
            panel->RebuildToolTips();
        if (CTabCtrl* tabs = SidePanelTabs())
            for (int32_t tab = 0; tab < tabs->GetCount(); ++tab)
                if (auto* list = dynamic_cast<CIconListPanel*>(tabs->GetPage(tab)))
                    list->UpdateToolTipsForPanel();
        return 1;
    case 272:
        // Pages depend on the player's race, so nothing is built before there is a current player.
        if (WindowKindOf(window) == 6 && currentPlayer)
            BuildSidePanel();
        return 1;
    case 273:
        switch (id) {
        case 8193:
            OpenSaveLoadDialog(1);
            break;
        case 8194:
            OpenSaveLoadDialog(0);
            break;
        case 8196:
            AskRestart();
            break;
        case 8199:
            OpenAllianceDialog();
            break;
        default:
            break; // the interface's window procedure takes the others
        }
        return 1;
    case uint32_t(-552):
        // Called before currentTab changes, so the tab being left can still be read from it.
        OnSidePanelTabChanging(value);
        currentTab = value;
        return 1;
    default:
        // While a network game is paused, the remaining messages are answered here and do not
        // reach the page; the menu commands above keep working.
        if (IsNetworkGamePaused())
            return 1;
        return SendSidePanelPageMessage(CurrentSidePanelPage(), message, id, value);
    }
}

void CGameView::ResetStatusTexts()
{
    InterfaceSetMessageText("", 0);
}

void CGameView::BuildSidePanel()
{
    CTabCtrl* tabs = SidePanelTabs();
    if (!tabs)
        return;
    const int32_t count = BuildSidePanelPages(tabs, LocalRace(*this));
    // The new set of pages may be shorter: with currentTab 4 and 3 pages the panel goes back to
    // tab 0.
    if (currentTab >= count)
        currentTab = 0;
    // A negative selection means that no tab is selected, and it is left so.
    if (tabs->GetCurSel() >= 0 && tabs->GetCurSel() != currentTab)
        SelectSidePanelTab(currentTab);
    UpdateBarValues();
    // The remembered readings are reset to values no real one has (255 is neither an hour nor a
    // minute), since the rebuilt panel shows none of them yet.
    shownTemperature = int32_t(kNoValue);
    shownWind[0] = shownWind[1] = int32_t(kNoValue);
    shownHours = shownMinutes = 255;
    shownConsoleText = CString();
}

void CGameView::OnObjectEquipmentChanged(CGameObject* object, int32_t kind)
{
    // The units page redraws the object it shows; the notice carries the kind in its low byte.
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->OnObjectChanged(object, uint8_t(kind));
    // A building's change of codes 1 and 2 may rename it: the Buildings tab fills again.
    if ((kind == 1 || kind == 2) && HasClassBits(object, kClassBuilding) && object->GetPlayer() == currentPlayer)
        SidePanelBuildingsChanged();
    // Told of every change, whatever its kind. It gets the full kind, as do the tests above, while
    // the units page gets the low byte: 258 reaches that page as 2 but does not refill the
    // Buildings tab.
    DesignerObjectChanged(activeDialog, object, kind);
}

void CGameView::NextPanelTab()
{
    CTabCtrl* tabs = SidePanelTabs();
    // The count test also protects the remainder in the last step from a division by zero. There,
    // with 4 tabs, selection 3 wraps to 0.
    if (!SidePanelShown() || !tabs || tabs->GetCount() < 1)
        return;
    // The units page steps through its command pages; the others give way to the next tab.
    if (auto* panel = dynamic_cast<CInterfacePanel*>(CurrentSidePanelPage()))
        panel->NextCommandPage();
    else
        SetPanelTab((tabs->GetCurSel() + 1) % tabs->GetCount());
}

void CGameView::NextBuilderTab()
{
    if (InterfaceFlags & kIfListPanel) {
        ++GetPanelState().unitListPageSteps;
        ListWindowNextPage();
    }
}

void CGameView::ScrollPanel(int32_t command)
{
    const int32_t step = command == 212 || command == 214 ? -1 : 1;
    const bool horizontal = command == 212 || command == 213;
    // Edges 0 and 1 are top and bottom, where the side panel is scrolled by the horizontal
    // commands 212 and 213. At edges 2 and 3 the roles swap: with edge 3, command 214 is vertical
    // and moves the side panel by -1, while 212 goes to the list panel.
    const bool sideLayout = (InterfaceFlags & kIfSideEdgeMask) <= 1;
    const bool onSidePanel = horizontal == sideLayout;
    if (onSidePanel) {
        if (SidePanelShown())
            ScrollSidePanelPage(step);
    } else if (InterfaceFlags & kIfListPanel) {
        // Adds the signed step, so the sum is the net scroll: two steps on and one back leave 1.
        GetPanelState().unitListScrolls += step;
        ListWindowScroll(step);
    }
}
