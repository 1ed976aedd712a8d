// The command buttons of the selection: the list that the selected objects and the view fill, what a pressed
// button does (an order at once, or a target mode whose click gives the order), the order a completed target
// mode gives, the two building-placement starts and the recording buttons.
#include "buildings/building.h"
#include "buildings/building_services.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/placement_view.h"
#include "gameview/selection_rules.h"
#include "objectclasses/transporter.h"
#include "objects/par_database.h"
#include "panels/interface_panel.h"
#include "panels/panel_services.h"
#include "panels/side_panel.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"
#include "world/placement.h"

namespace {

// The two commands the view adds itself take different paths in OnCommandButton: 142 lies within
// 122 to 241 and goes to ExecuteCommand, while 277 needs an order descriptor.
constexpr int32_t kFormPlatoon = 277;
constexpr int32_t kGiveUnits = 142;
constexpr uint32_t kColourVehicleBits = 0x20C00101;
constexpr int32_t kWallKind = 27;

// The placement kind of interaction modes 3 to 11.
constexpr uint8_t kPlacementKindOfMode[12] = {0, 0, 0, 0, 1, 1, 8, 6, 2, 3, 4, 5};

// The first cast that fits fills the list and the later ones are not tried. An object of another
// class adds nothing.
void AddCommandsOf(CGameObject* object, CCommandList& list)
{
    if (auto* building = dynamic_cast<CBuilding*>(object))
        building->BuildCommandList(list);
    else if (auto* platoon = dynamic_cast<CPlatoon*>(object))
        platoon->BuildCommandList(list);
    else if (auto* transporter = dynamic_cast<CTransporter*>(object))
        transporter->FillCommandList(list);
    else if (auto* scripted = dynamic_cast<CScriptedActive*>(object))
        scripted->BuildCommandList(list);
}

// The sort key is stored in the icon field, because CompareCommands orders entries by that field.
CCommandEntry ViewCommand(int32_t code, const CString& title, const CString& description, int32_t sortKey)
{
    CCommandEntry entry;
    entry.code = code;
    entry.anyFlag = 1;
    entry.name = title;
    entry.description = description;
    entry.icon = sortKey;
    return entry;
}

// For orders without arguments or target; the local reference is released once the order is
// posted.
void PostCode(CGameView& view, int32_t code)
{
    COrder* order = COrder::COrderWithCode(uint16_t(code));
    view.PostOrder(order, nullptr);
    order->Release();
}

// A point's layer against an order's layer rule: 3 either, 1 the surface only, 2 the tunnels only.
bool LayerAllowed(int32_t code, int32_t layer)
{
    // A code without a descriptor counts as rule 3, so it is allowed on either layer.
    const COrderDescriptor* descriptor = FindOrderDescriptor(code);
    const int32_t rule = descriptor ? descriptor->layers : 3;
    return rule == 3 || (rule == 1 && layer == 0) || (rule == 2 && layer == 1);
}

// The placement keeps its points as cells with the layer in place of the height.
int32_t LayerOfPoint(const CPoint3& point)
{
    return point.z;
}

} // namespace

// A smaller icon value comes first. With equal icons, the argument orders entries of the same
// code, which keeps the choices of one command in sequence.
bool CGameView::CompareCommands(const CCommandEntry& a, const CCommandEntry& b)
{
    if (a.icon != b.icon)
        return a.icon < b.icon;
    return a.code == b.code && a.argument < b.argument;
}

