/*
 * Fills one category page of things to build and acts on clicks. Create notes which terrain works
 * the command list offers, then FillList adds the building types open to the player, followed by
 * those works. The item index links the methods: indexes below types.size() are building types,
 * and the next workCount ones are works, which WorkOfItem turns into a position in
 * kTerrainWorkCodes. FillList does not look for works again, so it shows those that Create found.
 */
#include "panels/construction_tab.h"

#include "foundation/translation.h"
#include "objects/command_list.h"
#include "objects/par_database.h"
#include "panels/build_tab.h"
#include "panels/list_window.h"
#include "panels/panel_view.h"
#include "panels/unit_texts.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/builder_vehicle.h"
#include "world/world.h"

// The position k in this array is also the bit in workMask, the order of the items and the offset
// of the model text and view word in the works record, so entries cannot be reordered alone. The
// first three are the works with a price per piece.
const int32_t kTerrainWorkCodes[kTerrainWorkCount] = {31, 34, 33, 36, 35, 30, 29, 32};

namespace {

constexpr int32_t kConstructionTabWordBuildingKind = 31;
constexpr int32_t kWordCategory = 33;
constexpr int32_t kShipyardKind = 7;
constexpr int32_t kDefensePage = 2;
// Worlds of this kind allow shipyards (0 normal, 2 lava).
constexpr int32_t kWorldWithShipyards = 1;
// The special values that name the terrain works' models and their view records.
constexpr int kSpecialViewSet = 3;
constexpr int kSpecialTerrainWorks = 8;

CWorldPlayer* ConstructionTabCurrentPlayer()
{
    return PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
}

CCommandList* Commands()
{
    return PanelView.commandList != nullptr ? PanelView.commandList() : nullptr;
}

// The upper half of the code is ignored: 0x1001F and 0x1F both give 31.
int32_t CommandCode(const CCommandEntry& entry)
{
    return entry.code & 0xFFFF;
}

// Gives the first match, or -1 when the code is missing or the list is null. A result of 0 or more
// therefore also shows that the list may be used.
int32_t FindCommand(const CCommandList* commands, int32_t code)
{
    for (int32_t i = 0; commands != nullptr && i < commands->GetCount(); ++i)
        if (CommandCode((*commands)[i]) == code)
            return i;
    return -1;
}

bool ShipyardsAllowed(CWorldPlayer* part)
{
    const bool view = PanelView.gameMode != nullptr && PanelView.gameMode() >= 0;
    const CWorld* world = part != nullptr ? part->GetWorld() : nullptr;
    return view && world != nullptr && world->descriptor.liquidKind == kWorldWithShipyards;
}

} // namespace

// An unknown category gives an empty string, not null, so Create can test the first character
// directly.
const char* ConstructionCaptionKey(int32_t category, bool longForm)
{
    switch (category) {
    case 0:
        return longForm ? "translateTabBuildingsProductionLong" : "translateTabBuildingsProductionShort";
    case 1:
        return longForm ? "translateTabBuildingsEconomyLong" : "translateTabBuildingsEconomyShort";
    case 2:
        return longForm ? "translateTabBuildingsDefenseLong" : "translateTabBuildingsDefenseShort";
    case 3:
        return longForm ? "translateTabBuildingsOtherLong" : "translateTabBuildingsOtherShort";
    default:
        return "";
    }
}

int32_t CConstructionTab::Create(CTabCtrl* tabs, int32_t pageIndex, int32_t pageCategory)
{
    const char* longKey = ConstructionCaptionKey(pageCategory, true);
    const char* shortKey = ConstructionCaptionKey(pageCategory, false);
    const CString longCaption = *longKey ? TranslateKey(longKey) : CString();
    const CString shortCaption = *shortKey ? TranslateKey(shortKey) : CString();
    workMask = workCount = 0;
    if (pageCategory == kDefensePage)
        if (const CCommandList* commands = Commands())
            for (int32_t i = 0; i < commands->GetCount(); ++i)
                for (int32_t k = 0; k < kTerrainWorkCount; ++k)
                    if (kTerrainWorkCodes[k] == CommandCode((*commands)[i])) {
                        // With commands 34 and 30 present, k is 1 and 5, so the mask becomes 2 +
                        // 32 = 34 and the count 2. The count matches the set bits as long as no
                        // code occurs twice in the list.
                        workMask |= 1 << k;
                        ++workCount;
                        break;
                    }
    const int32_t made = CIconListPanel::Create(tabs, pageIndex, longCaption.c_str(), shortCaption.c_str());
    // FillList filters by category, so it must be stored before that call.
    category = pageCategory;
    if (made)
        FillList();
    return made;
}

// Finds the set bit number i, counted from 0: with mask 34, item 0 is work 1, item 1 is work 5 and
// item 2 gives -1.
int32_t CConstructionTab::WorkOfItem(int32_t i) const
{
    for (int32_t k = 0, seen = 0; k < kTerrainWorkCount; ++k)
        if (workMask & (1 << k)) {
            if (seen == i)
                return k;
            ++seen;
        }
    return -1;
}

