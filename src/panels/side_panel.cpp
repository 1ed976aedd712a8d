/*
 * Finds, builds and drives the pages of the side panel for the game view. Access starts at
 * interface window 2, goes to its tab control and then to a page found by its kind, because tab
 * positions depend on the race. The typed getters narrow that page by dynamic_cast and give null
 * when the window, tab or page is absent, so the forwarding functions do nothing without a panel.
 * Tab changes, ticks and player or selection changes are passed on from here to the pages
 * concerned.
 */
#include "panels/side_panel.h"

#include "gameview/game_interface.h"
#include "panels/build_tab.h"
#include "panels/buildings_tab.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_panel.h"
#include "panels/panel_services.h"
#include "panels/platoons_tab.h"
#include "panels/selection_tab.h"
#include "ui/tab_control.h"

CSidePanelWindow::~CSidePanelWindow()
{
    // The shared flag is cleared before the displayed object is released, so from here on the
    // panel state reports no side panel.
    GetPanelState().sidePanelExists = false;
    // The pages go with the window; the object they showed is let go with them.
    CInterfacePanel::ReleaseDisplayedObject();
}

// A page that answers nonzero ends the handling; otherwise CDialog gets the move as well. The
// result is 1 on both paths, whatever CDialog answers.
int32_t CSidePanelWindow::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    if (CTabCtrl* control = GetTabs())
        if (auto* page = dynamic_cast<CIconListPanel*>(control->GetPage(control->GetCurSel())))
            if (page->OnMouseMove(x, y, flags))
                return 1;
    CDialog::OnMouseMove(x, y, flags);
    return 1;
}

int32_t CSidePanelWindow::MakeTabs()
{
    UiRect client{};
    GetClientRect(client);
    auto* control = new CTabCtrl;
    const int32_t made = control->Create(0x90000000, client, this, kIdSidePanelTabControl, nullptr);
    // Drops the reference from new. After this only the window's own reference keeps the control
    // alive, so the pointer is kept below only when Create succeeded.
    control->Release(); // the window holds it
    tabs = made ? control : nullptr;
    GetPanelState().sidePanelExists = made != 0;
    return made;
}

CTabCtrl* CSidePanelWindow::GetTabs()
{
    // A failed lookup leaves the pointer null, so the next call searches again.
    if (tabs == nullptr)
        tabs = dynamic_cast<CTabCtrl*>(GetItem(kIdSidePanelTabControl));
    return tabs;
}

CTabCtrl* SidePanelTabs()
{
    if (auto* window = dynamic_cast<CSidePanelWindow*>(CGameInterface::GetWindow(2)))
        return window->GetTabs();
    return nullptr;
}

// Create takes the position to insert at, and GetCount() is read afresh for each page, so pages
// are appended. For race 3 the platoons page lands at tab 3 (units 0, build 1, buildings 2); for
// other races it lands at tab 2.
int32_t BuildSidePanelPages(CTabCtrl* tabs, int32_t race)
{
    if (tabs == nullptr)
        return 0;
    // Counting down keeps the remaining indices valid while pages are removed.
    for (int32_t i = tabs->GetCount(); i-- > 0;)
        tabs->RemovePage(i);
    auto* units = new CInterfacePanel;
    units->Create(tabs, 0);
    units->Release(); // the tab control holds its pages
    if (race == 3) {
        auto* build = new CBuildTab;
        build->Create(tabs, tabs->GetCount()); // fills itself
        build->Release();
    }
    auto* buildings = new CBuildingsTab;
    buildings->Create(tabs, tabs->GetCount());
    buildings->Release();
    auto* platoons = new CPlatoonsTab;
    platoons->Create(tabs, tabs->GetCount());
    platoons->Release();
    auto* selection = new CSelectionTab;
    selection->Create(tabs, tabs->GetCount());
    selection->Release();
    // Runs last so that the tips are updated with every page in place. The panel is looked up
    // through window 2, not through the tabs argument.
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->UpdateTabTips();
    return tabs->GetCount();
}

CDialog* SidePanelPage(int32_t kind)
{
    CTabCtrl* tabs = SidePanelTabs();
    const int32_t tab = SidePanelTabOfKind(kind);
    return tabs != nullptr && tab >= 0 ? tabs->GetPage(tab) : nullptr;
}

// Linear search in tab order: the first page of the kind wins, and empty tabs are skipped.
int32_t SidePanelTabOfKind(int32_t kind)
{
    CTabCtrl* tabs = SidePanelTabs();
    for (int32_t i = 0; tabs != nullptr && i < tabs->GetCount(); ++i)
        if (CDialog* page = tabs->GetPage(i); page != nullptr && page->GetKind() == kind)
            return i;
    return -1;
}

int32_t SidePanelKindAtTab(int32_t tab)
{
    CTabCtrl* tabs = SidePanelTabs();
    CDialog* page = tabs != nullptr ? tabs->GetPage(tab) : nullptr;
    return page != nullptr ? page->GetKind() : 0;
}

CDialog* CurrentSidePanelPage()
{
    CTabCtrl* tabs = SidePanelTabs();
    return tabs != nullptr ? tabs->GetPage(tabs->GetCurSel()) : nullptr;
}

