// CProductionTab: the list window's page of what the shown factory can make in one product category: one item
// per design of the current player's lists with its price, its count in the factory's queue, and on the item in
// production a progress bar and, while the unit limit holds it back, the limit text. A click queues one more,
// a right click takes one off; both go out as an order so that network games stay in step.
#pragma once
#include "panels/icon_list_panel.h"

#include <cstdint>
#include <vector>

// Product categories (the kind flags of a design).
enum : int32_t {
    kProductLand = 1,
    kProductWater = 2,
    kProductAir = 4,
    kProductMilitary = 16,
    kProductCivil = 32,
};

class CProductionTab : public CIconListPanel
{
public:
    int32_t GetKind() override { return 8; }

    int32_t Create(CTabCtrl* tabs, int32_t pageIndex, int32_t pageCategory);
    void FillList();
    void Tick();
    // The type under the mouse and its item index; -1 in both when the mouse is over no item.
    int32_t ItemFromPoint(int32_t& outType, int32_t& outIndex);
    // The item's name with the unit group that the factory sends the type to (-1: none).
    void SetItemUnitGroup(int32_t type, int32_t index, int32_t group);

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasValueA() override { return 1; }
    int32_t ValueAInToolTip() override { return 1; }
    int32_t HasValueB() override { return 1; }
    int32_t KeepItemProgress() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    int32_t OnItemRightClick(int32_t index) override;
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;
    int32_t LabelHasTags() override { return 1; }
    int32_t HasLabelText() override { return 1; }

    int32_t category = 0;
    std::vector<int32_t> types;
    std::vector<int32_t> pending; // from the queue position to the end
    std::vector<int32_t> queued;  // in the whole queue
    int32_t continuous = 0;
    int32_t shownProduct = -1;
    int32_t productionTime = 0;
    int32_t remaining = 0;
    int32_t limitShown = 0;

private:
    CString CountText(int32_t p, int32_t q) const;
    CString ItemName(const CString& designName, int32_t group) const;
};

// The caption keys of a production page's category ("" for none).
const char* ProductionCaptionKey(int32_t category, bool longForm);
