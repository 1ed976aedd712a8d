// The two map actions the game view's input hands on: a click on the object under the cursor (pick, link or,
// with Shift, delete) and the left button released over a cell (the held-button edits refreshed, then trash,
// bridge and tunnel lines).
#include "buildings/building.h"
#include "buildings/building_services.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/line_tools.h"
#include "editor/object_check.h"
#include "editor/terrain_update.h"
#include "gameview/campaign_interface.h"
#include "gameview/input.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "world/placement.h"
#include "world/world.h"

#include <algorithm>

namespace {

constexpr uint8_t kMapActionsLeftShiftKey = 0x2A;
constexpr int32_t kMapActionsSlopeLimit = 512;
constexpr uint32_t kKindMarker = 0x80101; // start and mark points
constexpr int32_t kGateKind = 25, kTowerKind = 27, kLinkedKind = 16;

// Folds every view layer other than 1 into 0, so the placement calls here get one of two layers.
int32_t ViewLayer()
{
    return GetViewLayer(-1) == 1 ? 1 : 0;
}

bool IsBuilding(CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindBuilding);
}

// Null and non-buildings give -1, which matches none of the kinds compared in PickObject.
int32_t BuildingKindOf(CGameObject* object)
{
    return IsBuilding(object) ? GetCurrentBuildingKind(*object) : -1;
}

} // namespace

// PickObject gives up one reference at its end, so one is added here first. It also keeps the
// object alive while PickObject removes it from the map.
int32_t CEditorView::ClickObject(CGameObject* object)
{
    if (object) {
        object->AddRef();
        PickObject(object);
    }
    return 1;
}

int32_t CEditorView::ClickCell(int32_t x, int32_t y)
{
    ApplyToolAt(x, y);
    return 1;
}

// Returns true once the placement accepts the end cell, and callers then cancel the tool. The end
// points can be read only after Finish has succeeded; without a world or with a refused end,
// nothing is built.
bool CEditorView::FinishBridgeLine(int32_t x, int32_t y)
{
    CWorld* world = EditorEditedWorld();
    if (!world || !GetPlacement().Finish(x, y, ViewLayer()))
        return false;
    CPoint3 a, b;
    GetPlacement().GetRect(a, b);
    const std::string& name = catalogue.bridges[size_t(std::clamp(bridgeIndex, 0, kBridgeNames - 1))];
    const int32_t type = ParDatabase().FindId(name.c_str());
    if (objectSizeIndex == 1)
        PlaceNarrowLine(*world, a.x, a.y, b.x, b.y, type);
    else
        PlaceWideLine(*world, a.x, a.y, b.x, b.y, type);
    return true;
}

// Runs when the button is released over a cell. The area dirtied while it was held is refreshed
// first, before any test of button or cursor, so a stroke that ends off the map is still brought
// up to date. Only then does the current mode's click action run.
void CEditorView::ApplyToolAt(int32_t x, int32_t y)
{
    cursorCellX = x;
    cursorCellY = y;
    CWorld* world = EditorEditedWorld();
    if (!world)
        return;
    int32_t* d = EditorDirtyRect;
    if (d[0] < d[2] && d[1] < d[3]) {
        EditorFitHeightRange(*world, 0);
        if ((EditorToolFlags & kModeBits) == kModeAltitudes) {
            // The full update runs here only when the slope limiter returns false.
            if (!EditorLimitSlopes(*world, d[0], d[1], d[2], d[3], 1, kMapActionsSlopeLimit))
                EditorUpdateTerrainRect(*world, d[0], d[1], d[2], d[3], 0xFFFF);
            slopeCheckPending = 0;
        } else {
            EditorUpdateTerrainRect(*world, d[0], d[1], d[2], d[3], 0xFFFF);
        }
        // These inverted corners read as empty to the test above and to EditorRefloodRect, which
        // then replaces them instead of merging.
        d[0] = d[1] = 1000;
        d[2] = d[3] = 0;
    }
    // The press's button: the tick may not have seen a quick click at all, or seen Shift that came later.
    if (pressedButtons != 1 || EditorCursorOffMap || x < 0 || y < 0)
        return;
    const int32_t layer = ViewLayer();
    const uint32_t mode = EditorToolFlags & kModeBits;
    // Only a held building follows the cursor with an outline that says whether it fits; start points, mark
    // points, units, wrecks and neutral objects have none and are placed by every click (their own checks decide).
    const bool ready = placementRestart || !(mode == kModeObjects && objectCategory > 0 && IsBuilding(heldObject));
    if ((mode == kModeObjects || mode == kModeUnits || mode == kModeWrecks) && ready) {
        // The finished outline's type is begun again at once, so the same building is ready for
        // the next click while this one is placed.
        if (mode == kModeObjects && objectCategory > 0 && IsBuilding(heldObject)) {
            GetPlacement().Finish(x, y, layer);
            int32_t type = -1;
            CPoint3 point;
            GetPlacement().TakeResult(type, point, rotation);
            GetPlacement().BeginObject(type, 3);
        }
        EditorPlaceObject(*this, x, y, layer);
        return;
    }
    if (mode == kModeTextures && (EditorToolFlags & kToolTrash)) {
        // The brush is centred on the cell and cut to the world: size 5 at x = 10 paints 8 to 12,
        // size 4 paints 8 to 11.
        const int32_t h = brushSize / 2;
        const int32_t x0 = std::max(x - h, world->left), y0 = std::max(y - h, world->top);
        const int32_t x1 = std::min(x - h + brushSize, world->right), y1 = std::min(y - h + brushSize, world->bottom);
        PaintTexture(x0, y0, x1, y1, pressedButtons);
        EditorUpdateTerrainRect(*world, x0, y0, x1, y1, kUpdateClearance);
    } else if (mode == kModeBridges && placementRestart) {
        // The first click only fixes the line's start; a finished line makes way for the next one.
        if (FinishBridgeLine(x, y))
            CancelTool();
    } else if (mode == kModeTunnels && linePlacementActive) {
        if (!GetPlacement().Finish(x, y, layer))
            return;
        CPoint3 a, b;
        GetPlacement().GetRect(a, b);
        const int32_t look = PickTunnelLook(uint16_t(tunnelTextureMask), tunnelRace, EditorRandom());
        // With no look to use, nothing is dug and the tool is not cancelled.
        if (look < 0)
            return;
        if (tunnelWidth <= 1)
            DigNarrowTunnel(*world, a.x, a.y, b.x, b.y, look);
        else
            DigWideTunnel(*world, a.x, a.y, b.x, b.y, look);
        CancelTool();
        // Set after CancelTool so that, whatever the cancel clears, the next tunnel line can be
        // started without choosing the tool again.
        linePlacementActive = 1;
    }
}

