// CSelectionTab: the side panel's last page. It sorts the current player's objects into twelve unit categories
// by class and equipment and shows one category at a time as icons with hit-point and shield bars; a list box at
// the start of the page offers the categories the player's race has and that hold objects. The category lists
// follow the player incrementally (objects added and removed) and are saved with the game view's state.
#pragma once
#include "foundation/array.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "ui/interface_tables.h"

#include <cstdint>
#include <vector>

class CGameObject;
class CListBox;

constexpr int32_t kSelectionCategories = 12;
constexpr int32_t kIdSelectionCategoryList = 0x6012;

// The categories an object belongs to (bit i for category i): one by its class, others by its equipment.
int32_t GetCategoryMask(CGameObject* object);
// The categories a race has (0 for a race outside 1 to 3).
int32_t AllowedCategories(int32_t race);

class CSelectionTab : public CIconListPanel
{
public:
    CSelectionTab();
    ~CSelectionTab() override;

    int32_t GetKind() override { return 5; }
    int32_t Create(CTabCtrl* tabs, int32_t pageIndex);
    void AdjustItemArea(UiRect& area) override;
    int32_t HandleMessage(uint32_t message, int32_t item, int32_t parameter) override;
    void OnPageSwitch(int32_t leaving, int32_t entering) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;

    void FillAll();
    void FillCategory();
    void UpdateCategoryList(int32_t selectFirst);
    void OnObjectAdded(CGameObject* object);
    void OnObjectRemoved(CGameObject* object);
    void UpdateChecks();
    void Tick();
    void Reset();

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasCheckState() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    int32_t OnItemRightClick(int32_t index) override;
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;
    int32_t HasBarA() override { return ShowHitPointBar(); }
    int32_t HasBarB() override { return ShowShieldBar(); }
    int32_t KeepBarA() override { return 1; }
    int32_t KeepBarB() override { return 1; }
    CScheme* GetBarAImage() override { return GetInterfaceScheme(kLookHitPointBar); }
    CScheme* GetBarBImage() override { return GetInterfaceScheme(kLookShieldBar); }

    // The twelve category lists every Selection tab shares (saved with the game view's panel lists).
    static CObjectArray& CategoryList(int32_t category);

    UiRect listArea{};
    int32_t listAreaOffset[2] = {};
    CListBox* categoryList = nullptr;
    int32_t dirty = 0;
    int32_t allowedCategories = 0;
    int32_t presentCategories = 0;
    int32_t category = -1;
    std::vector<int32_t> rowCategory;
    std::vector<int32_t> lastHitPoints[kSelectionCategories];
    std::vector<int32_t> lastShield[kSelectionCategories];
    int32_t hitPointBarOption = 0;
    int32_t shieldBarOption = 0;

private:
    void CreateCategoryList();
    void ClearCategoryLists();
    void AddObjectItem(CGameObject* object);
    // The shown category becomes the first row's (selected and scrolled into view), or -1 without rows.
    void ShowFirstRow();
    void SetCategory(int32_t shown);
    CGameObject* ShownObject(int32_t index);
};