void CConstructionTab::FillList()
{
    savedFirst = first;
    ClearItems();
    types.clear();
    CWorldPlayer* part = ConstructionTabCurrentPlayer();
    CPlayer* owner = part != nullptr ? part->GetOwner() : nullptr;
    CPlayerTechnology* technology = owner != nullptr ? owner->GetTechnology() : nullptr;
    const int32_t world = part != nullptr ? part->GetWorldIndex() : -1;
    const CParDatabase& db = ParDatabase();
    CString price;
    // worldBuildings is indexed with worlds 0 to 3 only. Without technology or a valid world, no
    // building types are listed, but the works below still are.
    if (technology != nullptr && world >= 0 && world < 4) {
        const CDwordArray& buildable = technology->worldBuildings[world];
        for (int32_t i = 0; i < buildable.GetSize(); ++i) {
            const int32_t type = int32_t(buildable[i]);
            const CTypeRecord* record = db.GetRecord(type);
            if (record == nullptr || record->Word(kWordCategory) != category)
                continue;
            if (record->Word(kConstructionTabWordBuildingKind) == kShipyardKind && !ShipyardsAllowed(part))
                continue;
            types.push_back(type);
            price.Format("%d", BuildingPrice(type));
            AddItem(TranslatedTypeName(type), price, CString(), CString(), -1, -1);
        }
    }
    const CCommandList* commands = Commands();
    CBuilderVehicle* vehicle = CListWindow::ShownConstructionVehicle();
    for (int32_t i = 0; i < workCount; ++i) {
        const int32_t k = WorkOfItem(i);
        CString name, cost;
        if (k >= 0) {
            // A command that is not in the list leaves the name empty, but the item is still added
            // so that later indexes do not shift.
            const int32_t entry = FindCommand(commands, kTerrainWorkCodes[k]);
            if (entry >= 0)
                name = (*commands)[entry].name;
            // Walls and bridges are paid by the piece; the other works cost nothing to order.
            const int32_t piece = k <= 2 && vehicle != nullptr ? vehicle->GetLinePieceCost(kTerrainWorkCodes[k]) : 0;
            if (piece > 0)
                cost.Format("%d", piece);
        }
        AddItem(name, cost, CString(), CString(), -1, -1);
    }
    Layout();
}

// With 5 types and 2 works, index 4 starts placing types[4] and index 6 is the second work. Other
// indexes do nothing, and 1 is returned either way.
int32_t CConstructionTab::OnItemClick(int32_t index, int32_t)
{
    const int32_t buildings = int32_t(types.size());
    if (index >= 0 && index < buildings) {
        if (PanelView.beginConstructionPlacement != nullptr)
            PanelView.beginConstructionPlacement(types[size_t(index)]);
    } else if (index >= buildings && index < buildings + workCount) {
        const int32_t k = WorkOfItem(index - buildings);
        CCommandList* commands = Commands();
        // The command is looked up again at the click, as its place in the list may differ from
        // when the page was filled.
        const int32_t entry = k >= 0 ? FindCommand(commands, kTerrainWorkCodes[k]) : -1;
        if (entry >= 0 && PanelView.commandButton != nullptr)
            PanelView.commandButton((*commands)[entry], entry);
    }
    return 1;
}

const CTypeRecord* CConstructionTab::GetItemModel(int32_t index, ModelSlots& slots)
{
    const int32_t buildings = int32_t(types.size());
    if (index >= 0 && index < buildings)
        return BuildTypeMeshes(types[size_t(index)], slots, 1);
    if (index < buildings || index >= buildings + workCount)
        return nullptr;
    const int32_t k = WorkOfItem(index - buildings);
    const CParDatabase& db = ParDatabase();
    const CTypeRecord* works = db.GetRecord(db.GetSpecialValue(kSpecialTerrainWorks));
    if (k < 0 || works == nullptr) {
        // The slots are emptied on this path, whereas an index outside the page leaves them
        // untouched.
        ReleaseModelSlots(slots);
        return nullptr;
    }
    CMesh* mesh = works->GetText(k) != nullptr ? CMesh::Get(works->GetText(k)) : nullptr;
    SetModelSlot(slots, 0, mesh);
    for (int32_t slot = 1; slot < kModelSlots; ++slot)
        SetModelSlot(slots, slot, nullptr);
    // The view record's id joins two halves: the upper 16 bits of the special value and the lower
    // 16 bits of word 8 + k. For instance, 0x50002 and a word of 7 give 0x50007.
    const int32_t viewSection = db.GetSpecialValue(kSpecialViewSet) & int32_t(0xFFFF0000u);
    return db.GetRecord(viewSection | (works->Word(8 + k) & 0xFFFF));
}

int32_t CConstructionTab::GetItemColour(int32_t)
{
    CWorldPlayer* part = ConstructionTabCurrentPlayer();
    return part != nullptr ? part->colourIndex : 0;
}
