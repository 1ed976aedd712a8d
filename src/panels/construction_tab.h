// CConstructionTab: the list window's page of what the shown construction vehicle can build in one building
// category (0 production, 1 economy, 2 defense, 3 other): the building types the current player may build on
// the current world with their prices, and on the defense page the vehicle's terrain works after them. A click
// starts the placement of the building, or hands the terrain work's command to the game view.
#pragma once
#include "panels/icon_list_panel.h"

#include <cstdint>
#include <vector>

// The terrain works in item order: bit k of workMask stands for command code kTerrainWorkCodes[k] (wall, narrow
// bridge, wide bridge, narrow tunnel, wide tunnel, flatten, ditch, the vehicle's command 32).
constexpr int32_t kTerrainWorkCount = 8;
extern const int32_t kTerrainWorkCodes[kTerrainWorkCount];

class CConstructionTab : public CIconListPanel
{
public:
    int32_t GetKind() override { return 9; }

    int32_t Create(CTabCtrl* tabs, int32_t pageIndex, int32_t pageCategory);
    void FillList();

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasValueA() override { return 1; }
    int32_t ValueAInToolTip() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;

    int32_t category = 0;
    std::vector<int32_t> types;
    int32_t workCount = 0;
    int32_t workMask = 0;

private:
    // The terrain work of item i after the buildings (k of the table), -1 when the mask has no such bit.
    int32_t WorkOfItem(int32_t i) const;
};

// The caption keys of a construction page's category ("" for none).
const char* ConstructionCaptionKey(int32_t category, bool longForm);
