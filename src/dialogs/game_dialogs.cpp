/*
 * Shared helpers for the dialogs opened over a running game: one builds, runs and centres a
 * dialog, others find the game view and its local side, and the rest keep paired list boxes in
 * step or end a dialog on Esc. The side helpers start from the session's game view and cope with
 * there being none. The list helpers skip null lists, so a dialog may pass controls its template
 * lacks.
 */
#include "dialogs/game_dialogs.h"

#include "ai/ai_analysis.h"
#include "dialogs/player_colours.h"
#include "gameview/game_view.h"
#include "panels/free_area.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"

bool OpenGameDialog(CDialog& dialog, int32_t templateId, DialogProc procedure)
{
    if (!dialog.CreateFromTemplate(templateId, GetInterfaceScheme(kLookDialog)))
        return false;
    dialog.Run(procedure, 0, 1, 0);
    const UiRect& r = dialog.GetRect();
    int32_t x = 0, y = 0;
    CenterInFreeArea(r.Width(), r.Height(), x, y);
    // MoveBy takes an offset, so the dialog's present corner is subtracted from the wanted one.
    dialog.MoveBy(x - r.left, y - r.top);
    return true;
}

CGameView* GameDialogView()
{
    return GetSessionTables().gameView;
}

CPlayer* GameDialogLocalSide()
{
    CGameView* view = GameDialogView();
    CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    return part ? part->GetOwner() : nullptr;
}

bool GameDialogListsSide(const CPlayer& side)
{
    CGameView* view = GameDialogView();
    CWorldPlayer* local = view ? view->GetCurrentPlayer() : nullptr;
    const int32_t world = local ? local->GetWorldIndex() : 0;
    // A world index outside 0 to 3 falls back to world 0.
    return AITakesPartInDiplomacy(side.GetWorldPlayer(world >= 0 && world < 4 ? world : 0));
}

void GameDialogSelectRow(std::initializer_list<CListBox*> lists, int32_t row)
{
    for (CListBox* list : lists)
        if (list && list->GetCurSel() != row)
            list->SetCurSel(row);
}

void GameDialogScrollLists(std::initializer_list<CListBox*> lists, int32_t top)
{
    for (CListBox* list : lists)
        if (list && list->GetTopIndex() != top)
            list->SetTopIndex(top);
}

void GameDialogInsertRow(CListBox* list, int32_t row, const char* text, int32_t colour)
{
    // Data 0 marks a row without a side colour, which is why colour 0 is stored as 1.
    if (list)
        list->InsertItem(row, text, IsPlayerColour(colour) ? colour + 1 : 0);
}

bool GameDialogEndsOnEscape(CDialog* dialog, uint32_t message, int32_t lparam)
{
    constexpr int32_t kGameDialogKeyEscape = 27;
    if (message != kMsgKeyUp || (lparam & 0xFF) != kGameDialogKeyEscape)
        return false;
    dialog->EndDialog(-1);
    return true;
}
