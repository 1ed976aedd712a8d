/*
 * Sorts the current player's units into categories, offers the categories present in a list box
 * and shows the units of the chosen one as items with hit point and shield bars. FillAll builds
 * everything from the player's unit list; OnObjectAdded and OnObjectRemoved then keep it current.
 * The category lists are the shared static ones, and lastHitPoints and lastShield run parallel to
 * them. While the page isn't the current one, changes to the shown category just set dirty, and
 * OnPageSwitch fills the items on entry.
 */
#include "panels/selection_tab.h"

#include "foundation/translation.h"
#include "objectclasses/equipment_802.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "panels/interface_settings.h"
#include "panels/panel_services.h"
#include "panels/panel_static_lists.h"
#include "panels/panel_view.h"
#include "panels/unit_texts.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "ui/control.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/tab_control.h"

namespace {

constexpr uint32_t kRightButtonHeld = 0x02;
constexpr uint32_t kMsgListSelection = 17;
constexpr int32_t kHeavyRocketState = 7;

// Category of a class, in table order: the first test the class id passes.
constexpr uint32_t kClassCategories[][2] = {
    {0x2C00101, 0}, {0x4C00101, 1}, {0x10C00101, 2}, {0x20C00101, 3}, {0x8C00101, 4}, {0x1C00101, 5},
};
// Category of an area-effect equipment's flag.
constexpr int32_t kFlagCategories[][2] = {{0x08, 6}, {0x04, 7}, {0x02, 8}, {0x10, 9}, {0x20, 10}};

// Indexed by category number, so the order must match the numbers in the two tables above. The
// last entry, 11, is the bit that ExamineEquipment sets for a weapon.
const char* const kCategoryKeys[kSelectionCategories] = {
    "translateSelectionListItemBuildRobots",        "translateSelectionListItemMinningRobots",
    "translateSelectionListItemContainerRobots",    "translateSelectionListItemRepairerRobots",
    "translateSelectionListItemSapperRobots",       "translateSelectionListItemSupplyTransporters",
    "translateSelectionListItemShadowers",          "translateSelectionListItemScreamers",
    "translateSelectionListItemRadars",             "translateSelectionListItemHPRegenerators",
    "translateSelectionListItemShieldRegenerators", "translateSelectionListItemHeavyRockets",
};

int32_t SelectionTabLow16(int32_t value)
{
    // Keeps the low 16 bits as an unsigned number: 0x10064 becomes 100 and -1 becomes 65535.
    // Current and maximum values both pass through here before a percentage is made of them.
    return int32_t(uint16_t(value));
}

int32_t HitPoints(CGameObject* object)
{
    return SelectionTabLow16(object->GetHP());
}

int32_t Shield(CGameObject* object)
{
    return SelectionTabLow16(object->GetShield());
}

int32_t IsSelected(CGameObject* object)
{
    // A null object fails the cast as well and counts as not selected, which UpdateChecks relies
    // on.
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    return mapObject != nullptr ? mapObject->IsMarked80() : 0;
}

CWorldPlayer* SelectionTabCurrentPlayer()
{
    return PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
}

// One piece of equipment: its area-effect flags and whether it is a weapon in the heavy-rocket state.
void ExamineEquipment(CGameObject* equipment, uint32_t& effectFlags, int32_t& mask)
{
    if (equipment == nullptr)
        return;
    if (auto* area = dynamic_cast<CEquipment802*>(equipment))
        effectFlags |= uint32_t(area->effects);
    // The weapon's category depends on its state, not on a flag, so its bit goes straight into the
    // mask.
    if (auto* weapon = dynamic_cast<CWeapon*>(equipment); weapon != nullptr && weapon->state == kHeavyRocketState)
        mask |= 1 << 11;
}

const CString& CategoryName(int32_t category)
{
    static CString names[kSelectionCategories];
    // Translated at first use and then kept. The category must be a valid index, as it isn't
    // checked.
    if (names[category].IsEmpty())
        names[category] = TranslateKey(kCategoryKeys[category]);
    return names[category];
}

} // namespace

