/*
 * Runs scripted units against a fake script host that records the calls it gets, and checks how
 * orders, waits, pending commands, saves and script changes reach the script. The fixture prepares
 * one module; a test builds units on it, sets the handler answers it needs, and compares the
 * recorded calls with the unit's state. An order runs either at once through ExecuteOrder or by
 * way of AcceptOrder and a later Tick, and the handler's answer decides whether it stays current.
 * Units hold scripts of the fake host, so they must be released before the host is deleted.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/script_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objects/command_list.h"
#include "objects/par_database.h"
#include "players/world_player.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace scripted_active_test {

// A scripted unit of a class that unit scripts drive (an unarmed vehicle's kind).
class CDrivenUnit : public CScriptedActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

class ScriptedUnits : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        // CodeOfKind looks its codes up among the descriptors, so they have to be built before a
        // test body runs.
        BuildOrderDescriptors();
        scripts = new FakeUnitScripts();
        FakeScriptProgram program;
        // Order code 7 is the one event with a handler at the start. A test that needs other codes
        // to be answered calls AnswerAll first, since an order whose handler is missing ends at
        // once.
        program.events[kAnswerOne] = [](CGameObject*, const std::vector<uint32_t>&) { return 1u; };
        module = scripts->AddModule(1, program);
    }
    void TearDown() override
    {
        // Dropping the last reference destroys the unit and its script, which still sends event 0.
        // The fake host therefore has to outlive this loop.
        for (CScriptedActive* unit : units)
            unit->Release();
        units.clear();
        delete scripts;
        UnmountScriptFiles();
        ActiveTest::TearDown();
    }

    // The new unit's first reference belongs to `units`, and TearDown gives it back. A test that
    // releases a unit itself must take it out of the list first, or it is released twice. Passing
    // null for `with` gives a unit without a script.
    template <class T = CScriptedActive> T* Unit(CScriptModule* with)
    {
        auto* unit = new T();
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId("Scout")));
        unit->SetPlayer(firstPart);
        unit->SetScript(with);
        units.push_back(unit);
        return unit;
    }

    // Every handler of the program answers `answer`.
    void AnswerAll(CScriptModule* which, uint32_t answer)
    {
        // The program is changed in place, so units already built on the module get the new
        // answers too. This replaces the handler from SetUp as well.
        FakeScriptProgram& program = scripts->Program(which);
        for (uint32_t n = 5; n <= 124; ++n)
            program.events[n] = [answer](CGameObject*, const std::vector<uint32_t>&) { return answer; };
    }

    // Queue mode: the orders that follow are queued and run one after the other.
    static void QueueMode(CScriptedActive* unit)
    {
        // Code 245 lies outside the 5 to 124 that scripts handle, so this order sets up the unit
        // and does not reach a handler.
        COrder* control = COrder::COrderWithCode(245);
        unit->AcceptOrder(control);
        control->Release();
    }

    // The caller owns the returned reference and must release it, even after handing the order to
    // a unit.
    static COrder* Order(int32_t code)
    {
        COrder* order = COrder::COrderWithCode(uint16_t(code));
        // The first byte is above 127 on purpose: read as a signed byte 200 becomes 200 - 256 =
        // -56, so the signed and unsigned argument kinds give different results. The other bytes
        // differ from one another, which shows up a wrong position or count.
        const uint8_t bytes[6] = {200, 2, 3, 4, 5, 6};
        std::memcpy(order->args, bytes, 6);
        order->typeId = 77;
        return order;
    }

    static constexpr uint32_t kAnswerOne = 7;
    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CScriptedActive*> units;
};

// The first order code from 5 to 124 whose descriptor has the kind.
int32_t CodeOfKind(int32_t kind)
{
    for (int32_t code = 5; code <= 124; ++code)
        if (const COrderDescriptor* d = FindOrderDescriptor(code); d && d->argumentKind == kind)
            return code;
    // Callers must check for -1 before making an order, because the cast to uint16_t in Order
    // would turn it into 65535.
    return -1;
}

TEST_F(ScriptedUnits, OrderKindsBecomeHandlerArguments)
{
    CScriptedActive* unit = Unit(module);
    AnswerAll(module, 1);
    CScriptedActive* target = Unit(module);
    // The handler receives objects as handles, so the expected value for kind 3 is the handle of
    // the same target the orders carry.
    const uint32_t handle = ScriptHandles().FromObject(target);
    struct Case
    {
        int32_t kind;
        std::vector<uint32_t> args;
        bool changes;
    };
    // Traced from Order's bytes 200, 2, 3, 4, 5, 6 and type id 77: kind 1 passes the first byte
    // signed, kind 2 the same byte unsigned, kind 4 the first three bytes, kind 5 four bytes and
    // then the type id, kind 6 all six. Kinds 1 and 2 also mark the unit as changed.
    const Case cases[] = {
        {0, {}, false},
        {1, {uint32_t(-56)}, true},
        {2, {200}, true},
        {3, {handle}, false},
        {4, {200, 2, 3}, false},
        {5, {200, 2, 3, 4, 77}, false},
        {6, {200, 2, 3, 4, 5, 6}, false},
    };
    for (const Case& c : cases) {
        const int32_t code = CodeOfKind(c.kind);
        ASSERT_NE(code, -1) << "kind " << c.kind;
        COrder* order = Order(code);
        // Every case gets a target, which proves that the kinds other than 3 leave it out of the
        // arguments.
        order->SetTarget(target);
        // The flag is cleared for each case, since a mark left by an earlier one would hide a kind
        // that fails to set it or spoil one that must not.
        unit->flags &= ~kGameObjectChanged;
        scripts->calls.clear();
        EXPECT_EQ(unit->ExecuteOrder(order), 1);
        ASSERT_EQ(scripts->calls.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(scripts->calls[0].number, uint32_t(code));
        EXPECT_EQ(scripts->calls[0].args, c.args) << "kind " << c.kind;
        EXPECT_EQ((unit->flags & kGameObjectChanged) != 0, c.changes) << "kind " << c.kind;
        EXPECT_EQ(unit->GetCurrentOrder(), order) << "a handler that answers 1 keeps the order";
        order->Release();
    }

    // Kind 3 without a target hands none to the handler.
    COrder* bare = Order(CodeOfKind(3));
    scripts->calls.clear();
    unit->ExecuteOrder(bare);
    ASSERT_EQ(scripts->calls.size(), 1u);
    EXPECT_EQ(scripts->calls[0].args, std::vector<uint32_t>{0u});
    bare->Release();
}

TEST_F(ScriptedUnits, CodesOutsideTheScriptRangeAndBlockedOrdersChangeNothing)
{
    CScriptedActive* unit = Unit(module);
    AnswerAll(module, 1);
    // An order that is already running gives the refused ones something to disturb: if they were
    // taken, the current order would change.
    COrder* kept = Order(7);
    unit->ExecuteOrder(kept);
    ASSERT_EQ(unit->GetCurrentOrder(), kept);
    scripts->calls.clear();
    // These are the nearest codes on either side of the range 5 to 124. ExecuteOrder still answers
    // 1 for them, so its result does not tell whether a handler ran.
    for (int32_t code : {4, 125}) {
        COrder* order = Order(code);
        EXPECT_EQ(unit->ExecuteOrder(order), 1);
        EXPECT_EQ(unit->GetCurrentOrder(), kept) << code;
        order->Release();
    }
    // The order-blocking effect of this sight period, then of the previous one.
    for (uint8_t bits : {uint8_t(0x01), uint8_t(0x10)}) {
        unit->boostFlags = bits;
        COrder* order = Order(8);
        EXPECT_EQ(unit->ExecuteOrder(order), 1);
        EXPECT_EQ(unit->GetCurrentOrder(), kept);
        order->Release();
    }
    EXPECT_TRUE(scripts->calls.empty());
    kept->Release();
}

TEST_F(ScriptedUnits, HandlerZeroFinishesAtOnceAndTheNextQueuedOrderStartsNextTick)
{
    CScriptedActive* unit = Unit(module);
    AnswerAll(module, 0);
    QueueMode(unit);
    COrder* first = Order(7);
    COrder* second = Order(11);
    unit->AcceptOrder(first);
    unit->AcceptOrder(second);
    // Calls made while the orders were being accepted are thrown away, so that the keys below come
    // from the tick alone.
    scripts->calls.clear();
    unit->Tick(0);
    // A key is the letter e and the event number, or f and the number for a script function. One
    // tick starts one order: e7 is recorded, and order 11 stays next in the queue although order 7
    // is already over.
    EXPECT_EQ(scripts->CallKeys(unit), (std::vector<std::string>{"e7"}));
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr) << "an answer of 0 ends the order";
    EXPECT_EQ(unit->GetNextOrder(), second);
    scripts->calls.clear();
    unit->Tick(0);
    EXPECT_EQ(scripts->CallKeys(unit), (std::vector<std::string>{"e11"}));

    // A missing handler ends the order the same way.
    scripts->Program(module).events.clear();
    COrder* third = Order(12);
    unit->AcceptOrder(third);
    unit->Tick(0);
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
    first->Release();
    second->Release();
    third->Release();
}

TEST_F(ScriptedUnits, EndCurrentOrderHandsTheQueueOn)
{
    CScriptedActive* unit = Unit(module);
    AnswerAll(module, 1);
    QueueMode(unit);
    COrder* first = Order(7);
    COrder* second = Order(11);
    unit->AcceptOrder(first);
    unit->AcceptOrder(second);
    unit->Tick(0);
    EXPECT_EQ(unit->GetCurrentOrder(), first);
    EXPECT_EQ(unit->IsBusy(), 1);
    // A handler that answered 1 leaves the order current over any number of ticks. The queue moves
    // on after EndCurrentOrder, and even then the next order waits for the following tick.
    unit->Tick(0);
    EXPECT_EQ(unit->GetCurrentOrder(), first) << "the script has not ended it";
    unit->EndCurrentOrder(0);
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
    unit->Tick(0);
    EXPECT_EQ(unit->GetCurrentOrder(), second);
    first->Release();
    second->Release();
}

TEST_F(ScriptedUnits, PendingCommandsWaitForTheIdleState)
{
    CScriptedActive* unit = Unit(module);
    // wait(0) while idle: waiting for this tick, idle after one update.
    unit->Wait(0);
    EXPECT_EQ(unit->GetState(), kCommandStateWaiting);
    EXPECT_EQ(unit->IsWaiting(), 1);
    EXPECT_NE(unit->flags & kObjectHolding, 0u);
    EXPECT_EQ(unit->IsCommandFree(), 1);
    EXPECT_EQ(unit->Update(), 1);
    EXPECT_EQ(unit->GetState(), kCommandStateIdle);
    EXPECT_EQ(unit->flags & kObjectHolding, 0u);

    // wait(2), and a second wait given meanwhile stays pending until the first is over.
    unit->Wait(2);
    unit->Wait(1);
    EXPECT_EQ(unit->IsCommandFree(), 0);
    std::vector<int32_t> states;
    for (int i = 0; i < 6; ++i) {
        unit->Update();
        // State and remaining ticks are packed into one number: 11 is waiting with 1 tick left, 10
        // is waiting with 0 left, 0 is idle.
        states.push_back(unit->GetState() * 10 + unit->waitTicks);
    }
    // The first wait counts from 2 to 1 and 0. The third update ends it and starts the pending
    // wait(1) in the same step, giving 11 again without an idle state between; the fifth update
    // reaches idle.
    EXPECT_EQ(states, (std::vector<int32_t>{11, 10, 11, 10, 0, 0}));

    // A command of another code while busy stays pending; the base state machine does not know it.
    unit->SetState(5);
    unit->SetCommandAt(2, 10, 11, 0);
    EXPECT_TRUE(unit->IsCommandPending());
    EXPECT_EQ(unit->Update(), 0) << "a subclass state is not handled here";
    EXPECT_EQ(unit->SetStateAndRun(0), 0);
    EXPECT_TRUE(unit->IsCommandPending());
    // TakeCommand moves the pending command out: the caller gets the code and arguments, and the
    // unit has nothing pending afterwards.
    ScriptCommand taken;
    unit->TakeCommand(taken);
    EXPECT_EQ(taken.code, 2);
    EXPECT_EQ(taken.args[0], 10);
    EXPECT_EQ(taken.args[1], 11);
    EXPECT_FALSE(unit->IsCommandPending());
}

TEST_F(ScriptedUnits, PendingObjectIsCountedAndDroppedByStop)
{
    CScriptedActive* unit = Unit(module);
    CScriptedActive* other = Unit(module);
    const int32_t before = other->refCount;
    // State 5 is unknown to the base class, so the commands below stay pending and their
    // references can be counted.
    unit->SetState(5);
    unit->SetCommandWithObjectAndCount(3, other, 9);
    EXPECT_EQ(other->refCount, before + 1);
    EXPECT_EQ(unit->GetPendingCommand().args[6], 9);
    // Replacing a pending command must give back the object of the old one, even when the new
    // command has no object.
    unit->SetCommandWithObject(4, nullptr);
    EXPECT_EQ(other->refCount, before);
    unit->SetCommandWithObject(4, other);
    unit->StopCommand();
    EXPECT_EQ(other->refCount, before);
    EXPECT_FALSE(unit->IsCommandPending());
    EXPECT_NE(unit->flags & kGameObjectChanged, 0u);
}

TEST_F(ScriptedUnits, LifecycleEventsAndOwnerChange)
{
    CScriptedActive* unit = Unit(module);
    scripts->calls.clear();
    unit->OnCreate();
    unit->ChangePlayer(secondPart);
    unit->Detach();
    // In order: OnCreate sends event 3, the change of owner calls function 7, and Detach sends
    // event 4. The script itself outlives Detach and goes with the unit.
    EXPECT_EQ(scripts->CallKeys(unit), (std::vector<std::string>{"e3", "f7", "e4"}));
    EXPECT_EQ(scripts->scriptsAlive, 1);
    // The test drops the last reference itself, so the unit leaves the list before TearDown can
    // release it again.
    units.erase(units.begin());
    unit->Release();
    EXPECT_EQ(scripts->scriptsAlive, 0) << "the destructor destroys the script (event 0)";
    EXPECT_EQ(scripts->CallKeys().back(), "e0");

    // Without a script every call answers 0 and orders finish at once.
    CScriptedActive* bare = Unit(nullptr);
    COrder* order = Order(7);
    bare->ExecuteOrder(order);
    EXPECT_EQ(bare->GetCurrentOrder(), nullptr);
    EXPECT_EQ(bare->CallScriptFunction2(3, 1, 2), 0);
    order->Release();
}

TEST_F(ScriptedUnits, CommandListFromTheScriptRows)
{
    FakeScriptProgram program;
    // The last number of a row holds the two flags: 3 sets both allFlag and anyFlag, 2 sets
    // anyFlag alone. The number before it becomes the entry's argument.
    program.rows[7] = {"Move", "Moves the unit", "M", 0, 3};
    program.rows[44] = {"Lights on", "Switches", "", 2, 2};
    program.rows[52] = {"", "hidden in this state", "", 0, 0};
    CScriptModule* withRows = scripts->AddModule(2, program);
    CScriptedActive* unit = Unit(withRows);
    CCommandList list;
    unit->BuildCommandList(list);
    // Three rows give two entries: row 52 is left out, and GetCommandText answers 0 for it as
    // well.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].code, 7);
    EXPECT_STREQ(list[0].name.c_str(), "Move");
    EXPECT_STREQ(list[0].argumentText.c_str(), "M");
    EXPECT_STREQ(list[0].description.c_str(), "Moves the unit");
    EXPECT_EQ(list[0].allFlag, 1);
    EXPECT_EQ(list[0].anyFlag, 1);
    EXPECT_EQ(list[1].code, 44);
    EXPECT_EQ(list[1].argument, 2);
    EXPECT_EQ(list[1].allFlag, 0);
    EXPECT_EQ(list[1].anyFlag, 1);
    CString text;
    EXPECT_EQ(unit->GetCommandText(44, text), 1);
    EXPECT_STREQ(text.c_str(), "Lights on");
    EXPECT_EQ(unit->GetCommandText(52, text), 0);

    CCommandList none;
    Unit(nullptr)->BuildCommandList(none);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(ScriptedUnits, ChangeScriptTakesOnlyAScriptOfTheUnitsKind)
{
    FakeScriptProgram program;
    CScriptModule* fitting = scripts->AddModule(3, program, 10);
    CScriptModule* platoonKind = scripts->AddModule(4, program, 11);
    MountScriptFile("Scripts\\Units\\fitting.eco", fitting->GetGuid(), CScriptImage(), 10);
    MountScriptFile("Scripts\\Units\\platoon.eco", platoonKind->GetGuid(), CScriptImage(), 11);
    // The class matters here: scripts of kind 10 fit this unit, and those of kind 11 are refused.
    auto* unit = Unit<CDrivenUnit>(module);
    unit->SetLightMode(1);
    const uint8_t zero[16] = {};
    EXPECT_EQ(unit->ChangeScript(zero), 0);
    EXPECT_EQ(unit->ChangeScript(platoonKind->GetGuid()), 0) << "a script of another kind";
    uint8_t unknown[16] = {9, 9, 9};
    EXPECT_EQ(unit->ChangeScript(unknown), 0);
    // After the refusals the unit must still run its old script; a failed change may not leave it
    // without one.
    EXPECT_EQ(unit->GetScript()->GetModule(), module);
    EXPECT_EQ(unit->ChangeScript(module->GetGuid()), 1) << "the running script's own file changes nothing";

    unit->SetCommandWithCount(1, 5);
    scripts->calls.clear();
    EXPECT_EQ(unit->ChangeScript(fitting->GetGuid()), 1);
    // The old script gets event 4 and is destroyed with event 0 before the new one gets event 3.
    // The light mode set earlier falls back to 0 with the change.
    EXPECT_EQ(scripts->CallKeys(unit), (std::vector<std::string>{"e4", "e0", "e3"}));
    EXPECT_EQ(unit->GetScript()->GetModule(), fitting);
    EXPECT_EQ(unit->GetLightMode(), 0);
    uint8_t guid[16];
    unit->GetScriptGuid(guid);
    EXPECT_EQ(std::memcmp(guid, fitting->GetGuid(), 16), 0);
}

TEST_F(ScriptedUnits, SavedFormRoundTripsAndOldSavesHaveNoName)
{
    CScriptedActive* unit = Unit(module);
    AnswerAll(module, 1);
    COrder* order = Order(9);
    unit->ExecuteOrder(order);
    unit->SetState(5);
    // The count, 4, is kept in args[6] of the pending command, apart from the three leading
    // values.
    unit->SetCommandAtWithCount(2, 1, 2, 3, 4);
    unit->SetName("Hammer");
    FakeUnitScripts::DataOf(unit->GetScript()) = 1234;
    // The unit's own form is under test; its side would bring the whole session into the archive.
    unit->player = nullptr;

    MemoryArchive first;
    first.Writer().WriteObject(unit);
    CStreamable* loaded = nullptr;
    CArchive& reader = first.Reader();
    reader.ReadObject(loaded);
    auto* copy = dynamic_cast<CScriptedActive*>(loaded);
    ASSERT_NE(copy, nullptr) << "state " << reader.GetState();
    EXPECT_EQ(copy->GetState(), 5);
    EXPECT_STREQ(copy->GetName().c_str(), "Hammer");
    ASSERT_NE(copy->GetCurrentOrder(), nullptr);
    EXPECT_EQ(copy->GetCurrentOrder()->code, 9);
    EXPECT_EQ(copy->GetPendingCommand().args[6], 4);
    EXPECT_EQ(FakeUnitScripts::DataOf(copy->GetScript()), 1234u);
    // The saved counts are the holders' (the original's include the test's): a copy saves the bytes its own copy
    // saves.
    MemoryArchive second;
    second.Writer().WriteObject(copy);
    CStreamable* reloaded = nullptr;
    second.Reader().ReadObject(reloaded);
    auto* again = dynamic_cast<CScriptedActive*>(reloaded);
    ASSERT_NE(again, nullptr);
    MemoryArchive third;
    third.Writer().WriteObject(again);
    // Reader() is called for its effect on the archive, before the bytes are looked at; the other
    // archives here follow the same order.
    third.Reader();
    EXPECT_EQ(std::vector<uint8_t>(third.Bytes(), third.Bytes() + third.Size()),
              std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()));
    again->Release();

    // A save of version 0.12 carries no name; registering fills it from the type.
    GetSessionTables().loadingSaveVersion = 0x0C005347;
    MemoryArchive old;
    old.Writer().WriteObject(unit);
    old.Reader();
    // Drop the name (length word and characters) that the current version writes.
    std::vector<uint8_t> bytes(old.Bytes(), old.Bytes() + old.Size() - 4 - 6);
    MemoryArchive trimmed;
    trimmed.Writer().Write(bytes.data(), int32_t(bytes.size()));
    CStreamable* oldLoaded = nullptr;
    trimmed.Reader().ReadObject(oldLoaded);
    auto* oldCopy = dynamic_cast<CScriptedActive*>(oldLoaded);
    ASSERT_NE(oldCopy, nullptr);
    EXPECT_TRUE(oldCopy->GetName().IsEmpty());
    oldCopy->RegisterObjectId();
    EXPECT_STREQ(oldCopy->GetName().c_str(), "translateScout");
    // The version lives in the shared session tables and goes back to 0 once the old copy has been
    // read and named.
    GetSessionTables().loadingSaveVersion = 0;
    // Each copy has the test's reference alone (the saved count is not taken).
    EXPECT_EQ(oldCopy->refCount, 1);
    oldCopy->Release();
    EXPECT_EQ(copy->refCount, 1);
    copy->Release();
    order->Release();
}

TEST_F(ScriptedUnits, OverlongNameInASaveIsRefused)
{
    CScriptedActive* unit = Unit(module);
    unit->player = nullptr;
    // The read must fail on the length of 300, while the short name in the round trip above
    // passes.
    unit->SetName(CString(std::string(300, 'x').c_str()));
    MemoryArchive saved;
    saved.Writer().WriteObject(unit);
    CArchive& reader = saved.Reader();
    CStreamable* loaded = nullptr;
    reader.ReadObject(loaded);
    EXPECT_NE(reader.GetState(), 0);
    EXPECT_EQ(loaded, nullptr) << "a refused read hands out nothing; the archive takes down what it made";
}

} // namespace
