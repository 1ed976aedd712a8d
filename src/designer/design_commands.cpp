// What the designer submits: new and changed designs through the game view, deleting and reordering stored
// designs as orders 281 and 282 through its order path, and the map editor's predefined designs.
#include "designer/constructor_dialog.h"
#include "designer/full_screen_dialog.h"
#include "gameview/game_view.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/tab_control.h"

namespace {

CGameView* View()
{
    return GetSessionTables().gameView;
}

// Null when there is no view, no current player or no owner, so callers test one pointer only.
CPlayer* CurrentSide()
{
    CGameView* view = View();
    CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    return part ? part->GetOwner() : nullptr;
}

} // namespace

// Moves what was typed into editEntry. It has to run before the entry is compared with stored
// designs or submitted, or the old name and script would be used.
void CFullScreenDialog::TakeNameAndScript()
{
    editEntry.name = NameBoxText();
    ScriptBoxIdentity(editEntry.scriptIdentity);
    // A stored design that kept its generated name gets the name of its new contents.
    if (editState == kStoredDesign)
        if (const CUnitDesign* stored = FindPlayerDesign(selectedDesignKey))
            if (editEntry.name == GetDesignDisplayName(*stored))
                SetEditorDesignDefaultName(editEntry);
}

void CFullScreenDialog::AddDesign()
{
    TakeNameAndScript();
    CPlayer* side = CurrentSide();
    // Contents that already exist are not added a second time: the equal design's number is used
    // below, and at most its name is updated.
    const CUnitDesign* equal = side && side->GetTechnology() ? side->GetTechnology()->FindEqualEditorDesign(editEntry)
                                                             : nullptr;
    CGameView* view = View();
    if (!equal) {
        const CUnitDesign design = MakeDesign(-1);
        if (view)
            view->ApplyUnitDesign(design);
        SelectPageForDesign(design);
    } else {
        const CUnitDesign design = MakeDesign(equal->number);
        // A typed name is the player's own; only a generated one follows the contents.
        if (view && design.name == GetDesignDisplayName(design))
            view->UpdateUnitDesign(design);
        SelectPageForDesign(design);
    }
    // Both branches end with a fresh design in the editor.
    NewDesign();
}

void CFullScreenDialog::UpdateDesign()
{
    TakeNameAndScript();
    if (CGameView* view = View())
        view->UpdateUnitDesign(MakeDesign(selectedDesignKey));
    // Arms OnDesignsChanged: a report for this key shows the design in the pages again and clears
    // the flag, while reports for other keys leave it waiting. The submitted entry is emptied
    // because it is compared only when reselectKey is -1.
    reselectPending = 1;
    reselectKey = selectedDesignKey;
    submittedEntry = CUnitDesignEntry();
}

void CFullScreenDialog::DeleteSelectedDesign()
{
    CConstructorDialog* page = GetPage(selectedPage);
    // The key comes from the selected page item, not from selectedDesignKey, so without a selected
    // item nothing is deleted.
    const int32_t key = page ? page->GetDesignKey(selectedPageItem) : -1;
    if (key == -1)
        return;
    if (CGameView* view = View())
        view->PostOrder281(key);
    ClearDesigner();
}

// Order 282 gets two neighbours, the left one first in both directions. With keys 5, 8, 9 and 8
// selected, moving right posts (8, 9) and moving left posts (5, 8). At either end of the page
// nothing is posted.
void CFullScreenDialog::MoveSelectedDesign(int32_t right)
{
    CConstructorDialog* page = GetPage(selectedPage);
    const int32_t key = page ? page->GetDesignKey(selectedPageItem) : -1;
    CGameView* view = View();
    if (key == -1 || !view)
        return;
    if (right) {
        const int32_t next = page->GetDesignKey(selectedPageItem + 1);
        if (next != -1)
            view->PostOrder282(key, uint32_t(next));
    } else if (selectedPageItem > 0) {
        view->PostOrder282(page->GetDesignKey(selectedPageItem - 1), uint32_t(key));
    }
}

void CFullScreenDialog::OnTogglePredefined()
{
    const CUnitDesign* design = FindPlayerDesign(selectedDesignKey);
    CPlayer* side = CurrentSide();
    if (!design || !side || !CConstructorDialog::IsEditorPage())
        return;
    const int32_t key = selectedDesignKey;
    ToggleProfileDesign(side->race, *design);
    // The predefined sign is item text written by FillDesigns, so it changes only when the pages
    // are refilled. That rebuilds the items, and the design has to be found and checked again.
    RefillPages();
    ShowDesignInPages(key);
}

// One click does the first thing that applies: submit a new design, submit a change or refit, and
// otherwise just return to the building or design being edited.
void CFullScreenDialog::OnModelClicked()
{
    if (canAdd) {
        AddDesign();
    } else if (canUpdate) {
        if (IsRefitMode())
            RefitBuildings();
        else
            UpdateDesign();
    } else if (IsRefitMode()) {
        ShowBuilding(selectedPageItem);
    } else if (editState == kStoredDesign && selectedDesignKey != -1) {
        ShowDesignInPages(selectedDesignKey);
    }
}
