/*
 * Feeds command lines to the text console and compares the printed text, the true or false answer
 * and the effect on variables and functions. The fixture binds entries to its own members, and Run
 * returns the output of one line. Scheduling tests queue lines behind a tick prefix, then call
 * RunDue to move the tick on and run what is due. Script tests write files and register them under
 * virtual names for lines that start with @. The last test uses the program's global console,
 * which takes over the process-wide log sink.
 */
#include "foundation/console.h"
#include "foundation/console_line.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace console_test {

struct Calls
{
    std::vector<std::string> log;
};
// The commands are plain functions, most of them without an object pointer, so they reach the log
// and the console through these two globals. SetUp points them at the current fixture before a
// line runs.
Calls* g_calls = nullptr;
CConsole* g_console = nullptr;

void GameRate(uint32_t rate)
{
    g_calls->log.push_back("GameRate " + std::to_string(rate) + " @" + std::to_string(g_console->CurrentTick()));
}
// Returns twice its argument, so the printed result cannot be confused with the argument printed
// beside it.
int32_t DefaultCmd(int32_t v)
{
    g_calls->log.push_back("Default " + std::to_string(v));
    return v * 2;
}
void Echo(const char* text)
{
    g_calls->log.push_back(std::string("Echo ") + text);
}
void Nothing()
{
    g_calls->log.push_back("Nothing");
}
int32_t Answer()
{
    return 42;
}
// Adds the integer behind object to the length, which proves that the registered pointer arrives:
// base 100 and "abc" give 103.
int32_t Length(void* object, const char* text)
{
    return static_cast<int32_t>(std::string(text).size()) + *static_cast<int32_t*>(object);
}
// Queues its own line again for the tick that is being run, so a RunDue without a limit on runs
// would never return.
int32_t RescheduleNow(void* object, const char*)
{
    auto* console = static_cast<CConsole*>(object);
    console->Schedule(console->CurrentTick(), 0, 0, kScheduleAbsolute, "Again x");
    return 0;
}

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls = &calls;
        g_console = &console;
        console.SetOutput([this](const char* text) { output += text; });
        console.RegisterBuiltins();
        console.Register(CConsoleEntry::InitIntVar("Test.Int", &intVar).SetRange(0, 10));
        console.Register(CConsoleEntry::InitIntVar("Full.Int", &fullInt));
        console.Register(CConsoleEntry::InitDwordVar("Test.Dword", &dwordVar));
        console.Register(CConsoleEntry::InitFloatVar("animbutton.x", &floatVar));
        console.Register(CConsoleEntry::InitIntVar("Network.Sync", &syncVar).SetBitMask(1));
        console.Register(CConsoleEntry::InitDwordVar("GameInterface.AutoFlip", &flipVar).SetBitMask(4));
        console.Register(CConsoleEntry::InitCommandVoidDword("GameRate", GameRate).SetRange(0u, 160u));
        console.Register(CConsoleEntry::InitCommandIntInt("Cmd.Default", DefaultCmd).SetDefault(-1));
        console.Register(CConsoleEntry::InitCommandIntInt("Cmd.NoDefault", DefaultCmd));
        console.Register(CConsoleEntry::InitCommandVoidString("Echo", Echo));
        console.Register(CConsoleEntry::InitCommand("Cmd.Void", Nothing));
        console.Register(CConsoleEntry::InitCommandInt("Cmd.Answer", Answer));
        console.Register(CConsoleEntry::InitCommandIntString2("Obj.Length", Length, static_cast<void*>(&base)));
        console.Register(CConsoleEntry::InitCommandIntString2("Again", RescheduleNow, static_cast<void*>(&console)));
    }

    // Clears the collected text first, so the result is what this one line printed. Pass answer
    // when the result of Execute matters too.
    std::string Run(const char* line, bool* answer = nullptr)
    {
        output.clear();
        bool a = console.Execute(line);
        if (answer)
            *answer = a;
        return output;
    }

    CConsole console;
    Calls calls;
    std::string output;
    int32_t intVar = 0, fullInt = 0, syncVar = 0, base = 100;
    // flipVar starts at 3, outside its mask of 4, so a write that touched other bits would show.
    uint32_t dwordVar = 0, flipVar = 3;
    float floatVar = 1.5f;
};

