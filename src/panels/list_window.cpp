/*
 * Fills the list window with tabs that follow the selection: production pages for a factory,
 * construction pages for a builder vehicle, or nothing. ChooseContent picks the object, saves the
 * page and scroll positions of the old one, rebuilds the tabs and answers whether the window must
 * be shown or hidden; the free functions at the end pass that answer to the game interface. When
 * the content goes away the tabs stay until the slide has ended, so much of the code tests both
 * the content and the tab control. The shown objects and the remembered positions are shared state
 * that outlives a window.
 */
#include "panels/list_window.h"

#include "buildings/building.h"
#include "dialogs/full_screen_flag.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "objects/game_object.h"
#include "panels/construction_tab.h"
#include "panels/interface_settings.h"
#include "panels/panel_services.h"
#include "panels/panel_view.h"
#include "panels/production_tab.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "ui/tab_control.h"
#include "ui/tool_tip.h"
#include "ui/window_manager.h"
#include "vehicles/builder_vehicle.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kGameModeEditor = 3;

// Lives outside the window object, so remembered positions survive when the window is closed and
// made again. Each record in memory also owns one reference to its object, given back by Tick or
// ReleaseShared.
struct SharedState
{
    CBuilding* factory = nullptr;       // counted
    CBuilderVehicle* vehicle = nullptr; // counted
    std::vector<CListWindow::PageMemory> memory;
};

SharedState& Shared()
{
    static SharedState state;
    return state;
}

// The new object is counted before the old one is released. When slot and object are the same and
// hold the last reference, the count goes 1, 2, 1 and the object survives; the other way round it
// would be destroyed first. The slot already has its new value when Release runs.
template <class T> void Hold(T*& slot, T* object)
{
    if (object != nullptr)
        object->AddRef();
    if (T* old = std::exchange(slot, object))
        old->Release();
}

// Compares side masks and not player pointers, so two players with the same mask count as one
// side. An object without an owner, or no current player, answers false. The object itself must
// not be null.
bool SameSide(CGameObject* object, CWorldPlayer* current)
{
    CWorldPlayer* owner = object->GetPlayer();
    return owner != nullptr && current != nullptr && owner->sideMask == current->sideMask;
}

bool ListWindowShown()
{
    return (InterfaceFlags & kIfListPanel) != 0;
}

const char* TabTipKey(CDialog* page)
{
    if (auto* production = dynamic_cast<CProductionTab*>(page)) {
        switch (production->category) {
        case kProductLand:
            return "translateTabProductionLandTip";
        case kProductWater:
            return "translateTabProductionWaterTip";
        case kProductAir:
            return "translateTabProductionAirTip";
        case kProductMilitary:
            return "translateTabProductionMilitaryTip";
        default:
            return "translateTabProductionCivilTip";
        }
    }
    // A page that is no construction tab is treated as category 3 and gets the "other" tip, the
    // same as a real category 3.
    switch (dynamic_cast<CConstructionTab*>(page) != nullptr ? static_cast<CConstructionTab*>(page)->category : 3) {
    case 0:
        return "translateTabBuildingsProductionTip";
    case 1:
        return "translateTabBuildingsEconomyTip";
    case 2:
        return "translateTabBuildingsDefenseTip";
    default:
        return "translateTabBuildingsOtherTip";
    }
}

} // namespace

// Drops the objects an earlier window may have left in the shared state. The page memory is kept
// on purpose of reuse: a new window can still restore positions from it.
CListWindow::CListWindow()
{
    SetShownFactory(nullptr);
    SetShownConstructionVehicle(nullptr);
}

CListWindow::~CListWindow()
{
    DestroyTabTips();
}

CBuilding* CListWindow::ShownFactory()
{
    return Shared().factory;
}

CBuilderVehicle* CListWindow::ShownConstructionVehicle()
{
    return Shared().vehicle;
}

void CListWindow::SetShownFactory(CBuilding* factory)
{
    Hold(Shared().factory, factory);
}

void CListWindow::SetShownConstructionVehicle(CBuilderVehicle* vehicle)
{
    Hold(Shared().vehicle, vehicle);
}

std::vector<CListWindow::PageMemory>& CListWindow::Memory()
{
    return Shared().memory;
}

