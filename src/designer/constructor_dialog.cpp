/*
 * Fills a designer tab with the current player's stored designs and answers the list panel's
 * questions about each item. The link between the two is designKeys: an item's index leads to a
 * design number, and the number is looked up again in the player's technology when the model is
 * needed. Clicks are not handled here but passed to the designer window that holds the tab. The
 * current player comes from the session's game view on each call, so every lookup has an answer
 * for a missing view or player.
 */
#include "designer/constructor_dialog.h"

#include "designer/full_screen_dialog.h"
#include "editor/editor_view.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "panels/model_meshes.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"

namespace {

CPlayerTechnology* CurrentTechnology()
{
    CGameView* view = GetSessionTables().gameView;
    CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    CPlayer* owner = part ? part->GetOwner() : nullptr;
    return owner ? owner->GetTechnology() : nullptr;
}

struct Captions
{
    int32_t type;
    const char* longKey;
    const char* shortKey;
};
constexpr Captions kCaptions[] = {
    {kPageLand, "translateTabProductionLandLong", "translateTabProductionLandShort"},
    {kPageWater, "translateTabProductionWaterLong", "translateTabProductionWaterShort"},
    {kPageAir, "translateTabProductionAirLong", "translateTabProductionAirShort"},
    {kPageMilitary, "translateTabProductionMilitaryLong", "translateTabProductionMilitaryShort"},
    {kPageCivil, "translateTabProductionCivilLong", "translateTabProductionCivilShort"},
};

} // namespace

CUnitDesign* FindPlayerDesign(int32_t key)
{
    // The result points to the technology's own entry, not a copy; without a view, player, owner
    // or technology it is null.
    CPlayerTechnology* technology = CurrentTechnology();
    return technology ? technology->FindEntry(key) : nullptr;
}

int32_t CConstructorDialog::Init(CTabCtrl* tabs, int32_t index, int32_t type)
{
    CString longCaption, shortCaption;
    // A type that matches no row leaves both captions empty, and the page is still created.
    for (const Captions& c : kCaptions)
        if (c.type == type) {
            longCaption = TranslateKey(c.longKey);
            shortCaption = TranslateKey(c.shortKey);
        }
    if (!Create(tabs, index, longCaption.c_str(), shortCaption.c_str()))
        return 0;
    pageType = type;
    FillDesigns();
    return 1;
}

int32_t CConstructorDialog::IsEditorPage()
{
    return dynamic_cast<CEditorView*>(GetSessionTables().gameView) != nullptr ? 1 : 0;
}

bool CConstructorDialog::Shows(int32_t type, int32_t list, int32_t kindFlags)
{
    // Indexed by list number: a page reads a list only if its type has that list's bit. A page of
    // type kPageWater (2) takes from list 2 just the designs whose flags contain bit 2.
    static constexpr int32_t kListBits[3] = {kDesignMilitary, kDesignCivil, kPageWater};
    return list >= 0 && list < 3 && (type & kListBits[list]) && (kindFlags & type);
}

void CConstructorDialog::FillDesigns()
{
    savedFirst = first;
    ClearItems();
    designKeys.clear();
    CPlayerTechnology* technology = CurrentTechnology();
    CWorldPlayer* part = GetSessionTables().gameView ? GetSessionTables().gameView->GetCurrentPlayer() : nullptr;
    const int32_t race = part && part->GetOwner() ? part->GetOwner()->race : 0;
    const bool editor = IsEditorPage() != 0;
    // The technology test sits in the loop condition, so without a player the page ends up empty
    // but is still laid out.
    for (int32_t list = 0; technology && list < 3; ++list)
        for (CUnitDesign& design : technology->designLists[list].designs) {
            if (!Shows(pageType, list, GetDesignCategory(design)))
                continue;
            // The key and the item are added in the same pass, and a skipped design adds neither.
            // Item i therefore belongs to designKeys[i]; adding one without the other would make
            // clicks load the wrong design.
            designKeys.push_back(design.number);
            CString textB;
            if (editor && IsProfileDesign(race, design))
                textB = TranslateKey("translateConstructorPredefinedSign");
            AddItem(design.name, CString(), textB, CString(), -1, -1);
        }
    Layout();
}

int32_t CConstructorDialog::GetDesignKey(int32_t index) const
{
    // An index outside the list, such as -1 for no selection, gives -1, which callers treat as no
    // design.
    return index >= 0 && size_t(index) < designKeys.size() ? designKeys[size_t(index)] : -1;
}

int32_t CConstructorDialog::OnItemClick(int32_t index, int32_t)
{
    // The page does not store its designer; it is found through the parent's top level window, and
    // under any other window a click does nothing.
    CWindow* top = GetParent() ? GetParent()->GetTopLevel() : nullptr;
    if (auto* designer = dynamic_cast<CFullScreenDialog*>(top))
        designer->OnPageItemClicked(this, index);
    return 1;
}

const CTypeRecord* CConstructorDialog::GetItemModel(int32_t index, ModelSlots& slots)
{
    const CUnitDesign* design = FindPlayerDesign(GetDesignKey(index));
    return design ? BuildDesignMeshes(*design, slots, 1) : nullptr;
}

int32_t CConstructorDialog::GetItemColour(int32_t)
{
    CGameView* view = GetSessionTables().gameView;
    CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    return part ? part->colourIndex : 0;
}