// The rows share one console and run in order: the bare Test.Int prints the 3 stored two rows
// earlier, because the refused (4) in between changed nothing.
TEST_F(ConsoleTest, LinesAndTheirOutputs)
{
    // Integers follow the C prefixes: 0x0A and octal 012 are both 10, and 08 fails because 8 is no
    // octal digit. Too large a value stops at the limit of the type, while -1 in a DWORD wraps to
    // 4294967295. Floats take decimal notation alone, so 0x10, nan and inf are bad arguments, and
    // 1e39 is a number but beyond the range of a float.
    struct Case
    {
        // Variables take their value after a blank or an equals sign, commands after a blank or in
        // parentheses. For a string command the equals sign is part of the text, so Echo receives
        // "=x".
        const char* line;
        const char* output;
        bool answer;
    } cases[] = {
        {"   \t ", "", true},
        {"Test.Int 5", "Test.Int = 5\n", true},
        {"Test.Int = 11", "Value not in range\n", false},
        {"Test.Int 5x", "Bad arguments\n", false},
        {"Test.Int 0x0A", "Test.Int = 10\n", true},
        {"Test.Int 012", "Test.Int = 10\n", true},
        {"Test.Int 08", "Bad arguments\n", false},
        {"Test.Int -1", "Value not in range\n", false},
        {"Test.Int\t7", "Test.Int = 7\n", true},
        {"  test.int=3  ", "Test.Int = 3\n", true},
        {"Test.Int (4)", "Bad arguments\n", false},
        {"Test.Int", "Test.Int = 3\n", true},
        {"Full.Int 99999999999", "Full.Int = 2147483647\n", true},
        {"Full.Int -99999999999", "Full.Int = -2147483648\n", true},
        {"Full.Int +0X1f", "Full.Int = 31\n", true},
        {"Full.Int 0x", "Bad arguments\n", false},
        {"Test.Dword -1", "Test.Dword = 4294967295\n", true},
        {"Test.Dword 0x1FFFFFFFF", "Test.Dword = 4294967295\n", true},
        {"Test.Dword 017", "Test.Dword = 15\n", true},
        {"animbutton.x", "animbutton.x = 1.500000\n", true},
        {"animbutton.x -2.5E-1", "animbutton.x = -0.250000\n", true},
        {"animbutton.x 1e39", "Value not in range\n", false},
        {"animbutton.x nan", "Bad arguments\n", false},
        {"animbutton.x inf", "Bad arguments\n", false},
        {"animbutton.x 0x10", "Bad arguments\n", false},
        {"animbutton.x 1e", "Bad arguments\n", false},
        {"animbutton.x .", "Bad arguments\n", false},
        {"animbutton.x 1.5.", "Bad arguments\n", false},
        {"animbutton.x .5", "animbutton.x = 0.500000\n", true},
        {"animbutton.x +3.E+1", "animbutton.x = 30.000000\n", true},
        {"Network.Sync = 1", "Network.Sync = 1\n", true},
        {"Network.Sync 0", "Network.Sync = 0\n", true},
        {"Network.Sync", "Network.Sync = 0\n", true},
        {"GameInterface.AutoFlip 1", "GameInterface.AutoFlip = 1\n", true},
        {"GameInterface.AutoFlip 0", "GameInterface.AutoFlip = 0\n", true},
        {"GameInterface.AutoFlip 2", "Value not in range\n", false},
        {"GameRate 20", "GameRate(20) -> \n", true},
        {"GameRate( 30 )", "GameRate(30) -> \n", true},
        {"GameRate = 20", "Bad arguments\n", false},
        {"GameRate", "Not enough arguments\n", false},
        {"GameRate 161", "Value not in range\n", false},
        {"Cmd.Default", "Cmd.Default(-1) -> -2\n", true},
        {"Cmd.NoDefault", "Not enough arguments\n", false},
        {"Echo (hello  world)", "Echo(\"hello  world\") -> \n", true},
        {"Echo =x", "Echo(\"=x\") -> \n", true},
        {"Cmd.Void", "Cmd.Void() -> \n", true},
        {"Cmd.Void ignored", "Cmd.Void() -> \n", true},
        {"Cmd.Answer", "Cmd.Answer() -> 42\n", true},
        {"Obj.Length abc", "Obj.Length(\"abc\") -> 103\n", true},
        {"Test.Intx 3", "translateUnknownCommand\n", false},
        {"-5: Cmd.Void", "translateUnknownCommand\n", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a Run that failed to set it would be
        // noticed.
        bool answer = !c.answer;
        EXPECT_EQ(Run(c.line, &answer), c.output) << c.line;
        EXPECT_EQ(answer, c.answer) << c.line;
    }
    EXPECT_EQ(intVar, 3);
    EXPECT_EQ(flipVar, 3u);
    // Lines that were refused must not reach their function: GameRate 161 and Cmd.NoDefault leave
    // no entry. The tick is 0 throughout, as RunDue was not called.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"GameRate 20 @0", "GameRate 30 @0", "Default -1",
                                                   "Echo hello  world", "Echo =x", "Nothing", "Nothing"}));
}