// Gives back every reference the shared state owns. It is static because it must also work when no
// window exists, see ListWindowReset.
void CListWindow::ReleaseShared()
{
    SetShownFactory(nullptr);
    SetShownConstructionVehicle(nullptr);
    for (PageMemory& record : Memory())
        if (record.object != nullptr)
            record.object->Release();
    Memory().clear();
}

CIconListPanel* CListWindow::GetPage(int32_t index) const
{
    return tabControl != nullptr ? dynamic_cast<CIconListPanel*>(tabControl->GetPage(index)) : nullptr;
}

CIconListPanel* CListWindow::CurrentPage() const
{
    return tabControl != nullptr ? GetPage(tabControl->GetCurSel()) : nullptr;
}

// The current page gets the move first, unless its kind is 1; if it does not take it, the dialog's
// own handling runs. The answer is 1 either way, so the caller sees the move as handled.
int32_t CListWindow::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    if (tabControl != nullptr)
        if (CDialog* page = tabControl->GetPage(tabControl->GetCurSel()); page != nullptr && page->GetKind() != 1)
            if (page->OnMouseMove(x, y, flags))
                return 1;
    CDialog::OnMouseMove(x, y, flags);
    return 1;
}

// Answers 1 when the window must be shown, 2 when it must be hidden and 0 when nothing has to
// change. Outside a running game, and in the editor, it returns 0 and leaves content and tabs as
// they are.
int32_t CListWindow::ChooseContent()
{
    if (PanelView.gameMode == nullptr || PanelView.gameMode() < 0 || PanelView.gameMode() == kGameModeEditor)
        return 0;
    CWorldPlayer* current = PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
    CObjectArray* selection = PanelView.selection != nullptr ? PanelView.selection() : nullptr;
    int32_t next = kContentNone;
    CGameObject* chosen = nullptr;
    for (int32_t i = 0; selection != nullptr && i < selection->GetSize();) {
        CRefPersistentObject* entry = (*selection)[i];
        if (!IsLive(entry)) {
            // The index is not advanced after a removal, because the next entry has moved into
            // this place; stepping on would skip it.
            RemoveObjectAt(*selection, i);
            continue;
        }
        ++i;
        auto* object = dynamic_cast<CGameObject*>(entry);
        if (object == nullptr || !SameSide(object, current))
            continue;
        if (dynamic_cast<CBuilderVehicle*>(object) != nullptr) {
            next = kContentConstruction;
        } else if (auto* building = dynamic_cast<CBuilding*>(object); building != nullptr && building->IsFactory()) {
            next = kContentProduction;
        } else {
            continue;
        }
        // The first fitting object in selection order wins. With a factory at 0 and a builder at
        // 1, the production pages are shown.
        chosen = object;
        break;
    }
    // Must come before content changes and before the new object is shown: it reads the old tabs,
    // which ShowFactory and ShowConstructionVehicle destroy, and needs the old object, which is
    // about to be released. Choosing the same object again also rebuilds its tabs, and this save
    // is what keeps its page and scroll position.
    if (content == kContentConstruction)
        SaveState(ShownConstructionVehicle());
    else if (content == kContentProduction)
        SaveState(ShownFactory());
    content = next;
    // The tabs are not destroyed here. They stay while the window slides away, and kMsgSlideDone
    // removes them.
    if (next == kContentNone) {
        SetShownFactory(nullptr);
        SetShownConstructionVehicle(nullptr);
    } else if (next == kContentConstruction) {
        SetShownFactory(nullptr);
        ShowConstructionVehicle(static_cast<CBuilderVehicle*>(chosen));
    } else {
        SetShownConstructionVehicle(nullptr);
        ShowFactory(static_cast<CBuilding*>(chosen));
    }
    // Needs the new content and the new tabs, so it runs last; with no content it publishes an
    // empty list.
    PublishBuildingTypes();
    if (next != kContentNone)
        return ListWindowShown() ? 0 : 1;
    return ListWindowShown() ? 2 : 0;
}

