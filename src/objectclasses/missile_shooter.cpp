#include "objectclasses/missile_shooter.h"

#include "objectclasses/missile.h"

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
    if (!missile)
        return nullptr;
    if (Reader())
        return Reader()(*missile);
    const auto* real = dynamic_cast<const CMissile*>(missile);
    return real ? real->GetOwner() : nullptr;
}
