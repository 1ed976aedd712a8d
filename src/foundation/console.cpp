/*
 * Runs console lines and keeps a tick-ordered queue of lines for later. Execute strips leading
 * blanks, then hands the text to a script, to Schedule, or to the registered entry whose name
 * begins it; the entry parses the rest and answers through Print. RunDue moves the current tick on
 * and feeds due lines back into Execute, so a running line may itself schedule or delete lines;
 * walking_ and walkIndex_ keep the walk in place while that happens. One global console is made on
 * first use, and it also receives log lines once SetOutput has given it an output.
 */
#include "foundation/console.h"

#include "foundation/console_line.h"
#include "foundation/translation.h"
#include "platform/log.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void TrimBlanks(std::string& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = text.size();
    while (end > start && IsBlank(text[end - 1]))
        --end;
    text = text.substr(start, end - start);
}

// Compares n characters (or up to the end of both) without regard to ASCII case.
bool EqualNoCase(const char* a, const char* b, size_t n)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < n; ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

bool StartsWithName(const std::string& line, const std::string& name)
{
    if (line.size() < name.size() || !EqualNoCase(line.c_str(), name.c_str(), name.size()))
        return false;
    if (line.size() == name.size())
        return true;
    // A longer word must not match a shorter name: for the entry Foo, the line FooBar fails at B,
    // while Foo=3 and Foo(3) pass.
    char next = line[name.size()];
    return IsBlank(next) || next == '\n' || next == '\r' || next == '(' || next == '=';
}

CConsole* g_globalConsole = nullptr;

// Log callers hand over one line each, with or without its newline.
void LogToConsole(const char* line)
{
    if (!g_globalConsole)
        return;
    const size_t n = std::strlen(line);
    g_globalConsole->Print(n > 0 && line[n - 1] == '\n' ? "%s" : "%s\n", line);
}

} // namespace

CConsole::CConsole() = default;

CConsole::~CConsole()
{
    for (CScheduledLine* line : queue_)
        ReleaseRef(line);
    queue_.clear();
    // The sink is taken away before the object goes, or a later log line would be printed through
    // a destroyed console.
    if (this == g_globalConsole) {
        plat::SetLogSink(nullptr);
        g_globalConsole = nullptr;
    }
}

bool CConsole::SetOutput(Output output, const char* line)
{
    if (!output)
        return false;
    output_ = std::move(output);
    // Problems the lower layers report reach the player once the console can show them.
    if (this == g_globalConsole)
        plat::SetLogSink(&LogToConsole);
    if (line)
        Execute(line);
    return true;
}