// Does nothing while production pages are already up. Otherwise it looks for a factory of the
// player's side in the selection and leaves the real choice to ChooseContent, where a builder that
// stands earlier in the selection still wins.
int32_t CListWindow::ShowFactoryIfSelected()
{
    if (content == kContentProduction)
        return 0;
    CWorldPlayer* current = PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
    CObjectArray* selection = PanelView.selection != nullptr ? PanelView.selection() : nullptr;
    for (int32_t i = 0; selection != nullptr && i < selection->GetSize(); ++i) {
        auto* building = dynamic_cast<CBuilding*>((*selection)[i]);
        if (IsLive(building) && building->IsFactory() && SameSide(building, current))
            return ChooseContent();
    }
    return 0;
}

void CListWindow::DestroyTabTips()
{
    for (CToolTip* tip : tabTips)
        if (tip != nullptr) {
            // The reference released here is the one UpdateTabTips kept when it created the tip.
            // Empty slots stand for tabs that got no tip.
            tip->Close();
            tip->Release();
        }
    tabTips.clear();
}

void CListWindow::DestroyPages()
{
    // The tips were created on the tab buttons, so they go before the tab control does.
    DestroyTabTips();
    if (tabControl == nullptr)
        return;
    // Runs from the last page to the first, so a removal does not shift the pages still to be
    // visited: four pages go as 3, 2, 1, 0.
    for (int32_t i = tabControl->GetCount(); i-- > 0;) {
        if (CDialog* page = tabControl->GetPage(i))
            page->Close();
        tabControl->RemovePage(i);
    }
    // The member is cleared before OnClose runs, so code reached from there finds no tab control
    // instead of one that is closing.
    std::exchange(tabControl, nullptr)->OnClose(); // the window lets go of it
}

// Replaces any existing tabs with an empty control that fills the client area. On failure
// tabControl is null, and the callers then add no pages.
bool CListWindow::MakeTabControl()
{
    DestroyPages();
    UiRect client{};
    GetClientRect(client);
    auto* control = new CTabCtrl;
    const int32_t made = control->Create(0x90000000, client, this, kIdListTabControl, nullptr);
    control->Release(); // the window holds it
    tabControl = made ? control : nullptr;
    return tabControl != nullptr;
}

void CListWindow::ShowFactory(CBuilding* factory)
{
    // The old pages are closed while the old factory is still held. The new one is set before its
    // pages are made, so ShownFactory() already answers it during their creation.
    const bool made = MakeTabControl();
    SetShownFactory(factory);
    if (!made || factory == nullptr)
        return;
    // The order here is the order of the tabs, and saved positions are matched to tabs by index. A
    // shipyard gets one tab, the other factories two.
    std::vector<int32_t> categories;
    if (factory->buildingType == kCombinedFactory)
        categories = {kProductMilitary, kProductCivil};
    else if (factory->buildingType == kShipyard)
        categories = {kProductWater};
    else
        categories = {kProductLand, kProductAir};
    for (int32_t category : categories) {
        auto* page = new CProductionTab;
        page->Create(tabControl, tabControl->GetCount(), category);
        page->inListWindow = 1;
        page->Release(); // the tab control holds its pages
    }
    // Restoring needs the finished pages, since it checks the saved values against their number
    // and their item counts.
    RestoreState(factory);
    UpdateTabTips();
}

void CListWindow::ShowConstructionVehicle(CBuilderVehicle* vehicle)
{
    const bool made = MakeTabControl();
    SetShownConstructionVehicle(vehicle);
    if (!made || vehicle == nullptr)
        return;
    for (int32_t category = 0; category < 4; ++category) {
        auto* page = new CConstructionTab;
        page->Create(tabControl, tabControl->GetCount(), category);
        page->inListWindow = 1;
        page->Release();
    }
    RestoreState(vehicle);
    UpdateTabTips();
}