// Rebuilds the list from nothing: the selected objects add their commands first, then the view
// adds its own two, and the sort at the end sets the final order. Entries that are no longer live
// are dropped from the selection on the way.
void CGameView::BuildCommandList()
{
    commandList.SetCompare(CompareCommands);
    commandList.Clear();
    CObjectArray* selection = GetSelectionSlot(currentWorld);
    int32_t visited = 0;
    for (int32_t i = 0; selection && i < selection->GetSize();) {
        CRefPersistentObject* entry = (*selection)[i];
        if (!IsLive(entry)) {
            // The index stays put after a removal, since the next entry has moved into this place.
            RemoveObjectAt(*selection, i);
            continue;
        }
        if (CGameObject* object = AsGameObject(entry)) {
            AddCommandsOf(object, commandList);
            // RefreshCommandList rebuilds when it finds this flag, so leaving it set would cause a
            // rebuild on each of its calls.
            object->flags &= ~kGameObjectChanged;
        }
        // Counts the live entries, including one that is not a game object.
        ++visited;
        ++i;
    }
    // Static, so the four texts are translated on the first call and reused afterwards.
    static const CString formTitle(Translate("translateCommandFormPlatoon"));
    static const CString formText(Translate("translateCommandFormPlatoonDescription"));
    static const CString giveTitle(Translate("translateCommandGiveUnits"));
    static const CString giveText(Translate("translateCommandGiveUnitsDescription"));
    // A platoon needs at least two live entries. Sort key 0 puts the command ahead of entries with
    // a larger icon value.
    if (visited >= 2)
        commandList.Add(ViewCommand(kFormPlatoon, formTitle, formText, 0));
    CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    // Giving units needs an allied controller, a selection of own vehicles, no more than one
    // session world and the side's permission. Key 256 places it behind the entries with smaller
    // values.
    if (side && currentPlayer->HasAlliedController() && SelectionIsOwnVehicles() && CountSessionWorlds() <= 1 &&
        side->giveUnitsToAllies)
        commandList.Add(ViewCommand(kGiveUnits, giveTitle, giveText, 256));
    commandList.Sort();
}

// Rebuilds the command list only when a selected object carries the changed flag, then brings the
// interface panel up to date.
void CGameView::RefreshCommandList()
{
    // The mask keeps the index within 0 to 3. The reference lets the pruning work on the stored
    // selection itself.
    CObjectArray*& selection = selections[currentWorld & 3];
    PruneSelectionArray(selection);
    if (selection) {
        for (CRefPersistentObject* entry : *selection) {
            CGameObject* object = AsGameObject(entry);
            if (!IsLive(entry) || !object)
                continue;
            // An object of another player ends the whole call, so the list panel step at the end
            // is skipped too.
            if (!object->GetPlayer() || object->GetPlayer() != currentPlayer)
                return;
            if (object->flags & kGameObjectChanged) {
                // The old count is taken before the rebuild: a different number of commands needs
                // the full panel refresh, an equal number only new texts.
                const int32_t count = commandList.GetCount();
                BuildCommandList();
                if (CInterfacePanel* panel = GetInterfacePanel()) {
                    if (commandList.GetCount() != count)
                        panel->Refresh(1);
                    else
                        panel->RefreshCommandTexts(1);
                }
                scriptChanged = 0;
                // One changed object is enough, because the rebuild covers the whole selection and
                // clears the flags.
                break;
            }
        }
    }
    const PanelState& pages = GetPanelState();
    // Wish 1 calls ShowListPanel with 1 and wish 2 with 0; other values leave the panel as it is.
    if (pages.unitListWish == 1 || pages.unitListWish == 2)
        CGameInterface::ShowListPanel(pages.unitListWish == 1 ? 1 : 0);
}

// Ends the drawing and placement state of the current mode but leaves mode and pendingOrder alone,
// so the caller must set both afterwards.
void CGameView::CancelTargetMode()
{
    workValues[0] = workValues[1] = 0;
    if (mode == 1) {
        GetPlacement().MarkSelectionRect(0, bandStart, bandCurrent, bandAngle, bandModifier);
        bandStartCell[0] = bandStartCell[1] = -1;
    } else if (mode == 4) {
        GetPlacement().Clear();
    }
}

