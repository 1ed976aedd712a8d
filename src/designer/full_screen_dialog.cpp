/*
 * Runs the designer window from opening to closing and passes its input to the code that edits
 * designs or refits buildings. Open pauses the game if asked, takes hold of the building, creates
 * the window and then its controls; OnClosed undoes these steps. In between, DialogProc receives
 * the window's messages and hands commands to RouteCommand, keys to OnKeyReleased and right clicks
 * to OnRightButtonUp, while Tick keeps the pause caption, money and bars current. The loaded
 * building is one counted reference shared by the whole class, not a field, so it must be changed
 * through HoldLoadedBuilding. During a network pause the handlers drop most input but still let
 * the window close.
 */
#include "designer/full_screen_dialog.h"

#include "buildings/building.h"
#include "designer/constructor_dialog.h"
#include "dialogs/full_screen_flag.h"
#include "dialogs/side_panel_buttons.h"
#include "foundation/translation.h"
#include "gameview/command_keys.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/input.h"
#include "gameview/interface_calls.h"
#include "players/world_player.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "players/object_list.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t kKeyEscape = 27;
constexpr uint32_t kRightButtonHeld = 0x2;
constexpr uint32_t kDesignerStyle = 0x10000001;
constexpr int32_t kScrollBackRow = 212, kScrollNextRow = 213;

// The building being refitted, held for the one open designer.
CBuilding*& LoadedBuilding()
{
    static CBuilding* building = nullptr;
    return building;
}

// The new building gains its reference before the old one loses its own, so loading the building
// that is already held can't drop its count to zero in between. Null only lets go.
void HoldLoadedBuilding(CBuilding* building)
{
    if (building)
        building->AddRef();
    if (CBuilding* old = std::exchange(LoadedBuilding(), building))
        old->Release();
}

CGameView* FullScreenDialogView()
{
    return GetSessionTables().gameView;
}

bool ShiftHeld()
{
    return (KeyState[0x2A] & 0x80) != 0 || (KeyState[0x36] & 0x80) != 0;
}

// Left and top are inside, right and bottom outside, so areas that share an edge never both claim
// a point: with left 10 and right 20, x = 19 is in and x = 20 is not.
bool Contains(const UiRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The two halves of a packed point are sign-extended, so coordinates left of or above the origin
// stay negative: 0xFFFF0005 gives Low 5 and High -1, not 65535.
int32_t Low(int32_t v)
{
    return int32_t(int16_t(uint32_t(v) & 0xFFFF));
}

int32_t High(int32_t v)
{
    return int32_t(int16_t(uint32_t(v) >> 16));
}

} // namespace

CFullScreenDialog::CFullScreenDialog()
{
    // The options are read once here, so a change made while the window is open doesn't reach this
    // dialog.
    scrollerOption = ScrollersOnlyIfNeeded();
    descriptionOption = DescriptionAsToolTip();
    hitPointBarOption = ShowHitPointBar();
    shieldBarOption = ShowShieldBar();
    arrowsOnlyWhenNeeded = scrollerOption;
    textsAsToolTips = descriptionOption;
    // The held building is class-wide and may outlast an earlier dialog; a new one starts with
    // none.
    HoldLoadedBuilding(nullptr);
}

CFullScreenDialog::~CFullScreenDialog()
{
    DestroyCategoryButtons();
    DestroyItemButtons();
    DestroyBuildingEntries();
    if (tabs)
        std::exchange(tabs, nullptr)->Release();
    if (preview)
        std::exchange(preview, nullptr)->Release();
}

CBuilding* CFullScreenDialog::GetBuilding() const
{
    return LoadedBuilding();
}

void CFullScreenDialog::SetLoadedBuilding(CBuilding* building)
{
    HoldLoadedBuilding(building);
}

// The pause option depends on the mode. A network game is never paused from here, and
// pausedByDialog is set only when this call made the pause, so that closing doesn't resume a game
// that was already paused.
int32_t CFullScreenDialog::Open(int32_t openMode, CBuilding* building)
{
    const int32_t pauseOption = openMode == kDesignMode ? GetPauseOnFullScreenDialog() : GetPauseOnFullScreenDialog2();
    pausedByDialog = 0;
    if (!IsNetworkGame() && !IsGamePaused() && pauseOption) {
        InterfacePauseSinglePlayer(1);
        pausedByDialog = 1;
    }
    mode = openMode;
    HoldLoadedBuilding(building);

    const CScheme* first = GetInterfaceScheme(kLookDialog);
    const CSchemeState* s0 = first ? first->GetState(0) : nullptr;
    // The window is inset by half the border's width on all four sides: a BorderLeft of -12 gives
    // h = 6, and an 800 by 600 screen gives the rectangle 6, 6, 794, 594. Without a scheme it
    // fills the screen.
    const int32_t h = s0 ? std::abs(s0->BorderLeft()) / 2 : 0;
    const GameInterfaceData& screen = InterfaceData();
    const UiRect r{h, h, screen.width - h, screen.height - h};

    FullScreenDialogOpen = 1;
    SetSidePanelButtonsActive(false);
    Create(kDesignerStyle, r, GetInterfaceScheme(kLookDialog));
    Run(DialogProc, 0, 1, 0);
    CreateDesignerControls();
    return 1;
}

