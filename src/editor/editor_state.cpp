#include "editor/editor_state.h"

int32_t EditorAutoTexture = 0;
int32_t EditorTextureHold[8] = {1, 1, 1, 1, 1, 1, 1, 1};

void ResetEditorTerrainState()
{
    EditorAutoTexture = 0;
    for (int32_t& hold : EditorTextureHold)
        hold = 1;
}
