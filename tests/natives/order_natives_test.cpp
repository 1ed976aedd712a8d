// The order natives: each builds one order of its code from the script's words, hands it to the receiver at
// once and drops its own reference. Units here run fake scripts that record the event each order reaches.
#include "fixtures/active_fixture.h"
#include "fixtures/script_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "natives/order_natives.h"
#include "objects/par_database.h"
#include "script/native_list.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace order_natives_test {

// Overrides the class id and nothing else, so an order handed to it takes CScriptedActive's own
// path into the script given to SetScript. That path is what the tests watch.
class CDrivenUnit : public CScriptedActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

// Joins the real order natives to a fake script. A test calls a native through Call, the unit
// passes the order to the module's handler, and scripts->calls keeps the event number and the
// words that arrived. The test then compares that record with the order the unit kept.
class OrderNatives : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        BuildOrderDescriptors();
        // Cleared before registration, so the entries looked up later come from this registration
        // alone.
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        scripts = new FakeUnitScripts();
        FakeScriptProgram program;
        // One handler serves every number from 5 to 124. It captures the fixture rather than a
        // value, so `answer` is read when the event runs and a test may change it between two
        // calls.
        for (uint32_t n = 5; n <= 124; ++n)
            program.events[n] = [this](CGameObject*, const std::vector<uint32_t>&) { return answer; };
        module = scripts->AddModule(1, program);
    }
    void TearDown() override
    {
        // The units go first, while the module they were given and the base fixture still stand.
        // This drops the reference each unit was created with.
        for (CScriptedActive* unit : units)
            unit->Release();
        units.clear();
        delete scripts;
        UnmountScriptFiles();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }

    // Makes a unit of the first side that runs the fake module. The fixture keeps the creating
    // reference and drops it in TearDown, so a test must not release the result. The count starts
    // at 1, which the reference checks below build on.
    CDrivenUnit* Unit()
    {
        auto* unit = new CDrivenUnit();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId("Scout")));
        unit->SetPlayer(firstPart);
        unit->SetScript(module);
        units.push_back(unit);
        return unit;
    }
    static uint32_t Handle(CGameObject* object) { return ScriptHandles().FromObject(object); }

    // Calls native `index` as a script would: the object's word, then the arguments.
    static void Call(uint32_t index, uint32_t object, const std::vector<int32_t>& args = {})
    {
        // The braces make a vector of one element holding the object's word. Parentheses would
        // take the handle as a length.
        std::vector<uint32_t> words{object};
        for (int32_t a : args)
            words.push_back(uint32_t(a));
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        // Ends this helper before a null entry is read. A failed ASSERT here leaves only Call; the
        // test that called it runs on.
        ASSERT_TRUE(entry && entry->function);
        // argWords counts the receiver as well: CommandMove takes three coordinates, so its entry
        // must ask for 4 words.
        ASSERT_EQ(entry->argWords, words.size()) << entry->name;
        // Each order native answers 0, even when it finds no receiver, so a failure shows only on
        // the console. The words are lent for the length of the call.
        EXPECT_EQ(entry->function(SScriptNativeCall{ScriptCpu(), index, words.data(), uint32_t(words.size())}), 0u);
    }
    // Searches the names for the position k and adds it to the base. Both blocks share one layout,
    // so the same k serves either base. An unknown name records a failure and yields 0 without
    // stopping the test.
    static uint32_t Index(const char* name, uint32_t base = kUnitOrderNativeBase)
    {
        for (uint32_t k = 0; k < kOrderNativeCount; ++k)
            if (std::string(GetOrderNativeName(k)) == name)
                return base + k;
        ADD_FAILURE() << name;
        return 0;
    }
    // Returns a copy, so the caller may clear the record afterwards. With no call recorded it
    // gives number 0, which no handler has; this tells silence from an event without words, such
    // as CommandStop's.
    std::vector<uint32_t> LastCall(uint32_t& number) const
    {
        if (scripts->calls.empty()) {
            number = 0;
            return {};
        }
        number = scripts->calls.back().number;
        return scripts->calls.back().args;
    }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CScriptedActive*> units;
    // What each handler returns to the unit: with 1 the unit keeps the order as its current one,
    // with 0 it lets the order go.
    uint32_t answer = 1;
};