void CGameView::OnCommandButton(const CCommandEntry& record, int32_t index)
{
    const int32_t code = record.code;
    // These codes are carried out at once and leave a running target mode in place, since the
    // cancel comes later.
    if (code >= 122 && code <= 241) {
        ExecuteCommand(code, 1, 0);
        return;
    }
    const COrderDescriptor* descriptor = FindOrderDescriptor(code);
    if (!descriptor)
        return;
    // Must run before the switch sets a new mode, because it reads the old mode to know what to
    // clear.
    CancelTargetMode();
    const uint8_t interaction = descriptor->inputMode;
    switch (interaction) {
    case 0: {
        // Mode 0 with pending order 2 is the resting state; OnMinimapClick returns to the same
        // pair.
        mode = 0;
        pendingOrder = 2;
        COrder* order = COrder::COrderWithCode(uint16_t(code));
        if (descriptor->argumentKind == OrderArgumentFlag) {
            // The button works as a switch: an entry with allFlag set sends 0, otherwise it sends
            // 255.
            order->args[0] = record.allFlag ? 0 : 255;
            PostOrder(order, nullptr);
            if (!IsNetworkGame())
                commandRefreshCountdown = 0;
        } else if (descriptor->argumentKind == OrderArgumentChoice) {
            // A pick outside the list keeps argument 0.
            if (index >= 0 && index < commandList.GetCount())
                order->args[0] = uint8_t(commandList[index].argument);
            PostOrder(order, nullptr);
        } else {
            PostOrder(order, nullptr);
        }
        order->Release();
        break;
    }
    case 1:
    case 2:
        // Input mode 1 becomes mode 2 and input mode 2 becomes mode 3. Nothing is posted yet; the
        // click handlers find the code in pendingOrder.
        mode = interaction == 1 ? 2 : 3;
        pendingOrder = code;
        modeActionKind = descriptor->cursor;
        break;
    case 6: {
        CGameObject* first = GetFirstSelected();
        auto* building = HasClassBits(first, kClassBuilding) ? dynamic_cast<CBuilding*>(first) : nullptr;
        // Not full, and the entrance test: no add-on site of its own still standing, room for the reserved ones.
        if (!building || IsBuildingFull(*building) || !building->CanAddAddOn())
            break;
        mode = 4;
        placementKind = kPlacementKindOfMode[6];
        pendingOrder = code;
        modeActionKind = descriptor->cursor;
        // The placement gets a chance to start in the order's own way first; the general add-on
        // start is used when that returns false.
        if (!BeginOrderPlacement(code, building))
            GetPlacement().BeginAddOn(building, descriptor->layers);
        UpdatePlacementCursor(0);
        break;
    }
    default:
        // The table has twelve entries, so a larger input mode must stop before it is used as an
        // index.
        if (interaction > 11)
            break;
        mode = 4;
        // Input mode 3 gives kind 0, which IssueTargetOrder reads as a point; input mode 7 gives
        // kind 6, which it reads as a rectangle.
        placementKind = kPlacementKindOfMode[interaction];
        pendingOrder = code;
        modeActionKind = descriptor->cursor;
        // The placement tool knows each order's own start; a code it lacks starts the mode's generic one.
        if (!BeginOrderPlacement(code)) {
            if (interaction == 3)
                GetPlacement().BeginMark(descriptor->layers, descriptor->placementParam);
            else if (interaction == 4)
                GetPlacement().BeginLine(descriptor->layers, code);
            else if (interaction == 5)
                GetPlacement().BeginDoubleLine(descriptor->layers, code);
            else
                GetPlacement().BeginArea(descriptor->layers, code);
        }
        break;
    }
    // Runs after each case, also after a refused add-on, because CancelTargetMode has already
    // changed the state by then.
    RefreshModeTable();
}

// Turns the finished placement into the pending order. Kind 0 sends one point, kinds 1 to 6 two
// corners, and 7 and 8 a point with an object type. A refused layer or a larger kind returns 0
// with nothing posted; the mode is not changed here.
int32_t CGameView::IssueTargetOrder()
{
    CPlacement& placement = GetPlacement();
    COrder* order = nullptr;
    if (placementKind == 0) {
        CPoint3 point;
        placement.GetPoint(point);
        if (!LayerAllowed(pendingOrder, LayerOfPoint(point)))
            return 0;
        order = COrder::COrderWithCode(uint16_t(pendingOrder));
        order->args[0] = uint8_t(point.x);
        order->args[1] = uint8_t(point.y);
        order->args[2] = uint8_t(LayerOfPoint(point));
    } else if (placementKind <= 6) {
        CPoint3 a, b;
        placement.GetRect(a, b);
        // The layer rule is tested on the second corner only, though both layers are sent.
        if (!LayerAllowed(pendingOrder, LayerOfPoint(b)))
            return 0;
        order = COrder::COrderWithCode(uint16_t(pendingOrder));
        order->args[0] = uint8_t(a.x);
        order->args[1] = uint8_t(a.y);
        order->args[2] = uint8_t(LayerOfPoint(a));
        order->args[3] = uint8_t(b.x);
        order->args[4] = uint8_t(b.y);
        order->args[5] = uint8_t(LayerOfPoint(b));
        // BeginBuildingPlacement sets this value so that a wall line carries its building type.
        // Clearing it lets a later rectangle order go out without one.
        if (workValues[0]) {
            order->typeId = placingType;
            workValues[0] = 0;
        }
    } else if (placementKind <= 8) {
        int32_t typeId = -1, extra = 0;
        CPoint3 point;
        // The result is fetched before the layer test, since the point to be tested comes with it.
        placement.TakeResult(typeId, point, extra);
        if (!LayerAllowed(pendingOrder, LayerOfPoint(point)))
            return 0;
        order = COrder::COrderWithCode(uint16_t(pendingOrder));
        order->args[0] = uint8_t(point.x);
        order->args[1] = uint8_t(point.y);
        order->args[2] = uint8_t(LayerOfPoint(point));
        order->args[3] = uint8_t(extra);
        order->typeId = typeId;
    } else {
        return 0;
    }
    PostOrder(order, nullptr);
    order->Release();
    return 1;
}

