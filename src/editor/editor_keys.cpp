// The editor's keys: only the shortcut rows marked for the editor count; most become commands for the tick, the
// rest act at once. Escape cancels the running tool.
#include "dialogs/key_names.h"
#include "dialogs/shortcut_table.h"
#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/object_preview.h"
#include "editor/terrain_update.h"
#include "editor/tool_panel.h"
#include "foundation/console.h"
#include "gameview/campaign_interface.h"
#include "gameview/command_keys.h"
#include "gameview/input.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "panels/side_panel.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/tab_control.h"
#include "world/placement.h"
#include "world/world.h"

namespace {

constexpr int32_t kEscapeKey = 1;
constexpr int32_t kSlopeLimit = 512;

// The first editor row bound to the key whose modifier holds; -1 when none.
int32_t FindEditorRow(int32_t key)
{
    // Rows are tried in table order and the first one that passes all tests wins. When two editor
    // rows share a key and both their modifier conditions hold, the later one is not reached.
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutRow* entry = GetShortcutRow(row);
        if (!entry || !(entry->flags & kShortcutInEditor))
            continue;
        int32_t assigned = 0, modifier = 0;
        GetShortcutAssignment(row, assigned, modifier);
        // The test for a key of 0 or less keeps an unassigned row, whose assigned key is still 0,
        // from matching a key code of 0.
        if (assigned != key || key <= 0)
            continue;
        if (!(entry->flags & kShortcutAnyModifier)) {
            // With a modifier assigned, just that key's held bit is tested, so further modifiers
            // held with it do not spoil the match. With none assigned, the row asks that no
            // modifier is held at all, which lets a plain key and the same key with a modifier be
            // two rows.
            const bool held = modifier != 0 ? (KeyState[modifier & 0xFF] & 0x80) != 0 : FindFirstHeldModifier() == 0;
            if (!held)
                continue;
        }
        // A matching row without the key-down flag does not end the search; a later row may still
        // take the key.
        if (entry->flags & kShortcutOnKeyDown)
            return row;
    }
    return -1;
}

} // namespace

int32_t CEditorView::OnKeyDown(int32_t key, uint32_t flags)
{
    // An event with this bit set is reported as handled before any lookup, so it neither runs a
    // shortcut nor cancels the tool.
    if (flags & 0x80)
        return 1;
    // Tested before the table is searched, so no editor row can give this key another meaning.
    if (key == kEscapeKey) {
        CancelTool();
        return 1;
    }
    const int32_t row = FindEditorRow(key);
    if (row < 0)
        return 0;
    // The row came from FindEditorRow, which skips null entries, so it can be read here without a
    // test. A row whose code has no case below still counts as handled; 0 is returned just for a
    // key without a row.
    const int32_t code = GetShortcutRow(row)->commandCode;
    switch (code) {
    case 122:
        RotateTool();
        break;
    case 153:
    case 200:
    case 201:
    case 202:
    case 204:
        // The camera and interface switches are the game view's own.
        ExecuteCommand(code, 1, 1);
        break;
    case kEditorTrashOnOff:
    case kEditorNextTexture:
    case kEditorPrevTexture:
    case kEditorRangeUp:
    case kEditorRangeDown:
        // Queued with value 0 and run by RunCommand from Tick, which takes one command a tick.
        // Several fast key presses are therefore worked off over as many ticks.
        EditorQueueCommand(uint16_t(code), 0);
        break;
    case 319:
    case 320:
    case 321:
    case 322:
    case 323:
    case 324:
    case 325: {
        // Indexed by code - 319, so 319 picks brush 8 and 322 picks brush 3. The table has to keep
        // one entry for each case label above.
        static constexpr int32_t kBrushes[7] = {8, 2, 1, 3, 4, 5, 6};
        EditorQueueCommand(kEditorSelectAltitudeBrush, kBrushes[code - 319]);
        break;
    }
    case 326:
        EditorQueueCommand(kEditorSetToolMode, int32_t(kModeAltitudes));
        ShowToolTab(kPageAltitudes);
        EditorBrushSizeIndex = altitudeSizeIndex;
        // Step -1 moves nothing. It applies the remembered index again and leaves the stored size
        // of the tool alone. SetToolMode loads the same index once more when the queued mode
        // change runs in a tick.
        StepBrushSize(-1);
        break;
    case 327:
        EditorQueueCommand(kEditorSetToolMode, int32_t(kModeTextures));
        ShowToolTab(kPageTextures);
        EditorBrushSizeIndex = textureSizeIndex;
        StepBrushSize(-1);
        break;
    case 328:
        EditorQueueCommand(kEditorSetToolMode, int32_t(kModeResources));
        ShowToolTab(kPageGenerator);
        break;
    case 329:
        if (CWorld* world = EditorEditedWorld())
            EditorLimitSlopes(*world, world->left, world->top, world->right, world->bottom, 0, kSlopeLimit);
        break;
    case 330:
        ForEachWorld(GetSessionTables().currentWorld, 0);
        break;
    case 331:
        if (CWorld* world = EditorEditedWorld())
            EditorFitHeightRange(*world, 0);
        break;
    case 332:
    case 333:
    case 334:
    case 335: {
        // Indexed by code - 332: code 333 gives entry 1 and runs "Game.SetTime 193". The line goes
        // straight to the console and not through the editor's queue.
        static constexpr const char* kTimes[4] = {"Game.SetTime 128", "Game.SetTime 193", "Game.SetTime 0",
                                                  "Game.SetTime 65"};
        TheConsole().Execute(kTimes[code - 332]);
        ResetStatusTexts();
        break;
    }
    case 336:
    case 337:
    case 338:
    case 339:
    case 340: {
        // Indexed by code - 336, so 338 sends menu command 40359.
        static constexpr int32_t kMenuCommands[5] = {40352, 40324, 40359, 40353, 40355};
        OnMenuCommand(kMenuCommands[code - 336]);
        break;
    }
    default:
        break;
    }
    return 1;
}