// A masked variable reads and writes as 0 or 1. Setting it turns 3 into 3 + 4 = 7 and clearing it
// gives 3 again; 2 is out of range although the DWORD itself could hold it.
TEST_F(ConsoleTest, BitFlagSetsAndClearsOnlyItsMask)
{
    uint32_t word = 3;
    console.Register(CConsoleEntry::InitDwordVar("Flag", &word).SetBitMask(4));
    EXPECT_EQ(Run("Flag 1"), "Flag = 1\n");
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(Run("Flag 0"), "Flag = 0\n");
    EXPECT_EQ(word, 3u);
    EXPECT_EQ(Run("Flag 2"), "Value not in range\n");
    EXPECT_EQ(word, 3u);
}

// Limits and defaults mean the numbers written, whatever type of number the registering code wrote them in.
TEST_F(ConsoleTest, RangesAndDefaultsTakeTheEntrysType)
{
    float x = 0;
    int32_t percent = 0;
    // The limits arrive as int, unsigned, double or float and must be converted by value: the bits
    // of 640u taken as a float would be a tiny number. For the int entry, 100.5 becomes 100 and
    // 50.9 becomes 50. Since these entries have a default, a bare name stores the default instead
    // of showing the current value.
    console.Register(CConsoleEntry::InitFloatVar("Ui.X", &x).SetRange(0, 640u).SetDefault(320));
    console.Register(CConsoleEntry::InitIntVar("Ui.Percent", &percent).SetRange(0.0, 100.5).SetDefault(50.9f));
    EXPECT_EQ(ConsoleTypeMinimum(kConsoleFloat).bits(), 0xFF7FFFFFu);
    EXPECT_EQ(ConsoleTypeMaximum(kConsoleFloat).bits(), 0x7F7FFFFFu);
    struct Case
    {
        const char* line;
        const char* output;
    } cases[] = {
        {"Ui.X 600.5", "Ui.X = 600.500000\n"},
        {"Ui.X 641", "Value not in range\n"},
        {"Ui.X", "Ui.X = 320.000000\n"},
        {"Ui.Percent 100", "Ui.Percent = 100\n"},
        {"Ui.Percent 101", "Value not in range\n"},
        {"Ui.Percent", "Ui.Percent = 50\n"},
        {"Console.Help Ui.X", "float Ui.X =320.000000 [0.000000,640.000000] \nConsole.Help(\"Ui.X\") -> \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), c.output) << c.line;
}

// Help leaves out a limit that equals the limit of the type. A DWORD from 0 to 1 thus shows [,1],
// while an int with the same range shows [0,1]. The heading appears for Console.*, which matches
// three entries, but not for patterns that match one or none.
TEST_F(ConsoleTest, HelpLines)
{
    struct Case
    {
        const char* pattern;
        const char* output;
    } cases[] = {
        {"Network.Sync", "int Network.Sync  [0,1] \nConsole.Help(\"Network.Sync\") -> \n"},
        {"GameInterface.AutoFlip",
         "DWORD GameInterface.AutoFlip  [,1] \nConsole.Help(\"GameInterface.AutoFlip\") -> \n"},
        {"GameRate", "void GameRate(DWORD) [,160] \nConsole.Help(\"GameRate\") -> \n"},
        {"Console.Hel?", "void Console.Help(LPCTSTR=\"\")  \nConsole.Help(\"Console.Hel?\") -> \n"},
        {"animbutton.x", "float animbutton.x   \nConsole.Help(\"animbutton.x\") -> \n"},
        {"Cmd.Default", "int Cmd.Default(int=-1)  \nConsole.Help(\"Cmd.Default\") -> \n"},
        {"Test.Int", "int Test.Int  [0,10] \nConsole.Help(\"Test.Int\") -> \n"},
        {"Console.*", "Possible commands are:\nvoid Console.Help(LPCTSTR=\"\")  \nint Console.List(LPCTSTR=\"\")  \n"
                      "int Console.Delete(LPCTSTR=\"\")  \nConsole.Help(\"Console.*\") -> \n"},
        {"*.x", "float animbutton.x   \nConsole.Help(\"*.x\") -> \n"},
        {"nothing*", "Console.Help(\"nothing*\") -> \n"},
    };
    for (const auto& c : cases) {
        std::string line = std::string("Console.Help ") + c.pattern;
        EXPECT_EQ(Run(line.c_str()), c.output) << c.pattern;
    }
    // Without a pattern every entry, without the heading.
    std::string all = Run("Console.Help");
    EXPECT_EQ(all.find("Possible"), std::string::npos);
    // The closing line of the call is 21 characters long with its newline, so this checks that it
    // ends the output.
    EXPECT_EQ(all.rfind("Console.Help(\"\") -> \n"), all.size() - 21);
    // One line for each entry, plus the line that reports the call itself.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), static_cast<long>(console.EntryCount() + 1));
}

// Inside a pattern '?' takes exactly one character: Console.Hel?p fails because '?' uses up the p
// and nothing is left for the last letter. The long pattern at the end has 32 stars and an x that
// the text lacks; trying all ways to share out the text among them would take practically forever.
TEST(ConsolePattern, WildcardsIgnoreCase)
{
    EXPECT_TRUE(MatchPattern("Console.*", "console.list"));
    EXPECT_TRUE(MatchPattern("Console.Hel?", "Console.Help"));
    EXPECT_FALSE(MatchPattern("Console.Hel?", "Console.Delete"));
    EXPECT_TRUE(MatchPattern("Console.Help?", "Console.Help")); // '?' takes nothing at the end
    EXPECT_TRUE(MatchPattern("*e*e", "Console.Delete"));
    EXPECT_FALSE(MatchPattern("Console", "Console.Help"));
    EXPECT_TRUE(MatchPattern("*", ""));
    EXPECT_TRUE(MatchPattern("Console.Help*?", "Console.Help"));
    EXPECT_TRUE(MatchPattern("Con**p", "Console.Help"));
    EXPECT_FALSE(MatchPattern("*x", "Console.Help"));
    EXPECT_FALSE(MatchPattern("Console.Hel?p", "Console.Help"));
    EXPECT_TRUE(MatchPattern("*l*p", "Console.Help"));
    // Stars that cannot match must not take long to say so.
    EXPECT_FALSE(MatchPattern("*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?x",
                              "GameInterface.AutoFlip.Something.Longer.Than.Thirty"));
}

// Names are compared without regard to case and are checked after formatting, so "Var%d" with 1
// clashes with VAR1. Empty names and one of 300 characters are refused.
TEST(ConsoleRegistration, DuplicatesAndInvalidNamesAreRefused)
{
    CConsole console;
    console.RegisterBuiltins();
    int32_t v = 0;
    EXPECT_FALSE(console.Register(CConsoleEntry::InitIntVar("console.help", &v)));
    EXPECT_TRUE(console.Register(CConsoleEntry::InitIntVar("Var%d", &v, 1)));
    EXPECT_FALSE(console.Register(CConsoleEntry::InitIntVar("VAR1", &v)));
    EXPECT_FALSE(console.Register(CConsoleEntry::InitIntVar("%s", &v, "")));
    std::string longName(300, 'n');
    EXPECT_FALSE(console.Register(CConsoleEntry::InitIntVar("%s", &v, longName.c_str())));
    // The three built-in entries hold 0 to 2, and refused registrations use up no index, so Var1
    // is entry 3.
    EXPECT_EQ(console.FindEntry("var1"), 3);
    EXPECT_EQ(console.FindEntry("Console.List"), 1);
    EXPECT_EQ(console.FindEntry("missing"), -1);
    // No output: printing answers false and executing answers what printing answered.
    EXPECT_FALSE(console.Print("x"));
    // A false answer does not mean that nothing happened: the variable is set, and just the
    // printing fails for lack of an output.
    EXPECT_FALSE(console.Execute("Var1 2"));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(console.SetOutput(nullptr));
}

// The translated text contains %s, %n and %d, which must come out unchanged; used as a format they
// would read arguments that were never passed.
TEST_F(ConsoleTest, UnknownCommandTextIsPrintedAsTextNotAsFormat)
{
    SetTranslateHook(TranslateFromMapHook);
    TheTranslationMap().Set("translateUnknownCommand", "Unknown command %s%n %d");
    EXPECT_EQ(Run("NoSuchThing"), "Unknown command %s%n %d\n");
    // The map and the hook are global, so both are put back for the tests that follow.
    TheTranslationMap().Set("translateUnknownCommand", "translateUnknownCommand");
    SetTranslateHook(DefaultTranslateHook);
}

// The limit applies to printed messages, not to input: Echo receives all 600 characters, while the
// line that reports the call is cut to kMaxMessageLength.
TEST_F(ConsoleTest, LongLinesAreTakenWholeAndMessagesCut)
{
    std::string text(600, 'a');
    std::string line = "Echo " + text;
    std::string out = Run(line.c_str());
    ASSERT_EQ(calls.log.size(), 1u);
    EXPECT_EQ(calls.log[0], "Echo " + text);
    EXPECT_EQ(out.size(), CConsole::kMaxMessageLength);
}

// The prefix is first tick, period and count. "10,5,2" runs at 10 and 15, and "10,5" has no count
// and goes on without end. A period of 0 means a single run, even with the count of 3 in "10,0,3".
// Lines due at the same tick run in the order they were typed.
TEST_F(ConsoleTest, ScheduledLinesRunAtTheirTicks)
{
    bool answer = false;
    EXPECT_EQ(Run("10,5,2: GameRate 20", &answer), "");
    EXPECT_TRUE(answer);
    Run("10,5: GameRate 21");
    Run("10,0,3: GameRate 22");
    Run("12 , 0 : GameRate 23");
    for (int t = 0; t < 31; ++t)
        console.RunDue();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"GameRate 20 @10", "GameRate 21 @10", "GameRate 22 @10",
                                                   "GameRate 23 @12", "GameRate 20 @15", "GameRate 21 @15",
                                                   "GameRate 21 @20", "GameRate 21 @25", "GameRate 21 @30"}));
    // The endless line stays queued; Console.Delete alone empties the queue.
    EXPECT_EQ(console.ScheduledLines().size(), 1u);
    EXPECT_EQ(Run("Console.Delete"), "Console.Delete(\"\") -> 1\n");
    EXPECT_TRUE(console.ScheduledLines().empty());
}

