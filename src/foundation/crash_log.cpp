/*
 * Writes crash reports to the error log and works out beforehand what they need.
 * InstallErrorReport fills g_prepared and registers OnCrash; on a fault, OnCrash copies the
 * platform's registers into a CrashRecord, which goes through CrashFilter to WriteCrashReport. The
 * report is written piece by piece with WriteErrorLog, whose first call opens g_log and puts the
 * run's header in front. The other functions then share that one open file.
 */
#include "foundation/crash_log.h"
#include "platform/text.h"

#include "foundation/file_system.h"
#include "platform/crash.h"
#include "platform/file.h"
#include "platform/memory_probe.h"
#include "platform/system_info.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Nothing in the crash path may allocate before it must: the heap may be what broke.
plat::File g_log;
// Set at the first attempt and never cleared, so a log that fails to open is not tried again for
// every line.
bool g_logTried = false;
char g_lastModule[512];

const char kSeparator[] = "------------------------------------------------------------------\r\n";
const char kHeaderLine[] = "******************************************************************\r\n";

struct ExceptionNameEntry
{
    uint32_t code;
    const char* name;
};
const ExceptionNameEntry kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},     {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},           {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"}, {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},   {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},         {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},        {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},  {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},   {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},  {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},     {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

// A frame chain that loops back on itself would keep the walk going for ever.
constexpr int kMaxFrames = 1024;

void Append(const char* text, size_t length)
{
    // With no open log the text is dropped silently. Each piece is flushed at once, so it is not
    // left waiting in a buffer if a later step of the report faults.
    if (g_log.IsOpen()) {
        g_log.Write(text, length);
        g_log.Flush();
    }
}

void AppendText(const char* text)
{
    Append(text, std::strlen(text));
}

// "Www Mmm dd hh:mm:ss yyyy" with the day padded by a blank.
void FormatLogTime(const plat::CalendarTime& t, char* out, size_t size)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1: January gives (1 + 11) % 12 = 0 and December 23 % 12 = 11.
    std::snprintf(out, size, "%s %s %2d %02d:%02d:%02d %4d", kDays[t.dayOfWeek % 7], kMonths[(t.month + 11) % 12],
                  t.day, t.hour, t.minute, t.second, t.year);
}

// What the log's first lines need, worked out before any crash: the heap may be what broke, and a crash
// inside the allocator would hang a handler that allocates.
struct SPreparedLog
{
    bool ready = false;
    std::string outputFolder; // the folder the path was made for
    std::string diskPath;     // empty: the name could not be mapped
    std::string program;
    std::string programTime;
};
SPreparedLog g_prepared;

std::string ProgramTimeLine(const std::string& program)
{
    char line[64] = "";
    plat::CalendarTime time;
    plat::FindData info;
    if (plat::GetFileInfo(program, info) && plat::SecondsToLocal(info.writeTime, time))
        FormatLogTime(time, line, sizeof line);
    return line;
}

void WriteHeader()
{
    AppendText(kHeaderLine);
    if (!g_prepared.ready)
        PrepareErrorLog();
    AppendText(g_prepared.program.c_str());
    AppendText("\r\n");
    AppendText(g_prepared.programTime.c_str());
    AppendText("\r\n");
    char line[64];
    plat::CalendarTime time;
    if (plat::SecondsToLocal(plat::CurrentSeconds(), time)) {
        FormatLogTime(time, line, sizeof line);
        AppendText(line);
    }
    AppendText("\r\n");
    AppendText(kSeparator);
}

void OpenLog()
{
    g_logTried = true;
    // The prepared path holds only for the folder it was built from; if the output folder has
    // changed since, everything is worked out again, even during a crash.
    if (!g_prepared.ready || g_prepared.outputFolder != CFileSystem::Global().GetOutputFolder())
        PrepareErrorLog();
    if (g_prepared.diskPath.empty())
        return;
    if (!g_log.Open(g_prepared.diskPath, plat::OpenMode::Create))
        return;
    g_log.Seek(0, plat::SeekFrom::End);
    WriteHeader();
}

const char* FileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void WriteFrame(uint64_t address)
{
    char module[sizeof g_lastModule];
    if (!plat::ModuleOfAddress(address, module, sizeof module))
        module[0] = '\0';
    // A module line is written only when the module differs from the previous frame's, so a run of
    // frames in one module shares one heading. An unknown module counts as an empty name.
    if (!plat::EqualNoCase(module, g_lastModule)) {
        WriteErrorLog("Module: %s\r\n", FileNameOf(module));
        std::snprintf(g_lastModule, sizeof g_lastModule, "%s", module);
    }
    WriteErrorLog("  module not accessible\r\n");
    WriteErrorLog("    address: 0x%08llX\r\n", static_cast<unsigned long long>(address));
}

