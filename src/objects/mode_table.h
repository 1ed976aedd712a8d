// What a left click on a target does and which pointer it shows: the 42 action kinds with their orders,
// pointer images and merge priorities, and the per-selection table that gives each of the 51 target
// categories its action kind. Every selected object fills a table of its own (the objects' FillModeTable); the
// game view merges them, the kind of higher priority winning, and gives the click's order and pointer.
#pragma once
#include <cstdint>

class CStream;

// One action kind: the order a click on a cell gives, the order a click on an object gives (2 none, 52 the
// view's pending order), the pointer image and the merge priority.
struct ClickAction
{
    uint16_t cellOrder;
    uint16_t objectOrder;
    int32_t cursorImage;
    int32_t priority;
};

constexpr int32_t kActionKindCount = 42;
constexpr int32_t kNoOrderCode = 2;
constexpr int32_t kPendingOrderCode = 52;
extern const ClickAction ClickActionTable[kActionKindCount];

// Whether a kind may index ClickActionTable: kinds come from saved games and from every object class.
inline bool IsValidActionKind(int32_t kind)
{
    return kind >= 0 && kind < kActionKindCount;
}
// The row of a kind; a kind outside the table reads as the forbidden kind 1.
const ClickAction& GetClickAction(int32_t kind);

class CModeTable
{
public:
    // Target categories 0 to 50; the vehicle classes also write entry 51, so one more word is kept (never
    // looked up, never saved).
    static constexpr int32_t kCategories = 51;
    static constexpr int32_t kEntries = 52;

    // The normal defaults: cells the plain pointer, entries 6 to 44 select, the rest the plain pointer.
    CModeTable();
    uint32_t GetClassId() const { return 0; }

    // A non-empty own selection starts from these: cells forbidden, 6 to 44 select, flying service units the
    // plain pointer, passive objects forbidden.
    void SetObjectFillDefaults();
    void SetNormalDefaults();
    void Fill(int32_t kind);
    // Per entry, the other's kind when its priority is higher (equal priorities keep the own kind).
    void Merge(const CModeTable& other);

    // The 51 categories as 4-byte little-endian words. A kind read that is not one of the 42 becomes the plain
    // pointer and marks the stream damaged (state 2).
    bool Load(CStream& stream);
    bool Save(CStream& stream) const;

    int32_t Get(int32_t entry) const { return entry >= 0 && entry < kEntries ? shapes[entry] : 0; }
    // Entries outside the table are ignored.
    void Set(int32_t entry, int32_t shape)
    {
        if (entry >= 0 && entry < kEntries)
            shapes[entry] = shape;
    }
    // The unit classes count their entries from 1: their entry 1 is category 0, the plain ground.
    void SetCounted(int32_t number, int32_t shape) { Set(number - 1, shape); }

    int32_t shapes[kEntries] = {};
};