// Keeps one record per object: a second save overwrites the first and takes no further reference.
// Without tabs or without an object nothing is stored.
void CListWindow::SaveState(CGameObject* object)
{
    if (tabControl == nullptr || object == nullptr)
        return;
    std::vector<PageMemory>& memory = Memory();
    auto it = std::find_if(memory.begin(), memory.end(), [&](const PageMemory& m) { return m.object == object; });
    if (it == memory.end()) {
        object->AddRef();
        memory.push_back(PageMemory{object, 0, {}});
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = memory.end() - 1;
    }
    // A negative selection is stored as page 0.
    it->page = std::max(0, tabControl->GetCurSel());
    it->firsts.clear();
    for (int32_t i = 0; i < tabControl->GetCount(); ++i) {
        CIconListPanel* page = GetPage(i);
        // A page that is no icon list still gets an entry, so that position i in firsts belongs to
        // tab i.
        it->firsts.push_back(page != nullptr ? page->first : 0);
    }
}

void CListWindow::RestoreState(CGameObject* object)
{
    if (tabControl == nullptr || tabControl->GetCount() < 1)
        return;
    const int32_t count = tabControl->GetCount();
    int32_t chosen = 0;
    const std::vector<PageMemory>& memory = Memory();
    const auto it = std::find_if(memory.begin(), memory.end(), [&](const PageMemory& m) { return m.object == object; });
    if (object != nullptr && it != memory.end()) {
        // A saved page that no longer exists falls back to the first tab, as does an object
        // without a record.
        chosen = it->page >= 0 && it->page < count ? it->page : 0;
        for (int32_t i = 0; i < count && size_t(i) < it->firsts.size(); ++i) {
            CIconListPanel* page = GetPage(i);
            if (page == nullptr)
                continue;
            const int32_t c = page->itemCount, v = page->pageSize, f = it->firsts[size_t(i)];
            // The list may have become shorter since the save, so the position is limited to keep
            // the last page full. With 20 items and 6 visible, a saved 10 is kept (20 - 10 > 6),
            // while 16 becomes 14. With 4 items the result is 0.
            page->first = c - f > v ? std::max(0, f) : std::max(0, c - v);
            if (c > v)
                page->RefreshItems();
            page->UpdateScrollArrows();
        }
    }
    const int32_t now = tabControl->GetCurSel();
    if (now != chosen) {
        // The first argument says that the page was the current one, the second that it becomes
        // it, as in kMsgTabChanging. Both pages are told before the selection moves.
        if (CIconListPanel* page = GetPage(now))
            page->OnPageSwitch(1, 0);
        if (CIconListPanel* page = GetPage(chosen))
            page->OnPageSwitch(0, 1);
        tabControl->SetCurSel(chosen);
    }
}

// Rebuilds the tips from nothing, so it can be called after any change of tabs, visibility or
// option. With the window hidden or the option off, the old tips are gone and no new ones are
// made.
void CListWindow::UpdateTabTips()
{
    DestroyTabTips();
    if (!ListWindowShown() || tabControl == nullptr || !InterfaceSettings.showTabToolTips)
        return;
    const UiRect r = GetRect();
    // Only the short captions of a tall window leave the tabs in need of a tip.
    if (r.Height() <= r.Width())
        return;
    for (int32_t i = 0; i < tabControl->GetCount(); ++i) {
        CTabButton* button = tabControl->GetTab(i);
        CToolTip* made = nullptr;
        if (button != nullptr) {
            auto* tip = new CToolTip;
            if (tip->Create(Translate(TabTipKey(tabControl->GetPage(i))), button->GetRect(), 1, -1, nullptr, button)) {
                made = tip;
                // A tip made while a full screen dialog is open starts disabled.
                if (FullScreenDialogOpen)
                    tip->Enable(0);
            } else {
                tip->Release();
            }
        }
        // A null is stored as well when a tab has no tip, which keeps one slot per tab.
        tabTips.push_back(made);
    }
}