// Consumes one reference of the caller's. With Shift it deletes in the modes listed; without Shift
// it toggles the pick or links two buildings. No branch returns early, so the Release at the end
// is reached for every object.
void CEditorView::PickObject(CGameObject* object)
{
    if (!object)
        return;
    const uint32_t mode = EditorToolFlags & kModeBits;
    const bool shift = (KeyState[kMapActionsLeftShiftKey] & 0x80) != 0;
    if (shift && (mode & (kModeObjects | kModeBridges | kModeUnits | kModeWrecks))) {
        if (IsKindOf(object->GetClassId(), kKindMarker)) {
            RemoveMarkPoint(object);
        } else {
            // The partner is fetched while the gate is still there to ask, so both leave the map
            // together.
            if (BuildingKindOf(object) == kGateKind)
                if (CGameObject* linked = static_cast<CBuilding*>(object)->GetLinkedBuilding())
                    linked->RemoveFromMap(0);
            if (IsBuilding(object))
                EditorRemoveBuilding(*this, object);
            else
                object->RemoveFromMap(0);
            if (object == pickedObject) {
                // The partner goes first, because the comparison needs pickedObject before it is
                // cleared. The two are equal after a tower pair was clicked, since the second
                // tower becomes both.
                if (pickedLinkPartner == pickedObject)
                    SetPickedLinkPartner(nullptr);
                SetPickedObject(nullptr);
            }
        }
    } else if (!shift && IsKindOf(object->GetClassId(), kKindActive)) {
        if (object == pickedObject) {
            SelectObjects(nullptr, 1);
            SetPickedObject(nullptr);
            SetPickedLinkPartner(nullptr);
        } else {
            const int32_t kind = BuildingKindOf(object), pickedKind = BuildingKindOf(pickedObject);
            // With nothing picked this is false, which also guards the casts of pickedObject
            // below.
            const bool samePlayer = pickedObject && object->GetPlayer() == pickedObject->GetPlayer();
            if (samePlayer && kind == kTowerKind && pickedKind == kTowerKind) {
                static_cast<CBuilding*>(object)->Unlink(static_cast<CBuilding*>(pickedObject));
                SetPickedLinkPartner(object);
            } else if (samePlayer && kind == kLinkedKind && pickedKind == kLinkedKind) {
                // The earlier pick is linked to the new one, so the order of the two clicks sets
                // the direction of this call.
                static_cast<CBuilding*>(pickedObject)->SetLinkedBuilding(static_cast<CBuilding*>(object));
            }
            SelectObjects(object, 1);
            SetPickedObject(object);
        }
    }
    // A click that hits an object can also end a running bridge line, at the cell kept in
    // cursorCellX and cursorCellY.
    if (mode == kModeBridges && placementRestart) {
        if (FinishBridgeLine(cursorCellX, cursorCellY))
            CancelTool();
        else
            brushSize = 0;
    }
    // Must stay last: the object may have left the map above, and this reference is what kept it
    // usable until here.
    object->Release();
}

// Finds the world's named point by the marker's cell, as the marker itself is not asked for a key.
// The marker leaves the map even when no point matches, but stays if there is no edited world.
void CEditorView::RemoveMarkPoint(CGameObject* marker)
{
    // A start point's marker stays: its point is the player's.
    for (int32_t slot = 0; slot < 16; ++slot)
        if (startMarkers[size_t(slot)] == marker)
            return;
    CWorld* world = EditorEditedWorld();
    if (!world)
        return;
    const int32_t cx = marker->GetCellX(), cy = marker->GetCellY();
    uint32_t key = 0;
    int32_t x = 0, y = 0, layer = 0, value = 0;
    for (int32_t it = world->HasPoints(); it != 0;) {
        it = world->NextPoint(it, key, x, y, layer, value);
        if (x == cx && y == cy) {
            world->namedPoints.Remove(key);
            // Leaving at once avoids stepping on from a point that was just removed; only the
            // first point on the cell goes, whatever its layer.
            break;
        }
    }
    marker->RemoveFromMap(0);
}