void CEditorView::RotateTool()
{
    // A picked vehicle takes the key first, whatever tool is on. Without one, the key turns what
    // the object, unit or wreck tool is about to place, and in other modes it does nothing.
    CGameObject* vehicle = pickedObject && IsKindOf(pickedObject->GetClassId(), kKindVehicle) ? pickedObject : nullptr;
    if (vehicle) {
        const int32_t x = vehicle->GetCellX();
        const int32_t y = vehicle->GetCellY();
        // A full turn is 256 steps and a quarter is 64. The division drops the remainder, so a
        // slanting vehicle snaps to a quarter: 100 gives 1 + 1 = 2 and so 128, while 200 gives 3 +
        // 1 = 4, wraps to 0 and faces 0.
        const uint8_t direction = uint8_t(((vehicle->GetDirection() / 64 + 1) % 4) * 64);
        // The cell was read above, before the vehicle leaves the map. It is then set down in that
        // cell again with the new direction, on the layer in view.
        vehicle->RemoveFromMap(0);
        vehicle->MoveToCell(x, y, GetViewLayer(-1) == 1 ? 1 : 0, direction, 1);
        return;
    }
    const uint32_t mode = EditorToolFlags & kModeBits;
    if (mode != kModeObjects && mode != kModeUnits && mode != kModeWrecks)
        return;
    // Counts quarter turns from 0 to 3; 3 wraps to 0.
    rotation = (rotation + 1) % 4;
    // Objects mode with a category of 1 or more turns the placement itself, provided a palette
    // entry is chosen. Units, wrecks and category 0 have their preview updated instead.
    if (mode != kModeObjects || objectCategory < 1)
        EditorUpdatePreview(*this);
    else if (paletteEntry >= 0)
        GetPlacement().Rotate();
}

void CEditorView::ShowToolTab(int32_t tab)
{
    // The tab control may be missing or have too few tabs. The page change below is run directly
    // in either case.
    if (CTabCtrl* tabs = SidePanelTabs(); tabs && tab < tabs->GetCount())
        tabs->SetCurSel(tab);
    EditorOnTabChange(*this, tab, tab);
}

void CEditorView::CancelTool()
{
    // The tool mode itself stays on. A bridge or tunnel line starts over, and otherwise the picked
    // object is let go; tunnels mode without an active line also ends in that last branch.
    const uint32_t mode = EditorToolFlags & kModeBits;
    if (mode == kModeBridges) {
        // The old line has to be cleared before a new one begins. The flag set at the end keeps
        // Tick passing the cursor cell to the placement, so the bridge tool stays ready for use.
        GetPlacement().Clear();
        placementRestart = 0;
        if (objectSizeIndex == 1)
            GetPlacement().BeginNarrowBridge(1);
        else
            GetPlacement().BeginWideBridge(1);
        linePlacementActive = 1;
    } else if (mode == kModeTunnels && linePlacementActive) {
        GetPlacement().Clear();
        placementRestart = 0;
        // The width is an index and not a cell count: 0 and 1 begin a narrow tunnel, 2 a wide one.
        if (tunnelWidth < 2)
            GetPlacement().BeginNarrowTunnel(2);
        else
            GetPlacement().BeginWideTunnel(2);
    } else if (pickedObject) {
        SelectObjects(nullptr, 1);
        SetPickedObject(nullptr);
        SetPickedLinkPartner(nullptr);
    }
}
