/*
 * Hands a scatter piece to the installed launcher, or sets it down at the point while none is
 * installed; installing null restores that.
 */
#include "objects/effect_services.h"

#include "objects/game_object.h"

namespace {

ScatterLauncher& Launcher()
{
    static ScatterLauncher launcher = nullptr;
    return launcher;
}

} // namespace

void SetScatterLauncher(ScatterLauncher launcher)
{
    Launcher() = launcher;
}

void SpawnEffectScattered(CGameObject& piece, const CPoint3& point, const uint8_t angles[3])
{
    if (Launcher())
        Launcher()(piece, point, angles);
    else
        piece.SetPosition(point, angles, 1);
}
