/*
 * Crashes are provoked in forked child processes, and the parent then reads the log file the child
 * left on disk and checks its text. The fixture prepares a fresh folder and works out the log's
 * path before the fork, so both sides agree on where the file is. A child must set the output
 * folder before it reports anything. Real faults go through the installed handler, while a
 * hand-filled record passed straight to the report writer gives register values and stack frames
 * that can be predicted.
 */
#include "foundation/crash_log.h"

#include "foundation/file_system.h"
#include "platform/file.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace crash_log_test {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Moves on by one character after a match, so overlapping matches count too: a line of 67 stars
// would count as two runs of 66. The header checks therefore pin the line's exact length as well
// as the number of headers.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class CrashLogDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("crashlog_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        log = dir / (plat::GetComputerName() + "-Errors.txt");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs in the child: the log goes to our folder and faults reach the report.
    void Prepare() const
    {
        // These settings are global, but they change only the forked child and end with it. The
        // parent reads the same file by its path without the drive prefix.
        CFileSystem::Global().SetOutputFolder("Z:" + dir.string());
        InstallErrorReport();
    }

    std::filesystem::path dir;
    std::filesystem::path log;
};

// Volatile, so the compiler cannot see the constant and fold or drop the faulting store. Address
// 16 lies in the first page, which is normally unmapped, and is aligned for an int.
volatile uintptr_t g_badAddress = 16;
volatile int g_zero = 0;

[[gnu::noinline]] void WriteToBadAddress()
{
    *reinterpret_cast<volatile int*>(g_badAddress) = 1;
}

[[gnu::noinline]] int DivideByZero()
{
#if defined(__x86_64__)
    // Done in machine code: the division of the language would be caught by the sanitizer first.
    int result;
    int divisor = g_zero;
    // cltd extends the 7 in eax into edx:eax, and idivl by zero then traps, which arrives as
    // SIGFPE. Naming edx as clobbered also keeps the divisor out of it, where cltd would overwrite
    // it before the division.
    asm volatile("cltd\n\tidivl %2" : "=a"(result) : "a"(7), "r"(divisor) : "edx");
    return result;
#else
    // Integer division by zero does not trap on every processor, so the signal is raised directly
    // here.
    raise(SIGFPE);
    return 0;
#endif
}

TEST_F(CrashLogDeathTest, FaultsAppendTheirReportWithOneHeaderPerRun)
{
    // The fast style forks and goes straight on with the statement, so the child inherits this
    // fixture's folder. The threadsafe style starts the program anew under another process id, and
    // its log would land in a different folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT((Prepare(), WriteToBadAddress()), ::testing::KilledBySignal(SIGSEGV), "");
    std::string first = ReadFile(log);
    ASSERT_FALSE(first.empty());
    // A backward search from position 0 can match only there, so this asks whether the text starts
    // with the star line.
    EXPECT_EQ(first.rfind(std::string(66, '*') + "\r\n", 0), 0u);
    EXPECT_NE(first.find(plat::ProgramPath() + "\r\n"), std::string::npos);
    // The third and fourth lines are times of the form "Www Mmm dd hh:mm:ss yyyy".
    std::vector<std::string> lines;
    // Takes the first five lines apart. The assertion must come before the step: without a line
    // end, npos + 2 would wrap round to 1 and the scan would start over.
    for (size_t at = 0; lines.size() < 5;) {
        size_t end = first.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(first.substr(at, end - at));
        at = end + 2;
    }
    for (int i : {2, 3}) {
        const std::string& t = lines[static_cast<size_t>(i)];
        ASSERT_EQ(t.size(), 24u) << t;
        EXPECT_NE(std::string("SunMonTueWedThuFriSat").find(t.substr(0, 3)), std::string::npos) << t;
        EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(t.substr(4, 3)), std::string::npos) << t;
        // The day is padded with a space, as in "Thu Jan  1 00:00:00 1970", so its first character
        // may be blank.
        EXPECT_TRUE(t[8] == ' ' || (t[8] >= '1' && t[8] <= '3')) << t;
        EXPECT_EQ(t.substr(10, 1) + t.substr(13, 1) + t.substr(16, 1) + t.substr(19, 1), " :: ") << t;
    }
    EXPECT_EQ(lines[4], std::string(66, '-'));
    EXPECT_NE(first.find("Unhandled Exception\r\n  Code: c0000005\r\n  Description: EXCEPTION_ACCESS_VIOLATION\r\n"
                         "Exception address: 0x"),
              std::string::npos);
    EXPECT_NE(first.find("Registers: EAX = 0x"), std::string::npos);
    EXPECT_NE(first.find(" CS  = 0x"), std::string::npos);
    EXPECT_NE(first.find("Registers: DS =  0x"), std::string::npos);
    EXPECT_NE(first.find("\r\nCall stack:\r\n" + std::string(66, '-') + "\r\n"), std::string::npos);
    EXPECT_NE(first.find("Module: test_foundation\r\n  module not accessible\r\n    address: 0x"), std::string::npos);
    // 66 dashes and the two characters of the line end make 68.
    EXPECT_EQ(first.substr(first.size() - 68), std::string(66, '-') + "\r\n");

    // A second run appends: a second header, then its own report.
    EXPECT_EXIT((Prepare(), DivideByZero()), ::testing::KilledBySignal(SIGFPE), "");
    std::string both = ReadFile(log);
    // The first run's text must survive unchanged at the front, which shows that the log is opened
    // for appending.
    EXPECT_EQ(both.rfind(first, 0), 0u);
    EXPECT_EQ(Count(both, std::string(66, '*')), 2u);
