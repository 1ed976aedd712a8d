// CPlatoonsTab: the side panel's page of the current player's platoons, one still model each, checked while the
// platoon is selected. A click selects the platoon (Ctrl adds it), a double click shows the units page and a right
// click moves the camera to it. Its item colour and mesh release serve other pages too.
#pragma once
#include "panels/icon_list_panel.h"

#include <cstdint>

class CPlatoonsTab : public CIconListPanel
{
public:
    int32_t GetKind() override { return 4; }
    int32_t Create(CTabCtrl* tabs, int32_t pageIndex);
    void FillList();
    void Tick();
    void UpdateChecks();
    // Every mesh held for the items is let go; the items must be filled again before the page refreshes.
    void ReleaseMeshes();

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasCheckState() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    int32_t OnItemRightClick(int32_t index) override;
    float GetIconTurnSpeed() override { return 0.0f; }
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;
};

// The item colour of the pages whose items are the current player's: its side colour (0 without a player).
int32_t CurrentPlayerColour();
