// The editor view's tick: it follows the cursor (placement footprint, brush marks, tunnel view), takes the
// answer of the wrong-objects question and runs the first queued map command.
#include "buildings/building.h"
#include "editor/deposits.h"
#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/object_check.h"
#include "editor/object_preview.h"
#include "editor/objects_page.h"
#include "editor/tool_panel.h"
#include "editor/tunnel_tools.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/campaign_interface.h"
#include "gameview/input.h"
#include "gameview/interface_calls.h"
#include "gameview/placement_view.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "platform/log.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/terrain/terrain_state.h"
#include "shell/mission_file.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "vehicles/order.h"
#include "world/level_file.h"
#include "world/minimap.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kLeftShiftKey = 0x2A;
constexpr int32_t kTerrainFileString = 4356; // "Terrains", "%s.dat"
constexpr int32_t kLevelFileString = 4865;   // "Levels", "%s.lnd"
constexpr int32_t kMissionFileString = 4866; // "Levels", "%s.mis"
constexpr int32_t kWholeMissionResources = 15;

// Falls back to the session's first world when none is current. The result can still be null.
CWorld* EditorTickEditedWorld()
{
    SessionTables& session = GetSessionTables();
    return session.currentWorld ? session.currentWorld : session.worlds[0];
}

bool SingleModeBit(int32_t value)
{
    const uint32_t bits = uint32_t(value);
    // bits & (bits - 1) removes the lowest set bit, so 0 means a single bit was set. 0x100 passes;
    // 0x300 fails because 0x200 remains; 0x40000 fails because it lies outside kModeBits. Plain 0
    // passes as well and means no tool.
    return bits == 0 || ((bits & kModeBits) == bits && (bits & (bits - 1)) == 0);
}

// The current player's whole world uncovered on both layers.
void ExploreWorld(CWorldPlayer* part, const CWorld* world)
{
    CPlayer* player = part ? part->GetOwner() : nullptr;
    if (!player || !world)
        return;
    player->UncoverWorld(world, 0);
    player->UncoverWorld(world, 1);
}

void RedrawMinimapOf(CWorld* world)
{
    // The minimap may be showing another world, whose picture need not be drawn again for this
    // one.
    if (world && GetWorldMapWorld() == world)
        WorldMapRedraw(-1, -1, -1, -1, -1, 1);
}

// The special page's three liquid buttons name what the map's land kind floods it with.
void ShowLiquidCaptions(const CEditorView& view, const CWorld* world)
{
    CDialog* page = view.panelPages[kPageSpecial];
    if (!page || !world)
        return;
    const int32_t kind = world->descriptor.liquidKind;
    // Kinds 0 and 1 are captioned as water and 2 as lava. A higher kind leaves the captions as
    // they were.
    if (kind > 2)
        return;
    const bool lava = kind == 2;
    page->SetItemText(1267, Translate(lava ? "translateEditorLava" : "translateEditorWater"));
    page->SetItemText(1238, Translate(lava ? "translateEditorUndoLava" : "translateEditorUndoWater"));
    page->SetItemText(1389, Translate(lava ? "translateEditorRemoveLava" : "translateEditorRemoveWater"));
}

// List 1320 of the objects page with a row for every start point on the map.
void RefillStartPointList(CEditorView& view, const CWorld* world)
{
    // The cast also gives null when there is no item or it is not a list box, and then nothing is
    // refilled.
    auto* list = dynamic_cast<CListBox*>(EditorPanelItem(view, kPageObjects, 1320));
    if (!list)
        return;
    list->ResetContent();
    const char* label = Translate("translateEditorStartPointPlayer");
    std::vector<CString> rows;
    // The list was emptied above, so without a world it stays empty. Rows carry the slot number
    // and not a running count: with slot 1 gone, the list reads 0, 2, 3.
    for (int32_t slot = 0; world && slot < 16; ++slot) {
        int32_t x = 0, y = 0;
        // A stored point outside the world's rectangle counts as no start point, as it does in
        // MapReady and NewMap.
        if (!world->GetStartPoint(slot, x, y) || !world->Contains(x, y))
            continue;
        char text[160];
        std::snprintf(text, sizeof text, "%s %d", label, slot);
        rows.emplace_back(text);
    }
    list->AddStrings(rows);
}

} // namespace

