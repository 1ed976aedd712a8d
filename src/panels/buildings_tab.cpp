/*
 * Fills the page with the player's buildings and keeps its rows current. FillList rebuilds
 * everything: CollectBuildings gathers and sorts the buildings into the shared list, then one item
 * is added per entry. From then on an item's index, its list index and its index into hitPoints
 * and shields are the same number, which Tick, SyncSelection and the click handlers rely on. Tick
 * and SyncSelection update only the items whose values differ from those last stored.
 */
#include "panels/buildings_tab.h"

#include "buildings/building.h"
#include "foundation/translation.h"
#include "panels/interface_settings.h"
#include "panels/panel_static_lists.h"
#include "panels/panel_view.h"
#include "panels/unit_texts.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "ui/control.h"
#include "ui/interface_tables.h"

#include <algorithm>

namespace {

// Keeps the low 16 bits as an unsigned number: 70000 becomes 4464 and -1 becomes 65535. Current
// and maximum values both pass through it before BarPercent.
int32_t Low16(int32_t value)
{
    return int32_t(uint16_t(value));
}

// An index out of range and an entry that is not a building both give null, so callers need only
// one test.
CBuilding* BuildingAt(int32_t index)
{
    CObjectArray& list = CBuildingsTab::BuildingList();
    return index >= 0 && index < list.GetSize() ? dynamic_cast<CBuilding*>(list[index]) : nullptr;
}

CWorldPlayer* CurrentPlayer()
{
    return PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
}

} // namespace

CObjectArray& CBuildingsTab::BuildingList()
{
    return GetPanelStaticLists().buildings;
}

CBuildingsTab::CBuildingsTab()
{
    // The list is static and outlives a tab, so a new tab empties what an earlier one may have
    // left.
    BuildingList().SetSize(0);
    hitPointOption = ShowHitPointBar();
    shieldOption = ShowShieldBar();
}

CBuildingsTab::~CBuildingsTab() = default;

int32_t CBuildingsTab::Create(CTabCtrl* tabs, int32_t pageIndex)
{
    static CString longCaption, shortCaption;
    if (longCaption.IsEmpty()) {
        longCaption = TranslateKey("translateTabBuildingsLong");
        shortCaption = TranslateKey("translateTabBuildingsShort");
    }
    const int32_t made = CIconListPanel::Create(tabs, pageIndex, longCaption.c_str(), shortCaption.c_str());
    if (made)
        FillList();
    return made;
}

int32_t CBuildingsTab::HandleMessage(uint32_t message, int32_t item, int32_t parameter)
{
    if (message == kMsgEnded) {
        BuildingList().SetSize(0);
        hitPoints.clear();
        shields.clear();
    }
    return CIconListPanel::HandleMessage(message, item, parameter);
}

// The argument must not be the player's own list, which the first step would empty before it is
// read. Without a player or an owned list the result is empty.
void CBuildingsTab::CollectBuildings(CObjectArray& list)
{
    list.SetSize(0);
    CWorldPlayer* part = CurrentPlayer();
    CObjectArray** owned = part != nullptr ? part->GetBuildingList() : nullptr;
    if (owned == nullptr || *owned == nullptr)
        return;
    CObjectArray& buildings = **owned;
    DropDeadObjects(buildings);
    // A stable sort keeps one type in the order of the player's list, as insertion before the first greater
    // type would, without its quadratic cost on a large base.
    std::vector<CRefPersistentObject*> sorted;
    sorted.reserve(size_t(buildings.GetSize()));
    for (int32_t i = 0; i < buildings.GetSize(); ++i)
        sorted.push_back(buildings[i]);
    // Type ids are compared as unsigned, so an id with its top bit set sorts last, not first. The
    // casts are unchecked: each entry must be a game object.
    std::stable_sort(sorted.begin(), sorted.end(), [](CRefPersistentObject* a, CRefPersistentObject* b) {
        return uint32_t(static_cast<CGameObject*>(a)->GetTypeId()) < uint32_t(static_cast<CGameObject*>(b)->GetTypeId());
    });
    for (CRefPersistentObject* building : sorted)
        AppendObject(list, building);
}

