/*
 * Shows the current player's platoons as items and turns clicks on them into calls through
 * PanelView. The player's own platoon list is the source: FillList makes the items from it,
 * UpdateChecks later brings their check marks up to date, and LivePlatoon finds the platoon behind
 * an item. Dead entries are dropped before the list is indexed, so positions count live platoons.
 */
#include "panels/platoons_tab.h"

#include "foundation/translation.h"
#include "objects/map_object.h"
#include "panels/interface_settings.h"
#include "panels/panel_view.h"
#include "panels/unit_texts.h"
#include "players/object_list.h"
#include "players/world_player.h"

namespace {

CObjectArray* PlatoonList()
{
    // The call table entry, the player, the address of the list pointer and the pointer itself can
    // each be null; a null at any step means no list.
    CWorldPlayer* part = PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
    CObjectArray** list = part != nullptr ? part->GetPlatoonList() : nullptr;
    return list != nullptr ? *list : nullptr;
}

// The index-th live platoon; dead ones leave the player's list on the way.
CGameObject* LivePlatoon(int32_t index)
{
    CObjectArray* list = PlatoonList();
    if (list == nullptr || index < 0)
        return nullptr;
    // Dropping comes before the range check because it can shorten the list.
    DropDeadObjects(*list);
    return index < list->GetSize() ? dynamic_cast<CGameObject*>((*list)[index]) : nullptr;
}

int32_t IsSelected(CRefPersistentObject* object)
{
    auto* platoon = dynamic_cast<CMapObject*>(object);
    return platoon != nullptr ? platoon->IsMarked80() : 0;
}

} // namespace

int32_t CurrentPlayerColour()
{
    CWorldPlayer* part = PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
    return part != nullptr ? part->colourIndex : 0;
}

int32_t CPlatoonsTab::Create(CTabCtrl* tabs, int32_t pageIndex)
{
    static CString longCaption, shortCaption;
    // The translated captions are static and shared by later pages; they are looked up again only
    // while the long one is empty.
    if (longCaption.IsEmpty()) {
        longCaption = TranslateKey("translateTabPlatoonsLong");
        shortCaption = TranslateKey("translateTabPlatoonsShort");
    }
    const int32_t made = CIconListPanel::Create(tabs, pageIndex, longCaption.c_str(), shortCaption.c_str());
    if (made)
        FillList();
    return made;
}

void CPlatoonsTab::FillList()
{
    savedFirst = first;
    ClearItems();
    if (CObjectArray* list = PlatoonList()) {
        DropDeadObjects(*list);
        for (int32_t i = 0; i < list->GetSize(); ++i) {
            auto* platoon = dynamic_cast<CGameObject*>((*list)[i]);
            if (platoon == nullptr)
                continue;
            platoon->AddRef(); // naming may run the platoon's own code
            const int32_t index = AddItem(GetObjectName(platoon), CString(), CString(), CString(), -1, -1);
            if (IsSelected(platoon))
                SetItemCheck(index, 1);
            platoon->Release();
        }
    }
    Layout();
}

void CPlatoonsTab::UpdateChecks()
{
    CObjectArray* list = PlatoonList();
    if (list == nullptr)
        return;
    DropDeadObjects(*list);
    // Bounded by both sizes, since the list may have grown or shrunk since the items were made.
    // Only marks that differ are set again.
    for (int32_t i = 0; i < list->GetSize() && size_t(i) < checkState.size(); ++i) {
        const int32_t selected = IsSelected((*list)[i]);
        if (selected != checkState[size_t(i)])
            SetItemCheck(i, selected);
    }
}

void CPlatoonsTab::Tick()
{
    FollowListOptions();
}

void CPlatoonsTab::ReleaseMeshes()
{
    ReleaseItemModels();
}

int32_t CPlatoonsTab::OnItemClick(int32_t index, int32_t doubleClick)
{
    // A double click opens the page without sending another selection.
    if (doubleClick)
        PanelView.showObjectPage();
    else
        PanelView.selectPlatoon(index, CtrlHeld());
    return 1;
}

int32_t CPlatoonsTab::OnItemRightClick(int32_t index)
{
    PanelView.lookAtPlatoon(index);
    return 1;
}

const CTypeRecord* CPlatoonsTab::GetItemModel(int32_t index, ModelSlots& slots)
{
    CGameObject* platoon = LivePlatoon(index);
    if (platoon == nullptr)
        return nullptr;
    // The reference keeps the platoon alive while its meshes are built.
    platoon->AddRef();
    const CTypeRecord* record = BuildObjectMeshes(platoon, slots, 1);
    platoon->Release();
    return record;
}

int32_t CPlatoonsTab::GetItemColour(int32_t)
{
    return CurrentPlayerColour();
}
