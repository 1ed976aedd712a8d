// The small dialogs the game view opens over a game and holds as its active dialog: alliances and the answer to
// an alliance request, gifts to an ally, the side colour of units; and what they share: how they open, which
// sides they list, and lists that keep their selection and first row together.
#pragma once
#include "dialogs/alliance_dialog.h"
#include "dialogs/alliance_request_dialog.h"
#include "dialogs/give_to_ally_dialog.h"
#include "dialogs/research_dialog.h"
#include "dialogs/research_tree_window.h"
#include "dialogs/save_load_dialog.h"
#include "dialogs/side_colour_dialog.h"
#include "ui/dialog.h"

#include <cstdint>
#include <initializer_list>

class CGameView;
class CListBox;
class CPlayer;

// Builds the dialog from its template, runs it with the procedure (taking the focus) and places it in the middle
// of the screen area the panels leave free. False when the template cannot be built.
bool OpenGameDialog(CDialog& dialog, int32_t templateId, DialogProc procedure);
CGameView* GameDialogView();
// The local side (the owner of the game view's current world part), or none.
CPlayer* GameDialogLocalSide();
// Whether another side is listed by the alliance and give dialogs on the local side's world: a side whose part
// there is run by a controller without flag 0x01 is left out.
bool GameDialogListsSide(const CPlayer& side);
// Selects row (-1: none) in each list and, with scroll, gives each the first visible row top.
void GameDialogSelectRow(std::initializer_list<CListBox*> lists, int32_t row);
void GameDialogScrollLists(std::initializer_list<CListBox*> lists, int32_t top);
// Esc released over the dialog ends it (-1); true when it did.
bool GameDialogEndsOnEscape(CDialog* dialog, uint32_t message, int32_t lparam);
// A row drawn in a side colour: the row's data is the colour + 1.
void GameDialogInsertRow(CListBox* list, int32_t row, const char* text, int32_t colour);