void CBuildingsTab::FillList()
{
    CObjectArray& list = BuildingList();
    hitPoints.clear();
    shields.clear();
    CollectBuildings(list);
    const int32_t n = list.GetSize();
    hitPoints.resize(size_t(n), 0);
    shields.resize(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        auto* object = static_cast<CGameObject*>(list[i]);
        hitPoints[size_t(i)] = Low16(object->GetHP());
        shields[size_t(i)] = Low16(object->GetShield());
    }
    static CString prefix;
    if (prefix.IsEmpty())
        prefix = TranslateKey("translateInterfaceOurBasePrefix");
    CWorldPlayer* part = CurrentPlayer();
    // first is copied before ClearItems and Layout run, so savedFirst holds its value from before
    // the rebuild.
    savedFirst = first;
    ClearItems();
    CString number;
    for (int32_t i = 0; i < n; ++i) {
        auto* object = static_cast<CGameObject*>(list[i]);
        auto* building = dynamic_cast<CBuilding*>(object);
        const int32_t base = building != nullptr ? building->buildingNumber : -1;
        number = CString();
        // -1 stands for no number and leaves the text empty. Otherwise building 4 is shown as "4",
        // or as the prefix followed by 4 when worldRole is 1.
        if (base != -1 && InterfaceSettings.showBuildingNumbers) {
            if (part != nullptr && part->worldRole == 1)
                number.Format("%s%d", prefix.c_str(), base);
            else
                number.Format("%d", base);
        }
        const int32_t barB = BarPercent(shields[size_t(i)], Low16(object->GetMaxShield()));
        const int32_t barA = BarPercent(hitPoints[size_t(i)], Low16(object->GetMaxHP()));
        const int32_t index = AddItem(TranslatedTypeName(object->GetTypeId()), CString(), number, CString(), barA, barB);
        if (building != nullptr && building->IsMarked80())
            SetItemCheck(index, 1);
    }
    Layout();
}

void CBuildingsTab::Tick()
{
    // The new options are stored along with the rebuild, so one change causes one FillList and not
    // one at every tick.
    if (ShowHitPointBar() != hitPointOption || ShowShieldBar() != shieldOption) {
        hitPointOption = ShowHitPointBar();
        shieldOption = ShowShieldBar();
        FillList();
    }
    FollowListOptions();
    // With both bars off the values are not followed. Switching one on leads to FillList, which
    // reads them afresh.
    if (!hitPointOption && !shieldOption)
        return;
    CObjectArray& list = BuildingList();
    // The list is shared between tabs while hitPoints belongs to this one, so both sizes bound the
    // loop.
    for (int32_t i = 0; i < list.GetSize() && size_t(i) < hitPoints.size(); ++i) {
        auto* object = static_cast<CGameObject*>(list[i]);
        if (hitPointOption) {
            const int32_t hp = Low16(object->GetHP());
            if (hp != hitPoints[size_t(i)]) {
                hitPoints[size_t(i)] = hp;
                SetItemBarA(i, BarPercent(hp, Low16(object->GetMaxHP())));
            }
        }
        if (shieldOption) {
            const int32_t shield = Low16(object->GetShield());
            if (shield != shields[size_t(i)]) {
                shields[size_t(i)] = shield;
                SetItemBarB(i, BarPercent(shield, Low16(object->GetMaxShield())));
            }
        }
    }
}

void CBuildingsTab::SyncSelection()
{
    CObjectArray& list = BuildingList();
    for (int32_t i = 0; i < list.GetSize() && size_t(i) < checkState.size(); ++i) {
        const int32_t selected = static_cast<CMapObject*>(list[i])->IsMarked80();
        if (selected != checkState[size_t(i)])
            SetItemCheck(i, selected);
    }
}

// The items themselves are not removed here; a click on one that remains finds no building and
// does nothing.
void CBuildingsTab::Clear()
{
    BuildingList().SetSize(0);
    hitPoints.clear();
    shields.clear();
    ReleaseItemModels();
}

// Returns 1 even when the index finds no building. The double-click branch selects nothing itself.
// Both hooks are called without a null test, so PanelView must be set up before the page takes
// clicks.
int32_t CBuildingsTab::OnItemClick(int32_t index, int32_t doubleClick)
{
    CBuilding* building = BuildingAt(index);
    if (building == nullptr)
        return 1;
    if (doubleClick)
        PanelView.showObjectPage();
    else
        PanelView.selectObject(building, 0, 0);
    return 1;
}

int32_t CBuildingsTab::OnItemRightClick(int32_t index)
{
    if (CBuilding* building = BuildingAt(index))
        PanelView.lookAtObject(building);
    return 1;
}

// Without a building the slots are left as they were.
const CTypeRecord* CBuildingsTab::GetItemModel(int32_t index, ModelSlots& slots)
{
    CBuilding* building = BuildingAt(index);
    return building != nullptr ? BuildObjectMeshes(building, slots, 1) : nullptr;
}

int32_t CBuildingsTab::GetItemColour(int32_t index)
{
    if (CBuilding* building = BuildingAt(index))
        return building->colour;
    CWorldPlayer* part = CurrentPlayer();
    return part != nullptr ? part->colourIndex : 0;
}
