// The view commands: what a shortcut key, a panel button or the interface asks of the view itself, as opposed to
// orders that go to units. Codes 125 to 134 are the camera keys, which the frame input takes first.
#include "buildings/building.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/interface_mode.h"
#include "gameview/placement_view.h"
#include "gameview/selection_rules.h"
#include "panels/panel_services.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"

namespace {

// ShowAssemblyPoint accepts these building kinds in addition to whatever IsFactory reports.
constexpr int32_t kFactoryKinds[] = {8, 16, 25, 29};

// Building kind and size of the build commands 217 to 241.
constexpr int32_t kBuildKinds[25][2] = {{1, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 0},
                                        {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0},
                                        {24, 0}, {25, 0}, {29, 0}, {0, 0},  {0, 1},  {0, 2},  {27, 0}};

// Page kinds of the page commands 205 to 209.
constexpr int32_t kPageOfCommand[5] = {kPageUnits, kPageBuild, kPageBuildings, kPagePlatoons, kPageSelection};

// Posts an order that carries nothing but its code. The reference obtained here is given back
// after posting, so the order must not be touched afterwards.
void PostPlainOrder(CGameView& view, int32_t code)
{
    COrder* order = COrder::COrderWithCode(uint16_t(code));
    view.PostOrder(order, nullptr);
    order->Release();
}

void SetRecordButtons(bool record, bool quick)
{
    SetPanelRecordButton(record);
    SetPanelQuickRecordButton(quick);
}

// Gives null for anything that is not a building, so callers test the result only once.
CBuilding* AsBuilding(CGameObject* object)
{
    return HasClassBits(object, kClassBuilding) ? dynamic_cast<CBuilding*>(object) : nullptr;
}

// The low 16 bits of z are read as signed and the top three kept: 0x2000 gives 1, 0xFFFF gives -1.
// ShowLastTalkEvent takes -1 as an empty slot.
int32_t LayerOf(const CPoint3& point)
{
    return int16_t(point.z) >> 13;
}

} // namespace

