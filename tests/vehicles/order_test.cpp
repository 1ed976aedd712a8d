/*
 * Checks how orders and move targets are saved, loaded and reference-counted, and what the order
 * descriptor and shortcut tables answer for given codes. The saving tests write objects to a
 * memory archive, switch it to reading, then compare its exact bytes or the objects read back. A
 * new object starts with one reference that belongs to the test, and each order or record pointing
 * at it adds its own, so the expected counts follow from who holds what. The descriptor tests
 * share one global table and build it first, because the lookups read from it.
 */
#include "dialogs/shortcut_table.h"
#include "fixtures/memory_archive.h"
#include "fixtures/player_fixture.h"
#include "foundation/class_registry.h"
#include "objects/game_object.h"
#include "vehicles/move_target.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace order_test {

// A target with nothing but the counted base in its saved form.
class CPlainTarget : public CGameObject
{
public:
    static constexpr uint32_t kClassId = 0x7E100000;
    uint32_t GetClassId() const override { return kClassId; }
    // Calls the counted base directly, which keeps the object's own data at the 8 bytes that the
    // size sum in the shared target test relies on.
    bool Load(CStream& stream) override { return CRefPersistentObject::Load(stream); }
    bool Save(CStream& stream) override { return CRefPersistentObject::Save(stream); }
};
// Lets the archive create a CPlainTarget when it meets this id; the tests that load a target
// depend on it.
REGISTER_CLASS(CPlainTarget, CPlainTarget::kClassId);

class Orders : public SessionTest
{
};

// Low byte first, as the archive writes it: 0x8004 becomes 04 80 00 00. The casts keep just the
// lowest byte of each shifted value.
std::vector<uint8_t> Le32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each call uses a new archive, so object numbering starts over and equal objects can give equal
// bytes. The bytes are copied out because the archive ends with the call.
std::vector<uint8_t> Saved(CStreamable* object)
{
    MemoryArchive archive;
    archive.Writer().WriteObject(object);
    archive.Reader();
    return std::vector<uint8_t>(archive.Bytes(), archive.Bytes() + archive.Size());
}

// The caller owns the returned reference and must release it. The state is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value; callers test for null
// themselves.
template <class T> T* Loaded(const std::vector<uint8_t>& bytes)
{
    MemoryArchive archive;
    archive.Writer().Write(bytes.data(), int32_t(bytes.size()));
    CArchive& in = archive.Reader();
    T* back = nullptr;
    in.ReadObjectAs(back);
    EXPECT_EQ(in.GetState(), kStreamOk);
    return back;
}

TEST_F(Orders, GoldenBytesOfTheDefaultOrderAndOfTheScriptOrder)
{
    COrder* plain = new COrder;
    // The code 2 takes two bytes and the six arguments one byte each. The type ids of -1 do not
    // appear as FF bytes: they are written as zero words and come back as -1.
    const std::vector<uint8_t> plainBytes =
        Cat({Le32(1), Le32(0x8004), Le32(0), Le32(1), {2, 0}, {0, 0, 0, 0, 0, 0}, Le32(0), Le32(0), Le32(0), Le32(0)});
    EXPECT_EQ(Saved(plain), plainBytes);
    EXPECT_EQ(Saved(plain), plainBytes) << "saving twice gives the same bytes";
    COrder* back = Loaded<COrder>(plainBytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->code, 2);
    EXPECT_EQ(back->typeId, -1);
    EXPECT_EQ(back->secondTypeId, -1);
    EXPECT_EQ(back->GetTarget(), nullptr);
    EXPECT_EQ(Saved(back), plainBytes);
    back->Release();
    plain->Release();

    COrder* script = COrder::COrderWithCode(COrder::kCodeSetScript);
    uint8_t block[16];
    // Sixteen different bytes, 0x10 to 0x1F, so that a byte landing in the wrong place shows up.
    for (int i = 0; i < 16; ++i)
        block[i] = uint8_t(0x10 + i);
    script->SetArgumentBlock(block);
    script->secondTypeId = TypeIdOf("Tank"); // not part of this code's form
    // The code is 0x0123, low byte first. For this code the raw 16-byte block stands where the
    // plain order has its arguments, value and types; the target word still follows.
    const std::vector<uint8_t> scriptBytes =
        Cat({Le32(1), Le32(0x8004), Le32(0), Le32(1), {0x23, 0x01}, std::vector<uint8_t>(block, block + 16), Le32(0)});
    EXPECT_EQ(Saved(script), scriptBytes);
    back = Loaded<COrder>(scriptBytes);
    ASSERT_NE(back, nullptr);
    uint8_t again[16];
    back->GetArgumentBlock(again);
    EXPECT_EQ(std::memcmp(again, block, 16), 0);
    // The block shares storage with the ordinary fields: bytes 8 to 11 (18 19 1A 1B) read as the
    // value 0x1B1A1918, and bytes 12 to 15 as the type id. That id is raw script data here and is
    // not looked up as a type.
    EXPECT_EQ(back->value, 0x1B1A1918);
    EXPECT_EQ(back->typeId, 0x1F1E1D1C);
    // The Tank id set above was never written, so the loaded order keeps the default.
    EXPECT_EQ(back->secondTypeId, -1);
    EXPECT_EQ(Saved(back), scriptBytes);
    back->Release();
    script->Release();
}

