// What the command list asks of the order descriptors before the vehicle code exists: the
// descriptor of an order code, with its placement byte, allowed layers and argument kind. The vehicle code
// installs the table; without it no code has a descriptor.
#pragma once
#include <cstdint>

struct COrderDescriptor
{
    uint8_t placement;     // 3 to 11 choose a placement kind, 0 to 2 none
    uint8_t allowedLayers; // 1, 2 or 3
    uint8_t argumentKind;  // 2 one integer, 3 an object, 4 a point
};

using OrderDescriptorFinder = const COrderDescriptor* (*)(int32_t code);
void SetOrderDescriptorFinder(OrderDescriptorFinder finder);
// The descriptor of an order code, or none.
const COrderDescriptor* FindOrderDescriptor(int32_t code);