int32_t EditorSurfaceIndexOf(const std::string& terrainFileName)
{
    // The character before the last dot decides: "teren3.dat" gives '3' and so index 2. A name
    // without a dot, one that begins with its only dot, or a character outside 1 to 8 gives -1,
    // which OpenMap takes as "keep the present index".
    const size_t dot = terrainFileName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return -1;
    const char digit = terrainFileName[dot - 1];
    if (digit < '1' || digit > '8')
        return -1;
    return digit - '1';
}

void CEditorView::Tick(uint32_t)
{
    // 1. Buttons: the right button cancels the left one.
    int32_t nowButtons = 0;
    // 0 is no button, 1 the left button and 2 the left button with left Shift held.
    if (!(InputFlags & 0x02) && (InputFlags & 0x01))
        nowButtons = (KeyState[kLeftShiftKey] & 0x80) ? 2 : 1;

    // 2. The cell under the cursor.
    int32_t x = 0, y = 0;
    GetGameViewCursorCell(x, y);
    // Every position off the map becomes the same cell -10, -10. Leaving the map therefore counts
    // as one move in step 3, and moving on outside it counts as none.
    if (x < 0 || y < 0) {
        EditorCursorOffMap = 1;
        x = y = -10;
    } else {
        EditorCursorOffMap = 0;
    }
    const uint32_t mode = EditorToolFlags & kModeBits;

    // 3. A pending placement follows the cursor.
    if (x != cursorCellX || y != cursorCellY) {
        // A building follows the cursor through the placement when a category, a palette entry and
        // a held building are all there. Bridge and tunnel lines come in through
        // linePlacementActive.
        const bool placingBuilding = mode == kModeObjects && objectCategory > 0 && paletteEntry >= 0 && heldObject &&
                                     IsKindOf(heldObject->GetClassId(), kKindBuilding);
        if (linePlacementActive || placingBuilding) {
            // The flag carries the result: 0 off the map or when the update returns 0, otherwise
            // 1. Off the map the placement is not updated at all.
            placementRestart = EditorCursorOffMap ? 0 : 1;
            if (placementRestart)
                placementRestart =
                    GetPlacement().Update(x, y, GetViewLayer(-1) == 1 ? 1 : 0, 0, startPointPlayer) != 0 ? 1 : 0;
        }
        redrawRequest = 1;
    }

    // 4. The brush rectangle around the cell.
    int32_t rect[4] = {x, y, x, y};
    if (mode != 0) {
        const int32_t s = brushSize;
        // The half width differs because altitude sizes are even and count corners. At x = 20 an
        // altitude brush of 8 has h = 3 and spans 17 up to, but not including, 25; a paint brush
        // of 5 has h = 2 and spans 18 up to 23. Without a mode the rectangle stays empty.
        const int32_t h = mode == kModeAltitudes ? (s - 1) >> 1 : s / 2;
        rect[0] = x - h;
        rect[1] = y - h;
        rect[2] = rect[0] + s;
        rect[3] = rect[1] + s;
    }
    // Runs every tick, even with the cursor at rest, because it also wipes the marks of the last
    // tick. It comes after step 3, as it may read or replace the placementRestart set there.
    MarkBrushCursor(rect[0], rect[1], rect[2], rect[3]);

    // 5.
    if (mode == kModeResources)
        EditorShowDepositAmount(*this);

    // 6. The camera's layer: the tunnel marks seen from the surface go while the camera is below.
    const int32_t layer = GetViewLayer(-1) == 1 ? 1 : 0;
    // Compared with the layer remembered from before, so the marks are touched just when the
    // camera changes layer. They come back when it returns to the surface.
    if (layer != tunnelView) {
        tunnelView = layer;
        if (mode == kModeTunnels && tunnelsShown)
            if (CWorld* world = EditorTickEditedWorld())
                EditorShowTunnelMarks(*this, *world, layer == 0 ? 1 : 0);
    }

    // 7. The answer of the wrong-objects question is taken once.
    if ((EditorToolFlags & kToolObjectsQuestion) && objectCheckAnswer != -1) {
        // -1 stands for no answer yet. The flag goes first and the answer is reset below, so the
        // next tick finds nothing left to do. An answer other than 1 closes the question without
        // running the check.
        EditorToolFlags &= ~uint32_t(kToolObjectsQuestion);
        if (objectCheckAnswer == 1)
            EditorCheckObjects(*this, 1);
        objectCheckAnswer = -1;
    }

    // 8. One queued command a tick.
    if (EditorCommandQueue[0].order) {
        // The slot leaves the queue before it runs, so the command is free to queue others or to
        // empty the queue. The order is released after RunCommand has used its code and value.
        EditorCommandSlot command = EditorTakeFirstCommand();
        RunCommand(command.order->code, command.order->value, command.block);
        ReleaseRef(command.order);
    }

    // 9.
    cursorCellX = x;
    cursorCellY = y;
    buttons = nowButtons;
}