// Null comes back for missing tabs, an index out of range (a current selection of -1 included) and
// a page of another class, so callers test the result.
CConstructorDialog* CFullScreenDialog::GetPage(int32_t index) const
{
    return tabs && index >= 0 && index < tabs->GetCount() ? dynamic_cast<CConstructorDialog*>(tabs->GetPage(index))
                                                          : nullptr;
}

CConstructorDialog* CFullScreenDialog::CurrentPage() const
{
    return tabs ? GetPage(tabs->GetCurSel()) : nullptr;
}

void CFullScreenDialog::UpdatePausedInfo()
{
    ShowPausedInfo(IsGamePaused() ? 1 : 0);
}

void CFullScreenDialog::ShowPausedInfo(int32_t paused)
{
    shownPaused = paused;
    SetItemText(kIdPausedInfo, paused ? Translate("translateFullDialogInfoGamePaused") : "");
}

// The pages hear of the end first, while the tabs still exist. The building list, the selection
// and the loaded building are class-wide and would otherwise stay filled after this window is
// gone.
void CFullScreenDialog::OnClosed()
{
    for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i)
        if (CConstructorDialog* page = GetPage(i))
            page->HandleMessage(kMsgEnded, 0, 0);
    RefitBuildingList().SetSize(0);
    RefitSelection().SetSize(0);
    shownHitPoints.clear();
    shownShields.clear();
    HoldLoadedBuilding(nullptr);
    // Only a pause that Open made is lifted, and the mark is cleared first so that it can't be
    // lifted twice.
    if (pausedByDialog) {
        pausedByDialog = 0;
        InterfacePauseSinglePlayer(0);
    }
    FullScreenDialogOpen = 0;
    SetSidePanelButtonsActive(true);
}

int32_t CFullScreenDialog::RouteCommand(int32_t id)
{
    switch (id) {
    case kIdItemsBack:
        ScrollItemsBack(ShiftHeld());
        return 1;
    case kIdItemsForward:
        ScrollItemsForward(ShiftHeld());
        return 1;
    // The first button acts only when both adding and updating are offered. With a single offer
    // the second button carries it out, whichever it is.
    case kIdActionFirst:
        if (canAdd && canUpdate)
            AddDesign();
        return 1;
    case kIdActionSecond:
        // With both offers this button updates, since the first one adds. With only canUpdate the
        // mode decides: design mode updates the stored design, refit mode sends the orders to the
        // buildings.
        if (canAdd && canUpdate)
            UpdateDesign();
        else if (canAdd)
            AddDesign();
        else if (canUpdate && IsDesignMode())
            UpdateDesign();
        else if (canUpdate)
            RefitBuildings();
        return 1;
    case kIdDesignerClose:
        EndDialog(-1);
        return 1;
    case kIdPreview:
        OnModelClicked();
        return 1;
    case kIdNewDesign:
        NewDesign();
        return 1;
    case kIdMoveRight:
        MoveSelectedDesign(1);
        return 1;
    case kIdMoveLeft:
        MoveSelectedDesign(0);
        return 1;
    case kIdDeleteDesign:
        DeleteSelectedDesign();
        return 1;
    case kIdPredefined:
        OnTogglePredefined();
        return 1;
    case kIdBuildingsBack:
        ScrollBuildingsBack(ShiftHeld());
        return 1;
    case kIdBuildingsForward:
        ScrollBuildingsForward(ShiftHeld());
        return 1;
    default:
        break;
    }
    // Each family of buttons has consecutive ids from its base, and the offset is the button's
    // position: with six item buttons, 27008 to 27013 give 0 to 5. The bound is the current number
    // of buttons, so an id past the last one isn't taken as an index.
    if (id >= kIdItemButton && id < kIdItemButton + int32_t(itemButtons.size())) {
        OnItemClicked(id - kIdItemButton, false);
        return 1;
    }
    if (IsRefitMode() && id >= kIdBuildingButton && id < kIdBuildingButton + int32_t(buildingEntries.size())) {
        OnBuildingClicked(id - kIdBuildingButton, CtrlHeld() != 0, false);
        return 1;
    }
    if (id >= kIdCategoryButton && id < kIdCategoryButton + int32_t(categoryButtons.size())) {
        HighlightCategory(id - kIdCategoryButton);
        RefreshItems();
        return 1;
    }
    if (id == kIdIconBackArrow || id == kIdIconForwardArrow || (id >= kIdIconButton && id < kIdIconButton + 128))
        if (CConstructorDialog* page = CurrentPage())
            return page->HandleMessage(kMsgCommand, id, 0);
    return 1;
}