// Eight upper-case digits padded with zeros, as the error line prints an object: 12345 becomes
// 00003039.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Translates a native's word count into the argument kind its descriptor must carry. CommandStop
// (0 words) gives 0, CommandAttack (1) gives 3, CommandMove (3) gives 4 and CommandUserArea0 (6)
// gives 6. Any other count also falls to 6.
int32_t KindOfShape(uint32_t words)
{
    switch (words) {
    case 0:
        return 0;
    case 1:
        return 3;
    case 3:
        return 4;
    default:
        return 6;
    }
}

TEST_F(OrderNatives, BothBlocksBindTheSameFunctionUnderTheTablesNames)
{
    for (uint32_t k = 0; k < kOrderNativeCount; ++k) {
        const SScriptNativeEntry* unit = ScriptNativeTable().Get(kUnitOrderNativeBase + k);
        const SScriptNativeEntry* member = ScriptNativeTable().Get(kPlatoonMemberOrderNativeBase + k);
        // Stops before the lines below read through a missing entry.
        ASSERT_TRUE(unit && member);
        EXPECT_EQ(unit->name, GetOrderNativeName(k)) << k;
        EXPECT_EQ(member->name, GetOrderNativeName(k)) << k;
        EXPECT_EQ(unit->function, GetOrderNativeFunction(k)) << k;
        EXPECT_EQ(member->function, unit->function) << k;
        EXPECT_EQ(unit->argWords, 1 + GetOrderNativeArgumentWords(k)) << k;
        // Each native fills its order as its code's argument kind asks.
        const COrderDescriptor* descriptor = FindOrderDescriptor(GetOrderNativeCode(k));
        ASSERT_NE(descriptor, nullptr) << GetOrderNativeName(k);
        EXPECT_EQ(descriptor->argumentKind, KindOfShape(GetOrderNativeArgumentWords(k))) << GetOrderNativeName(k);
    }
    // Fixed indexes, unlike the loop's base + k, so moving both bases together would still fail
    // here. Each pair checked lies 237 apart: 981 and 1218, 901 and 1138, 940 and 1177.
    EXPECT_EQ(ScriptNativeTable().Get(981)->function, ScriptNativeTable().Get(1218)->function);
    EXPECT_EQ(ScriptNativeTable().Get(981)->name, "CommandStop");
    EXPECT_EQ(ScriptNativeTable().Get(901)->name, "CommandUserArea9");
    EXPECT_EQ(ScriptNativeTable().Get(1138)->name, "CommandUserArea9");
    EXPECT_EQ(ScriptNativeTable().Get(940)->name, "CommandUserPoint0");
    EXPECT_EQ(ScriptNativeTable().Get(1177)->name, "CommandUserPoint0");
    // The type-support natives are the runtime's counted-object ones.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ScriptNativeTable().Get(1000 + i)->function, ScriptNativeTable().Get(11 + i)->function) << i;
        EXPECT_EQ(ScriptNativeTable().Get(1219 + i)->function, ScriptNativeTable().Get(11 + i)->function) << i;
    }
}

