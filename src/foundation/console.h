// The one console of the program: the registry of console entries, the interpreter of console lines, the
// runner of "@" scripts and a queue of lines scheduled for later game ticks.
//
// Line syntax (after leading blanks and tabs):
//   @file                     runs a console script
//   [+|++]tick[,period[,count]]: line
//                             schedules a line (absolute, relative to the current tick, or relative to the
//                             last scheduled tick)
//   Name [=] value            shows or sets a variable
//   Name [(]argument[)]       calls a command
#pragma once
#include "foundation/console_entry.h"
#include "foundation/object_base.h"
#include "foundation/string.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A line waiting in the queue; scheduled lines are never saved with a game (class id 0).
class CScheduledLine : public CRefPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0; }

    uint32_t tick = 0;
    uint32_t period = 0; // 0: runs once
    uint32_t count = 0;  // runs left; 0: without end
    CString line;
};

enum ScheduleMode { kScheduleAbsolute = 0, kScheduleRelative = 1, kScheduleAfterLast = 2 };

class CConsole
{
public:
    using Output = std::function<void(const char* text)>;

    // A script that runs scripts deeper than this is refused: a script that runs itself would never end.
    static constexpr int kMaxScriptDepth = 16;
    // Runs of scheduled lines within one tick; a line that keeps scheduling itself for the current tick
    // stops here.
    static constexpr uint32_t kMaxRunsPerTick = 10000;
    // Messages are cut to this many characters.
    static constexpr size_t kMaxMessageLength = 259;

    CConsole();
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // No output: false and nothing changes. Otherwise sets the output and executes `line` when given.
    bool SetOutput(Output output, const char* line = nullptr);
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool Execute(const char* line);
    // False (after "It's too late") when the tick has passed.
    bool Schedule(uint32_t tick, uint32_t period, uint32_t count, int mode, const char* line);
    // Advances to `tick` (negative: the current tick + 1) and runs the lines due then. True when lines
    // were removed from the queue.
    bool RunDue(int64_t tick = -1);

    // Index of the entry of that name ignoring case, searched from the last registered; -1 when none.
    int FindEntry(const char* name) const;
    // Appends the entry unless its name is registered (or it is invalid).
    bool AddEntry(CConsoleEntry entry);
    bool Register(const CConsoleEntry& entry) { return AddEntry(entry); }
    void RegisterBuiltins();

    size_t EntryCount() const { return entries_.size(); }
    const CConsoleEntry& Entry(size_t index) const { return entries_[index]; }
    // The queue holds one reference to each line.
    const std::vector<CScheduledLine*>& ScheduledLines() const { return queue_; }
    uint32_t CurrentTick() const { return currentTick_; }
    uint32_t LastScheduledTick() const { return lastScheduledTick_; }

    // The built-in commands, callable directly.
    void Help(const char* pattern);
    bool ListScheduled(const char* range);
    bool DeleteScheduled(const char* range);

private:
    bool RunScript(const std::string& name);
    bool ParseTickRange(const char* range, uint32_t& from, uint32_t& to) const;

    std::vector<CConsoleEntry> entries_;
    std::vector<CScheduledLine*> queue_;
    uint32_t currentTick_ = 0;
    uint32_t lastScheduledTick_ = 0;
    Output output_;

    int scriptDepth_ = 0;
    bool walking_ = false;
    size_t walkIndex_ = 0; // next queue line the RunDue walk visits
};

// The global console; made on first use so that entries registered by any static initialiser find it.
CConsole& TheConsole();
