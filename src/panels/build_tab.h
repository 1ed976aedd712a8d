// CBuildTab: the side panel's page (race 3 only) of the building types the current player may build on the
// current world, each with its price and the number of its planned buildings not yet started. A click starts
// the placement of one; a right click withdraws the last planned one.
#pragma once
#include "panels/icon_list_panel.h"

#include <cstdint>
#include <vector>

class CBuildTab : public CIconListPanel
{
public:
    int32_t GetKind() override { return 2; }

    int32_t Create(CTabCtrl* tabs, int32_t pageIndex);
    void Tick();
    void FillList();
    void UpdateCounts();

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasValueA() override { return 1; }
    int32_t ValueAInToolTip() override { return 1; }
    int32_t HasValueB() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    int32_t OnItemRightClick(int32_t index) override;
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;

    std::vector<int32_t> types;
    std::vector<int32_t> pendingCounts;
};

// The price shown for a building type: its own, plus its partner's for building kind 25 (entry 0 of the
// section pairs with entry 1, any other entry with entry 0).
int32_t BuildingPrice(int32_t typeId);
