/*
 * Expands a compact list of code runs into one descriptor per order code, held in ascending code
 * order so that lookups can halve the range at each step. BuildOrderDescriptors has to run before
 * the lookups mean anything: until then the table is empty and the button order reads 0 for codes
 * inside its range. FindOrderDescriptor relies on FindOrderDescriptorIndex, which repeats the
 * search used while building, so both depend on the same sorting. The button order is separate, a
 * plain array indexed directly by code.
 */
#include "vehicles/order_descriptor.h"

#include "foundation/stream.h"

#include <initializer_list>

namespace {

COrderDescriptorArray& Table()
{
    static COrderDescriptorArray table;
    return table;
}

uint16_t g_buttonOrder[kButtonOrderCodes];

// A run of codes with equal values; a cursor step of 1 makes the cursor follow the code.
struct DescriptorRun
{
    int32_t first;
    int32_t last;
    uint8_t inputMode;
    uint8_t layers;
    uint8_t argumentKind;
    int32_t cursor;
    int32_t cursorStep;
    uint8_t placementParam;
};

// Runs must not overlap, because the build inserts a descriptor for each code without looking for
// one already there. Codes in the gaps, such as 125 to 134, get no descriptor.
constexpr DescriptorRun kRuns[] = {
    {5, 6, 0, 3, 0, 0, 0, 0},       {7, 7, 2, 3, 4, 8, 0, 0},      {8, 8, 2, 3, 3, 15, 0, 0},
    {9, 9, 2, 3, 4, 15, 0, 0},      {10, 10, 1, 3, 3, 3, 0, 0},    {11, 11, 0, 3, 0, 3, 0, 0},
    {12, 12, 2, 3, 4, 14, 0, 0},    {13, 13, 1, 1, 4, 4, 0, 0},    {14, 14, 1, 3, 3, 10, 0, 0},
    {15, 15, 1, 3, 3, 11, 0, 0},    {16, 16, 2, 3, 3, 12, 0, 0},   {17, 17, 2, 3, 3, 13, 0, 0},
    {18, 20, 0, 3, 1, 0, 0, 0},     {21, 21, 0, 3, 2, 0, 0, 0},    {22, 25, 1, 3, 3, 5, 1, 0},
    {26, 27, 0, 3, 0, 0, 0, 0},     {28, 28, 0, 3, 5, 0, 0, 0},    {29, 31, 4, 1, 6, 18, 1, 0},
    {32, 32, 5, 1, 6, 21, 0, 0},    {33, 33, 8, 1, 6, 22, 0, 0},   {34, 34, 9, 1, 6, 22, 0, 0},
    {35, 35, 10, 2, 6, 23, 0, 0},   {36, 36, 11, 2, 6, 23, 0, 0},  {37, 39, 7, 3, 6, 24, 0, 0},
    {40, 40, 4, 3, 6, 24, 0, 0},    {41, 41, 1, 3, 3, 36, 0, 0},   {42, 43, 0, 3, 0, 0, 0, 0},
    {44, 46, 0, 3, 1, 0, 0, 0},     {47, 47, 0, 3, 0, 0, 0, 0},    {48, 48, 2, 3, 3, 25, 0, 0},
    {49, 49, 2, 3, 3, 26, 0, 0},    {50, 61, 0, 3, 0, 0, 0, 0},    {62, 71, 0, 3, 1, 0, 0, 0},
    {72, 81, 1, 3, 3, 37, 0, 0},    {82, 91, 2, 3, 4, 38, 0, 0},   {92, 101, 4, 3, 6, 39, 0, 0},
    {102, 111, 5, 3, 6, 40, 0, 0},  {112, 121, 7, 3, 6, 41, 0, 0}, {122, 124, 0, 3, 0, 0, 0, 0},
    {135, 154, 0, 3, 0, 0, 0, 0},   {161, 215, 0, 3, 0, 0, 0, 0},  {217, 241, 0, 3, 0, 0, 0, 0},
    {248, 248, 1, 1, 4, 16, 0, 0},  {249, 249, 6, 1, 4, 17, 0, 0}, {250, 250, 1, 1, 3, 27, 0, 0},
    {251, 251, 3, 3, 4, 28, 0, 15}, {252, 256, 0, 3, 1, 0, 0, 0},  {257, 257, 0, 3, 0, 0, 0, 0},
    {258, 258, 0, 3, 1, 0, 0, 0},   {259, 259, 0, 3, 0, 0, 0, 0},  {260, 260, 0, 3, 1, 0, 0, 0},
    {262, 267, 1, 1, 4, 29, 1, 0},  {268, 268, 1, 1, 3, 35, 0, 0}, {269, 270, 0, 3, 0, 0, 0, 0},
    {271, 271, 0, 3, 2, 0, 0, 0},   {272, 273, 0, 3, 0, 0, 0, 0},  {274, 274, 0, 3, 2, 0, 0, 0},
    {275, 277, 0, 3, 0, 0, 0, 0},   {292, 292, 0, 1, 5, 0, 0, 0},  {293, 293, 0, 1, 6, 0, 0, 0},
    {294, 294, 0, 1, 5, 0, 0, 0},
};

// Building and transporter command buttons, in the order the panels show them.
constexpr int32_t kButtonOrder[] = {258, 259, 44,  8,   248, 26,  140, 257, 260, 249, 139, 138,
                                    143, 252, 255, 256, 253, 264, 265, 267, 262, 263, 266, 269,
                                    270, 254, 271, 272, 250, 145, 251, 144, 274, 273, 275, 276};

} // namespace