// Returns one bit per category the object belongs to: at most one from its class, plus those its
// equipment gives. Effect flags 0x04 and 0x02 together, for example, set bits 7 and 8, which is
// 0x180. Null gives 0, so callers may pass the result of a failed cast.
int32_t GetCategoryMask(CGameObject* object)
{
    if (object == nullptr)
        return 0;
    int32_t mask = 0;
    const uint32_t classId = object->GetClassId();
    for (const auto& [test, category] : kClassCategories)
        if ((classId & test) == test) {
            mask |= 1 << category;
            // A class id passes when it contains all bits of the test. The first match wins, so
            // the table order decides if an id would pass several.
            break;
        }
    uint32_t effectFlags = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        CGameObject* equipment = object->GetEquipment(slot);
        ExamineEquipment(equipment, effectFlags, mask);
        // Equipment can carry a piece of its own in slot 0, and that one counts for the object
        // too.
        if (equipment != nullptr)
            ExamineEquipment(equipment->GetEquipment(0), effectFlags, mask);
    }
    for (const auto& [flag, category] : kFlagCategories)
        if (effectFlags & uint32_t(flag))
            mask |= 1 << category;
    return mask;
}

int32_t AllowedCategories(int32_t race)
{
    // One bit per category, as in GetCategoryMask: 0x17B allows 0, 1, 3, 4, 5, 6 and 8; 0x8BD
    // allows 0, 2, 3, 4, 5, 7 and 11; 0x720 allows 5, 8, 9 and 10. Another race, or no player,
    // allows none and leaves the page empty.
    switch (race) {
    case 1:
        return 0x17B;
    case 2:
        return 0x8BD;
    case 3:
        return 0x720;
    default:
        return 0;
    }
}

// The lists belong to the panels' static lists, not to this tab, and outlive it. The index isn't
// checked, so callers must rule out category -1 first.
CObjectArray& CSelectionTab::CategoryList(int32_t category)
{
    return GetPanelStaticLists().categories[category];
}

CSelectionTab::CSelectionTab()
{
    // A new tab starts on the category the last one stored; the static lists are emptied because
    // FillAll will fill them again.
    category = GetPanelState().selectionCategory;
    for (int32_t i = 0; i < kSelectionCategories; ++i)
        CategoryList(i).SetSize(0);
    hitPointBarOption = ShowHitPointBar();
    shieldBarOption = ShowShieldBar();
}

CSelectionTab::~CSelectionTab() = default;

int32_t CSelectionTab::Create(CTabCtrl* tabs, int32_t pageIndex)
{
    static CString longCaption, shortCaption;
    if (longCaption.IsEmpty()) {
        longCaption = TranslateKey("translateTabSelectionLong");
        shortCaption = TranslateKey("translateTabSelectionShort");
    }
    const int32_t made = CIconListPanel::Create(tabs, pageIndex, longCaption.c_str(), shortCaption.c_str());
    if (!made)
        return made;
    // Needs listArea and its offset, which AdjustItemArea sets. It also fills the page.
    CreateCategoryList();
    savedFirst = first;
    Layout();
    return made;
}

// Cuts the room for the category list out of the item area. A wide area gives up a strip on the
// left, one and a half times as wide as it is high; a tall one gives up a square at the top. An
// area of 600 by 200 leaves its first 300 pixels to the list, one of 200 by 500 its upper 200, and
// a gap follows in both cases. The uncut area is remembered for CreateCategoryList.
void CSelectionTab::AdjustItemArea(UiRect& area)
{
    auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
    const UiRect page = tabs != nullptr ? tabs->GetRect() : GetRect();
    listArea = area;
    listAreaOffset[0] = area.left - page.left;
    listAreaOffset[1] = area.top - page.top;
    const int32_t w = area.Width(), h = area.Height(), f = ScaledGap(5.0f);
    if (w > h)
        area.left += 3 * h / 2 + f;
    else
        area.top += w + f;
}

void CSelectionTab::CreateCategoryList()
{
    auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
    const UiRect page = tabs != nullptr ? tabs->GetRect() : GetRect();
    // The place is worked out from the tab control's present position plus the stored offset, so
    // it stays right if the control has moved since.
    const int32_t left = page.left + listAreaOffset[0], top = page.top + listAreaOffset[1];
    const int32_t w = listArea.Width(), h = listArea.Height();
    // The same proportions as in AdjustItemArea; if one changes without the other, the list and
    // the items overlap or drift apart.
    const UiRect r = w > h ? UiRect{left, top, left + 3 * h / 2, top + h} : UiRect{left, top, left + w, top + w};
    auto* list = new CListBox;
    // If the list box can't be made the pointer stays null; the other methods test for that and go
    // on without it.
    categoryList = list->Create(0x90000400, r, this, kIdSelectionCategoryList, nullptr) ? list : nullptr;
    list->Release(); // the page holds it
    FillAll();
}