void CListWindow::Tick()
{
    // A window that shows nothing asks the game view to hide it. It can be shown empty when the flag outlived the
    // game that set it (a builder selected as the mission ended) and the next game's window starts shown.
    GetPanelState().unitListWish = content == kContentNone && ListWindowShown() ? 2 : 0;
    // The console writes this option straight into its variable, so the change is noticed by
    // comparing it with the value last used.
    if (InterfaceSettings.showTabToolTips != tabTipsOption) {
        tabTipsOption = InterfaceSettings.showTabToolTips;
        UpdateTabTips();
    }
    std::vector<PageMemory>& memory = Memory();
    // Forgets objects that are no longer in play, even while the window shows nothing. The
    // reference held by the record is what allows the flags to be read here. Going backwards keeps
    // the remaining indices valid after an erase.
    for (size_t i = memory.size(); i-- > 0;) {
        auto* object = dynamic_cast<CGameObject*>(memory[i].object);
        if (object != nullptr && (object->flags & kGameObjectInPlay))
            continue;
        if (memory[i].object != nullptr)
            memory[i].object->Release();
        memory.erase(memory.begin() + std::ptrdiff_t(i));
    }
    if (tabControl == nullptr || content == kContentNone)
        return;
    for (int32_t i = 0; i < tabControl->GetCount(); ++i) {
        // Production pages have a tick of their own; the other list pages just follow the list
        // options.
        if (auto* production = dynamic_cast<CProductionTab*>(tabControl->GetPage(i)))
            production->Tick();
        else if (CIconListPanel* page = GetPage(i))
            page->FollowListOptions();
    }
}

// Lets go of all objects and item models but leaves the tabs and the content value in place. The
// shown objects are null afterwards, so the next ChooseContent saves no position for them.
void CListWindow::Reset()
{
    ReleaseShared();
    GetPanelState().unitListWish = 0;
    for (int32_t i = 0; tabControl != nullptr && i < tabControl->GetCount(); ++i)
        if (CIconListPanel* page = GetPage(i))
            page->ReleaseItemModels();
    PublishBuildingTypes();
}

// Leaves content unchanged, so content can name a list while tabControl is null. Publishing
// afterwards therefore gives an empty list.
void CListWindow::ClearPages()
{
    DestroyPages();
    PublishBuildingTypes();
}

void CListWindow::RefillProductionPages()
{
    if (content != kContentProduction || tabControl == nullptr)
        return;
    for (int32_t i = 0; i < tabControl->GetCount(); ++i)
        if (auto* page = dynamic_cast<CProductionTab*>(tabControl->GetPage(i)))
            page->FillList();
}

void CListWindow::RefillPages()
{
    if (content == kContentNone || tabControl == nullptr)
        return;
    for (int32_t i = 0; i < tabControl->GetCount(); ++i) {
        if (auto* production = dynamic_cast<CProductionTab*>(tabControl->GetPage(i)))
            production->FillList();
        else if (auto* construction = dynamic_cast<CConstructionTab*>(tabControl->GetPage(i)))
            construction->FillList();
    }
    // Refilled construction pages may hold other types, so the published list is renewed.
    // RefillProductionPages can do without this, as production pages add no types.
    PublishBuildingTypes();
}

CProductionTab* CListWindow::FindProductionItemAtMouse(int32_t& outType, int32_t& outIndex)
{
    // Both results stay -1 on each path that returns null. A returned page means that the mouse is
    // over the window while a production page is current, not that it is over an item.
    outType = outIndex = -1;
    auto* page = content != kContentNone ? dynamic_cast<CProductionTab*>(CurrentPage()) : nullptr;
    if (page == nullptr)
        return nullptr;
    // The mouse position is kept in eighths of a pixel.
    const int32_t x = MouseX / 8, y = MouseY / 8;
    const UiRect r = GetRect();
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return nullptr;
    page->ItemFromPoint(outType, outIndex);
    return page;
}