// The plus sign counts from the current tick, 5, so the runs come at 25, 45 and 65. After the
// third the line leaves the queue.
TEST_F(ConsoleTest, RelativeLineRunsItsCountPeriodTicksApart)
{
    console.RunDue(5);
    Run("+20,20,3: GameRate 10");
    for (int t = 0; t < 80; ++t)
        console.RunDue();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"GameRate 10 @25", "GameRate 10 @45", "GameRate 10 @65"}));
    EXPECT_TRUE(console.ScheduledLines().empty());
}

// At tick 6 a line for tick 5 is refused with a message. "++3" counts from the line queued for 40
// and lands on 43, whereas "+4" counts from the current tick and lands on 10. The queue is kept in
// order of ticks, not of typing.
TEST_F(ConsoleTest, RelativeTicksAndTooLate)
{
    console.RunDue(6);
    bool answer = true;
    EXPECT_EQ(Run("5: Console.List", &answer), "It's too late\n");
    EXPECT_FALSE(answer);
    Run("40: Cmd.Void");
    Run("++3: Cmd.Void");
    Run("+4: Cmd.Void");
    ASSERT_EQ(console.ScheduledLines().size(), 3u);
    EXPECT_EQ(console.ScheduledLines()[0]->tick, 10u);
    EXPECT_EQ(console.ScheduledLines()[1]->tick, 40u);
    EXPECT_EQ(console.ScheduledLines()[2]->tick, 43u);
    // The arguments are the first and last tick, and either may be left out. The answer is not the
    // number of lines: two are listed here and it is 1, while the reversed range 20,10 gives 0.
    EXPECT_EQ(Run("Console.List 20"), "40 0 0:  Cmd.Void\n43 0 0:  Cmd.Void\nConsole.List(\"20\") -> 1\n");
    EXPECT_EQ(Run("Console.List 20,10"), "Console.List(\"20,10\") -> 0\n");
    EXPECT_EQ(Run("Console.List ,41"), "10 0 0:  Cmd.Void\n40 0 0:  Cmd.Void\nConsole.List(\",41\") -> 1\n");
    EXPECT_EQ(Run("Console.Delete 40,43"), "Console.Delete(\"40,43\") -> 1\n");
    EXPECT_EQ(console.ScheduledLines().size(), 1u);

    // Silent refusals of the schedule prefix.
    for (const char* line : {"+ 5: Cmd.Void", "1,2,3,4: Cmd.Void", "+: Cmd.Void", "5x: Cmd.Void"}) {
        // These malformed prefixes print nothing at all, so the false answer is the one sign of
        // failure; the queue must also stay as it was.
        EXPECT_EQ(Run(line, &answer), "") << line;
        EXPECT_FALSE(answer) << line;
    }
    EXPECT_EQ(console.ScheduledLines().size(), 1u);
}

