// The crash log: when a fault reaches the top of a thread unhandled, a plain-text report (exception code and
// name, address, registers, a frame-pointer walk of the call stack by module) is appended to
// "<output folder><computer name>-Errors.txt". Every run that writes adds one header to the file.
#pragma once
#include <cstdint>
#include <string>

// The fault as the report shows it. Registers are 64-bit and keep the classic names (EAX holds RAX); the
// report prints them with at least eight hexadecimal digits, so a wider value shows in full.
struct CrashRecord
{
    uint32_t code = 0;
    uint64_t address = 0;
    uint64_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    uint64_t esi = 0, edi = 0, ebp = 0, esp = 0;
    uint64_t eip = 0, cs = 0, ss = 0, flags = 0;
    uint64_t ds = 0, es = 0, fs = 0, gs = 0;
};

// Makes CrashFilter the process's crash handler and closes the log at exit.
void InstallErrorReport();
// Writes the report; the system's own handling (the end of the program) follows.
void CrashFilter(const CrashRecord& record);
void WriteCrashReport(const CrashRecord& record);

// Appends formatted text (cut at 259 characters) to the log, opening it and writing the run's header first.
void WriteErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CloseErrorLog();

// The log's name: the output folder, the computer's name and "-Errors.txt".
std::string ErrorLogPath();
// Works out the log's disk path and the header's program lines ahead of a crash. InstallErrorReport does it;
// call it again once the output folder is set (a crash under another folder works them out late).
void PrepareErrorLog();
// "EXCEPTION_ACCESS_VIOLATION" and the rest; null for a code without name.
const char* ExceptionName(uint32_t code);