TEST_F(OrderNatives, EveryNativeReachesTheEventOfItsCodeWithItsWords)
{
    // One unit takes the orders of both blocks in turn. It keeps each, as `answer` is 1, and each
    // new order replaces the last without being ended first.
    CDrivenUnit* unit = Unit();
    CDrivenUnit* target = Unit();
    for (uint32_t base : {kUnitOrderNativeBase, kPlatoonMemberOrderNativeBase}) {
        for (uint32_t k = 0; k < kOrderNativeCount; ++k) {
            const uint32_t words = GetOrderNativeArgumentWords(k);
            std::vector<int32_t> args;
            std::vector<uint32_t> expected;
            // A single word is an object handle, so it must name a live target to come back
            // unchanged. The other shapes carry plain numbers.
            if (words == 1) {
                args.push_back(int32_t(Handle(target)));
                expected.push_back(Handle(target));
            } else {
                for (uint32_t i = 0; i < words; ++i) {
                    // Distinct numbers in each place show up swapped words: six words at k = 5 are
                    // 5, 15, 25, 35, 45 and 55. The same numbers are expected back uncut, which
                    // holds only while k + 10 * i stays below 256.
                    args.push_back(int32_t(k + 10 * i));
                    expected.push_back(k + 10 * i);
                }
            }
            // Without this, a native that reached no event would be judged by the call of the one
            // before it.
            scripts->calls.clear();
            Call(base + k, Handle(unit), args);
            uint32_t number = 0;
            EXPECT_EQ(LastCall(number), expected) << GetOrderNativeName(k);
            EXPECT_EQ(number, GetOrderNativeCode(k)) << GetOrderNativeName(k);
            ASSERT_NE(unit->GetCurrentOrder(), nullptr) << GetOrderNativeName(k);
            EXPECT_EQ(unit->GetCurrentOrder()->code, GetOrderNativeCode(k));
            EXPECT_EQ(unit->GetCurrentOrder()->refCount, 1) << "the receiver's reference only";
            // The native's words go to the arguments or the target, so these two fields must still
            // read 0 and -1.
            EXPECT_EQ(unit->GetCurrentOrder()->value, 0);
            EXPECT_EQ(unit->GetCurrentOrder()->typeId, -1);
        }
    }
}

TEST_F(OrderNatives, CoordinatesKeepTheirLowEightBitsAndCodesFollowTheFamilies)
{
    CDrivenUnit* unit = Unit();
    // `args` is what the script passes, `words` what must come out both in the event and in the
    // order.
    struct Case
    {
        const char* name;
        std::vector<int32_t> args;
        uint16_t code;
        std::vector<uint32_t> words;
    };
    // Each coordinate is taken modulo 256: 300 gives 44, -1 gives 255, 257 gives 1, -2 gives 254
    // and 0x12345678 gives 0x78. Within a family the code grows with the digit in the name, so
    // CommandUserArea0 is 112 and CommandUserArea9 is 112 + 9 = 121.
    const Case cases[] = {
        {"CommandMove", {300, -1, 2}, 7, {44, 255, 2}},
        {"CommandMove", {256, 511, -256}, 7, {0, 255, 0}},
        {"CommandUserLine3", {10, 20, 0, 30, 40, 0}, 95, {10, 20, 0, 30, 40, 0}},
        {"CommandUserArea0", {1, 2, 3, 4, 5, 6}, 112, {1, 2, 3, 4, 5, 6}},
        {"CommandUserArea9", {1, 2, 3, 4, 5, 6}, 121, {1, 2, 3, 4, 5, 6}},
        {"CommandUserDoubleLine0", {-2, 0, 1, 257, 0, 1}, 102, {254, 0, 1, 1, 0, 1}},
        {"CommandUserNoParam9", {}, 61, {}},
        {"CommandUserPoint0", {7, 8, 1}, 82, {7, 8, 1}},
        {"CommandPatrol", {0x12345678, 9, 1}, 12, {0x78, 9, 1}},
    };
    for (const Case& c : cases) {
        scripts->calls.clear();
        Call(Index(c.name), Handle(unit), c.args);
        uint32_t number = 0;
        EXPECT_EQ(LastCall(number), c.words) << c.name;
        EXPECT_EQ(number, c.code) << c.name;
        ASSERT_NE(unit->GetCurrentOrder(), nullptr);
        // The stored order is checked too, so the cut is shown to happen in the order itself and
        // not just on the way to the script. The message counts the bytes from 1.
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(unit->GetCurrentOrder()->args[i], c.words[i]) << c.name << " byte " << i + 1;
    }
}