// Walls are drawn as a line and end in the two-corner branch of IssueTargetOrder with order 293;
// other buildings are set down as one object and end in the object branch with order 292.
void CGameView::BeginBuildingPlacement(int32_t typeId)
{
    CancelTargetMode();
    // Has to follow CancelTargetMode, which zeroes both work values.
    workValues[0] = 1;
    if (ParDatabase().GetRecordWord(typeId, 31) == kWallKind) {
        placingType = typeId;
        workValues[1] = 1;
        mode = 4;
        placementKind = 1;
        pendingOrder = 293;
        modeActionKind = 20;
        GetPlacement().BeginLine(1, 31);
    } else {
        mode = 4;
        placementKind = 7;
        pendingOrder = 292;
        modeActionKind = 17;
        GetPlacement().BeginObject(typeId, 1);
        placingType = typeId;
        UpdatePlacementCursor(0);
    }
    RefreshModeTable();
}

// Same object placement as for a building, but with order 28 and its own layer rule, or 3 when it
// has no descriptor. The work values stay at zero.
void CGameView::BeginObjectOrderPlacement(int32_t typeId)
{
    CancelTargetMode();
    const COrderDescriptor* descriptor = FindOrderDescriptor(28);
    GetPlacement().BeginObject(typeId, descriptor ? descriptor->layers : 3);
    placingType = typeId;
    mode = 4;
    placementKind = 7;
    pendingOrder = 28;
    modeActionKind = 17;
    UpdatePlacementCursor(0);
    RefreshModeTable();
}

// The recording field holds 0 for none, 1 for this button and 2 for the quick one. Releasing the
// button posts 243 without looking at the selection.
void CGameView::OnRecordButton(int32_t pressed)
{
    if (!pressed) {
        PostCode(*this, 243);
        recording = 0;
    } else if (SelectionIsOwnCommandable()) {
        PostCode(*this, 242);
        recording = 1;
    } else {
        // Nothing was started for this selection, so the pressed button is put back and the
        // recording state stays as it was.
        SetPanelRecordButton(false);
    }
}

// Same course as OnRecordButton, with order 245 to start, 246 to stop and state 2.
void CGameView::OnQuickRecordButton(int32_t pressed)
{
    if (!pressed) {
        PostCode(*this, 246);
        recording = 0;
    } else if (SelectionIsOwnCommandable()) {
        PostCode(*this, 245);
        recording = 2;
    } else {
        SetPanelQuickRecordButton(false);
    }
}

void CGameView::OnRepeatButton()
{
    // The order goes out only during a recording of either sort; the state ends at 0 in any case.
    if (recording)
        PostCode(*this, 247);
    recording = 0;
}

void CGameView::OnExecuteButton()
{
    PostCode(*this, 244);
    recording = 0;
}

// Dead entries are removed during the search, but only up to the first match, where the search
// ends.
bool CGameView::SelectionHasColourVehicle()
{
    CObjectArray* selection = GetSelectionSlot(currentWorld);
    for (int32_t i = 0; selection && i < selection->GetSize();) {
        CRefPersistentObject* entry = (*selection)[i];
        if (!IsLive(entry)) {
            RemoveObjectAt(*selection, i);
            continue;
        }
        CGameObject* object = AsGameObject(entry);
        if (object && object->GetPlayer() && object->GetPlayer() == currentPlayer &&
            HasClassBits(object, kColourVehicleBits))
            return true;
        ++i;
    }
    return false;
}