// Returns 1 when the command was taken and 0 when it was refused or is no view command;
// DispatchKey swallows the key either way. keyDown matters only to 162 and source only to 139.
// Single codes are handled in the switch, the runs of group, platoon and build codes after it.
int32_t CGameView::ExecuteCommand(int32_t code, int32_t keyDown, int32_t source)
{
    if (code < 122 || code > 241)
        return 0;
    const bool network = IsNetworkGame();
    switch (code) {
    case 122:
    case 146:
    case 147:
    case 148:
    case 149:
        return RunPlacementCommand(code) ? 1 : 0;
    case 123:
        if (DialogIsOpen() || !SelectionHasColourVehicle())
            return 0;
        OpenSideColourDialog();
        return 1;
    case 124:
        // In a network game the script dialog has to wait until allPlayersReady is set.
        if ((network && !allPlayersReady) || DialogIsOpen() || !SelectionIsOwnCommandable())
            return 0;
        OpenChangeScriptDialog();
        return 1;
    case 135:
    case 136:
        return OpenSaveLoadDialog(code == 135 ? 0 : 1);
    case 137:
        if (network)
            return 0;
        // A failed save still counts as handled; only the message is left out.
        if (QuickSave())
            InterfacePrintMessage(Translate("translateConsoleQuickSaveMessage"));
        return 1;
    case 138:
        OpenConstructionDialog();
        return 1;
    case 139:
        SwitchResearchView(source);
        return 1;
    case 140:
        OpenChangeWeaponDialog();
        return 1;
    case 141:
        OpenAllianceDialog();
        return 1;
    case 142:
        OpenGiveUnitsDialog();
        return 1;
    case 143:
        OpenGiveMoneyDialog();
        return 1;
    case 144:
        ShowAssemblyPoint();
        return 1;
    case 145: {
        CBuilding* building = AsBuilding(GetFirstSelected());
        if (!building || building->buildingType != kTeleport)
            return 0;
        // A missing link and a linked building that is no game object both come out of the cast as
        // null, and the command is refused.
        auto* destination = dynamic_cast<CGameObject*>(building->GetLinkedBuilding());
        if (!destination)
            return 0;
        LookAtCell(destination->GetCellX(), destination->GetCellY(), destination->GetLayer());
        return 1;
    }
    case 150:
        ShowLastTalkEvent();
        return 1;
    case 151:
        FollowSelected();
        return 1;
    case 152:
        LookAtFirstSelected();
        return 1;
    case 153:
        SetCameraPosition(-1.0f, -1.0f, -1.0f, 0.0f, -1.0f, -1);
        return 1;
    case 154:
        TogglePause();
        return 1;
    case 155:
        IncreaseSpeed();
        return 1;
    case 156:
        DecreaseSpeed();
        return 1;
    case 157:
        DefaultSpeed();
        return 1;
    case 161:
        // A toggle: state 1 starts with order 242 and ends with 243. When nothing is being
        // recorded and the selection is not an own commandable one, nothing is posted, yet the
        // command counts as handled.
        if (recording) {
            PostPlainOrder(*this, 243);
            SetPanelRecordButton(false);
            recording = 0;
        } else if (SelectionIsOwnCommandable()) {
            PostPlainOrder(*this, 242);
            SetPanelRecordButton(true);
            recording = 1;
        }
        return 1;
    case 162:
        // A hold key: pressing starts state 2 with order 245, releasing ends it with 246. The
        // release acts only while recording is set, so letting go after Escape has already stopped
        // the recording posts no second order.
        if (keyDown) {
            if (!SelectionIsOwnCommandable())
                return 0;
            PostPlainOrder(*this, 245);
            SetPanelQuickRecordButton(true);
            recording = 2;
        } else if (recording) {
            PostPlainOrder(*this, 246);
            SetPanelQuickRecordButton(false);
            recording = 0;
        }
        return 1;
    case 163:
        // Order 247 needs a running recording, whereas 164 below posts 244 in any state. Both
        // leave recording at 0 and both buttons off.
        if (!recording)
            return 0;
        PostPlainOrder(*this, 247);
        SetRecordButtons(false, false);
        recording = 0;
        return 1;
    case 164:
        PostPlainOrder(*this, 244);
        SetRecordButtons(false, false);
        recording = 0;
        return 1;
    case 195:
    case 196:
    case 197:
    case 198:
    case 199: {
        // Category for each code in turn, which is not in code order: 196 selects category 2 and
        // 197 category 1.
        static constexpr int32_t kCategory[5] = {0, 2, 1, 3, 4};
        const int32_t changeMode = ModifierChangeMode();
        // The old mode is left before the selection changes, and OnSelectionChanged comes last
        // because it rebuilds the command buttons from the new selection.
        ResetMode(0);
        SelectVisibleOfCategory(kCategory[code - 195], changeMode, nullptr);
        OnSelectionChanged(0, 0, 0);
        return 1;
    }
    case 200:
        CGameInterface::ShowMap((InterfaceFlags & kIfMap) ? 0 : 1);
        return 1;
    case 201:
        CGameInterface::ShowSidePanel((InterfaceFlags & kIfSidePanel) ? 0 : 1);
        return 1;
    case 202:
        SetGroundView();
        return 1;
    case 203:
        CGameInterface::NextWorld();
        return 1;
    case 204:
        CGameInterface::ShowExtraViews((InterfaceFlags & kIfExtraViews) ? 0 : 1);
        return 1;
    case 205:
    case 206:
    case 207:
    case 208:
    case 209: {
        const int32_t tab = SidePanelTabOfKind(kPageOfCommand[code - 205]);
        // Refused when the kind has no tab or the side panel is hidden.
        if (tab < 0 || !(InterfaceFlags & kIfSidePanel))
            return 0;
        SetPanelTab(tab);
        return 1;
    }
    case 210:
        NextPanelTab();
        return 1;
    case 211:
        NextBuilderTab();
        return 1;
    case 212:
    case 213:
    case 214:
    case 215:
        ScrollPanel(code);
        return 1;
    default:
        break;
    }
    // Ten codes for each action, giving group numbers 0 to 9: 165 creates group 0 and 184 selects
    // group 9.
    if (code >= 165 && code <= 174) {
        CreateGroup(code - 165);
        return 1;
    }
    if (code >= 175 && code <= 184) {
        SelectGroup(code - 175);
        return 1;
    }
    if (code >= 185 && code <= 194) {
        // The first press selects the platoon, a repeat looks at it. The upper half of
        // lastGroupKey holds the number: n = 3 stores 262143, and shifting that by 16 gives 3
        // again. The reset value -1 yields 65535, which matches no platoon.
        const int32_t n = code - 185;
        if (int32_t(uint32_t(lastGroupKey) >> 16) == n)
            LookAtPlatoon(n);
        else
            SelectPlatoon(n, 1, 0);
        // Written after the selection, since OnSelectionChanged and ResetMode can set the key back
        // to -1.
        lastGroupKey = n * 65536 + 0xFFFF;
        return 1;
    }
    if (code >= 217 && code <= 241) {
        // Code 239 reads entry 22, kind 0 with size 1, which is a tower of size 1. The command
        // counts as handled even if BuildBuilding finds no such type.
        BuildBuilding(kBuildKinds[code - 217][0], kBuildKinds[code - 217][1]);
        return 1;
    }
    // 125 to 134, 158 to 160 and 216 are no view commands.
    return 0;
}