void CSelectionTab::ClearCategoryLists()
{
    for (int32_t i = 0; i < kSelectionCategories; ++i) {
        // The list and its two value arrays are emptied together, because one index is used for
        // all three.
        CategoryList(i).SetSize(0);
        lastHitPoints[i].clear();
        lastShield[i].clear();
    }
}

void CSelectionTab::SetCategory(int32_t shown)
{
    category = shown;
    GetPanelState().selectionCategory = shown;
}

CGameObject* CSelectionTab::ShownObject(int32_t index)
{
    // Items stand in the order of the category's list, so an item's index is also its place there.
    if (category < 0 || index < 0 || index >= CategoryList(category).GetSize())
        return nullptr;
    return dynamic_cast<CGameObject*>(CategoryList(category)[index]);
}

void CSelectionTab::AddObjectItem(CGameObject* object)
{
    const int32_t index = AddItem(GetObjectName(object), CString(), CString(), CString(),
                                  BarPercent(HitPoints(object), SelectionTabLow16(object->GetMaxHP())),
                                  BarPercent(Shield(object), SelectionTabLow16(object->GetMaxShield())));
    if (IsSelected(object))
        SetItemCheck(index, 1);
}

void CSelectionTab::FillAll()
{
    ClearCategoryLists();
    ClearItems();
    // Category -1 is kept out of the shift, which would be undefined for a negative count.
    const int32_t shownMask = category >= 0 ? 1 << category : 0;
    CWorldPlayer* part = SelectionTabCurrentPlayer();
    CPlayer* owner = part != nullptr ? part->GetOwner() : nullptr;
    allowedCategories = AllowedCategories(owner != nullptr ? owner->race : 0);
    presentCategories = 0;
    CObjectArray** objects = part != nullptr ? part->GetUnitList() : nullptr;
    if (objects != nullptr && *objects != nullptr) {
        CObjectArray& list = **objects;
        // Dead units go first, so that none gets into a category list.
        DropDeadObjects(list);
        for (int32_t j = 0; j < list.GetSize(); ++j) {
            auto* object = dynamic_cast<CGameObject*>(list[j]);
            const int32_t mask = GetCategoryMask(object);
            if (!(mask & allowedCategories))
                continue;
            presentCategories |= mask & allowedCategories;
            // An object with at least one allowed category enters the lists of all its categories.
            // Those the race lacks are left out of presentCategories and so get no row.
            for (int32_t i = 0; i < kSelectionCategories; ++i)
                if (mask & (1 << i)) {
                    AppendObject(CategoryList(i), object);
                    lastHitPoints[i].push_back(HitPoints(object));
                    lastShield[i].push_back(Shield(object));
                }
            if (mask & shownMask)
                AddObjectItem(object);
        }
    }
    savedFirst = first;
    Layout();
    // If the shown category turned out empty, this moves to the first one present and fills the
    // items again.
    UpdateCategoryList(1);
}

// Without rows the category becomes -1, meaning nothing is shown. The items aren't refilled here;
// that is left to the callers.
void CSelectionTab::ShowFirstRow()
{
    if (rowCategory.empty() || categoryList == nullptr) {
        SetCategory(-1);
        return;
    }
    SetCategory(rowCategory[0]);
    categoryList->SetCurSel(0);
    categoryList->EnsureVisible(0);
}

// Rebuilds the rows from presentCategories and keeps the shown category selected if it still has
// one. If it hasn't, selectFirst = 1 moves to the first row, while 0 leaves the choice to the
// caller.
void CSelectionTab::UpdateCategoryList(int32_t selectFirst)
{
    rowCategory.clear();
    if (categoryList != nullptr)
        categoryList->ResetContent();
    int32_t shownRow = -1;
    for (int32_t i = 0; i < kSelectionCategories; ++i) {
        if (!(presentCategories & (1 << i)))
            continue;
        if (categoryList != nullptr)
            categoryList->InsertItem(categoryList->GetCount(), CategoryName(i).c_str(), 0);
        if (i == category)
            shownRow = int32_t(rowCategory.size());
        // Absent categories get no row, so row and category numbers differ: with 0, 3 and 8
        // present, row 1 means category 3.
        rowCategory.push_back(i);
    }
    if (shownRow >= 0) {
        if (categoryList != nullptr) {
            categoryList->SetCurSel(shownRow);
            categoryList->EnsureVisible(shownRow);
        }
        return;
    }
    if (selectFirst != 1)
        return;
    ShowFirstRow();
    if (category == -1)
        return;
    if (IsCurrentPage())
        FillCategory();
    else
        dirty = 1;
}