// Escape closes the window even during a network pause; other keys are dropped then. The game view
// gets the key before the designer, so a key it takes never scrolls a list as well.
void CFullScreenDialog::OnKeyReleased(int32_t key)
{
    if ((key & 0xFF) == kKeyEscape) {
        EndDialog(-1);
        return;
    }
    if (IsNetworkGamePaused())
        return;
    const int32_t scanCode = int32_t(LastKeyScanCode);
    if (CGameView* view = FullScreenDialogView()) {
        int32_t pauseChanged = 0;
        // Opening another full-screen dialog may end this one.
        AddRef();
        const int32_t taken = view->HandleDialogShortcut(scanCode, pauseChanged);
        // The shortcut may have closed this window, so the caption is touched only while it is
        // still open.
        if (taken && pauseChanged && IsOpen())
            UpdatePausedInfo();
        Release();
        if (taken)
            return;
    }
    const int32_t backRow = FindShortcutRow(kScrollBackRow), nextRow = FindShortcutRow(kScrollNextRow);
    CConstructorDialog* page = CurrentPage();
    if (IsRefitMode() && backRow >= 0 && IsShortcutKey(backRow, scanCode))
        ScrollBuildingsBack(false);
    else if (IsRefitMode() && nextRow >= 0 && IsShortcutKey(nextRow, scanCode))
        ScrollBuildingsForward(false);
    else if (IsDesignMode() && page && backRow >= 0 && IsShortcutKey(backRow, scanCode))
        page->ScrollUp(0);
    else if (IsDesignMode() && page && nextRow >= 0 && IsShortcutKey(nextRow, scanCode))
        page->ScrollDown(0);
}

// A release that ends a drag is not a click: it only resets the drag. A plain right click on the
// items clears the category's choice and steps back one category, staying put at the first.
void CFullScreenDialog::OnRightButtonUp(int32_t x, int32_t y)
{
    if (dragging) {
        rightDown = dragging = 0;
        return;
    }
    if (Contains(itemArea, x, y)) {
        if (editState != kCleared) {
            ClearCategoryChoice();
            if (currentCategory > 0) {
                HighlightCategory(currentCategory - 1);
                RefreshItems();
            }
        }
        return;
    }
    if (CConstructorDialog* page = IsDesignMode() ? CurrentPage() : nullptr)
        if (Contains(page->GetRect(), x, y))
            page->HandleMessage(kMsgRButtonUp, 0, PointParam(x, y));
}

int32_t CFullScreenDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t argument)
{
    auto* self = static_cast<CFullScreenDialog*>(dialog);
    switch (message) {
    case kMsgCommand:
        // During a network pause the close button is the one command that still gets through.
        if (IsNetworkGamePaused() && id != kIdDesignerClose)
            return 1;
        return self->RouteCommand(id);
    case kMsgEnded:
        self->OnClosed();
        return 1;
    case 5:
    case 768:
        if (!IsNetworkGamePaused())
            self->OnNameOrScriptChanged();
        return 1;
    case kMsgKeyUp:
        self->OnKeyReleased(argument);
        return 1;
    case kMsgLButtonDblClk:
        if (!IsNetworkGamePaused())
            for (size_t k = 0; k < self->itemButtons.size(); ++k)
                if (self->itemButtons[k] && Contains(self->itemButtons[k]->GetRect(), Low(argument), High(argument))) {
                    self->OnItemClicked(int32_t(k), true);
                    break;
                }
        return 1;
    case kMsgRButtonUp:
        if (!IsNetworkGamePaused())
            self->OnRightButtonUp(Low(argument), High(argument));
        return 1;
    case kMsgTabChanging:
        // Each page is told whether it is the current one and whether it is the one that argument
        // names.
        for (int32_t i = 0; self->tabs && i < self->tabs->GetCount(); ++i)
            if (CConstructorDialog* page = self->GetPage(i))
                page->OnPageSwitch(i == self->tabs->GetCurSel() ? 1 : 0, i == argument ? 1 : 0);
        return 1;
    default:
        return 1;
    }
}

