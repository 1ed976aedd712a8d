// The editor view's answers to worlds entering and leaving the session: a map that comes in gets its sides and
// start points (player 0 at the centre when it has none), a map that goes takes its markers and sides along.
#include "editor/deposits.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/objects_page.h"
#include "editor/players_dialog.h"
#include "editor/tool_panel.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/dialog.h"
#include "world/minimap.h"
#include "world/placement.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cstdio>
#include <utility>

void CEditorView::OnWorldAdded(CWorld* world)
{
    SessionTables& session = GetSessionTables();
    if (!world || world != session.worlds[0])
        return;
    // Every start point brings its side, of the race the map keeps beside it.
    for (int32_t slot = 0; slot < 16; ++slot) {
        int32_t x = 0, y = 0;
        if (!world->GetStartPoint(slot, x, y))
            continue;
        const int32_t race = int32_t(world->descriptor.slots[size_t(slot)].word >> 2 & 3);
        CPlayer* player = CreatePlayer(slot, race ? race : 1, 0, 0, 0, "");
        if (!player)
            continue;
        // A new side sees the whole map (it has no allies yet, so only its own bits go).
        player->UncoverWorld(world, 0);
        player->UncoverWorld(world, 1);
        SetStartMarker(slot, nullptr);
        PlaceStartMarker(slot, x, y);
        world->SetPoint(slot, x - world->left, y - world->top);
    }
    resourceTotal = 0;
    for (int32_t y = world->top; y < world->bottom; ++y)
        for (int32_t x = world->left; x < world->right; ++x)
            resourceTotal += DetailGrid.Get(x, y);
    EditorShowResourceTotal(*this);
    EditorFitHeightRange(*world, 0);
    // The markers just placed count as the sides' objects: only sides without a start point could go here.
    EditorCheckStartPoints(*this, 0);

    if (!GetCurrentPlayer()) {
        int32_t x = 0, y = 0;
        for (int32_t slot = 0; slot < 16; ++slot)
            if (session.players[slot] && world->GetStartPoint(slot, x, y)) {
                SetCurrentPlayer(session.players[slot]->GetWorldPlayer(0));
                EditorCurrentPlayerSlot = slot;
                break;
            }
    }
    if (!GetCurrentPlayer()) {
        // A map without sides starts as the editor's first map does: player 0 with its start point at the centre.
        if (CPlayer* player = CreatePlayer(0, 1, 0, 0, 0, "")) {
            SetCurrentPlayer(player->GetWorldPlayer(0));
            const int32_t cx = world->left + (world->right - world->left) / 2;
            const int32_t cy = world->top + (world->bottom - world->top) / 2;
            SetStartMarker(0, nullptr);
            PlaceStartMarker(0, cx, cy);
            world->SetPoint(0, cx - world->left, cy - world->top);
            EditorCurrentPlayerSlot = 0;
        }
    }
    EditorShareSides();
    EditorRefreshOwnerlessVisibility(*world);
    CWorldPlayer* part = GetCurrentPlayer();
    WorldMapSetPlayer(part ? part->GetOwner() : nullptr);
    const uint32_t mode = EditorToolFlags & kModeBits;
    SetToolMode(0);
    SetToolMode(mode);
    if (mode == kModeObjects || mode == kModeUnits)
        EditorOnListChoice(*this, kPageObjects, 1323);
    else if (mode == kModeWrecks || mode == kModeTrees || mode == kModeStones)
        EditorOnListChoice(*this, kPageSpecial, 1323);
    for (int32_t& side : cursorMarkRect)
        side = 0;
}

void CEditorView::OnWorldRemoved(CWorld* world, int32_t keepState)
{
    CGameView::OnWorldRemoved(world, keepState);
    if (paletteEntry >= 0 && objectCategory > 0 && heldObject && IsKindOf(heldObject->GetClassId(), kKindBuilding))
        GetPlacement().Clear();
    SelectObjects(nullptr, 1);
    SetPickedObject(nullptr);
    SetCurrentPlayer(nullptr);
    SetHeldObject(nullptr);
    SetPickedLinkPartner(nullptr);
    SessionTables& session = GetSessionTables();
    for (int32_t slot = 0; slot < 16; ++slot) {
        SetStartMarker(slot, nullptr);
        if (CPlayer* player = session.players[slot])
            DestroyPlayer(player);
    }
    if (CDialog* preview = std::exchange(EditorPreviewWindow, nullptr)) {
        preview->EndDialog(-1);
        preview->Release();
    }
}
