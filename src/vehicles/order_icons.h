// The icon of each order code's command button (255: none). The interface's icon set fills the table when it
// loads; until then every code reads 255.
#pragma once
#include <cstdint>

constexpr int32_t kOrderIconCodes = 341;
constexpr uint8_t kNoOrderIcon = 255;

int32_t OrderIconOf(int32_t code);
void SetOrderIcon(int32_t code, uint8_t icon);
