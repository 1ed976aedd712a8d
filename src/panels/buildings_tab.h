// CBuildingsTab: the side panel's page of the current player's buildings on the current world, ordered by type,
// each with its name, its base number and hit-point and shield bars, pressed while the building is selected. A
// click selects the building, a double click also shows the units page, a right click moves the camera there.
#pragma once
#include "foundation/array.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "ui/interface_tables.h"

#include <cstdint>
#include <vector>

class CBuildingsTab : public CIconListPanel
{
public:
    CBuildingsTab();
    ~CBuildingsTab() override;

    int32_t GetKind() override { return 3; }
    int32_t Create(CTabCtrl* tabs, int32_t pageIndex);
    // The end of the page lets go of the listed buildings first.
    int32_t HandleMessage(uint32_t message, int32_t item, int32_t parameter) override;
    void Tick();
    void FillList();
    void SyncSelection();
    void Clear();
    // The live buildings of the current world player in ascending order of type id (one type in the order of the
    // player's list); dead entries leave the player's list on the way.
    static void CollectBuildings(CObjectArray& list);

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasValueB() override { return 1; }
    int32_t HasCheckState() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    int32_t OnItemRightClick(int32_t index) override;
    float GetIconTurnSpeed() override { return 0.1f; }
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;
    int32_t HasBarA() override { return ShowHitPointBar(); }
    int32_t HasBarB() override { return ShowShieldBar(); }
    int32_t KeepBarA() override { return 1; }
    int32_t KeepBarB() override { return 1; }
    CScheme* GetBarAImage() override { return GetInterfaceScheme(kLookHitPointBar); }
    CScheme* GetBarBImage() override { return GetInterfaceScheme(kLookShieldBar); }

    // The building list shared by every Buildings tab (saved with the game view's panel lists).
    static CObjectArray& BuildingList();

    std::vector<int32_t> hitPoints;
    std::vector<int32_t> shields;
    int32_t hitPointOption = 0;
    int32_t shieldOption = 0;
};