#if defined(__x86_64__)
    // Starting at first.size() leaves the first run's report out of the search.
    EXPECT_NE(both.find("  Code: c0000094\r\n  Description: EXCEPTION_INT_DIVIDE_BY_ZERO\r\n", first.size()),
              std::string::npos);
#endif
}

// The instruction and frame pointers are left for the caller to set. The stack pointer needs more
// than 32 bits, to show that wide values are not cut, and the segment registers left unset are
// expected to print as zero.
CrashRecord ReportedRecord()
{
    CrashRecord record;
    record.code = 0x12345678;
    record.address = 0x401000;
    record.eax = 1, record.ebx = 2, record.ecx = 3, record.edx = 4, record.esi = 5, record.edi = 6;
    record.esp = 0x7ffc12345678;
    record.cs = 0x33, record.ss = 0x2b, record.flags = 0x10246;
    return record;
}

TEST_F(CrashLogDeathTest, ReportsOfOneRunShareTheHeaderAndFramesOfOneModuleNameItOnce)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    auto twoReports = [this] {
        CFileSystem::Global().SetOutputFolder("Z:" + dir.string());
        // Three frames in this program: the walk names the module once, then stops at the null frame.
        uintptr_t here = reinterpret_cast<uintptr_t>(&WriteToBadAddress);
        // Each pair imitates a stack frame: the saved frame pointer, then the return address. The
        // walk goes from here to inner's here + 1, then to outer's here + 2, and ends at outer's
        // zero link.
        alignas(16) static uint64_t outer[2] = {0, here + 2};
        alignas(16) static uint64_t inner[2] = {reinterpret_cast<uintptr_t>(outer), here + 1};
        CrashRecord record = ReportedRecord();
        record.ebp = reinterpret_cast<uintptr_t>(inner);
        record.eip = here;
        WriteCrashReport(record);
        record.ebp = reinterpret_cast<uintptr_t>(inner) + 2; // misaligned: no frames at all
        WriteCrashReport(record);
        // _Exit runs no destructors or exit handlers, so the log has to be closed by hand first.
        CloseErrorLog();
        std::_Exit(5);
    };
    EXPECT_EXIT(twoReports(), ::testing::ExitedWithCode(5), "");
    std::string text = ReadFile(log);
    EXPECT_EQ(Count(text, std::string(66, '*')), 1u);
    // Values print with at least eight hexadecimal digits, wider ones in full.
    EXPECT_EQ(Count(text, "Unhandled Exception\r\n  Code: 12345678\r\n  Description unavailable\r\n"
                          "Exception address: 0x00401000\r\n"
                          "Registers: EAX = 0x00000001 EBX = 0x00000002 ECX = 0x00000003 EDX = 0x00000004\r\n"
                          "Registers: ESI = 0x00000005 EDI = 0x00000006 EBP = 0x"),
              2u);
    // The EBP and EIP values differ between runs, so the expected text is split around them.
    EXPECT_EQ(Count(text, " ESP = 0x7ffc12345678\r\n"
                          "Registers: EIP = 0x"),
              2u);
    EXPECT_EQ(Count(text, " CS  = 0x00000033 SS  = 0x0000002b Flg = 0x00010246\r\n"
                          "Registers: DS =  0x00000000 ES  = 0x00000000 FS  = 0x00000000 GS  = 0x00000000\r\n"
                          "\r\nCall stack:\r\n" +
                              std::string(66, '-') + "\r\n"),
              2u);
    EXPECT_EQ(Count(text, "Module: test_foundation\r\n"), 1u);
    // All three come from the first report. The four leading spaces keep the "Exception address"
    // lines out of the count.
    EXPECT_EQ(Count(text, "    address: 0x"), 3u);
}

TEST(CrashLog, ExceptionNames)
{
    EXPECT_STREQ(ExceptionName(0xC0000094), "EXCEPTION_INT_DIVIDE_BY_ZERO");
    EXPECT_STREQ(ExceptionName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(ExceptionName(0x80000004), "EXCEPTION_SINGLE_STEP");
    EXPECT_EQ(ExceptionName(0xE06D7363), nullptr);
}

} // namespace