void CEditorView::RunCommand(uint16_t code, int32_t value, const std::vector<uint8_t>& block)
{
    // A command uses either the number or the byte block, depending on its code. An unknown code
    // is dropped without effect.
    switch (code) {
    case kEditorTrashOnOff:
        EditorToolFlags ^= kToolTrash;
        EditorSetCheck(*this, kPageTextures, 1268, (EditorToolFlags & kToolTrash) != 0);
        break;
    case kEditorSetToolMode:
        // A value with two mode bits, or with bits outside the mode range, is ignored and the
        // present tool stays.
        if (SingleModeBit(value))
            SetToolMode(uint32_t(value));
        break;
    case kEditorSelectAltitudeBrush:
        SelectAltitudeBrush(value);
        break;
    case kEditorNextTexture:
    case kEditorPrevTexture:
        StepTexture(code);
        break;
    case kEditorRangeUp:
        // Step 0 goes one size up and step 1 one size down; both also store the new size for the
        // current tool.
        StepBrushSize(0);
        redrawRequest = 1;
        break;
    case kEditorRangeDown:
        StepBrushSize(1);
        redrawRequest = 1;
        break;
    case kEditorMapReady:
        MapReady();
        break;
    case kEditorNewMap:
        NewMap(block);
        break;
    case kEditorOpenMap:
        OpenMap(block);
        break;
    case kEditorSetSurface:
        SetSurface(value);
        break;
    case kEditorDeletePlayers:
        DeletePlayers(uint32_t(value));
        break;
    default:
        break;
    }
}

CGameObject* CEditorView::PlaceStartMarker(int32_t slot, int32_t x, int32_t y)
{
    // A marker that already exists is moved to the new cell. One is created just when the slot has
    // none, so callers that need a fresh marker empty the slot first.
    CGameObject* marker = GetStartMarker(slot);
    if (!marker) {
        CPlayer* player = GetSessionTables().players[slot & 15];
        CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
        // Without a player part to own the marker, or without a start point type in the catalogue,
        // there is nothing to create and null is returned.
        if (!part || catalogue.startPointType < 0)
            return nullptr;
        marker = CreateObjectOfType(catalogue.startPointType, part, true);
        if (!marker)
            return nullptr;
        // The order matters: the marker is stored in its slot before the creating reference is
        // given up, because it is still moved and returned below.
        SetStartMarker(slot, marker);
        ReleaseRef(marker);
    }
    marker->MoveToCell(x, y, 0, 0, 1);
    return marker;
}