bool CConsole::Print(const char* format, ...)
{
    if (!output_)
        return false;
    char text[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    output_(text);
    return true;
}

int CConsole::FindEntry(const char* name) const
{
    for (size_t i = entries_.size(); i-- > 0;) {
        // One character past the name takes in its terminator, so both names must agree in full:
        // the entry Foo is not found under FooBar.
        if (EqualNoCase(entries_[i].name().c_str(), name, entries_[i].name().size() + 1))
            return static_cast<int>(i);
    }
    return -1;
}

bool CConsole::AddEntry(CConsoleEntry entry)
{
    if (!entry.IsValid())
        return false;
    if (FindEntry(entry.name().c_str()) >= 0)
        return false;
    entries_.push_back(std::move(entry));
    return true;
}

bool CConsole::Execute(const char* text)
{
    while (IsBlank(*text))
        ++text;
    if (*text == '\0')
        return true;
    std::string line = text;

    if (line[0] == '@')
        return RunScript(line.substr(1));

    if (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+') {
        // The length of the prefix is also the ScheduleMode: none gives 0, + gives 1, ++ gives 2.
        // With the current tick at 100, +5,10,3:Foo becomes Schedule(5, 10, 3, 1, Foo) and first
        // runs in tick 105.
        size_t prefix = line.compare(0, 2, "++") == 0 ? 2 : line[0] == '+' ? 1 : 0;
        size_t colon = line.find(':', prefix);
        if (colon != std::string::npos) {
            std::string numbers = line.substr(prefix, colon - prefix);
            int32_t values[3] = {-1, 0, 0};
            const char* end = ParseNumberList(numbers.c_str(), 3, values);
            if (*end != '\0' || values[0] < 0)
                return false;
            return Schedule(static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
                            static_cast<uint32_t>(values[2]), static_cast<int>(prefix), line.c_str() + colon + 1);
        }
    }

    const CConsoleEntry* entry = nullptr;
    for (size_t i = entries_.size(); i-- > 0;) {
        if (StartsWithName(line, entries_[i].name())) {
            entry = &entries_[i];
            break;
        }
    }
    if (!entry) {
        // The text comes from a language file: shown as it stands, never used as a format.
        Print("%s\n", TranslateKey("translateUnknownCommand").c_str());
        return false;
    }

    // One pair of parentheses belongs to the syntax of commands and one equals sign to that of
    // variables. For a variable, Speed = 5 leaves = 5 and then 5; a command keeps a leading equals
    // sign in its argument.
    std::string argument = line.substr(entry->name().size());
    TrimBlanks(argument);
    if (entry->IsCommand() && argument.size() >= 2 && argument.front() == '(' && argument.back() == ')') {
        argument = argument.substr(1, argument.size() - 2);
        TrimBlanks(argument);
    } else if (!entry->IsCommand() && !argument.empty() && argument.front() == '=') {
        argument.erase(0, 1);
        TrimBlanks(argument);
    }
    // Copied so that a command which changes the registry cannot pull the entry away while it runs.
    CConsoleEntry running = *entry;
    return running.Execute(*this, argument.c_str());
}

bool CConsole::Schedule(uint32_t tick, uint32_t period, uint32_t count, int mode, const char* line)
{
    // A relative sum that wraps past 32 bits ends up below the current tick and is refused like a
    // past one.
    if (mode == kScheduleRelative)
        tick += currentTick_;
    else if (mode == kScheduleAfterLast)
        tick += lastScheduledTick_;
    if (tick < currentTick_) {
        Print("It's too late\n");
        return false;
    }
    auto* scheduled = new CScheduledLine;
    scheduled->tick = tick;
    scheduled->period = period;
    scheduled->count = count;
    scheduled->line = line;
    // Repeats queued by RunDue pass here too, so ++ counts from the latest line queued, whether
    // typed or repeated.
    lastScheduledTick_ = tick;
    // upper_bound places the line behind others of the same tick, so equal ticks run in the order
    // they were queued. A line queued for the current tick during a walk therefore lies ahead of
    // the walk and can still run in it.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), tick,
                               [](uint32_t t, const CScheduledLine* q) { return t < q->tick; });
    size_t index = static_cast<size_t>(at - queue_.begin());
    queue_.insert(at, scheduled);
    if (walking_ && index < walkIndex_)
        ++walkIndex_;
    return true;
}

bool CConsole::RunDue(int64_t tick)
{
    if (walking_)
        return false; // a line that runs the queue from inside the queue would walk it twice
    currentTick_ = tick < 0 ? currentTick_ + 1 : static_cast<uint32_t>(tick);
    walking_ = true;
    walkIndex_ = 0;
    uint32_t runs = 0;
    while (walkIndex_ < queue_.size()) {
        CScheduledLine* line = queue_[walkIndex_];
        if (line->tick > currentTick_)
            break;
        ++walkIndex_;
        // A line whose tick was jumped over is not run; the sweep at the end drops it. Going from
        // tick 10 to 20 skips a line of tick 15 and, with it, its repeats.
        if (line->tick < currentTick_)
            continue;
        if (++runs > kMaxRunsPerTick) {
            Print("Scheduled lines stopped after %u runs in tick %u\n", kMaxRunsPerTick, currentTick_);
            // Due lines not reached after this break are still removed below.
            break;
        }
        // The repeat is queued before the line runs, so the line can delete its own repeat. With
        // period 10 and count 3 in tick 105, runs follow in 115 with count 2 and in 125 with count
        // 1, which queues no more; count 0 stays 0 and repeats without end.
        if (line->period != 0 && line->count != 1)
            Schedule(currentTick_ + line->period, line->period, line->count == 0 ? 0 : line->count - 1,
                     kScheduleAbsolute, line->line.c_str());
        // Held while it runs: the line may delete itself from the queue.
        line->AddRef();
        Execute(line->line.c_str());
        ReleaseRef(line);
    }
    walking_ = false;

    size_t removed = 0;
    while (removed < queue_.size() && queue_[removed]->tick <= currentTick_)
        ReleaseRef(queue_[removed++]);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(removed));
    return removed > 0;
}

