// CListWindow: the interface window (kind 7) that follows the selection. The first live own factory or
// construction vehicle of the selection decides what it shows: the factory's production pages or the vehicle's
// four construction pages, in a tab control (item 24595) of its own; without one it shows nothing. It remembers
// per object the page chosen and how far each page was scrolled, and passes the game's changes on to its pages.
#pragma once
#include "ui/dialog.h"

#include <cstdint>
#include <vector>

class CBuilderVehicle;
class CBuilding;
class CGameObject;
class CIconListPanel;
class CProductionTab;
class CTabCtrl;
class CToolTip;

constexpr int32_t kIdListTabControl = 24595;

class CListWindow : public CDialog
{
public:
    // What the window shows.
    enum : int32_t { kContentNone = 0, kContentConstruction = 1, kContentProduction = 2 };

    // The chosen page and each page's first visible item, for one object that was shown.
    struct PageMemory
    {
        CGameObject* object = nullptr; // counted
        int32_t page = 0;
        std::vector<int32_t> firsts;
    };

    CListWindow();
    ~CListWindow() override;

    int32_t GetKind() override { return 7; }
    // The current page takes mouse moves first, unless it is a units page.
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;

    // 0 leave the window as it is, 1 show it, 2 hide it.
    int32_t ChooseContent();
    int32_t ShowFactoryIfSelected();
    void ShowFactory(CBuilding* factory);
    void ShowConstructionVehicle(CBuilderVehicle* vehicle);
    void SaveState(CGameObject* object);
    void RestoreState(CGameObject* object);
    void Tick();
    void Reset();
    void ClearPages();
    void RefillProductionPages();
    void RefillPages();
    // The production page under the mouse with the type and item there; none with -1 in both.
    CProductionTab* FindProductionItemAtMouse(int32_t& outType, int32_t& outIndex);
    void UpdateTabTips();
    int32_t DialogProc(uint32_t message, int32_t a, int32_t b);

    CTabCtrl* GetTabs() const { return tabControl; }
    CIconListPanel* GetPage(int32_t index) const;
    CIconListPanel* CurrentPage() const;

    int32_t content = kContentNone;
    CTabCtrl* tabControl = nullptr;    // not counted: the window holds it
    std::vector<CToolTip*> tabTips;    // counted
    int32_t tabTipsOption = 0;

    // The class-wide state: the objects whose pages are shown and the page memory.
    static CBuilding* ShownFactory();
    static CBuilderVehicle* ShownConstructionVehicle();
    static void SetShownFactory(CBuilding* factory);
    static void SetShownConstructionVehicle(CBuilderVehicle* vehicle);
    static std::vector<PageMemory>& Memory();
    // Lets go of the shown objects and the page memory.
    static void ReleaseShared();

private:
    void DestroyPages();
    void DestroyTabTips();
    bool MakeTabControl();
    // The building types of the construction pages, for the game view's building shortcuts.
    void PublishBuildingTypes();
};

// The interface's list window; none outside a game.
CListWindow* GetListWindow();
// What the game view asks of the list window; each does nothing without it.
// The selection changed: the window is shown or hidden as its content asks.
void ListWindowFollowSelection();
void ListWindowBuildingsChanged();
void TickListWindow();
void ListWindowNextPage();
void ListWindowScroll(int32_t step);
void ListWindowRefill(bool productionOnly);
void ListWindowReset();
void ListWindowClearPages();
