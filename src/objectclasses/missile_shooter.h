// What an active object asks of the missile that hit it: the object that shot it. An installed reader (tests'
// stand-in missiles) answers instead of the missile class.
#pragma once

class CGameObject;

using MissileShooterReader = CGameObject* (*)(CGameObject& missile);
void SetMissileShooterReader(MissileShooterReader reader);
// The missile's shooter (no reference added), or none.
CGameObject* GetMissileShooter(CGameObject* missile);