TEST_F(Orders, TypeNamesTravelAndUnknownTypesComeBackAsNone)
{
    COrder* order = COrder::COrderWithCode(28);
    order->args[0] = 7;
    order->args[3] = 64;
    order->typeId = TypeIdOf("Cannon");
    order->secondTypeId = 0x7FFF0003; // no such type
    const std::vector<uint8_t> bytes = Saved(order);
    COrder* back = Loaded<COrder>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->args[0], 7);
    EXPECT_EQ(back->args[3], 64);
    EXPECT_EQ(back->typeId, TypeIdOf("Cannon"));
    EXPECT_EQ(back->secondTypeId, -1);
    // The loaded order now holds -1 where the first held an unknown id, yet the bytes agree: both
    // are saved the same way.
    EXPECT_EQ(Saved(back), bytes);
    back->Release();
    order->Release();
}

TEST_F(Orders, ASharedTargetIsSavedOnceAndLoadsShared)
{
    auto* target = new CPlainTarget;
    COrder* first = COrder::COrderWithCode(8);
    COrder* second = COrder::COrderWithCode(14);
    first->SetTarget(target);
    second->SetTarget(target);
    // One reference from the test's new and one from each order.
    EXPECT_EQ(target->refCount, 3);

    MemoryArchive archive;
    CArchive& out = archive.Writer();
    // Both orders must go into the same archive, since an object is recognised as already written
    // only within one archive.
    out.WriteObject(first).WriteObject(second);
    // Sums to 52: 36 bytes for the order up to its target, then 16 for the target in full. The
    // second order needs 36 + 4 = 40, as its target is only a 4-byte id, making 92 in all.
    const int32_t onceSize = 8 + 8 + 2 + 6 + 4 + 4 + 4 + (4 + 4 + 8);
    CArchive& in = archive.Reader();
    EXPECT_EQ(archive.Size(), onceSize + (8 + 8 + 2 + 6 + 4 + 4 + 4 + 4)) << "the second order names the target by id";
    COrder* a = nullptr;
    COrder* b = nullptr;
    in.ReadObjectAs(a).ReadObjectAs(b);
    ASSERT_EQ(in.GetState(), kStreamOk);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->GetTarget(), nullptr);
    EXPECT_EQ(a->GetTarget(), b->GetTarget());
    EXPECT_NE(a->GetTarget(), target);
    CGameObject* loadedTarget = a->GetTarget();
    EXPECT_EQ(loadedTarget->refCount, 2) << "each order's own reference; the saved count (the test's too) is not taken";
    a->Release();
    b->Release();

    // A copy keeps the target alive after the first order goes.
    auto* copy = new COrder(*first);
    // The copy raised the target's count to 4. Releasing the two orders brings it to 2: the test's
    // reference and the copy's.
    first->Release();
    second->Release();
    EXPECT_EQ(copy->GetTarget(), target);
    EXPECT_EQ(target->refCount, 2);
    copy->Release();
    EXPECT_EQ(target->refCount, 1);
    target->Release();
}

TEST_F(Orders, OrdersComeFromTheirPool)
{
    CBlockPool& pool = COrder::GetPool();
    // Other orders may be alive already, so the test measures the change and not the total.
    const uint16_t before = pool.GetBlocksInUse();
    std::vector<COrder*> orders;
    for (int i = 0; i < 600; ++i)
        orders.push_back(COrder::COrderWithCode(uint16_t(i)));
    // The cast keeps the difference right if the 16-bit count wraps: from 65000 to 64 is still
    // 600.
    EXPECT_EQ(uint16_t(pool.GetBlocksInUse() - before), 600);
    EXPECT_TRUE(pool.HoldsBlock(orders.back()));
    EXPECT_EQ(orders[5]->typeId, -1);
    EXPECT_EQ(orders[5]->args[5], 0);
    for (COrder* order : orders)
        order->Release();
    EXPECT_EQ(pool.GetBlocksInUse(), before);
}

