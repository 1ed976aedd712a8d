// Script types and descriptors: native indexes in construction order, member lists, enumeration constants
// and the teardown that breaks the references between types and descriptors.
#include "script/native_table.h"
#include "script/script_type.h"

#include <gtest/gtest.h>

namespace script_type_test {

// Both counters are bumped by destructors, so they show that an object is gone, not merely that a
// reference was dropped. They outlive a test, so the teardown test zeroes them before it creates
// anything.
int g_typesFreed = 0;
int g_descriptorsFreed = 0;

class CCountedType : public CScriptType
{
public:
    using CScriptType::CScriptType;
    ~CCountedType() override { ++g_typesFreed; }
};

class CCountedEvent : public CScriptEvent
{
public:
    using CScriptEvent::CScriptEvent;
    ~CCountedEvent() override { ++g_descriptorsFreed; }
};

uint32_t Answer(const SScriptNativeCall&)
{
    return 42;
}

class ScriptTypeTest : public testing::Test
{
protected:
    // The native table is shared by the whole process; without clearing it, indexes could go on
    // from an earlier test's natives instead of starting at 0.
    void SetUp() override { ScriptNativeTable().Clear(); }
    void TearDown() override { ScriptNativeTable().Clear(); }
};

TEST_F(ScriptTypeTest, NativesTakeTheNextIndexAndEventsLeaveTheTableAlone)
{
    auto* intType = new CScriptType(kScriptTypeInt);
    auto* first = new CScriptNative(&Answer, 1, "First", intType, {intType, intType});
    auto* event = new CScriptEvent("", intType, {intType});
    auto* method = new CScriptMethod("", intType);
    auto* second = new CScriptNative(&Answer, 0, "Second", intType, {intType});
    EXPECT_EQ(first->GetNativeIndex(), 0);
    EXPECT_EQ(second->GetNativeIndex(), 1);
    EXPECT_EQ(event->GetNativeIndex(), -1);
    EXPECT_EQ(method->GetStaticFlag(), 0);
    EXPECT_EQ(ScriptNativeTable().GetSize(), 2u);
    // The two entries reach 2 in different ways: static flag 1 with two listed arguments, and flag
    // 0 with one argument plus the object.
    EXPECT_EQ(ScriptNativeTable().Get(0)->argWords, 2) << "a static native pops its listed arguments";
    EXPECT_EQ(ScriptNativeTable().Get(1)->argWords, 2) << "and a member native the object besides";
    EXPECT_EQ(ScriptNativeTable().Find("Second"), 1);
    EXPECT_EQ(ScriptNativeTable().Find("second"), -1);

    auto* bare = new CScriptNative(&Answer, 1, "", nullptr, {intType, intType});
    EXPECT_TRUE(bare->GetArgTypes().empty()) << "no return type, no argument types";
    auto* cut = new CScriptNative(&Answer, 1, "", intType, {intType, nullptr, intType});
    EXPECT_EQ(cut->GetArgTypes().size(), 1u) << "the list ends at the first missing type";
    // The terms are the test's own reference, then return type plus arguments of the descriptors:
    // 3 for first, 2 for event, 1 for method, 2 for second, 2 for cut. The bare one adds nothing,
    // and the type behind the null in cut is not counted, which makes 11.
    EXPECT_EQ(intType->refCount, 1 + 3 + 2 + 1 + 2 + 2);

    for (CScriptNative* d :
         {first, static_cast<CScriptNative*>(event), static_cast<CScriptNative*>(method), second, bare, cut})
        d->Release();
    EXPECT_EQ(intType->refCount, 1);
    intType->Release();
}

TEST_F(ScriptTypeTest, TheTableFillsUpToTheFixedNativeCount)
{
    for (uint32_t i = 0; i < 1240; ++i)
        ASSERT_EQ(ScriptNativeTable().Add("n", 0, &Answer), static_cast<int32_t>(i));
    EXPECT_EQ(ScriptNativeTable().Add("one too many", 0, &Answer), -1);
    EXPECT_EQ(ScriptNativeTable().Get(1239)->name, "n");
    EXPECT_EQ(ScriptNativeTable().Get(1240), nullptr);
}

TEST_F(ScriptTypeTest, EnumerationConstantsAreUniqueByExactName)
{
    CScriptType type("unit", kScriptTypeObject);
    EXPECT_TRUE(type.AddEnumConstant("Red", 1));
    EXPECT_FALSE(type.AddEnumConstant("Red", 2));
    EXPECT_TRUE(type.AddEnumConstant("RED", 3));
    ASSERT_EQ(type.GetEnumConstants().size(), 2u);
    // The refused second Red must leave the first value in place.
    EXPECT_EQ(type.GetEnumConstants()[0].value, 1);
    EXPECT_EQ(type.GetValueSize(), 4);
    EXPECT_EQ(type.GetTypeNumber(), -1);
    // The element is declared first so that it outlives the array type that points to it.
    CScriptType element(kScriptTypeInt);
    CScriptType array(0x1234, &element);
    EXPECT_EQ(array.GetKind(), kScriptTypeArray);
    EXPECT_EQ(array.GetElementType(), &element);
}

TEST_F(ScriptTypeTest, TeardownFreesEveryTypeAndDescriptorOnlyTheListReaches)
{
    g_typesFreed = g_descriptorsFreed = 0;
    auto* base = new CCountedType("", kScriptTypeObject);
    auto* middle = new CCountedType("", kScriptTypeObject);
    auto* top = new CCountedType("", kScriptTypeObject);
    auto* loose = new CCountedType("", kScriptTypeObject); // reachable only through a base link
    middle->SetBaseType(loose);
    // Gives up the test's own reference, which leaves the base link of middle as the sole owner.
    loose->Release();
    top->SetBaseType(middle);
    middle->SetBaseType(base); // replaces the link to `loose`, which goes at once
    EXPECT_EQ(g_typesFreed, 1);
    loose = new CCountedType("", kScriptTypeObject);
    base->SetBaseType(loose);
    loose->Release();

    // Descriptors that name the types they belong to: cycles that only the teardown breaks.
    top->AddEvent(new CCountedEvent("", top, {middle}))->AddMethod(new CCountedEvent("", base));
    middle->AddEvent(new CCountedEvent("", top));
    base->AddNative(new CCountedEvent("", middle));
    ASSERT_EQ(top->GetEvents()->GetMembers().size(), 1u);
    // The test gives up its own references once the list has the types, so these pointers must not
    // be used after the teardown has run.
    for (CScriptType* type : {top, middle, base}) {
        AppendScriptType(type);
        type->Release();
    }
    UnregisterScriptNatives();
    EXPECT_TRUE(ScriptTypeList().empty());
    // The first loose type, base, middle, top and the second loose type, which was never put in
    // the list but hangs on base.
    EXPECT_EQ(g_typesFreed, 5);
    // Two descriptors on top, one on middle, one on base.
    EXPECT_EQ(g_descriptorsFreed, 4);
}

} // namespace
