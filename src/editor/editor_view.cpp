/*
 * Gives the map editor's view its starting tool values and later hands back the counted objects,
 * dialogs and menu bar it holds. Uninit and the destructor both empty the panel pages and the menu
 * bar; each pointer is nulled as it is taken, so a second pass finds nothing to release. The free
 * functions at the end work on the session tables: they find the editor view and its map, share
 * sight between players and refresh objects that have no player.
 */
#include "editor/editor_view.h"

#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "platform/clock.h"
#include "players/player.h"
#include "scene/camera/camera_state.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "world/placement.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <utility>

namespace {

// The new reference is taken before the old one goes, so storing the same object again cannot drop
// its last reference in between. Passing null empties the slot.
void Hold(CGameObject*& slot, CGameObject* object)
{
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(slot, object));
}

} // namespace

CEditorView::CEditorView()
{
    ResourcesPerContainer() = 8;
    MoneyPerContainer() = 250;
    EditorToolFlags = kModeTextures | kRangeLevel2;
    EditorBrushSizeIndex = 2;
    StepBrushSize(2);
    StepTunnelRange(2);
    EditorClearCommandQueue();
    redrawRequest = 1;
    placementRestart = 1;
    // The editor's draws come from its own generator: the game's shared ones stay as the game left them.
    EditorRandom().state = plat::TickCountMs();
    EditorAutoTexture = 0;
    EditorSingleTileTexturing = 0;
    EditorFileName.clear();
    EditorLevelName.clear();
}

CEditorView::~CEditorView()
{
    ReleasePanelPages();
    SetHeldObject(nullptr);
    DestroyMenuBar();
    // The view buttons change these camera settings; the game gets its own back.
    CameraSettings.zoomMax = 16.0f;
    CameraSettings.zoomA = 0.0001f;
    CameraSettings.viewAngleA = 0.0001f;
    CameraSettings.limit = 10.0f;
    // The global is emptied before the dialog ends, so code reached from EndDialog no longer finds
    // it.
    if (CDialog* preview = std::exchange(EditorPreviewWindow, nullptr)) {
        preview->EndDialog(-1);
        preview->Release();
    }
    for (size_t slot = startMarkers.size(); slot-- > 0;)
        SetStartMarker(int32_t(slot), nullptr);
    SetPickedObject(nullptr);
    SetPickedLinkPartner(nullptr);
}

void CEditorView::ReleasePanelPages()
{
    for (CDialog*& page : panelPages)
        if (CDialog* held = std::exchange(page, nullptr))
            held->Release();
}

void CEditorView::DestroyMenuBar()
{
    if (CMenuBar* bar = std::exchange(editorMenuBar, nullptr)) {
        bar->Destroy();
        bar->Release();
    }
}

void CEditorView::Uninit()
{
    ReleaseTools();
    CGameView::Uninit();
}

void CEditorView::ReleaseTools()
{
    // The tool panel's tab control belongs to the in-game interface; the pages leave it with their release.
    DestroyMenuBar();
    // Only a running line placement is cleared here; with the flag at 0 the shared placement is
    // left as it is.
    if (linePlacementActive) {
        GetPlacement().Clear();
        linePlacementActive = 0;
    }
    ReleasePanelPages();
}

void CEditorView::SetStartMarker(int32_t slot, CGameObject* marker)
{
    if (slot >= 0 && slot < 16)
        Hold(startMarkers[size_t(slot)], marker);
}

void CEditorView::SetHeldObject(CGameObject* object)
{
    Hold(heldObject, object);
}

void CEditorView::SetPickedObject(CGameObject* object)
{
    Hold(pickedObject, object);
}

void CEditorView::SetPickedLinkPartner(CGameObject* object)
{
    Hold(pickedLinkPartner, object);
}

CEditorView* GetEditorView()
{
    // The cast gives null when the session has no game view or one of another class, so callers
    // must check.
    return dynamic_cast<CEditorView*>(GetSessionTables().gameView);
}

void EditorShareSides()
{
    SessionTables& session = GetSessionTables();
    uint16_t sides = 0;
    for (CPlayer* player : session.players)
        if (player)
            sides = uint16_t(sides | player->sideMask);
    // This needs the finished union, hence the second pass: with side masks 1, 2 and 4 the union
    // is 7, and the player of mask 2 shares with 5.
    for (CPlayer* player : session.players)
        if (player)
            player->ShareWith(uint16_t(sides & ~player->sideMask));
}

void EditorRefreshOwnerlessVisibility(const CWorld& world)
{
    // The end sector is rounded up so a partly covered last sector is still visited: if
    // kSectorSize were 8, a right edge of 20 would give 27 / 8 = 3, so sectors up to 2.
    for (int32_t sy = world.top / kSectorSize; sy < (world.bottom + kSectorSize - 1) / kSectorSize; ++sy)
        for (int32_t sx = world.left / kSectorSize; sx < (world.right + kSectorSize - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [](CGameObject* object) {
                if (!object->GetPlayer())
                    if (auto* onMap = dynamic_cast<CMapObject*>(object))
                        onMap->UpdateVisibility(1);
                return true;
            });
}

CWorld* EditorEditedWorld()
{
    SessionTables& session = GetSessionTables();
    return session.currentWorld ? session.currentWorld : session.worlds[0];
}