TEST_F(Orders, MoveTargetsCopyTheirPointsAndHoldTheirReferences)
{
    auto* object = new CPlainTarget;
    COrder* order = COrder::COrderWithCode(7);
    CMoveTarget record;
    record.kind = CMoveTarget::kKindPoint;
    record.mode = 2;
    record.SetOrder(order);
    record.SetTargetObject(object);
    record.params[5] = 10;
    // Empty, but with a growth step of 6. The step is part of the saved form, so a copy that lost
    // it would save different bytes.
    record.points.SetSize(0, 6);
    for (uint16_t i = 0; i < 3; ++i)
        record.points.Add(CPoint3{uint16_t(i), uint16_t(i + 1), 0});
    record.targetPoint = CPoint3{4, 5, 1};
    record.corners[2] = CPoint3{9, 9, 9};

    CMoveTarget copy(record);
    ASSERT_EQ(copy.points.GetSize(), 3);
    EXPECT_EQ(copy.points.GetGrowBy(), 6) << "the step is saved with the points";
    {
        // Two separate archives, so that object ids are handed out alike in both and the bytes can
        // be compared.
        MemoryArchive original, copied;
        EXPECT_TRUE(record.Save(original.Writer()));
        EXPECT_TRUE(copy.Save(copied.Writer()));
        original.Reader();
        copied.Reader();
        EXPECT_EQ(std::vector<uint8_t>(copied.Bytes(), copied.Bytes() + copied.Size()),
                  std::vector<uint8_t>(original.Bytes(), original.Bytes() + original.Size()))
            << "a copy saves the same bytes as the original";
    }
    copy.points.GetAt(1)->x = 77;
    EXPECT_EQ(record.points[1].x, 1) << "the copy's points are its own";
    EXPECT_EQ(copy.GetOrder(), order);
    // The test, the record and the copy hold one reference each; the same goes for the target
    // object.
    EXPECT_EQ(order->refCount, 3);
    EXPECT_EQ(object->refCount, 3);

    MemoryArchive archive;
    EXPECT_TRUE(record.Save(archive.Writer()));
    CArchive& in = archive.Reader();
    // These bytes were written while the order and the object each had a count of 3, which matters
    // for the comparison at the end.
    std::vector<uint8_t> saved(archive.Bytes(), archive.Bytes() + archive.Size());

    // Loading into a record that held an order releases it first.
    COrder* held = COrder::COrderWithCode(5);
    CMoveTarget loaded;
    loaded.SetOrder(held);
    EXPECT_EQ(held->refCount, 2);
    EXPECT_TRUE(loaded.Load(in));
    EXPECT_EQ(held->refCount, 1);
    held->Release();
    EXPECT_EQ(loaded.kind, CMoveTarget::kKindPoint);
    EXPECT_EQ(loaded.params[5], 10);
    ASSERT_EQ(loaded.points.GetSize(), 3);
    EXPECT_EQ(loaded.points[2].y, 3);
    EXPECT_EQ(loaded.targetPoint, (CPoint3{4, 5, 1}));
    EXPECT_EQ(loaded.corners[2], (CPoint3{9, 9, 9}));
    ASSERT_NE(loaded.GetOrder(), nullptr);
    EXPECT_EQ(loaded.GetOrder()->code, 7);
    ASSERT_NE(loaded.GetTargetObject(), nullptr);

    // The saved counts are the holders': with as many on the loaded objects as the originals had, the loaded
    // record saves the original's bytes.
    const int32_t orderCount = loaded.GetOrder()->refCount, targetCount = loaded.GetTargetObject()->refCount;
    // Raises the count from 1 to 3 for the save alone, to match the count in the bytes kept
    // earlier.
    loaded.GetOrder()->refCount = order->refCount;
    loaded.GetTargetObject()->refCount = object->refCount;
    MemoryArchive again;
    EXPECT_TRUE(loaded.Save(again.Writer()));
    again.Reader();
    // The true counts must be back before the loaded record goes: at 3, its single release would
    // leave both objects alive.
    loaded.GetOrder()->refCount = orderCount;
    loaded.GetTargetObject()->refCount = targetCount;
    EXPECT_EQ(std::vector<uint8_t>(again.Bytes(), again.Bytes() + again.Size()), saved);

    // The loaded record holds what the load made by its own references alone (the saved counts are not taken):
    // it lets them go when it goes.
    EXPECT_EQ(loaded.GetTargetObject()->refCount, 1);
    EXPECT_EQ(loaded.GetOrder()->refCount, 1);

    order->Release();
    object->Release();
}