void CEditorView::MapReady()
{
    CWorld* world = EditorTickEditedWorld();
    // The resources show on the ground while a map is edited.
    SetTerrainDisplayFlag(12);
    SetToolMode(kModeTextures);
    ExploreWorld(currentPlayer, world);
    WorldMapSetPlayer(currentPlayer ? currentPlayer->GetOwner() : nullptr);
    tunnelView = GetViewLayer(-1) == 1 ? 1 : 0;
    resourceTotal = 0;
    depositAmount = 0;
    // The steps above also work without a world and leave the counters at 0. Everything below
    // needs one.
    if (!world)
        return;
    EditorFitHeightRange(*world, 0);
    EditorCopyHeightsToUndo(*world);

    const int32_t p = EditorCurrentPlayerSlot;
    int32_t px = 0, py = 0;
    if (!world->GetStartPoint(p, px, py) || !world->Contains(px, py)) {
        // Integer halves: the centre cell of a 96 by 96 map is (48, 48).
        const int32_t cx = world->left + (world->right - world->left) / 2;
        const int32_t cy = world->top + (world->bottom - world->top) / 2;
        // Emptying the slot first makes PlaceStartMarker create a new marker instead of moving one
        // left from an earlier map.
        SetStartMarker(p, nullptr);
        PlaceStartMarker(p, cx, cy);
        // The point is stored relative to the world's corner, while the marker is placed by map
        // cell. With left = 16 and right = 112 the centre is cell 64, and 64 - 16 = 48 is stored.
        world->SetPoint(p, cx - world->left, cy - world->top);
        EditorCurrentPlayerSlot = p;
    } else {
        SetStartMarker(p, nullptr);
        PlaceStartMarker(p, px, py);
    }
    world->descriptor.liquidKind = 1;
    RedrawMinimapOf(world);
    InterfaceShowMap(1);
    InterfaceShowSidePanel(1);
}

void CEditorView::NewMap(const std::vector<uint8_t>& block)
{
    // The bytes are copied over the struct as they are, so any other size is refused.
    if (block.size() != sizeof(NewMapRequest))
        return;
    NewMapRequest request;
    std::memcpy(&request, block.data(), sizeof request);
    // The name comes from raw bytes and is used as a C string below, so its last character is
    // forced to zero. A name that fills the whole array loses its last character.
    request.terrainName[sizeof request.terrainName - 1] = 0;
    // A size the map cannot take would end the editor under its own tick: refused here instead.
    if (request.width <= 0 || request.height <= 0 ||
        !IsValidLevelSize(uint32_t(request.width), uint32_t(request.height), 0)) {
        plat::Log("Editor: a new map of %d by %d cells is refused", request.width, request.height);
        return;
    }
    CWorld* world = NewWorld(request.width, request.height);
    if (!world)
        return;
    // When no terrain file is found under that name, the terrain data already loaded stays in use.
    if (const plat::Guid terrain = LoadResStringV(kTerrainFileString, nullptr, request.terrainName); !terrain.IsZero())
        ReadTerrainData(terrain);
    world->waterLevel = request.seaLevel;
    // An empty level name leaves the name that the new world came with.
    if (!EditorLevelName.empty())
        world->name = EditorLevelName.c_str();
    world->descriptor.liquidKind = uint8_t(request.landKind);
    RedrawMinimapOf(world);
    FillMarkFrameTable();
    ExploreWorld(currentPlayer, world);
    resourceTotal = 0;
    depositAmount = 0;
    const int32_t q = startPointPlayer;
    int32_t px = 0, py = 0;
    if (world->GetStartPoint(q, px, py) && world->Contains(px, py)) {
        // The existing marker is lifted off the map first; PlaceStartMarker then sets the same
        // object down on the new start point.
        if (CGameObject* marker = GetStartMarker(q))
            marker->RemoveFromMap(0);
        PlaceStartMarker(q, px, py);
    }
    ShowLiquidCaptions(*this, world);
    EditorCopyHeightsToUndo(*world);
}