TEST_F(OrderNatives, AMissingOrInactiveReceiverIsReportedAndGetsNoOrder)
{
    CDrivenUnit* unit = Unit();
    auto* passive = new CGameObject();
    auto* stale = new CDrivenUnit();
    // The handle has to be taken while the object lives; after the release the same word names
    // nothing.
    const uint32_t staleHandle = Handle(stale);
    stale->Release();
    struct Case
    {
        const char* name;
        uint32_t object;
        std::vector<int32_t> args;
        std::string line;
    };
    // The receivers are no object, a live object that is not active, a released one and a number
    // that was never a handle. Coordinates are printed as the script gave them, before the cut to
    // eight bits: -2 and 600 stay as they are. Objects are printed in hex.
    const Case cases[] = {
        {"CommandMove", 0, {1, 2, 3}, "Error in script -> (00000000)->CommandMove(1,2,3)"},
        {"CommandStop", Handle(passive), {}, "Error in script -> (" + Hex(Handle(passive)) + ")->CommandStop()"},
        {"CommandAttack",
         0,
         {int32_t(Handle(unit))},
         "Error in script -> (00000000)->CommandAttack(" + Hex(Handle(unit)) + ")"},
        {"CommandUserArea4",
         0,
         {1, -2, 3, 4, 5, 600},
         "Error in script -> (00000000)->CommandUserArea4(1,-2,3,4,5,600)"},
        {"CommandMove", staleHandle, {4, 5, 6}, "Error in script -> (" + Hex(staleHandle) + ")->CommandMove(4,5,6)"},
        {"CommandMove", 12345, {4, 5, 6}, "Error in script -> (00003039)->CommandMove(4,5,6)"},
    };
    // Counted after the objects are made, so only an order left behind by a call could change it.
    const uint16_t blocks = COrder::GetPool().GetBlocksInUse();
    for (const Case& c : cases) {
        scripts->calls.clear();
        Call(Index(c.name), c.object, c.args);
        EXPECT_EQ(LastConsoleLine(), c.line);
        EXPECT_TRUE(scripts->calls.empty()) << c.name;
        EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks) << c.name << ": no order is built";
    }
    // This unit was only named as the target of the attack without a receiver, and must not have
    // been given the order instead.
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
    passive->Release();
}

TEST_F(OrderNatives, TheTargetIsHeldWhileTheOrderLivesAndGivenBackWhenIgnored)
{
    CDrivenUnit* unit = Unit();
    CDrivenUnit* target = Unit();
    // Baselines for both halves of the test: the target's count and the pool must return to them
    // each time an order goes.
    const int32_t before = target->refCount;
    const uint16_t blocks = COrder::GetPool().GetBlocksInUse();

    answer = 0; // the script ignores the order
    Call(Index("CommandAttack"), Handle(unit), {int32_t(Handle(target))});
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
    // The refused order lost its last reference when the native dropped its own, and gave back the
    // target with it.
    EXPECT_EQ(target->refCount, before);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);

    answer = 1; // kept as the current order
    Call(Index("CommandEscort"), Handle(unit), {int32_t(Handle(target))});
    ASSERT_NE(unit->GetCurrentOrder(), nullptr);
    EXPECT_EQ(unit->GetCurrentOrder()->GetTarget(), target);
    EXPECT_EQ(unit->GetCurrentOrder()->refCount, 1);
    EXPECT_EQ(target->refCount, before + 1);
    EXPECT_EQ(unit->refCount, 1) << "the native's hold on the receiver is gone";
    // The unit held the only reference, so ending the order frees its block and releases the
    // target.
    unit->EndCurrentOrder(0);
    EXPECT_EQ(target->refCount, before);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);

    // None, a stale value and an object of any kind are all accepted as the target.
    auto* passive = new CGameObject();
    auto* gone = new CDrivenUnit();
    const uint32_t goneHandle = Handle(gone);
    gone->Release();
    for (uint32_t word : {0u, goneHandle, Handle(passive)}) {
        scripts->calls.clear();
        Call(Index("CommandAttack"), Handle(unit), {int32_t(word)});
        uint32_t number = 0;
        const std::vector<uint32_t> args = LastCall(number);
        EXPECT_EQ(number, 8u);
        ASSERT_NE(unit->GetCurrentOrder(), nullptr);
        // Only the live object is expected back. For a stale word the order holds no target and
        // the script is told 0, not the dead handle.
        CGameObject* expected = word == Handle(passive) ? passive : nullptr;
        EXPECT_EQ(unit->GetCurrentOrder()->GetTarget(), expected);
        EXPECT_EQ(args, std::vector<uint32_t>{expected ? word : 0u});
    }
    // Ends the last attack, which still holds `passive`, before the test drops its own reference
    // to it.
    unit->EndCurrentOrder(0);
    passive->Release();
}