TEST(OrderDescriptors, ExactlyTheListedCodesHaveDescriptors)
{
    BuildOrderDescriptors();
    // Together with the ranges below, 43 codes have no descriptor. Codes 0 to 294 are 295 in
    // number, which leaves the 252 expected at the end.
    std::set<int32_t> missing = {0, 1, 2, 3, 4, 216, 261};
    for (int32_t c = 125; c <= 134; ++c)
        missing.insert(c);
    for (int32_t c = 155; c <= 160; ++c)
        missing.insert(c);
    for (int32_t c = 242; c <= 247; ++c)
        missing.insert(c);
    for (int32_t c = 278; c <= 291; ++c)
        missing.insert(c);
    int32_t found = 0;
    // Runs past both ends of the table, so negative codes and codes above 294 must also give null.
    for (int32_t code = -5; code <= 400; ++code) {
        const COrderDescriptor* descriptor = FindOrderDescriptor(code);
        const bool expected = code >= 0 && code <= 294 && !missing.count(code);
        EXPECT_EQ(descriptor != nullptr, expected) << code;
        if (descriptor) {
            EXPECT_EQ(descriptor->code, code);
            // The running count doubles as the expected index: code 5 is the first with a
            // descriptor and sits at 0, code 6 at 1, and so on. A row out of order breaks the
            // match.
            EXPECT_EQ(FindOrderDescriptorIndex(code), found) << "the table is sorted";
            ++found;
            EXPECT_EQ(descriptor->placementParam != 0, code == 251) << code;
            EXPECT_EQ(descriptor->layers == 2, code == 35 || code == 36) << code;
        } else {
            EXPECT_EQ(FindOrderDescriptorIndex(code), -1);
        }
    }
    EXPECT_EQ(found, 252);
    EXPECT_EQ(OrderDescriptors().GetSize(), 252);
    BuildOrderDescriptors();
    EXPECT_EQ(OrderDescriptors().GetSize(), 252) << "building again starts from an empty table";
}

TEST(OrderDescriptors, RowsOfTheTable)
{
    BuildOrderDescriptors();
    struct Case
    {
        // The rows below fill these in this order: {251, 3, 3, 4, 28, 15} means input mode 3,
        // layers 3, argument kind 4, cursor 28 and placement parameter 15.
        int32_t code, inputMode, layers, argumentKind, cursor, placementParam;
    };
    const Case cases[] = {
        {5, 0, 3, 0, 0, 0},    {7, 2, 3, 4, 8, 0},     {11, 0, 3, 0, 3, 0},  {13, 1, 1, 4, 4, 0},
        {21, 0, 3, 2, 0, 0},   {22, 1, 3, 3, 5, 0},    {25, 1, 3, 3, 8, 0},  {28, 0, 3, 5, 0, 0},
        {29, 4, 1, 6, 18, 0},  {31, 4, 1, 6, 20, 0},   {34, 9, 1, 6, 22, 0}, {36, 11, 2, 6, 23, 0},
        {40, 4, 3, 6, 24, 0},  {41, 1, 3, 3, 36, 0},   {49, 2, 3, 3, 26, 0}, {71, 0, 3, 1, 0, 0},
        {72, 1, 3, 3, 37, 0},  {121, 7, 3, 6, 41, 0},  {241, 0, 3, 0, 0, 0}, {248, 1, 1, 4, 16, 0},
        {249, 6, 1, 4, 17, 0}, {251, 3, 3, 4, 28, 15}, {260, 0, 3, 1, 0, 0}, {262, 1, 1, 4, 29, 0},
        {267, 1, 1, 4, 34, 0}, {268, 1, 1, 3, 35, 0},  {274, 0, 3, 2, 0, 0}, {277, 0, 3, 0, 0, 0},
        {292, 0, 1, 5, 0, 0},  {293, 0, 1, 6, 0, 0},   {294, 0, 1, 5, 0, 0},
    };
    for (const Case& c : cases) {
        const COrderDescriptor* d = FindOrderDescriptor(c.code);
        // Stops the test at a missing row, because the checks after it read through the pointer.
        ASSERT_NE(d, nullptr) << c.code;
        EXPECT_EQ(d->inputMode, c.inputMode) << c.code;
        EXPECT_EQ(d->layers, c.layers) << c.code;
        EXPECT_EQ(d->argumentKind, c.argumentKind) << c.code;
        EXPECT_EQ(d->cursor, c.cursor) << c.code;
        EXPECT_EQ(d->placementParam, c.placementParam) << c.code;
    }
    const COrderDescriptor defaults;
    EXPECT_EQ(defaults.argumentKind, OrderArgumentPoint);
    EXPECT_EQ(defaults.layers, 3);

    // The layer check of a picked point.
    EXPECT_TRUE(FindOrderDescriptor(13)->AcceptsLayer(false));
    EXPECT_FALSE(FindOrderDescriptor(13)->AcceptsLayer(true));
    EXPECT_TRUE(FindOrderDescriptor(35)->AcceptsLayer(true));
    EXPECT_FALSE(FindOrderDescriptor(35)->AcceptsLayer(false));
    COrderDescriptor odd;
    // The layers value works as a set of allowed layers: 1 (code 13) accepts only false, 2 (code
    // 35) only true, and 0 neither.
    odd.layers = 0;
    EXPECT_FALSE(odd.AcceptsLayer(false));
    EXPECT_FALSE(odd.AcceptsLayer(true));
}