void CEditorView::OpenMap(const std::vector<uint8_t>& block)
{
    if (block.empty())
        return;
    const char* text = reinterpret_cast<const char*>(block.data());
    // The block need not end in a zero. The length stops at the first zero or at the end of the
    // block, whichever comes first, so four bytes "abcd" give the name "abcd".
    const std::string name(text, strnlen(text, block.size()));
    bool loaded = false;
    // A mission of this name is tried first. The plain level is the second choice, taken when
    // there is no such mission or when it does not load.
    if (const plat::Guid mission = LoadResStringV(kMissionFileString, nullptr, name.c_str()); !mission.IsZero())
        // World argument 15 keeps the resources as the map has them (a resource level would scale them down).
        loaded = LoadMission(mission, kWholeMissionResources, 0, 0, -1) != 0;
    if (!loaded)
        if (const plat::Guid level = LoadResStringV(kLevelFileString, nullptr, name.c_str()); !level.IsZero())
            loaded = LoadLevelForEditor(level, 0) != 0;
    CWorld* world = EditorTickEditedWorld();
    // The markers of the map's mark points; a map that failed to load leaves the edited one, which has them.
    if (loaded)
        EditorShowMarkPoints(*this);
    if (!loaded) {
        // The loaders refuse a damaged map before they replace the edited one, which keeps its name too: a later
        // save must not go over the file that failed.
        plat::Log("Editor: the map \"%s\" cannot be opened: no mission or level of that name loads", name.c_str());
        InterfacePrintMessage(("Cannot open the map " + name).c_str());
    } else {
        EditorFileName = name;
        EditorLevelName = world ? world->name.c_str() : "";
        // The surface follows from the file name of the terrain now loaded. A name without a digit
        // from 1 to 8 before its extension leaves the index as it was.
        const int32_t surface = EditorSurfaceIndexOf(CFileSystem::Global().GetNameByGuid(LoadedTerrainGuid()));
        if (surface >= 0)
            EditorSurfaceIndex = surface;
    }
    // The steps below also run after a failed load, on the world that stayed.
    if (!world)
        return;
    // Dead objects leave the sector lists; laser-wall towers stand switched on in the editor.
    const int32_t sx0 = world->left / kSectorSize, sx1 = (world->right + kSectorSize - 1) / kSectorSize;
    const int32_t sy0 = world->top / kSectorSize, sy1 = (world->bottom + kSectorSize - 1) / kSectorSize;
    for (int32_t sy = sy0; sy < sy1; ++sy)
        for (int32_t sx = sx0; sx < sx1; ++sx)
            ForEachInSector(sx, sy, [](CGameObject* object) {
                if (auto* building = dynamic_cast<CBuilding*>(object);
                    building && building->buildingType == kLaserWallTower)
                    building->SetActive(1);
                return true;
            });
    ShowLiquidCaptions(*this, world);
    EditorCopyHeightsToUndo(*world);
}

void CEditorView::SetSurface(int32_t index)
{
    // An index out of range, or the one already set, skips the reload and just refreshes the
    // captions.
    if (index >= 0 && index <= 7 && index != EditorSurfaceIndex) {
        const std::string name = "teren" + std::to_string(index + 1);
        const plat::Guid terrain = LoadResStringV(kTerrainFileString, nullptr, name.c_str());
        // The index is changed after the terrain data has been read, so a missing or failing file
        // leaves the old surface on record.
        if (!terrain.IsZero() && ReadTerrainData(terrain)) {
            EditorSurfaceIndex = index;
            FillMarkFrameTable();
            const uint32_t mode = EditorToolFlags & kModeBits;
            // The table refilled above is the one that the tools write their cursor images to.
            // Leaving the mode and entering it again puts the images of the current tool back.
            SetToolMode(0);
            SetToolMode(mode);
            EditorUpdatePreview(*this);
        }
    }
    ShowLiquidCaptions(*this, EditorTickEditedWorld());
}