void OrderDescriptorKind::WriteItem(CStream& stream, const Item& item)
{
    // These 4 + 1 + 1 + 1 bytes and the 4 + 1 below make up the 12 of kMinStreamSize. ReadItem has
    // to keep the same order.
    stream.WriteI32(item.code).WriteU8(item.inputMode).WriteU8(item.layers).WriteU8(item.argumentKind);
    stream.WriteI32(item.cursor).WriteU8(item.placementParam);
}

void OrderDescriptorKind::ReadItem(CStream& stream, Item& item)
{
    stream.ReadI32(item.code).ReadU8(item.inputMode).ReadU8(item.layers).ReadU8(item.argumentKind);
    stream.ReadI32(item.cursor).ReadU8(item.placementParam);
}

void BuildOrderDescriptors()
{
    // The reset is needed because 0 is a real position: code 258 gets 0, 259 gets 1 and 44 gets 2.
    // The index is not checked below, so listed codes must stay under kButtonOrderCodes.
    for (uint16_t& entry : g_buttonOrder)
        entry = 255;
    for (uint16_t p = 0; p < sizeof kButtonOrder / sizeof kButtonOrder[0]; ++p)
        g_buttonOrder[kButtonOrder[p]] = p;

    COrderDescriptorArray& table = Table();
    // Emptying the table first lets the build run again without doubling its entries.
    table.SetSize(0);
    for (const DescriptorRun& run : kRuns) {
        for (int32_t code = run.first; code <= run.last; ++code) {
            COrderDescriptor descriptor;
            descriptor.code = code;
            descriptor.inputMode = run.inputMode;
            descriptor.layers = run.layers;
            descriptor.argumentKind = run.argumentKind;
            // Code 31 in the run 29 to 31 gets 18 + 1 * (31 - 29) = 20. A step of 0 gives the
            // whole run one pointer.
            descriptor.cursor = run.cursor + run.cursorStep * (code - run.first);
            descriptor.placementParam = run.placementParam;
            // Finds the first entry whose code is not smaller, so the table stays sorted even if a
            // run is listed out of order.
            int32_t at = 0, end = table.GetSize();
            while (at < end) {
                const int32_t mid = (at + end) / 2;
                if (table[mid].code < code)
                    at = mid + 1;
                else
                    end = mid;
            }
            table.InsertAt(at, descriptor);
        }
    }
}

int32_t FindOrderDescriptorIndex(int32_t code)
{
    const COrderDescriptorArray& table = Table();
    int32_t at = 0, end = table.GetSize();
    while (at < end) {
        const int32_t mid = (at + end) / 2;
        if (table[mid].code < code)
            at = mid + 1;
        else
            end = mid;
    }
    // A code above the last entry leaves the position equal to the size, so the bound is tested
    // before the entry is read. Code 125 stops at the entry for 135, fails the comparison and
    // gives -1.
    return at < table.GetSize() && table[at].code == code ? at : -1;
}

const COrderDescriptor* FindOrderDescriptor(int32_t code)
{
    // The pointer leads into the table itself, so it must not be kept across a rebuild.
    const int32_t index = FindOrderDescriptorIndex(code);
    return index < 0 ? nullptr : &Table()[index];
}

const COrderDescriptorArray& OrderDescriptors()
{
    return Table();
}

uint16_t ButtonOrderOf(int32_t code)
{
    return code >= 0 && code < kButtonOrderCodes ? g_buttonOrder[code] : 255;
}
