// What an active object asks of the missile that hit it before the missile class exists: the object that shot
// it. The missile class installs the reader; without it a missile has no shooter.
#pragma once

class CGameObject;

using MissileShooterReader = CGameObject* (*)(CGameObject& missile);
void SetMissileShooterReader(MissileShooterReader reader);
// The missile's shooter (no reference added), or none.
CGameObject* GetMissileShooter(CGameObject* missile);
