/*
 * Routes a scheduled console command back to the running test: SetUp publishes the fixture in a
 * static pointer, and the probe calls that fixture's callback.
 */
#include "tick_fixture.h"

#include "foundation/console_entry.h"
#include "shell/session_services.h"

TickFixture* TickFixture::current = nullptr;

namespace {

void TickProbe()
{
    // A test may leave onTick unset, and calling an empty std::function throws.
    if (TickFixture::current && TickFixture::current->onTick)
        TickFixture::current->onTick();
}

void RegisterProbe()
{
    // The static initializer registers the command once per process, though SetUp runs for each
    // test.
    static const bool registered = CConsoleEntry::InitCommand("Test.TickProbe", TickProbe).Register();
    (void)registered;
}

} // namespace

void TickFixture::SetUp()
{
    RegisterProbe();
    current = this;
    GetSessionTables().gameMode = static_cast<int32_t>(4);
    InitGameTiming();
    CreateTickObjects();
    CConsole& console = TheConsole();
    console.SetOutput([](const char*) {});
    console.DeleteScheduled("");
    console.Schedule(console.CurrentTick() + 1, 1, 0, kScheduleAbsolute, "Test.TickProbe");
}

void TickFixture::TearDown()
{
    TheConsole().DeleteScheduled("");
    // The fixture is destroyed after TearDown, so the pointer must not outlive it.
    current = nullptr;
    GetSessionTables().gameMode = static_cast<int32_t>(4);
}