int32_t CFullScreenDialog::OnMouseMove(int32_t x, int32_t y, uint32_t keys)
{
    if (Contains(itemArea, x, y))
        return DragScroll(x, y, keys, false);
    if (IsRefitMode() && Contains(buildingArea, x, y))
        return DragScroll(x, y, keys, true);
    if (CConstructorDialog* page = IsDesignMode() ? CurrentPage() : nullptr)
        if (Contains(page->GetRect(), x, y))
            return page->OnMouseMove(x, y, keys);
    return CDialog::OnMouseMove(x, y, keys);
}

// The first move with the right button held sets the anchor. The drag begins once the pointer has
// gone far enough from it, and after that each half item height of sideways travel scrolls by one.
int32_t CFullScreenDialog::DragScroll(int32_t x, int32_t y, uint32_t keys, bool buildings)
{
    if (!(keys & kRightButtonHeld)) {
        rightDown = dragging = 0;
        return 0;
    }
    if (!rightDown) {
        rightDown = 1;
        anchorX = x;
        anchorY = y;
        if (!dragging)
            return 1;
    }
    if (!dragging) {
        const int32_t dx = std::abs(x - anchorX), dy = std::abs(y - anchorY);
        // This approximates the straight distance without a square root: dx = 4 and dy = 3 give 4
        // + 1 = 5. Below the threshold the move still counts as part of a click.
        const int32_t d = std::max(dx, dy) + std::min(dx, dy) / 2;
        if (d < InterfaceScaledX(5.0f))
            return 1;
        dragging = 1;
    }
    if (std::abs(x - anchorX) < itemHeight / 2)
        return 1;
    // The content follows the pointer, so dragging left brings in later entries and dragging right
    // earlier ones.
    if (x < anchorX) {
        if (buildings)
            ScrollBuildingsForward(false);
        else
            ScrollItemsForward(false);
    } else if (buildings) {
        ScrollBuildingsBack(false);
    } else {
        ScrollItemsBack(false);
    }
    // The anchor moves along after a step; otherwise each further move would scroll again without
    // new travel.
    anchorX = x;
    anchorY = y;
    return 1;
}

void CFullScreenDialog::Tick()
{
    // A network game resumes on the host's word, which reaches no view notice: the first tick after it tells.
    if (const int32_t paused = IsGamePaused() ? 1 : 0; paused != shownPaused)
        ShowPausedInfo(paused);
    if (!IsRefitMode())
        return;
    RefreshRefitMoney();
    TickBuildingBars();
}

// The text is rewritten only when the amount differs from the one last shown, which spares the
// control an update on every tick.
void CFullScreenDialog::RefreshRefitMoney()
{
    CGameView* view = FullScreenDialogView();
    CWorldPlayer* player = view ? view->GetCurrentPlayer() : nullptr;
    const int32_t money = player ? player->GetMoney() : 0;
    if (player && money != shownMoney) {
        shownMoney = money;
        CString text;
        text.Format("%d", money);
        SetItemTextString(kIdRefitMoney, text);
    }
}

int32_t CFullScreenDialog::OnDesignRemoved(int32_t key)
{
    return OnDesignsChanged(key, -1, 0);
}

int32_t CFullScreenDialog::OnResearchCompleted(int32_t)
{
    // The edits and the category are copied before the reload, because reloading overwrites
    // editEntry. CarryEditsOver puts them back afterwards, and the typed name is restored last.
    const CUnitDesignEntry kept = editEntry;
    const int32_t keptCode = CurrentCode();
    if (IsDesignMode()) {
        RefillPages();
        const CString name = NameBoxText();
        if (editState == kNewDesign) {
            NewDesign();
            CarryEditsOver(kept, keptCode);
        } else if (editState == kStoredDesign) {
            SetPageItemCheck(selectedPage, selectedPageItem, 1);
            SelectDesign(selectedDesignKey);
            CarryEditsOver(kept, keptCode);
        } else {
            return 1;
        }
        SetItemTextString(kIdDesignName, name);
        editEntry.name = name;
        return 1;
    }
    CBuilding* loaded = GetBuilding();
    if (editState != kBuildingLoaded || !loaded)
        return 1;
    const int32_t index = FindObject(RefitBuildingList(), loaded);
    if (index >= 0) {
        // ShowBuilding may scroll the row, so it has to run before the list index is turned into a
        // button position with firstVisibleBuilding.
        ShowBuilding(index);
        OnBuildingClicked(index - firstVisibleBuilding, false, true);
    } else {
        // The extra reference keeps the building alive while LoadBuilding replaces the held one.
        loaded->AddRef();
        LoadBuilding(loaded);
        loaded->Release();
    }
    CarryEditsOver(kept, keptCode);
    return 1;
}
