/*
 * Holds the editor's shared state in plain globals and puts it back to its defaults in one call.
 * The view's tick, keys and tools read and write these values directly, so they last until
 * EditorResetState runs. That reset also empties the command queue, but leaves the random
 * generator and the undo grid as they are.
 */
#include "editor/editor_state.h"

#include "editor/editor_command_queue.h"
#include "ui/dialog.h"
#include "world/world.h"

#include <utility>

int32_t EditorAutoTexture = 0;
int32_t EditorTextureHold[8] = {1, 1, 1, 1, 1, 1, 1, 1};
uint32_t EditorToolFlags = 0;
int32_t EditorCursorOffMap = 0;
int32_t EditorSingleTileTexturing = 0;
int32_t EditorSingleplayer = 0;
int32_t EditorBrushSizeIndex = 2;
CDialog* EditorPreviewWindow = nullptr;
int32_t EditorDirtyRect[4] = {};
std::string EditorFileName;
std::string EditorLevelName;
int32_t EditorSurfaceIndex = 0;
int32_t EditorCurrentPlayerSlot = 0;
CMapGrid<uint16_t, kMapSize, kMapSize> EditorUndoGrid;

CClassicRandom& EditorRandom()
{
    static CClassicRandom random;
    return random;
}

void ResetEditorTerrainState()
{
    EditorAutoTexture = 0;
    for (int32_t& hold : EditorTextureHold)
        hold = 1;
}

void EditorResetState()
{
    EditorToolFlags = 0;
    EditorClearCommandQueue();
    EditorBrushSizeIndex = 2;
    ResetEditorTerrainState();
    EditorCursorOffMap = 0;
    EditorCurrentPlayerSlot = 0;
    EditorSingleTileTexturing = 0;
    EditorSingleplayer = 0;
    EditorSurfaceIndex = 0;
    EditorFileName.clear();
    EditorLevelName.clear();
    for (int32_t& side : EditorDirtyRect)
        side = 0;
    // The global is emptied before the reference is released, so code run by the window's end
    // cannot find it there.
    if (CDialog* preview = std::exchange(EditorPreviewWindow, nullptr))
        preview->Release();
}

void EditorCopyHeightsToUndo(const CWorld& world)
{
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x)
            EditorUndoGrid.Set(x, y, HeightGrid.Get(x, y));
}