int32_t CListWindow::DialogProc(uint32_t message, int32_t a, int32_t b)
{
    switch (message) {
    case kMsgInit:
        // With no content set, ChooseContent has nothing to save. Its answer is not used here.
        content = kContentNone;
        ChooseContent();
        // Takes over the current option, so the first Tick does not rebuild the tips without need.
        tabTipsOption = InterfaceSettings.showTabToolTips;
        return 1;
    case kMsgEnded:
        // The pages hear of the end first, while the shown factory or vehicle is still held.
        for (int32_t i = 0; tabControl != nullptr && i < tabControl->GetCount(); ++i)
            if (CIconListPanel* page = GetPage(i))
                page->HandleMessage(kMsgEnded, a, b);
        SetShownFactory(nullptr);
        SetShownConstructionVehicle(nullptr);
        PublishBuildingTypes();
        return 1;
    case kMsgSlideDone:
        // The slide is over, so the tabs of an emptied window can go without being seen to vanish.
        // A window with content makes or drops its item tips to match its visibility.
        if (content == kContentNone) {
            DestroyPages();
        } else if (DescriptionAsToolTip()) {
            for (int32_t i = 0; tabControl != nullptr && i < tabControl->GetCount(); ++i)
                if (CIconListPanel* page = GetPage(i)) {
                    if (ListWindowShown())
                        page->CreateToolTips();
                    else
                        page->DestroyToolTips();
                }
        }
        UpdateTabTips();
        // A hidden window must not keep the keyboard focus.
        if (!ListWindowShown() && GetFocusWindow() == this)
            ClearFocusWindow();
        return 1;
    case kMsgTabChanging:
        // b is the index of the tab to come, while GetCurSel() is still read as the old one. Each
        // list page learns whether it was current and whether it will be.
        for (int32_t i = 0; tabControl != nullptr && i < tabControl->GetCount(); ++i)
            if (CIconListPanel* page = GetPage(i))
                page->OnPageSwitch(tabControl->GetCurSel() == i ? 1 : 0, i == b ? 1 : 0);
        return 1;
    default:
        // While a network game is paused, the remaining messages are answered as handled and do
        // not reach the page.
        if (IsNetworkGamePaused())
            return 1;
        if (content != kContentNone)
            if (CIconListPanel* page = CurrentPage())
                return page->HandleMessage(message, a, b);
        return 0;
    }
}

// Rebuilds the list in the panel state by joining the types of all construction tabs in tab order.
// For a factory the lists flag is true but the types stay empty.
void CListWindow::PublishBuildingTypes()
{
    PanelState& state = GetPanelState();
    state.unitListShowsLists = content != kContentNone && tabControl != nullptr;
    state.unitListBuildingTypes.clear();
    for (int32_t i = 0; state.unitListShowsLists && i < tabControl->GetCount(); ++i)
        if (auto* page = dynamic_cast<CConstructionTab*>(tabControl->GetPage(i)))
            state.unitListBuildingTypes.insert(state.unitListBuildingTypes.end(), page->types.begin(),
                                               page->types.end());
}

// Null when there is no such window or it is of another class; the functions below check for that.
CListWindow* GetListWindow()
{
    return dynamic_cast<CListWindow*>(CGameInterface::GetWindow(3));
}

void ListWindowFollowSelection()
{
    if (CListWindow* list = GetListWindow()) {
        const int32_t answer = list->ChooseContent();
        // Answer 1 shows the panel and 2 hides it; 0 means that it is already as it should be.
        if (answer != 0)
            CGameInterface::ShowListPanel(answer == 1 ? 1 : 0);
    }
}

void ListWindowBuildingsChanged()
{
    // A factory found in the selection gives ChooseContent something to show, so just the answer 1
    // needs handling.
    if (CListWindow* list = GetListWindow())
        if (list->ShowFactoryIfSelected() == 1)
            CGameInterface::ShowListPanel(1);
}

void TickListWindow()
{
    if (CListWindow* list = GetListWindow())
        list->Tick();
}

void ListWindowNextPage()
{
    if (CListWindow* list = GetListWindow(); list != nullptr && ListWindowShown())
        SwitchToNextPage(list->GetTabs());
}

// Only the sign of step counts: -3 scrolls up once, and 0 scrolls down like a positive value.
void ListWindowScroll(int32_t step)
{
    CListWindow* list = GetListWindow();
    CIconListPanel* page = list != nullptr && ListWindowShown() ? list->CurrentPage() : nullptr;
    if (page == nullptr)
        return;
    if (step < 0)
        page->ScrollUp(0);
    else
        page->ScrollDown(0);
}

void ListWindowRefill(bool productionOnly)
{
    if (CListWindow* list = GetListWindow()) {
        if (productionOnly)
            list->RefillProductionPages();
        else
            list->RefillPages();
    }
}

void ListWindowReset()
{
    // The shared state can hold references without a window, so they are released in that case
    // too.
    if (CListWindow* list = GetListWindow())
        list->Reset();
    else
        CListWindow::ReleaseShared();
}

void ListWindowClearPages()
{
    if (CListWindow* list = GetListWindow())
        list->ClearPages();
}