TEST_F(ConsoleTest, CurrentTickLinesFromTheQueueRunInTheSameWalk)
{
    // Typed between ticks for the current tick: the next RunDue has left that tick behind.
    console.RunDue(3);
    Run("+0: Cmd.Void");
    Run("+1: Cmd.Answer");
    output.clear();
    EXPECT_TRUE(console.RunDue());
    // The line for tick 3 is dropped without a run, as this RunDue works on tick 4, and it must
    // not linger in the queue.
    EXPECT_TRUE(calls.log.empty());
    EXPECT_EQ(output, "Cmd.Answer() -> 42\n");
    EXPECT_TRUE(console.ScheduledLines().empty());

    // A scheduled line that schedules another for the current tick has it run in the same walk.
    Run("5: +0: Cmd.Void");
    console.RunDue();
    EXPECT_EQ(calls.log, std::vector<std::string>{"Nothing"});
    EXPECT_TRUE(console.ScheduledLines().empty());
}

// The limit is 10000 runs within one tick. The line that keeps coming back must also be gone from
// the queue, or the next tick would meet it again.
TEST_F(ConsoleTest, LineThatKeepsReschedulingItselfStopsAtTheLimit)
{
    Run("+1: Again x");
    output.clear();
    console.RunDue();
    EXPECT_NE(output.find("Scheduled lines stopped after 10000 runs in tick 1\n"), std::string::npos);
    EXPECT_TRUE(console.ScheduledLines().empty());
}

