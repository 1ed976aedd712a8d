/*
 * Fills a side panel list with the building types that the current player's technology offers on
 * the current world, each with its price and the number still planned. FillList rebuilds the rows
 * and records their types and counts in types and pendingCounts, which share the row index; the
 * click, right click and model handlers use that index to get back to the type. Tick calls
 * UpdateCounts, which counts the player's construction orders again and rewrites just the rows
 * whose number changed.
 */
#include "panels/build_tab.h"

#include "foundation/translation.h"
#include "objects/par_database.h"
#include "panels/interface_settings.h"
#include "panels/panel_view.h"
#include "panels/unit_texts.h"
#include "players/player.h"
#include "players/player_records.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "vehicles/order.h"

namespace {

constexpr int32_t kWordPrice = 4;
constexpr int32_t kWordBuildingKind = 31;
constexpr int32_t kKindPair = 25;

// The planned buildings of the type on the player's world, not yet started.
int32_t CountPending(CWorldPlayer* part, int32_t typeId)
{
    CPlayer* owner = part != nullptr ? part->GetOwner() : nullptr;
    if (owner == nullptr)
        return 0;
    int32_t count = 0;
    // The list belongs to the owner, so the worldPlayer test is needed to leave out orders placed
    // for another of the owner's parts; records without an order are skipped.
    for (const CPlayerCommandRecord& record : owner->constructionOrders.items)
        if (record.order != nullptr && record.order->typeId == typeId && record.worldPlayer == part)
            ++count;
    return count;
}

CString CountText(int32_t count)
{
    CString text;
    // A count of zero gives empty text, so such a row shows no number.
    if (count >= 1)
        text.Format("%d", count);
    return text;
}

} // namespace

int32_t BuildingPrice(int32_t typeId)
{
    const CParDatabase& db = ParDatabase();
    int32_t price = db.GetRecordWord(typeId, kWordPrice);
    if (db.GetRecordWord(typeId, kWordBuildingKind) == kKindPair) {
        const int32_t section = typeId & int32_t(0xFFFF0000u);
        // The upper 16 bits are the section and the lower 16 the entry: 0x00050000 pairs with
        // 0x00050001, while 0x00050003 pairs with 0x00050000.
        const int32_t partner = section | ((typeId & 0xFFFF) != 0 ? 0 : 1);
        price += db.GetRecordWord(partner, kWordPrice);
    }
    return price;
}

int32_t CBuildTab::Create(CTabCtrl* tabs, int32_t pageIndex)
{
    static CString longCaption, shortCaption;
    // The captions are static, so they are translated at the first creation and reused by later
    // ones.
    if (longCaption.IsEmpty()) {
        longCaption = TranslateKey("translateTabBuildLong");
        shortCaption = TranslateKey("translateTabBuildShort");
    }
    const int32_t made = CIconListPanel::Create(tabs, pageIndex, longCaption.c_str(), shortCaption.c_str());
    if (made)
        FillList();
    return made;
}

void CBuildTab::FillList()
{
    types.clear();
    CWorldPlayer* part = PanelView.currentPlayer();
    CPlayer* owner = part != nullptr ? part->GetOwner() : nullptr;
    CPlayerTechnology* technology = owner != nullptr ? owner->GetTechnology() : nullptr;
    const int32_t world = part != nullptr ? part->GetWorldIndex() : -1;
    // Only worlds 0 to 3 index worldBuildings. When the player, the technology or the world is
    // missing, types stays empty and an empty list is laid out.
    if (technology != nullptr && world >= 0 && world < 4) {
        const CDwordArray& list = technology->worldBuildings[world];
        for (int32_t i = 0; i < list.GetSize(); ++i)
            types.push_back(int32_t(list[i]));
    }
    pendingCounts.clear();
    savedFirst = first;
    ClearItems();
    CString price;
    for (int32_t typeId : types) {
        price.Format("%d", BuildingPrice(typeId));
        const int32_t count = CountPending(part, typeId);
        pendingCounts.push_back(count);
        AddItem(TranslatedTypeName(typeId), price, CountText(count), CString(), -1, -1);
    }
    Layout();
}

void CBuildTab::UpdateCounts()
{
    CWorldPlayer* part = PanelView.currentPlayer();
    for (size_t i = 0; i < types.size() && i < pendingCounts.size(); ++i) {
        const int32_t count = CountPending(part, types[i]);
        if (count == pendingCounts[i])
            continue;
        pendingCounts[i] = count;
        SetItemValueB(int32_t(i), CountText(count));
    }
}

void CBuildTab::Tick()
{
    FollowListOptions();
    UpdateCounts();
}

int32_t CBuildTab::OnItemClick(int32_t index, int32_t)
{
    if (index >= 0 && size_t(index) < types.size())
        PanelView.beginBuildingPlacement(types[size_t(index)]);
    return 1;
}

int32_t CBuildTab::OnItemRightClick(int32_t index)
{
    // Tests the count last shown in the row, not a fresh one; a row without planned buildings has
    // nothing to withdraw and gives 0.
    if (index < 0 || size_t(index) >= pendingCounts.size() || pendingCounts[size_t(index)] < 1)
        return 0;
    PanelView.cancelPlannedBuilding(types[size_t(index)]);
    return 1;
}

const CTypeRecord* CBuildTab::GetItemModel(int32_t index, ModelSlots& slots)
{
    if (index < 0 || size_t(index) >= types.size())
        return nullptr;
    return BuildTypeMeshes(types[size_t(index)], slots, 1);
}

int32_t CBuildTab::GetItemColour(int32_t)
{
    CWorldPlayer* part = PanelView.currentPlayer();
    return part != nullptr ? part->colourIndex : 0;
}
