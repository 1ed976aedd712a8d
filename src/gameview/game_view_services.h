// The game view's state that the scene, the shell and the tools read: the local player's part on its world, and
// whether the current view record shows the surface or the tunnel level. The game view keeps the player and the
// in-game interface's current view gives the layer; until then there is no current player and no current view
// record. The simulation asks for them through objects/interface_services.h, which the game view answers here.
#pragma once
#include <cstdint>

class CWorldPlayer;

// CGameView::GetCurrentPlayer: the local player's world player, or none while no game view exists.
CWorldPlayer* GetGameViewCurrentPlayer();
void SetGameViewCurrentPlayer(CWorldPlayer* player);

// The layer the current view record (GetView (-1)) shows: 0 the surface, 1 the tunnel level, -1 when
// no view record is current. While the in-game interface exists it answers from its current view; the set
// value stands only without one.
int GetCurrentViewLayer();
void SetCurrentViewLayer(int layer);

// CGameView::LookAtCell: the current view's camera moves to the cell. The cell is also kept (x, y, layer; -1 each
// before the first call); the switch of the view's layer belongs to the game view.
void LookAtCell(int32_t x, int32_t y, int32_t layer);
void GetLookAtCell(int32_t& x, int32_t& y, int32_t& layer);