// The first line due at tick 2 empties the queue while RunDue is still walking it. The second line
// for the same tick must then not run, and the walk may not touch entries that have been deleted.
TEST_F(ConsoleTest, DeleteFromInsideTheWalkKeepsTheWalkSound)
{
    Run("2: Console.Delete");
    Run("2: Cmd.Void");
    Run("3: Cmd.Void");
    console.RunDue(2);
    EXPECT_TRUE(calls.log.empty());
    EXPECT_TRUE(console.ScheduledLines().empty());
}

// Scripts are data files: the tests register theirs in the program's file system under virtual names.
class ConsoleScriptTest : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // The process id in the name keeps test programs that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() / ("console_script_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The file system is global and outlives the fixture, so the names go first and the files
        // behind them after that.
        for (const auto& name : names)
            CFileSystem::Global().RemoveEntry(name);
        std::filesystem::remove_all(dir);
    }

    // Creates the real file and then makes it known under its bare name, which is what an @ line
    // looks up. The name is remembered so that TearDown can remove it. Binary mode keeps the line
    // ends exactly as the test wrote them.
    void Write(const std::string& name, const std::string& text)
    {
        auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        CFileEntry entry;
        entry.source = CFileSystem::Global().AddSource("Z:" + path.string(), 1);
        CFileSystem::Global().SetEntry(name, entry);
        names.push_back(name);
    }

    std::filesystem::path dir;
    std::vector<std::string> names;
};

// The text mixes both kinds of line end, a blank line, leading blanks and a last line that just
// stops. None of these may print an error or swallow a command.
TEST_F(ConsoleScriptTest, ScriptRunsEveryLineIncludingALastOneWithoutLineEnd)
{
    Write("autoexec.con", "Test.Int 4\r\n\r\n  GameRate 9\nEcho last");
    bool answer = false;
    std::string out = Run("@autoexec.con", &answer);
    EXPECT_TRUE(answer);
    EXPECT_EQ(out, "Test.Int = 4\nGameRate(9) -> \nEcho(\"last\") -> \nFile autoexec.con successfully read\n");

    EXPECT_EQ(Run("@missing.con", &answer), "Cannot open file missing.con\n");
    EXPECT_FALSE(answer);
}