TEST_F(OrderNatives, TheUnitAndPlatoonMemberFormsActAlike)
{
    CDrivenUnit* a = Unit();
    CDrivenUnit* b = Unit();
    CDrivenUnit* target = Unit();
    // The names cover each shape: three coordinates, an object, six coordinates and no words.
    for (const char* name : {"CommandMove", "CommandAttack", "CommandUserArea5", "CommandStop", "CommandUserObject2"}) {
        // Index adds the unit base, so taking it off again leaves the position k that the word
        // count is asked by.
        const uint32_t words = GetOrderNativeArgumentWords(Index(name) - kUnitOrderNativeBase);
        std::vector<int32_t> args;
        for (uint32_t i = 0; i < words; ++i)
            args.push_back(words == 1 ? int32_t(Handle(target)) : int32_t(300 + i));
        scripts->calls.clear();
        // Two receivers, so each form leaves an order of its own to compare. The record keeps the
        // order of the calls: entry 0 belongs to `a`, entry 1 to `b`.
        Call(Index(name), Handle(a), args);
        Call(Index(name, kPlatoonMemberOrderNativeBase), Handle(b), args);
        ASSERT_EQ(scripts->calls.size(), 2u) << name;
        EXPECT_EQ(scripts->calls[0].owner, a);
        EXPECT_EQ(scripts->calls[1].owner, b);
        EXPECT_EQ(scripts->calls[0].number, scripts->calls[1].number) << name;
        EXPECT_EQ(scripts->calls[0].args, scripts->calls[1].args) << name;
        EXPECT_EQ(a->GetCurrentOrder()->refCount, b->GetCurrentOrder()->refCount);
    }
    // The report names the native alike too.
    Call(Index("CommandLand", kPlatoonMemberOrderNativeBase), 0);
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->CommandLand()");
}

TEST_F(OrderNatives, AReceiverOtherThanAUnitDecidesForItself)
{
    // An active object without an order operation of its own ignores every code.
    CTestActive* plain = Make("Scout", firstPart, 0x101);
    CDrivenUnit* target = Unit();
    const int32_t before = target->refCount;
    // Serves both halves, as the ignored attack must leave no order behind.
    const uint16_t blocks = COrder::GetPool().GetBlocksInUse();
    Call(Index("CommandAttack"), Handle(plain), {int32_t(Handle(target))});
    // The code did arrive, once; the order was dropped by the receiver and not by the native.
    EXPECT_EQ(plain->executed, std::vector<int32_t>{8});
    EXPECT_EQ(target->refCount, before);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);

    // Orders blocked for this tick are dropped by the unit without reaching its script.
    CDrivenUnit* unit = Unit();
    unit->boostFlags |= 1;
    scripts->calls.clear();
    Call(Index("CommandMove"), Handle(unit), {1, 2, 0});
    EXPECT_TRUE(scripts->calls.empty());
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);
}

} // namespace