// Looks only at the first selected object, which must be a building of the current player that
// passes the kind test below.
void CGameView::ShowAssemblyPoint()
{
    CBuilding* building = AsBuilding(GetFirstSelected());
    if (!building || !currentPlayer || building->GetPlayer() != currentPlayer)
        return;
    bool sends = building->IsFactory();
    for (int32_t kind : kFactoryKinds)
        sends = sends || int32_t(building->buildingType) == kind;
    if (!sends)
        return;
    // The assembly point is kept in cells, with the layer in its third value.
    const CPoint3& point = building->GetDestinationPoint();
    // Here the layer sits in the low three bits of z, not in the top bits that LayerOf reads, and
    // x and y need no shift.
    LookAtCell(point.x, point.y, (point.z & 7) == 1 ? 1 : 0);
}

// Steps back through a ring of three report positions, newest first. With reportNext at 1 and all
// slots filled, repeated calls show slots 0, 2, 1 and 0 again. A new report changes the newest
// position and so restarts the walk there.
void CGameView::ShowLastTalkEvent()
{
    CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    if (!side)
        return;
    const int32_t count = side->reportNext;
    int32_t index = count == 0 ? 2 : count - 1;
    CPoint3 point = side->reportPositions[index];
    if (LayerOf(point) == -1)
        return;
    // lastTalkPos holds the newest position at the start of the walk, not the one last shown;
    // lastTalkIndex holds the slot last shown.
    if (point == lastTalkPos) {
        index = lastTalkIndex;
        // The third try returns to the starting slot, so a single report is shown again rather
        // than lost among empty slots.
        for (int32_t tries = 0; tries < 3; ++tries) {
            index = index <= 0 ? 2 : index - 1;
            if (LayerOf(side->reportPositions[index]) != -1)
                break;
        }
        lastTalkIndex = index;
        point = side->reportPositions[index];
        if (LayerOf(point) == -1)
            return;
    } else {
        lastTalkPos = point;
        lastTalkIndex = index;
    }
    // Positions have 256 steps to a cell, so 2560 is cell 10. If the report lies in another world,
    // that world is shown before the camera is moved.
    if (CWorld* there = FindWorldAt(point.x >> 8, point.y >> 8); there && there != currentPlayer->GetWorld())
        CGameInterface::ShowWorld(there, -1, 0);
    LookAtCell(point.x >> 8, point.y >> 8, LayerOf(point) == 1 ? 1 : 0);
}

// A toggle: a camera that already follows something is released whatever is selected. Otherwise it
// follows the first selected object, unless that is a building or a transporter.
void CGameView::FollowSelected()
{
    if (CurrentCameraIndex < 0 || CurrentCameraIndex >= CameraEntryTable.GetSize())
        return;
    const int32_t stateIndex = CameraEntryTable[CurrentCameraIndex].stateIndex;
    CameraState* state = GetViewCameraState(-1);
    if (!state)
        return;
    if (state->follow) {
        SetCameraFollow(stateIndex, nullptr);
        return;
    }
    CGameObject* first = GetFirstSelected();
    if (first && !HasClassBits(first, kClassBuilding) && !HasClassBits(first, kClassTransporter))
        SetCameraFollow(stateIndex, first);
}

void CGameView::SetGroundView()
{
    // Passing 1 while the view shows the tunnels makes this command switch between ground and
    // tunnel view.
    const CameraState* state = GetViewCameraState(-1);
    if (state)
        CGameInterface::SetGroundView(state->tunnelView ? 1 : 0, -1);
}