void CSelectionTab::FillCategory()
{
    savedFirst = first;
    ClearItems();
    if (category >= 0) {
        CObjectArray& list = CategoryList(category);
        // Brought to the list's length first, so that the values can be written by the index of
        // the object.
        lastHitPoints[category].resize(size_t(list.GetSize()), 0);
        lastShield[category].resize(size_t(list.GetSize()), 0);
        for (int32_t j = 0; j < list.GetSize(); ++j) {
            auto* object = dynamic_cast<CGameObject*>(list[j]);
            if (object == nullptr)
                continue;
            lastHitPoints[category][size_t(j)] = HitPoints(object);
            lastShield[category][size_t(j)] = Shield(object);
            AddObjectItem(object);
        }
    }
    Layout();
    dirty = 0;
}

void CSelectionTab::OnObjectAdded(CGameObject* object)
{
    const int32_t mask = GetCategoryMask(object);
    if (mask & allowedCategories) {
        // Any allowed category new to the list gets its row, also beside ones already present.
        if ((mask & allowedCategories) & ~presentCategories) {
            // Disallowed bits are masked off, or they would get a row at the next rebuild.
            presentCategories |= mask & allowedCategories;
            UpdateCategoryList(0);
        }
        for (int32_t i = 0; i < kSelectionCategories; ++i)
            if (mask & (1 << i)) {
                AppendObject(CategoryList(i), object);
                lastHitPoints[i].push_back(HitPoints(object));
                lastShield[i].push_back(Shield(object));
            }
        // Nothing was shown so far; now that there is a row, the first one is taken.
        if (category == -1 && !rowCategory.empty())
            ShowFirstRow();
    }
    // Tested after the step above, which may have replaced -1 by a real category.
    if (category != -1 && (mask & (1 << category))) {
        if (IsCurrentPage())
            FillCategory();
        else
            dirty = 1;
    }
}

void CSelectionTab::OnObjectRemoved(CGameObject* object)
{
    const int32_t mask = GetCategoryMask(object);
    if (mask & allowedCategories) {
        bool cleared = false;
        for (int32_t i = 0; i < kSelectionCategories; ++i) {
            if (!(mask & (1 << i)))
                continue;
            CObjectArray& list = CategoryList(i);
            const int32_t at = FindObject(list, object);
            // The object may be missing from a list, and then there is nothing to erase.
            if (at < 0)
                continue;
            RemoveObjectAt(list, at);
            // The values at the same position go with the object; otherwise later objects would be
            // compared with their neighbours' values.
            if (size_t(at) < lastHitPoints[i].size())
                lastHitPoints[i].erase(lastHitPoints[i].begin() + at);
            if (size_t(at) < lastShield[i].size())
                lastShield[i].erase(lastShield[i].begin() + at);
            if (list.GetSize() == 0 && (presentCategories & (1 << i))) {
                // An emptied category loses its bit and thereby its row.
                presentCategories &= ~(1 << i);
                cleared = true;
            }
        }
        if (cleared)
            UpdateCategoryList(0);
    }
    if (category != -1 && (mask & (1 << category))) {
        // The shown category has just run empty: the first remaining one takes its place, or -1 if
        // none is left.
        if (CategoryList(category).GetSize() == 0)
            ShowFirstRow();
        // With -1 the items are cleared at once even if the page isn't current, as FillCategory
        // then only empties it.
        if (IsCurrentPage() || category == -1)
            FillCategory();
        else
            dirty = 1;
    }
}

void CSelectionTab::UpdateChecks()
{
    // While dirty, the items don't match the list, and an index would mark the wrong one.
    if (dirty || category == -1)
        return;
    CObjectArray& list = CategoryList(category);
    for (int32_t i = 0; i < list.GetSize() && size_t(i) < checkState.size(); ++i) {
        const int32_t selected = IsSelected(dynamic_cast<CGameObject*>(list[i]));
        if (selected != checkState[size_t(i)])
            SetItemCheck(i, selected);
    }
}

