// What the panels ask of the game view: the current world player, its selection and command list, and the
// orders and view changes their clicks make. The program's calls reach the session's game view; tests put
// recorders in their place.
#pragma once
#include "foundation/array.h"

#include <cstdint>

class CCommandList;
class CGameObject;
class CWorldPlayer;
struct CCommandEntry;

struct PanelViewCalls
{
    // The current world player, or none without a game view.
    CWorldPlayer* (*currentPlayer)();
    // CGameView::BeginBuildingPlacement: ends any mouse mode and starts placing a building of the type.
    void (*beginBuildingPlacement)(int32_t typeId);
    // CGameView::CancelPlannedBuilding: order 294 with the current world and the type, through the order path.
    void (*cancelPlannedBuilding)(int32_t typeId);
    // The current selection (dead entries included) and the command list built for it; none without a view.
    CObjectArray* (*selection)();
    CCommandList* (*commandList)();
    // CGameView::OnCommandButton with the entry and its index in the command list.
    void (*commandButton)(const CCommandEntry& entry, int32_t index);
    // The recording mode: 0 none, 1 recording, 2 quick recording.
    int32_t (*recordingMode)();
    // The recording buttons: 0 Record and 1 QuickRecord with their check state, 2 Repeat, 3 Execute.
    void (*recordButton)(int32_t button, int32_t checked);
    // CGameView::SelectOneOfSelection; CenterOnSelectedObject (index -1: CenterOnSelection); CenterOnOrderTarget.
    void (*selectOneOfSelection)(int32_t index);
    void (*centerOnSelectedObject)(int32_t index);
    void (*centerOnOrderTarget)(int32_t index);
    // CGameView::SelectObject (no tab refresh) with its add and toggle flags; LookAtObject; ShowObjectPage (the
    // side panel's units page, when the panel is shown).
    void (*selectObject)(CGameObject* object, int32_t add, int32_t toggle);
    void (*lookAtObject)(CGameObject* object);
    void (*showObjectPage)();
    // CGameView::SelectPlatoon (no tab refresh) and LookAtPlatoon by the index among the live platoons.
    void (*selectPlatoon)(int32_t index, int32_t add);
    void (*lookAtPlatoon)(int32_t index);
    // The session's game mode (3 the map editor); -1 without a game view.
    int32_t (*gameMode)();
    // CGameView::PostProductionOrder: order 261 adding (1) or removing (0) one of the type, through the order path.
    void (*postProductionOrder)(int32_t typeId, int32_t add);
    // CGameView::BeginConstructionPlacement: the placement of a building that the selected construction vehicles
    // are to build.
    void (*beginConstructionPlacement)(int32_t typeId);
    // The unit group the factory sends its products of the type to; -1 none.
    int32_t (*productionGroup)(CGameObject* factory, int32_t typeId);
};

extern PanelViewCalls PanelView;
// Puts the calls to the session's game view back.
void ResetPanelView();