CInterfacePanel* GetInterfacePanel()
{
    return dynamic_cast<CInterfacePanel*>(SidePanelPage(kPageUnits));
}

CBuildTab* GetBuildTab()
{
    return dynamic_cast<CBuildTab*>(SidePanelPage(kPageBuild));
}

CBuildingsTab* GetBuildingsTab()
{
    return dynamic_cast<CBuildingsTab*>(SidePanelPage(kPageBuildings));
}

CPlatoonsTab* GetPlatoonsTab()
{
    return dynamic_cast<CPlatoonsTab*>(SidePanelPage(kPagePlatoons));
}

CSelectionTab* GetSelectionTab()
{
    return dynamic_cast<CSelectionTab*>(SidePanelPage(kPageSelection));
}

// The page's class decides the entry point, OnMessage or HandleMessage. A null page or one of
// another class yields 0.
int32_t SendSidePanelPageMessage(CDialog* page, uint32_t message, int32_t id, int32_t value)
{
    if (auto* panel = dynamic_cast<CInterfacePanel*>(page))
        return panel->OnMessage(message, id, value);
    if (auto* list = dynamic_cast<CIconListPanel*>(page))
        return list->HandleMessage(message, id, value);
    return 0;
}

void SelectSidePanelTab(int32_t tab)
{
    CTabCtrl* tabs = SidePanelTabs();
    // Selecting the current tab again stops here, so its tips are not switched off and on.
    if (tabs == nullptr || tab < 0 || tab >= tabs->GetCount() || tabs->GetCurSel() == tab)
        return;
    // Tips are switched before SetCurSel, while GetCurSel() still names the page being left.
    SwitchPageTips(tabs->GetPage(tabs->GetCurSel()), 0);
    SwitchPageTips(tabs->GetPage(tab), 1);
    tabs->SetCurSel(tab);
}

// Must run before the control changes its selection, since GetCurSel() supplies the old tab. Going
// from tab 0 to 2, page 0 gets (1, 0), page 2 gets (0, 1) and the rest (0, 0). List pages are told
// even when nothing changes for them; the units page only when its state flips.
void OnSidePanelTabChanging(int32_t tab)
{
    CTabCtrl* tabs = SidePanelTabs();
    for (int32_t i = 0; tabs != nullptr && i < tabs->GetCount(); ++i) {
        const int32_t was = tabs->GetCurSel() == i ? 1 : 0, is = i == tab ? 1 : 0;
        if (auto* list = dynamic_cast<CIconListPanel*>(tabs->GetPage(i)))
            list->OnPageSwitch(was, is);
        else if (auto* panel = dynamic_cast<CInterfacePanel*>(tabs->GetPage(i)); panel != nullptr && was != is)
            panel->ShowChild(was, is);
    }
}

void ScrollSidePanelPage(int32_t step)
{
    CDialog* page = CurrentSidePanelPage();
    if (auto* panel = dynamic_cast<CInterfacePanel*>(page)) {
        // Any negative step goes back; zero and positive steps go on. The size of the step is
        // ignored.
        if (step < 0)
            panel->PreviousCommandPage();
        else
            panel->NextCommandPage();
    } else if (auto* list = dynamic_cast<CIconListPanel*>(page)) {
        if (step < 0)
            list->ScrollUp(0);
        else
            list->ScrollDown(0);
    }
}

// Pages are ticked whether or not they are current, so hidden ones keep up too.
void TickSidePanelPages()
{
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->Tick();
    if (CBuildTab* build = GetBuildTab())
        build->Tick();
    if (CBuildingsTab* buildings = GetBuildingsTab())
        buildings->Tick();
    if (CPlatoonsTab* platoons = GetPlatoonsTab())
        platoons->Tick();
    if (CSelectionTab* selection = GetSelectionTab())
        selection->Tick();
}

void SidePanelBuildingsChanged()
{
    if (CBuildingsTab* buildings = GetBuildingsTab())
        buildings->FillList();
}

void SidePanelPlatoonsChanged()
{
    if (CPlatoonsTab* platoons = GetPlatoonsTab())
        platoons->FillList();
}

void SidePanelObjectAdded(CGameObject* object)
{
    if (CSelectionTab* selection = GetSelectionTab())
        selection->OnObjectAdded(object);
}

void SidePanelObjectRemoved(CGameObject* object)
{
    if (CSelectionTab* selection = GetSelectionTab())
        selection->OnObjectRemoved(object);
}

// The lists belong to one player, so buildings, platoons and selection categories are all refilled
// rather than adjusted.
void SidePanelPlayerChanged()
{
    SidePanelBuildingsChanged();
    SidePanelPlatoonsChanged();
    if (CSelectionTab* selection = GetSelectionTab())
        selection->FillAll();
}

void SidePanelSelectionChanged()
{
    if (CBuildingsTab* buildings = GetBuildingsTab())
        buildings->SyncSelection();
    if (CPlatoonsTab* platoons = GetPlatoonsTab())
        platoons->UpdateChecks();
    if (CSelectionTab* selection = GetSelectionTab())
        selection->UpdateChecks();
}
