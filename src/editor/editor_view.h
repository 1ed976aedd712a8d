// The least of the map editor's view that starting the editor needs: the view itself (a game view) with its
// set-up for a new map, and the reset of the editor's globals at every game or editor start.
#pragma once
#include "gameview/game_view.h"

#include <cstdint>

class CEditorView : public CGameView
{
public:
    // Prepares the view for a new map of that size.
    void SetUpNewMap(int32_t width, int32_t height, int32_t flags);

    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
};

// The editor's globals back to their defaults.
void EditorResetState();
