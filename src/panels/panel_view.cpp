/*
 * Carries the panels' questions and clicks to the session's game view. Each call looks the view up
 * anew, so no pointer to it is kept between calls, and without a view the functions do nothing or
 * answer null, 0 or -1. kSessionView gathers them into one constant table, and PanelView starts as
 * a writable copy of it whose entries can be replaced one by one. ResetPanelView copies the whole
 * table back.
 */
#include "panels/panel_view.h"

#include "gameview/game_view.h"
#include "shell/session_services.h"

namespace {

CGameView* View()
{
    return GetSessionTables().gameView;
}

CWorldPlayer* PanelViewCurrentPlayer()
{
    CGameView* view = View();
    return view != nullptr ? view->currentPlayer : nullptr;
}

void BeginBuildingPlacement(int32_t typeId)
{
    if (CGameView* view = View())
        view->BeginBuildingPlacement(typeId);
}

void CancelPlannedBuilding(int32_t typeId)
{
    if (CGameView* view = View())
        view->PostOrder294(typeId);
}

CObjectArray* Selection()
{
    CGameView* view = View();
    return view != nullptr ? &view->GetCurrentSelection() : nullptr;
}

CCommandList* PanelViewCommands()
{
    CGameView* view = View();
    return view != nullptr ? &view->GetCommandList() : nullptr;
}

void CommandButton(const CCommandEntry& entry, int32_t index)
{
    // The view may rebuild its list while it acts on the entry: it gets a copy.
    const CCommandEntry copy = entry;
    if (CGameView* view = View())
        view->OnCommandButton(copy, index);
}

int32_t RecordingMode()
{
    CGameView* view = View();
    // Without a view the answer is the same as for not recording.
    return view != nullptr ? view->recording : 0;
}

void RecordButton(int32_t button, int32_t checked)
{
    CGameView* view = View();
    if (view == nullptr)
        return;
    // The check state matters to the first two buttons alone. Every number other than 0, 1 and 2
    // ends in the default case and executes.
    switch (button) {
    case 0:
        view->OnRecordButton(checked);
        break;
    case 1:
        view->OnQuickRecordButton(checked);
        break;
    case 2:
        view->OnRepeatButton();
        break;
    default:
        view->OnExecuteButton();
        break;
    }
}

void SelectOneOfSelection(int32_t index)
{
    if (CGameView* view = View())
        view->SelectSelectionEntry(index);
}

void CenterOnSelectedObject(int32_t index)
{
    CGameView* view = View();
    if (view == nullptr)
        return;
    // Every negative index, not just -1, stands for the first selected object.
    if (index < 0)
        view->LookAtFirstSelected();
    else
        view->LookAtSelectionEntry(index);
}

void CenterOnOrderTarget(int32_t index)
{
    if (CGameView* view = View())
        view->LookAtOrderTarget(index);
}

void SelectObject(CGameObject* object, int32_t add, int32_t toggle)
{
    if (CGameView* view = View())
        view->SelectObject(object, 0, add, toggle);
}

void LookAtObject(CGameObject* object)
{
    if (CGameView* view = View())
        view->LookAtObject(object);
}

void ShowObjectPage()
{
    if (CGameView* view = View())
        view->ShowObjectPage();
}

void SelectPlatoon(int32_t index, int32_t add)
{
    if (CGameView* view = View())
        view->SelectPlatoon(index, 0, add);
}

void LookAtPlatoon(int32_t index)
{
    if (CGameView* view = View())
        view->LookAtPlatoon(index);
}

int32_t GameMode()
{
    // The mode lives in the session tables, not in the view, but it is reported only while a view
    // exists.
    return View() != nullptr ? GetSessionTables().gameMode : -1;
}

void PostProductionOrder(int32_t typeId, int32_t add)
{
    // The view takes the flag first and the type second, the reverse of the panels' call. Any
    // non-zero add becomes 1.
    if (CGameView* view = View())
        view->PostProductionOrder(uint8_t(add != 0 ? 1 : 0), typeId);
}

void BeginConstructionPlacement(int32_t typeId)
{
    if (CGameView* view = View())
        view->StartBuildingPlacement(typeId);
}

int32_t ProductionGroup(CGameObject* factory, int32_t typeId)
{
    CGameView* view = View();
    return view != nullptr ? view->GetProductionGroup(factory, typeId) : -1;
}

// Filled by position, so the order must be that of the fields in PanelViewCalls. Several entries
// share a signature, such as the two calls that follow currentPlayer, and the compiler would
// accept them swapped.
constexpr PanelViewCalls kSessionView{&PanelViewCurrentPlayer,   &BeginBuildingPlacement, &CancelPlannedBuilding,
                                      &Selection,       &PanelViewCommands,               &CommandButton,
                                      &RecordingMode,   &RecordButton,           &SelectOneOfSelection,
                                      &CenterOnSelectedObject, &CenterOnOrderTarget,   &SelectObject,
                                      &LookAtObject,    &ShowObjectPage,         &SelectPlatoon,
                                      &LookAtPlatoon,   &GameMode,               &PostProductionOrder,
                                      &BeginConstructionPlacement, &ProductionGroup};

} // namespace

PanelViewCalls PanelView = kSessionView;

void ResetPanelView()
{
    PanelView = kSessionView;
}
