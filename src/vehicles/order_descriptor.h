// The table of every order code the program knows: how the interface collects an order's argument, where a
// point may be picked, which fields of the order carry the argument, and the pointer shown meanwhile. The
// same start-up step fills the button order of building commands.
#pragma once
#include "foundation/array.h"

#include <cstdint>

// Which fields of a COrder carry the argument.
enum OrderArgumentKind : uint8_t {
    OrderArgumentNone = 0,
    OrderArgumentFlag = 1,        // argument byte 0, signed (0 or 255 from the interface)
    OrderArgumentChoice = 2,      // argument byte 0, unsigned; one command button per value
    OrderArgumentObject = 3,      // the target
    OrderArgumentPoint = 4,       // bytes 0-2: cell x, cell y, layer
    OrderArgumentTypeAtPoint = 5, // bytes 0-2 a point, byte 3 a direction, typeId the type
    OrderArgumentTwoPoints = 6,   // bytes 0-2 and 3-5
};

struct COrderDescriptor
{
    int32_t code = 0;
    uint8_t inputMode = 0; // 0 at once, 1-2 pick modes, 3-11 placement tool kinds
    uint8_t layers = 3;    // 1 surface view only, 2 tunnel view only, 3 either
    uint8_t argumentKind = OrderArgumentPoint;
    int32_t cursor = 0; // pointer shape 0-41 while the player gives the argument
    uint8_t placementParam = 0;

    // Whether a point picked in the tunnel view (or on the surface) may be given.
    bool AcceptsLayer(bool tunnelView) const { return layers == 3 || layers == (tunnelView ? 2 : 1); }
};

// Descriptors in a growable array, streamed as 12 bytes each.
struct OrderDescriptorKind : PlainKind<COrderDescriptor>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 12;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using COrderDescriptorArray = CArray<OrderDescriptorKind>;

constexpr int32_t kButtonOrderCodes = 295;

// Builds the descriptor table and the button-order table. (The shortcut row of a code belongs to the keyboard
// shortcut table: ShortcutRowOf.)
void BuildOrderDescriptors();
// The descriptor of a code, or none when the code is not a known order.
const COrderDescriptor* FindOrderDescriptor(int32_t code);
// The code's position in the sorted table, or -1.
int32_t FindOrderDescriptorIndex(int32_t code);
const COrderDescriptorArray& OrderDescriptors();
// The sort key of a building or transporter command button: its position in the fixed list, 255 for others.
uint16_t ButtonOrderOf(int32_t code);
