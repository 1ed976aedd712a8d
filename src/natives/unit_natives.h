// The unit natives of the unit script type: a unit's five conditions (hit points, ammunition, shield,
// electronics, temperature) with their maxima and their restores, the world its owner plays on, a hand-over to
// another side and a repaint in another side's colour.
#pragma once

#include <cstdint>

constexpr uint32_t kUnitNativeFirst = 982; // Repaint
constexpr uint32_t kUnitNativeLast = 999;  // GetHP
// Objects of this kind stay with their owner when a script hands them over.
constexpr uint32_t kUnitKeepsOwnerKind = 0x40101;
