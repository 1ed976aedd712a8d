// The records a computer player keeps in its arrays, each with its saved form (u32 count, u32 growth step, then
// the items field by field). Object references are counted and travel through the object archive.
#pragma once
#include "foundation/array.h"

#include <cstdint>

class COrder;

// A construction ordered and not yet seen as a building of the side (a pending add-on has no object).
struct AIPendingConstruction
{
    AIPendingConstruction() = default;
    AIPendingConstruction(const AIPendingConstruction& other) { *this = other; }
    AIPendingConstruction& operator=(const AIPendingConstruction& other);
    ~AIPendingConstruction();

    CRefPersistentObject* object = nullptr; // the builder or the building; may be none
    int16_t x = 0;
    int16_t y = 0;
    int16_t layer = 0;
    uint32_t key = 0; // the construction's build key: kind << 16 | serial
};
struct PendingConstructionKind : RecordKind<AIPendingConstruction>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4 + 3 * 2 + 4;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CPendingConstructionArray = CArray<PendingConstructionKind>;

// A unit ordered from a factory.
struct AIProductionEntry
{
    AIProductionEntry() = default;
    AIProductionEntry(const AIProductionEntry& other) { *this = other; }
    AIProductionEntry& operator=(const AIProductionEntry& other);
    ~AIProductionEntry();

    CRefPersistentObject* factory = nullptr;
    int32_t role = 0;
    int32_t design = -1;
    int32_t zero = 0;
    CRefPersistentObject* spare = nullptr; // always none; kept for the saved form
    int32_t value = -1;                    // the build key of the building a harvester or supply unit is sent to
};
struct ProductionEntryKind : RecordKind<AIProductionEntry>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4 + 3 * 4 + 4 + 4;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CProductionEntryArray = CArray<ProductionEntryKind>;

// One entry of the build list: state 0 builds a new building, state 1 grows add-ons on an existing one.
struct AIBuildTask
{
    AIBuildTask() = default;
    AIBuildTask(const AIBuildTask& other) { *this = other; }
    AIBuildTask& operator=(const AIBuildTask& other);
    ~AIBuildTask();

    int32_t state = 0;
    int32_t kind = 0;
    uint32_t key = 0;
    CRefPersistentObject* object = nullptr; // none in practice
    int32_t x = -1;                         // -1: the base centre decides
    int32_t y = -1;
    int32_t wantedAddOns = 0;
    int32_t spare = 0;
};
struct BuildTaskKind : RecordKind<AIBuildTask>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 8 * 4;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CBuildTaskArray = CArray<BuildTaskKind>;

// A unit of a design role to be produced. Saved role first.
struct AIProductionRequest
{
    int32_t value = -1;
    int32_t role = 0;
};
struct ProductionRequestKind : PlainKind<AIProductionRequest>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 8;
    static void WriteItem(CStream& stream, const Item& item) { stream.WriteI32(item.role).WriteI32(item.value); }
    static void ReadItem(CStream& stream, Item& item) { stream.ReadI32(item.role).ReadI32(item.value); }
};
using CProductionRequestArray = CArray<ProductionRequestKind>;

// An order kept for the next think step, for its object or, with none, as a command of the side.
struct AIDeferredOrder
{
    AIDeferredOrder() = default;
    AIDeferredOrder(const AIDeferredOrder& other) { *this = other; }
    AIDeferredOrder& operator=(const AIDeferredOrder& other);
    ~AIDeferredOrder();

    CRefPersistentObject* object = nullptr;
    COrder* order = nullptr;
};
// A slot that does not hold an order after loading marks the stream as misused.
struct DeferredOrderKind : RecordKind<AIDeferredOrder>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 8;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CDeferredOrderArray = CArray<DeferredOrderKind>;

// A map point of the point lists: cells and layer, three 32-bit values.
struct AIPoint
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const AIPoint&) const = default;
};
struct PointKind : PlainKind<AIPoint>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 12;
    static void WriteItem(CStream& stream, const Item& item)
    {
        stream.WriteI32(item.x).WriteI32(item.y).WriteI32(item.z);
    }
    static void ReadItem(CStream& stream, Item& item) { stream.ReadI32(item.x).ReadI32(item.y).ReadI32(item.z); }
};
using CPointArray = CArray<PointKind>;
