/*
 * Lists the designs that the factory shown in the list window can make in one category and follows
 * its queue. FillList walks the current player's design lists and builds types, pending and queued
 * in step with the items, so one index serves all of them. Tick then compares these remembered
 * values with the factory and touches only what changed. Clicks merely post orders; the counts on
 * the page move once Tick sees the queue itself change.
 */
#include "panels/production_tab.h"

#include "buildings/building.h"
#include "foundation/translation.h"
#include "gameview/input.h"
#include "panels/format_text.h"
#include "panels/list_window.h"
#include "panels/panel_view.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "ui/animated_button.h"
#include "ui/progress_bar.h"

namespace {

// The design lists a factory of a building type makes from, in list order.
std::vector<int> ProductionLists(int32_t buildingType)
{
    // The combined factory shows its military designs before its civil ones. A building type not
    // named here gets the civil list.
    switch (buildingType) {
    case kCombinedFactory:
        return {CPlayerTechnology::kMilitaryDesigns, CPlayerTechnology::kCivilDesigns};
    case kShipyard:
        return {CPlayerTechnology::kWaterDesigns};
    case kMilitaryFactory:
        return {CPlayerTechnology::kMilitaryDesigns};
    default:
        return {CPlayerTechnology::kCivilDesigns};
    }
}

CPlayerTechnology* CurrentTechnology()
{
    CWorldPlayer* part = PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
    CPlayer* owner = part != nullptr ? part->GetOwner() : nullptr;
    return owner != nullptr ? owner->GetTechnology() : nullptr;
}

const CString& LimitText()
{
    static CString text;
    if (text.IsEmpty())
        text = TranslateKey("translateUnitLimitReached");
    return text;
}

// A design's kind flags, production time and price.
int32_t DesignKinds(const CUnitDesign& design)
{
    return design.further[0];
}
int32_t DesignPrice(const CUnitDesign& design)
{
    return design.further[2];
}

bool ProductionTabInside(const UiRect& r, int32_t x, int32_t y)
{
    // The right and bottom edges lie outside, so a point on the border of two touching buttons
    // belongs to one of them.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool IsMaking(const CBuilding& factory)
{
    return factory.workState == 1;
}

} // namespace

const char* ProductionCaptionKey(int32_t category, bool longForm)
{
    // The category must be a single flag; a combination such as 17 ends in the default. The empty
    // string, never null, lets Create test the first character directly.
    switch (category) {
    case kProductLand:
        return longForm ? "translateTabProductionLandLong" : "translateTabProductionLandShort";
    case kProductWater:
        return longForm ? "translateTabProductionWaterLong" : "translateTabProductionWaterShort";
    case kProductAir:
        return longForm ? "translateTabProductionAirLong" : "translateTabProductionAirShort";
    case kProductMilitary:
        return longForm ? "translateTabProductionMilitaryLong" : "translateTabProductionMilitaryShort";
    case kProductCivil:
        return longForm ? "translateTabProductionCivilLong" : "translateTabProductionCivilShort";
    default:
        return "";
    }
}

int32_t CProductionTab::Create(CTabCtrl* tabs, int32_t pageIndex, int32_t pageCategory)
{
    const char* longKey = ProductionCaptionKey(pageCategory, true);
    const char* shortKey = ProductionCaptionKey(pageCategory, false);
    const CString longCaption = *longKey ? TranslateKey(longKey) : CString();
    const CString shortCaption = *shortKey ? TranslateKey(shortKey) : CString();
    const int32_t made = CIconListPanel::Create(tabs, pageIndex, longCaption.c_str(), shortCaption.c_str());
    // Must be set before FillList, which filters the designs by it.
    category = pageCategory;
    if (made)
        FillList();
    return made;
}

// Turns the pending count p and the whole queue's count q into the item's text. With p = 2 and q =
// 5 a continuous factory shows "2/5", another one "2". With p = 0 and q = 3 the continuous one
// still shows "0/3", the other nothing.
CString CProductionTab::CountText(int32_t p, int32_t q) const
{
    CString text;
    if (p > 0 || (continuous && q > 0)) {
        if (continuous)
            text.Format("%d/%d", p, q);
        else
            text.Format("%d", p);
    }
    return text;
}

CString CProductionTab::ItemName(const CString& designName, int32_t group) const
{
    CString name = designName;
    // Groups count from 0 but are shown from 1: group 0 reads as 1, on a second line below the
    // design's name. A negative group leaves the name alone.
    if (group >= 0) {
        CString line;
        FormatTranslatedPrintf(line, "translateNewUnitGroupFormat", {group + 1});
        name += "\n";
        name += line;
    }
    return name;
}

void CProductionTab::FillList()
{
    LimitText();
    savedFirst = first;
    ClearItems();
    // The arrays are emptied before the factory is looked up, so without one no old type stays
    // behind for a click to order.
    types.clear();
    pending.clear();
    queued.clear();
    shownProduct = -1;
    limitShown = 0;
    CBuilding* factory = CListWindow::ShownFactory();
    if (factory == nullptr)
        return;
    continuous = factory->IsProductionContinuous() ? 1 : 0;
    CPlayerTechnology* technology = CurrentTechnology();
    const bool making = IsMaking(*factory);
    CString price;
    for (int list : ProductionLists(factory->buildingType)) {
        // Without a player or technology there are no designs to walk, and the page stays empty.
        if (technology == nullptr)
            break;
        for (const CUnitDesign& design : technology->designLists[list].designs) {
            // Flags are tested by bit, so a design can be on several pages: one with 17 (1 + 16)
            // appears under both land and military.
            if (!(DesignKinds(design) & category))
                continue;
            const int32_t type = design.number;
            const int32_t p = factory->CountPendingInQueue(type), q = factory->CountInQueue(type);
            // These three grow together with the AddItem call below. Skipping one of them would
            // shift the types that clicks and counts refer to.
            types.push_back(type);
            pending.push_back(p);
            queued.push_back(q);
            const int32_t group =
                PanelView.productionGroup != nullptr ? PanelView.productionGroup(factory, type) : -1;
            price.Format("%d", DesignPrice(design));
            const bool current = making && type == factory->GetCurrentProduct();
            CString textC;
            // The limit text goes only to the item in production; limitShown remembers it so that
            // Tick can take it away again.
            if (current && factory->IsBlockedByUnitsLimit()) {
                textC = LimitText();
                limitShown = 1;
            }
            AddItem(ItemName(design.name, group), price, CountText(p, q), textC, -1, -1);
            if (current) {
                shownProduct = type;
                productionTime = factory->GetCurrentItemTime();
                remaining = factory->GetCurrentItemTimeLeft();
                // The bar takes the total and the elapsed time: with 200 in total and 50 left it
                // stands at 150. The item just added is the last one, hence itemCount - 1.
                ShowItemProgress(itemCount - 1, productionTime, productionTime - remaining);
            }
        }
    }
    Layout();
}

// Works in three steps: drop the bar of a product that ended or changed, show or advance the bar
// of the present one, then refresh the counts.
void CProductionTab::Tick()
{
    FollowListOptions();
    CBuilding* factory = CListWindow::ShownFactory();
    if (factory == nullptr)
        return;
    const int32_t d = factory->GetCurrentProduct();
    const bool making = IsMaking(*factory);
    if (!making || d != shownProduct) {
        // The limit text is removed first, while progressItem still tells which item carries it.
        if (progressItem != -1 && limitShown == 1) {
            limitShown = 0;
            SetItemTextC(progressItem, CString());
        }
        HideItemProgress();
        shownProduct = d;
    }
    if (making && d != -1) {
        // No bar is up, so the product is searched among this page's types. If the factory is
        // making something from another category nothing matches, and the search is repeated at
        // the next tick.
        if (progressItem == -1) {
            for (size_t i = 0; i < types.size(); ++i) {
                if (types[i] != d)
                    continue;
                productionTime = factory->GetCurrentItemTime();
                remaining = factory->GetCurrentItemTimeLeft();
                ShowItemProgress(int32_t(i), productionTime, productionTime - remaining);
                limitShown = factory->IsBlockedByUnitsLimit() ? 1 : 0;
                if (limitShown)
                    SetItemTextC(int32_t(i), LimitText());
                break;
            }
        } else {
            const int32_t left = factory->GetCurrentItemTimeLeft();
            if (left != remaining) {
                // The total was read when the bar appeared; from then on only the time left is
                // asked for. progressValue is kept even while there is no bar control to move.
                remaining = left;
                progressValue = productionTime - left;
                if (progressBar != nullptr)
                    progressBar->SetPos(progressValue);
            }
            const int32_t blocked = factory->IsBlockedByUnitsLimit() ? 1 : 0;
            if (blocked != limitShown) {
                limitShown = blocked;
                SetItemTextC(progressItem, blocked ? LimitText() : CString());
            }
        }
    }
    const int32_t c = factory->IsProductionContinuous() ? 1 : 0;
    const bool modeChanged = c != continuous;
    continuous = c;
    for (size_t i = 0; i < types.size(); ++i) {
        const int32_t p = factory->CountPendingInQueue(types[i]), q = factory->CountInQueue(types[i]);
        // Outside continuous mode the text doesn't contain the queue count, so a change of q alone
        // is skipped and queued keeps its old value. A change of mode refreshes every item, which
        // brings both counts up to date.
        if (p == pending[i] && !(continuous && q != queued[i]) && !modeChanged)
            continue;
        pending[i] = p;
        queued[i] = q;
        SetItemValueB(int32_t(i), CountText(p, q));
    }
}

int32_t CProductionTab::OnItemClick(int32_t index, int32_t doubleClick)
{
    // The call for a double click queues nothing but still counts as handled.
    if (!doubleClick && index >= 0 && size_t(index) < types.size() && PanelView.postProductionOrder != nullptr)
        PanelView.postProductionOrder(types[size_t(index)], 1);
    return 1;
}

int32_t CProductionTab::OnItemRightClick(int32_t index)
{
    if (index < 0 || size_t(index) >= types.size())
        return 0;
    if (PanelView.postProductionOrder != nullptr)
        PanelView.postProductionOrder(types[size_t(index)], 0);
    const size_t i = size_t(index);
    // Answers from the counts last put on the page, not from the order just posted: 1 if there was
    // something to take off, otherwise 0. The order goes out in both cases.
    return pending[i] > 0 || (continuous && queued[i] > 0) ? 1 : 0;
}

const CTypeRecord* CProductionTab::GetItemModel(int32_t index, ModelSlots& slots)
{
    CBuilding* factory = CListWindow::ShownFactory();
    if (factory == nullptr || index < 0 || size_t(index) >= types.size())
        return nullptr;
    // The design is looked up by type each time, so no pointer into the factory's entries is kept.
    // A type it no longer finds gets no model.
    const CUnitDesign* design = factory->FindBuildableEntry(types[size_t(index)]);
    return design != nullptr ? BuildDesignMeshes(*design, slots, 1) : nullptr;
}

int32_t CProductionTab::GetItemColour(int32_t)
{
    CWorldPlayer* part = PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
    return part != nullptr ? part->colourIndex : 0;
}

int32_t CProductionTab::ItemFromPoint(int32_t& outType, int32_t& outIndex)
{
    outType = outIndex = -1;
    // The mouse position is kept in eighths of a pixel.
    const int32_t x = MouseX / 8, y = MouseY / 8;
    for (size_t k = 0; k < itemButtons.size(); ++k) {
        if (itemButtons[k] == nullptr || !ProductionTabInside(itemButtons[k]->GetRect(), x, y))
            continue;
        // Buttons show a window of the items that starts at first: with first = 4 the button at k
        // = 2 stands for item 6.
        const int32_t index = first + int32_t(k);
        if (index >= 0 && size_t(index) < types.size()) {
            outType = types[size_t(index)];
            outIndex = index;
        }
        // The first button hit ends the search, even if no item lies behind it; both results then
        // stay -1.
        break;
    }
    return outType;
}

// Type and index must belong to the same item, as ItemFromPoint returns them, because the name
// comes from the type and the place from the index. Only the label changes; the group itself isn't
// stored here.
void CProductionTab::SetItemUnitGroup(int32_t type, int32_t index, int32_t group)
{
    CBuilding* factory = CListWindow::ShownFactory();
    const CUnitDesign* design = factory != nullptr ? factory->FindBuildableEntry(type) : nullptr;
    if (design == nullptr || index < 0 || index >= itemCount)
        return;
    SetItemName(index, ItemName(design->name, group));
}
