// What remains and wrecks ask of the scatter effect class (0x40401) before it exists: SpawnEffectScattered
// places a scatter piece and starts its ballistic flight. Until the class is built the piece is placed and
// registered at the point with its angles (the first step of the flight's set-up) and stays there; the class
// installs the launcher that starts the flight.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

using ScatterLauncher = void (*)(CGameObject& piece, const CPoint3& point, const uint8_t angles[3]);
void SetScatterLauncher(ScatterLauncher launcher);
void SpawnEffectScattered(CGameObject& piece, const CPoint3& point, const uint8_t angles[3]);
