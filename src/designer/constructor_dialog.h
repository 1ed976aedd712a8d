// CConstructorDialog: one page of stored designs in the designer's tab control (kind 11): the designs of the
// player's lists whose kind flags share a bit with the page's type, each an item with its turning model and
// its name. A click loads the design into the designer that owns the page.
#pragma once
#include "panels/icon_list_panel.h"

#include <cstdint>
#include <vector>

class CFullScreenDialog;
class CUnitDesign;

// Page types: kind bits of the designs a page shows.
constexpr int32_t kPageLand = 1, kPageWater = 2, kPageAir = 4, kPageMilitary = 16, kPageCivil = 32;

class CConstructorDialog : public CIconListPanel
{
public:
    static constexpr int32_t kKind = 11;
    int32_t GetKind() override { return kKind; }

    // Makes the page as tab `index` of the tab control with the captions of its type and fills it.
    int32_t Init(CTabCtrl* tabs, int32_t index, int32_t type);
    void FillDesigns();
    int32_t GetDesignKey(int32_t index) const;
    // The map editor shows which designs are predefined.
    static int32_t IsEditorPage();
    // Whether a design of these kind flags shows on a page of this type (its lists and its kind bits).
    static bool Shows(int32_t type, int32_t list, int32_t kindFlags);

    // What its items show and what a click does, where the page differs from CIconListPanel's answers.
    int32_t HasValueB() override { return IsEditorPage(); }
    int32_t HasCheckState() override { return 1; }
    int32_t ToggleCheckOnClick() override { return 1; }
    int32_t OnItemClick(int32_t index, int32_t doubleClick) override;
    const CTypeRecord* GetItemModel(int32_t index, ModelSlots& slots) override;
    int32_t GetItemColour(int32_t index) override;
    int32_t TipsOverFullScreenDialog() override { return 1; }

    int32_t pageType = 0;
    std::vector<int32_t> designKeys;
};

// The current player's stored design with the key, or none.
CUnitDesign* FindPlayerDesign(int32_t key);