// Follows the chain of saved frame pointers: words[0] is the caller's frame and words[1] the
// return address. The walk ends at a misaligned or unreadable frame, at an unmapped address or
// after kMaxFrames entries.
void WalkStack(uint64_t frame, uint64_t address)
{
    g_lastModule[0] = '\0';
    bool pending = true;
    for (int i = 0; i < kMaxFrames && frame % 4 == 0; ++i) {
        uint64_t words[2];
        if (!plat::ReadMemory(frame, words, sizeof words))
            break;
        // The first pass reports the crash address itself and leaves frame alone. With frame
        // 0x1000 holding 0x1040 and 0x5000, the second pass reports 0x5000 and moves on to frame
        // 0x1040.
        if (!pending) {
            address = words[1];
            frame = words[0];
        }
        if (!plat::IsMappedAddress(address))
            break;
        WriteFrame(address);
        pending = false;
    }
}

} // namespace

std::string ErrorLogPath()
{
    return CFileSystem::Global().GetOutputFolder() + plat::GetComputerName() + "-Errors.txt";
}

// Fills a local copy first, so g_prepared keeps its old contents until every value has been worked
// out.
void PrepareErrorLog()
{
    SPreparedLog prepared;
    prepared.outputFolder = CFileSystem::Global().GetOutputFolder();
    // OpenLog takes an empty path to mean that no log can be opened, so a failed mapping must
    // leave nothing behind.
    if (!plat::MapPath(ErrorLogPath(), prepared.diskPath))
        prepared.diskPath.clear();
    prepared.program = plat::ProgramPath();
    prepared.programTime = ProgramTimeLine(prepared.program);
    plat::CalendarTime time;
    plat::SecondsToLocal(plat::CurrentSeconds(), time); // the time zone is loaded now, not in the crash
    prepared.ready = true;
    g_prepared = std::move(prepared);
}

const char* ExceptionName(uint32_t code)
{
    for (const auto& entry : kExceptionNames) {
        if (entry.code == code)
            return entry.name;
    }
    return nullptr;
}

void WriteErrorLog(const char* format, ...)
{
    // The first call opens the log and writes the header. The header goes through AppendText, so
    // it does not come back here.
    if (!g_logTried)
        OpenLog();
    char text[260];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf returns the length the full text would have: for 300 characters, 259 are in the
    // buffer and only those are written.
    Append(text, std::min(static_cast<size_t>(length), sizeof text - 1));
}

void CloseErrorLog()
{
    g_log.Close();
}

// The registers are written and flushed before the stack is walked, because the walk depends on
// memory that the fault may have damaged.
void WriteCrashReport(const CrashRecord& r)
{
    using ull = unsigned long long;
    WriteErrorLog("Unhandled Exception\r\n  Code: %x\r\n", r.code);
    if (const char* name = ExceptionName(r.code))
        WriteErrorLog("  Description: %s\r\n", name);
    else
        WriteErrorLog("  Description unavailable\r\n");
    WriteErrorLog("Exception address: 0x%08llx\r\n", static_cast<ull>(r.address));
    WriteErrorLog("Registers: EAX = 0x%08llx EBX = 0x%08llx ECX = 0x%08llx EDX = 0x%08llx\r\n", ull(r.eax), ull(r.ebx),
                  ull(r.ecx), ull(r.edx));
    WriteErrorLog("Registers: ESI = 0x%08llx EDI = 0x%08llx EBP = 0x%08llx ESP = 0x%08llx\r\n", ull(r.esi), ull(r.edi),
                  ull(r.ebp), ull(r.esp));
    WriteErrorLog("Registers: EIP = 0x%08llx CS  = 0x%08llx SS  = 0x%08llx Flg = 0x%08llx\r\n", ull(r.eip), ull(r.cs),
                  ull(r.ss), ull(r.flags));
    WriteErrorLog("Registers: DS =  0x%08llx ES  = 0x%08llx FS  = 0x%08llx GS  = 0x%08llx\r\n", ull(r.ds), ull(r.es),
                  ull(r.fs), ull(r.gs));
    WriteErrorLog("\r\nCall stack:\r\n");
    WriteErrorLog("%s", kSeparator);
    WalkStack(r.ebp, r.eip);
    WriteErrorLog("%s", kSeparator);
}

void CrashFilter(const CrashRecord& record)
{
    WriteCrashReport(record);
}

namespace {

void OnCrash(const plat::CrashRecord& crash)
{
    CrashRecord r;
    r.code = crash.exceptionCode;
    r.address = crash.instructionAddress;
    if (crash.hasRegisters) {
        const plat::CrashRegisters& g = crash.registers;
        r.eax = g.rax, r.ebx = g.rbx, r.ecx = g.rcx, r.edx = g.rdx;
        r.esi = g.rsi, r.edi = g.rdi, r.ebp = g.rbp, r.esp = g.rsp;
        r.eip = g.rip, r.cs = g.cs, r.flags = g.eflags;
        r.fs = g.fs, r.gs = g.gs;
    } else {
        // Without registers the instruction address stands in for eip, and the others, ebp
        // included, stay zero.
        r.eip = crash.instructionAddress;
    }
    CrashFilter(r);
}

} // namespace

void InstallErrorReport()
{
    // Prepared before the handler is set, so that a crash soon afterwards finds the path and
    // program lines ready. The handler in turn is set before the hooks that lead to it.
    PrepareErrorLog();
    plat::SetCrashHandler(&OnCrash);
    plat::InstallCrashHooks();
    std::atexit(&CloseErrorLog);
}