void CSelectionTab::Tick()
{
    // Switching a bar on or off rebuilds the items, which also refreshes values that weren't
    // followed while their bar was off.
    if (ShowHitPointBar() != hitPointBarOption || ShowShieldBar() != shieldBarOption) {
        hitPointBarOption = ShowHitPointBar();
        shieldBarOption = ShowShieldBar();
        FillCategory();
    }
    FollowListOptions();
    if ((!hitPointBarOption && !shieldBarOption) || category == -1 || dirty)
        return;
    CObjectArray& list = CategoryList(category);
    std::vector<int32_t>& hp = lastHitPoints[category];
    std::vector<int32_t>& shields = lastShield[category];
    // The list, the items and both value arrays can differ in length, so the shortest sets the
    // end.
    for (int32_t i = 0; i < list.GetSize() && i < itemCount && size_t(i) < hp.size() && size_t(i) < shields.size();
         ++i) {
        auto* object = dynamic_cast<CGameObject*>(list[i]);
        if (object == nullptr)
            continue;
        // Only a changed value moves the bar; the remembered one is updated along with it.
        if (hitPointBarOption && HitPoints(object) != hp[size_t(i)]) {
            hp[size_t(i)] = HitPoints(object);
            SetItemBarA(i, BarPercent(hp[size_t(i)], SelectionTabLow16(object->GetMaxHP())));
        }
        if (shieldBarOption && Shield(object) != shields[size_t(i)]) {
            shields[size_t(i)] = Shield(object);
            SetItemBarB(i, BarPercent(shields[size_t(i)], SelectionTabLow16(object->GetMaxShield())));
        }
    }
}

// Lets go of the objects and models but leaves category, presentCategories and the rows as they
// are, so the page has to be filled again afterwards.
void CSelectionTab::Reset()
{
    ClearCategoryLists();
    ReleaseItemModels();
}

int32_t CSelectionTab::HandleMessage(uint32_t message, int32_t item, int32_t parameter)
{
    if (message == kMsgEnded) {
        // The choice is stored for the next tab, and the shared lists are emptied before the base
        // class handles the end.
        GetPanelState().selectionCategory = category;
        ClearCategoryLists();
        return CIconListPanel::HandleMessage(message, item, parameter);
    }
    if (message == kMsgListSelection) {
        int32_t row = -1;
        // While one of the kListModeMask bits is set, the selection isn't read and counts as none.
        if (categoryList != nullptr && !(categoryList->GetState() & kListModeMask))
            row = categoryList->GetCurSel();
        // A row without an entry gives -1, and FillCategory then clears the items.
        const int32_t chosen = row >= 0 && size_t(row) < rowCategory.size() ? rowCategory[size_t(row)] : -1;
        GetPanelState().selectionCategory = chosen;
        if (chosen != category) {
            category = chosen;
            FillCategory();
        }
        return 1;
    }
    return CIconListPanel::HandleMessage(message, item, parameter);
}

void CSelectionTab::OnPageSwitch(int32_t leaving, int32_t entering)
{
    // Changes put off while the page was hidden are made up for before the base class shows it.
    if (leaving == 0 && entering == 1 && dirty) {
        FillCategory();
        dirty = 0;
    }
    CIconListPanel::OnPageSwitch(leaving, entering);
}

int32_t CSelectionTab::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    if ((flags & kRightButtonHeld) && categoryList != nullptr) {
        const UiRect r = categoryList->GetRect();
        // With the right button held over the category list, the move goes to CPopupDialog
        // directly and skips the icon list's own handling.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            CPopupDialog::OnMouseMove(x, y, flags);
            return 1;
        }
    }
    return CIconListPanel::OnMouseMove(x, y, flags);
}

int32_t CSelectionTab::OnItemClick(int32_t index, int32_t doubleClick)
{
    CGameObject* object = ShownObject(index);
    // An item without an object still counts as handled, so the click goes no further.
    if (object == nullptr)
        return 1;
    if (doubleClick)
        PanelView.showObjectPage();
    else
        PanelView.selectObject(object, CtrlHeld(), AltHeld());
    return 1;
}

int32_t CSelectionTab::OnItemRightClick(int32_t index)
{
    if (CGameObject* object = ShownObject(index))
        PanelView.lookAtObject(object);
    return 1;
}

const CTypeRecord* CSelectionTab::GetItemModel(int32_t index, ModelSlots& slots)
{
    CGameObject* object = ShownObject(index);
    return object != nullptr ? BuildObjectMeshes(object, slots, 1) : nullptr;
}

int32_t CSelectionTab::GetItemColour(int32_t index)
{
    // An active object shows its own colour. Everything else, including an index with no object,
    // takes the current player's, or 0 without a player.
    if (auto* active = dynamic_cast<CActive*>(ShownObject(index)))
        return active->colour;
    CWorldPlayer* part = SelectionTabCurrentPlayer();
    return part != nullptr ? part->colourIndex : 0;
}
