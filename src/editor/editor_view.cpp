#include "editor/editor_view.h"

#include "editor/editor_state.h"

void CEditorView::SetUpNewMap(int32_t width, int32_t height, int32_t)
{
    mapWidth = width;
    mapHeight = height;
}

void EditorResetState()
{
    ResetEditorTerrainState();
}
