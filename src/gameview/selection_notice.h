// What the objects tell the game view about the selection before the view's lists exist: that the selection
// changed on a world (a selected object changed sides). The view reads and clears the notices.
#pragma once
#include <cstdint>

class CWorld;

// CGameView::MarkSelectionChanged: the selection shown for the world must be rebuilt.
void MarkSelectionChanged(CWorld* world);
// The notices so far, and their reset.
int32_t SelectionChangeCount();
void ClearSelectionChanges();
