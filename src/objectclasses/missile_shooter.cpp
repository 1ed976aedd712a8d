#include "objectclasses/missile_shooter.h"

namespace {

MissileShooterReader& Reader()
{
    static MissileShooterReader reader = nullptr;
    return reader;
}

} // namespace

void SetMissileShooterReader(MissileShooterReader reader)
{
    Reader() = reader;
}

CGameObject* GetMissileShooter(CGameObject* missile)
{
    return missile && Reader() ? Reader()(*missile) : nullptr;
}