TEST(OrderDescriptors, ButtonOrderAndShortcutRows)
{
    BuildOrderDescriptors();
    EXPECT_EQ(ButtonOrderOf(258), 0);
    EXPECT_EQ(ButtonOrderOf(8), 3);
    EXPECT_EQ(ButtonOrderOf(276), 35);
    // 255 is the answer for a code without a place in the button order. Code 7 gets it although it
    // has a descriptor, just like -1 and 295, which lie outside the table.
    EXPECT_EQ(ButtonOrderOf(7), 255);
    EXPECT_EQ(ButtonOrderOf(-1), 255);
    EXPECT_EQ(ButtonOrderOf(295), 255);
    // Rows of the keyboard shortcut table, found by their command codes.
    const struct
    {
        // Shortcut rows do not depend on descriptors: 125 and 336 have a row but no descriptor,
        // while 7 has a descriptor but no row and gives -1.
        int32_t code;
        int32_t row;
    } cases[] = {
        {125, 0},   {137, 12}, {143, 17}, {196, 66},  {197, 65},  {122, 79},  {8, 87},
        {5, 90},    {27, 92},  {277, 95}, {124, 105}, {241, 142}, {336, 143}, {313, 153},
        {316, 169}, {7, -1},   {142, -1}, {242, -1},  {300, -1},  {-1, -1},   {341, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutRowOf(c.code), c.row) << "code " << c.code;
}

TEST(OrderDescriptors, TheTableHasTheArrayStreamForm)
{
    BuildOrderDescriptors();
    MemoryArchive archive;
    COrderDescriptorArray& table = const_cast<COrderDescriptorArray&>(OrderDescriptors());
    EXPECT_TRUE(table.Save(archive.Writer()));
    CArchive& in = archive.Reader();
    // An 8-byte head and 12 bytes for each row, 3032 in all.
    EXPECT_EQ(archive.Size(), 8 + 12 * 252);
    // Code 251 is at index 223, since 28 lower codes are absent, so its row starts at byte 8 + 12
    // * 223 = 2684.
    const uint8_t* b = archive.Bytes() + 8 + 12 * FindOrderDescriptorIndex(251);
    // Four bytes of code, low byte first, then input mode 3, layers 3, argument kind 4 and cursor
    // 28; the placement parameter 15 is the last byte.
    const uint8_t row251[12] = {251, 0, 0, 0, 3, 3, 4, 28, 0, 0, 0, 15};
    EXPECT_EQ(std::memcmp(b, row251, 12), 0);
    COrderDescriptorArray back;
    EXPECT_TRUE(back.Load(in));
    ASSERT_EQ(back.GetSize(), 252);
    // Here 251 is an index and not a code: the last of the 252 rows, which holds the highest code.
    EXPECT_EQ(back[251].code, 294);
}

} // namespace