// Bit i of the mask stands for slot i, so 0x6 asks for slots 1 and 2 to go. One player is left
// standing whatever the mask says. With players 0 and 1, slot 0 current and mask 0x3, slot 0 finds
// no successor and stays, and slot 1 is deleted.
void CEditorView::DeletePlayers(uint32_t slots)
{
    SessionTables& session = GetSessionTables();
    int32_t count = 0;
    for (CPlayer* player : session.players)
        count += player ? 1 : 0;
    // The count falls with each deletion and ends the loop at 1, so higher slots in the mask may
    // be left untouched.
    for (int32_t i = 0; i < 16 && count > 1; ++i) {
        if (!(slots >> i & 1) || !session.players[i])
            continue;
        if (i == EditorCurrentPlayerSlot) {
            // The object on the cursor was made for the side that is leaving. It is dropped before
            // the switch and created again for the new current side.
            const bool held = heldObject != nullptr;
            SetHeldObject(nullptr);
            int32_t j = 0;
            // Looks for the lowest slot that has a player and is not itself marked for deletion.
            while (j < 16 && (!session.players[j] || j == i || (slots >> j & 1)))
                ++j;
            if (j == 16)
                continue; // no other side can become the current one: this one stays
            SetCurrentPlayer(session.players[j]->GetWorldPlayer(0));
            EditorCurrentPlayerSlot = j;
            WorldMapSetPlayer(session.players[j]);
            if (held)
                EditorCreateCursorObject(*this);
            // The mark-point markers belong to the current side and leave with it: the new one gets its own.
            EditorShowMarkPoints(*this);
        }
        // Comes after the switch, so the player destroyed here is no longer the current one.
        EditorDeletePlayer(i);
        --count;
    }
    if (EditorToolFlags & kToolStartPoints)
        RefillStartPointList(*this, EditorTickEditedWorld());
}

void CEditorView::EditorDeletePlayer(int32_t slot)
{
    CPlayer* player = GetSessionTables().players[slot & 15];
    if (!player)
        return;
    if (CWorld* world = EditorTickEditedWorld()) {
        // The side's objects leave the map with it.
        for (int32_t sy = world->top / kSectorSize; sy < (world->bottom + kSectorSize - 1) / kSectorSize; ++sy)
            for (int32_t sx = world->left / kSectorSize; sx < (world->right + kSectorSize - 1) / kSectorSize; ++sx)
                ForEachInSector(sx, sy, [&](CGameObject* object) {
                    CWorldPlayer* part = object->GetPlayer();
                    // The start marker is left out of this sweep because it is removed below,
                    // together with its slot.
                    if (IsKindOf(object->GetClassId(), kKindActive) && part && part->GetOwner() == player &&
                        object != GetStartMarker(slot))
                        object->RemoveFromMap(0);
                    return true;
                });
        int32_t x = 0, y = 0;
        // Setting -1, -1 takes the start point off the map, so the refilled list has no row for
        // this slot.
        if (world->GetStartPoint(slot, x, y))
            world->SetPoint(slot, -1, -1);
    }
    if (CGameObject* marker = GetStartMarker(slot)) {
        marker->RemoveFromMap(0);
        SetStartMarker(slot, nullptr);
    }
    // When the current side is deleted, DeletePlayers has already dealt with the held object. This
    // covers an object held for another side, which must not outlive its player.
    if (heldObject && heldObject->GetPlayer() && heldObject->GetPlayer()->GetOwner() == player) {
        SetHeldObject(nullptr);
        EditorCreateCursorObject(*this);
    }
    // Comes last, because the steps above find the side's objects by comparing their owner with
    // this pointer.
    DestroyPlayer(player);
}