bool CConsole::ParseTickRange(const char* range, uint32_t& from, uint32_t& to) const
{
    // These presets stand where the text gives no number; from and to are written on success only.
    int32_t values[2] = {0, 0x7FFFFFFF};
    const char* end = ParseNumberList(range, 2, values);
    if (*end != '\0' || values[0] < 0 || values[1] < values[0])
        return false;
    from = static_cast<uint32_t>(values[0]);
    to = static_cast<uint32_t>(values[1]);
    return true;
}

void CConsole::Help(const char* pattern)
{
    const bool all = *pattern == '\0';
    size_t matches = 0;
    for (const auto& entry : entries_)
        matches += all || MatchPattern(pattern, entry.name().c_str()) ? 1 : 0;
    if (!all && matches > 1)
        Print("Possible commands are:\n");
    // By index: printing may not change the registry, but the vector must not be walked by reference
    // while an output function could register entries.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (all || MatchPattern(pattern, entries_[i].name().c_str())) {
            CConsoleEntry entry = entries_[i];
            entry.PrintHelp(*this);
        }
    }
}

bool CConsole::ListScheduled(const char* range)
{
    uint32_t from, to;
    if (!ParseTickRange(range, from, to))
        return false;
    // Printing may run code that changes the queue: list from a held copy.
    std::vector<CScheduledLine*> snapshot = queue_;
    for (CScheduledLine* line : snapshot)
        line->AddRef();
    for (CScheduledLine* line : snapshot) {
        if (line->tick >= from && line->tick <= to)
            Print("%i %i %i: %s\n", static_cast<int>(line->tick), static_cast<int>(line->period),
                  static_cast<int>(line->count), line->line.c_str());
    }
    for (CScheduledLine* line : snapshot)
        ReleaseRef(line);
    return true;
}

bool CConsole::DeleteScheduled(const char* range)
{
    uint32_t from, to;
    if (!ParseTickRange(range, from, to))
        return false;
    for (size_t i = 0; i < queue_.size();) {
        if (queue_[i]->tick >= from && queue_[i]->tick <= to) {
            ReleaseRef(queue_[i]);
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
            if (walking_ && i < walkIndex_)
                --walkIndex_;
        } else {
            ++i;
        }
    }
    return true;
}

void CConsole::RegisterBuiltins()
{
    auto help = [](void* console, const char* pattern) { static_cast<CConsole*>(console)->Help(pattern); };
    auto list = [](void* console, const char* range) -> int32_t {
        return static_cast<CConsole*>(console)->ListScheduled(range) ? 1 : 0;
    };
    auto remove = [](void* console, const char* range) -> int32_t {
        return static_cast<CConsole*>(console)->DeleteScheduled(range) ? 1 : 0;
    };
    // The console is passed as the first format argument, which the Init method reads as the
    // object. The empty default lets each command run without an argument instead of answering
    // "Not enough arguments".
    const struct
    {
        CConsoleEntry entry;
    } builtins[] = {
        {CConsoleEntry::InitCommandVoidString2("Console.Help", help, static_cast<void*>(this)).SetDefault("")},
        {CConsoleEntry::InitCommandIntString2("Console.List", list, static_cast<void*>(this)).SetDefault("")},
        {CConsoleEntry::InitCommandIntString2("Console.Delete", remove, static_cast<void*>(this)).SetDefault("")},
    };
    for (const auto& b : builtins) {
        if (FindEntry(b.entry.name().c_str()) < 0)
            AddEntry(b.entry);
    }
}

CConsole& TheConsole()
{
    static CConsole console;
    // A static initialiser sets the pointer once, after the console is built, however often
    // TheConsole is called.
    static const bool known = (g_globalConsole = &console, true);
    (void)known;
    return console;
}

namespace {
const bool s_builtinsRegistered = (TheConsole().RegisterBuiltins(), true);
}
