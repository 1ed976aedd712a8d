// What an active object asks of the missile that hit it: the object that shot it.
#pragma once

class CGameObject;

// The missile's shooter (no reference added), or none.
CGameObject* GetMissileShooter(CGameObject* missile);