// Each level runs Cmd.Void once before it calls the script again, so the number of calls equals
// the depth reached. The refusal of the next level is printed but does not fail the outer scripts,
// which is why the answer is true.
TEST_F(ConsoleScriptTest, ScriptThatRunsItselfStopsAtTheDepthLimit)
{
    Write("self.con", "Cmd.Void\n@self.con\n");
    bool answer = false;
    std::string out = Run("@self.con", &answer);
    EXPECT_TRUE(answer);
    EXPECT_EQ(calls.log.size(), static_cast<size_t>(CConsole::kMaxScriptDepth));
    EXPECT_NE(out.find("Script self.con not run: scripts nested deeper than 16\n"), std::string::npos);
}

// The result points at the first character not used, so a pointer to the terminator means that the
// whole text was read. The blank second field leaves 0 in its place.
TEST(ConsoleNumbers, NumberListAndIntegerPrefixes)
{
    int32_t v[3] = {-1, 0, 0};
    const char* text = "0x10, ,7";
    EXPECT_EQ(*ParseNumberList(text, 3, v), '\0');
    EXPECT_EQ(v[0], 16);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 7);

    // On bad input the start of the text comes back, as for "5-" and "-5", since list numbers take
    // no minus sign. A list longer than the array stops behind the second comma and leaves "5" to
    // the caller.
    int32_t w[2] = {0, 0x7FFFFFFF};
    text = "5-";
    EXPECT_EQ(ParseNumberList(text, 2, w), text);
    text = "-5";
    EXPECT_EQ(ParseNumberList(text, 2, w), text);
    text = "3,4,5";
    EXPECT_STREQ(ParseNumberList(text, 2, w), "5");
    text = "99999999999";
    EXPECT_EQ(*ParseNumberList(text, 2, w), '\0');
    EXPECT_EQ(w[0], 0x7FFFFFFF);

    // "0x" without digits is read as the number 0 followed by an x, and a lone minus uses up
    // nothing. Eighteen hex digits need 72 bits, so the magnitude stops at UINT64_MAX and then at
    // 0xFFFFFFFF as a DWORD.
    ConsoleInteger n;
    EXPECT_STREQ(ParseConsoleInteger("0x", n), "x");
    EXPECT_EQ(n.magnitude, 0u);
    EXPECT_STREQ(ParseConsoleInteger("-", n), "-");
    EXPECT_STREQ(ParseConsoleInteger("0xffffffffffffffffff", n), "");
    EXPECT_EQ(n.magnitude, UINT64_MAX);
    EXPECT_EQ(ConsoleIntegerToDword(n), 0xFFFFFFFFu);
}

} // namespace

namespace console_test {

std::string g_globalOutput;
void CaptureGlobal(const char* text)
{
    g_globalOutput += text;
}

// Once the program's console has an output, problems the lower layers report reach it.
TEST(GlobalConsole, BecomesTheLogSinkWhenItGetsAnOutput)
{
    CConsole& console = TheConsole();
    EXPECT_GE(console.FindEntry("Console.Help"), 0);
    // The second argument is a command line that runs as soon as the output is set, which is why
    // text is there before anything is logged.
    ASSERT_TRUE(console.SetOutput(&CaptureGlobal, "Console.List"));
    EXPECT_EQ(g_globalOutput, "Console.List(\"\") -> 1\n");
    g_globalOutput.clear();
    plat::Log("disk %s is full\n", "Z:");
    EXPECT_EQ(g_globalOutput, "disk Z: is full\n");
    // A line handed over without its newline still ends, so the next one starts on a line of its own.
    g_globalOutput.clear();
    plat::Log("the device %s could not be started", "A");
    // An empty message still produces a line, which accounts for the two newlines in a row in the
    // expected text.
    plat::Log("%s", "");
    plat::Log("next");
    EXPECT_EQ(g_globalOutput, "the device A could not be started\n\nnext\n");
    // The sink belongs to the whole process, so it is reset to keep later log lines out of this
    // test's string.
    plat::SetLogSink(nullptr);
}

} // namespace
