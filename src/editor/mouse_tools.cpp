// The terrain tools under the held left button: a press over the map starts a stroke with its button, the game
// view's input pass calls the view each frame the button is held, the tool of the current mode works on the brush
// rectangle around the cell, and the release ends the stroke.
#include "editor/deposits.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/liquid_tools.h"
#include "editor/terrain_update.h"
#include "editor/tunnel_tools.h"
#include "editor/vegetation.h"
#include "gameview/campaign_interface.h"
#include "gameview/input.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>

namespace {

constexpr uint8_t kMouseToolsLeftShiftKey = 0x2A;
constexpr int32_t kSlopeCheckDistance = 512;

void GrowDirtyRect(const CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t* d = EditorDirtyRect;
    if (d[0] >= d[2] || d[1] >= d[3]) {
        d[0] = x0, d[1] = y0, d[2] = x1, d[3] = y1;
    } else {
        d[0] = std::min(d[0], x0), d[1] = std::min(d[1], y0);
        d[2] = std::max(d[2], x1), d[3] = std::max(d[3], y1);
    }
    d[0] = std::max(d[0], world.left), d[1] = std::max(d[1], world.top);
    d[2] = std::min(d[2], world.right), d[3] = std::min(d[3], world.bottom);
}

} // namespace

int32_t CEditorView::OnDragMove(int32_t x, int32_t y, uint32_t flags)
{
    // The hover call comes without the button and without a point; a button still held after its release was
    // lost paints nothing either.
    if (!(flags & 0x01) || pressedButtons == 0)
        return 1;
    return OnMouseHeld(x, y, flags);
}

int32_t CEditorView::OnLButtonDown(int32_t x, int32_t y)
{
    // The right button held cancels the left one, as the tick has it.
    pressedButtons = (InputFlags & 0x02) ? 0 : (KeyState[kMouseToolsLeftShiftKey] & 0x80) ? 2 : 1;
    return CGameView::OnLButtonDown(x, y);
}

int32_t CEditorView::OnLButtonUp(int32_t x, int32_t y)
{
    const int32_t used = CGameView::OnLButtonUp(x, y);
    pressedButtons = 0;
    return used;
}

int32_t CEditorView::OnMouseHeld(int32_t pointX, int32_t pointY, uint32_t /*flags*/)
{
    const int32_t cellX = pointX >> 8, cellY = pointY >> 8;
    int32_t mode = 0;
    if (!(InputFlags & 0x02) && (InputFlags & 0x01))
        mode = (KeyState[kMouseToolsLeftShiftKey] & 0x80) ? 2 : 1;
    EditorCursorOffMap = 0;
    if (cellX != cursorCellX || cellY != cursorCellY)
        redrawRequest = 1;
    // Left with Shift takes a tree, stone or wreck off the cell whatever the tool.
    if (mode == 2)
        EditorRemoveVegetationAt(*this, cellX, cellY);

    const uint32_t tool = EditorToolFlags & kModeBits;
    const int32_t s = brushSize;
    const int32_t half = tool == kModeAltitudes ? (s - 1) / 2 : s / 2;
    int32_t x0 = cellX - half, y0 = cellY - half;
    int32_t x1 = x0 + s, y1 = y0 + s;

    CWorld* world = EditorEditedWorld();
    bool changed = false;
    if (world && GetViewLayer(-1) != 1) {
        if (tool == kModeTextures && !((EditorToolFlags & kToolTrash) && mode == 1)) {
            x0 = std::max(x0, world->left), y0 = std::max(y0, world->top);
            x1 = std::min(x1, world->right), y1 = std::min(y1, world->bottom);
            PaintTexture(x0, y0, x1, y1, mode);
            changed = true;
        } else if (tool == kModeLiquid) {
            const EditorRect r = EditorWaterTool(*this, *world, cellX, cellY, mode);
            x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
            changed = true;
        } else if (tool == kModeResources) {
            // Resources change no ground: the dirty rectangle is left alone.
            EditorApplyResources(*this, *world, x0, y0, x1, y1, mode);
        } else if (tool == kModeAltitudes) {
            ApplyAltitudeBrush(x0, y0, x1, y1, mode);
            slopeCheckPending += rangeFar;
            if (slopeCheckPending > kSlopeCheckDistance) {
                EditorLimitSlopes(*world, EditorDirtyRect[0], EditorDirtyRect[1], EditorDirtyRect[2],
                                  EditorDirtyRect[3], 1, kSlopeCheckDistance);
                slopeCheckPending = 0;
            }
            --x0;
            changed = true;
        } else if (tool == kModeTrees || tool == kModeStones) {
            x0 = std::max(x0, world->left), y0 = std::max(y0, world->top);
            x1 = std::min(x1, world->right), y1 = std::min(y1, world->bottom);
            if (mode & 1)
                EditorScatterVegetation(*this, *world, x0, y0, x1, y1);
            else if (mode & 2)
                EditorRemoveVegetationRect(*this, *world, x0, y0, x1, y1);
            changed = true;
        }
    }
    if (world && tool == kModeTunnels && !linePlacementActive) {
        // The held left button digs, the second button mode (left with Shift) fills.
        EditorDigTunnelRect(*this, *world, x0, y0, x1, y1, mode == 1 ? 0x2 : mode == 2 ? 0x4 : 0);
        changed = true;
    }
    if (world && changed)
        GrowDirtyRect(*world, x0 - 1, y0 - 1, x1, y1);
    buttons = mode;
    cursorCellX = cellX;
    cursorCellY = cellY;
    redrawRequest = 1;
    return 1;
}
