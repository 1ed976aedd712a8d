// The order natives of the unit and platoon-member script types: 81 natives that each build one order of a
// fixed code from their script arguments and have the receiving object carry it out at once. Both blocks
// hold the same functions in the same order, so a native behaves alike under either type.
#pragma once

#include "script/native_table.h"

#include <cstdint>

constexpr uint32_t kOrderNativeCount = 81;
constexpr uint32_t kUnitOrderNativeBase = 901;
constexpr uint32_t kPlatoonMemberOrderNativeBase = 1138;
// Only objects whose class id holds every bit of the active-object kind receive orders.
constexpr uint32_t kOrderReceiverMask = 0x101;

// By offset from a block's first index (0 to 80): the order code, the native's own name (what its error
// report prints), how many words follow the object (0, 1, 3 or 6) and the bound function; 0 or none beyond.
uint16_t GetOrderNativeCode(uint32_t offset);
const char* GetOrderNativeName(uint32_t offset);
uint32_t GetOrderNativeArgumentWords(uint32_t offset);
ScriptNativeFunction GetOrderNativeFunction(uint32_t offset);
