// Work done on the state of one moment while the program goes on: a copy of the process (fork) does it and ends.
// The two share their memory until either writes to a page, so taking the copy costs little however large the
// state, and nothing the copy does reaches this process but its short answer. The blocks of the copy arena (the
// game's objects) are the exception: they reach the copy as a copy made at the fork (copy_arena.h), so that this
// process goes on writing them without a fault per page.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace plat {

class ProcessCopy
{
public:
    // The copy's answer is cut at this length: it travels through a pipe read once the copy has ended.
    static constexpr std::size_t kMaxAnswer = 4096;

    ProcessCopy() = default;
    ProcessCopy(const ProcessCopy&) = delete;
    ProcessCopy& operator=(const ProcessCopy&) = delete;
    // A copy still working is waited for: what it writes is not lost at the end of the program.
    ~ProcessCopy();

    // Runs `work` in a copy of this process, which ends with it; false when no copy could be made (too little
    // memory, too many processes), and the caller then does the work itself. The copy has only the calling
    // thread, so `work` must not wait for anything another thread holds; a copy that does not end within
    // `timeLimitSeconds` is ended by the system, as is one that crashes.
    bool Start(const std::function<std::string()>& work, unsigned timeLimitSeconds);
    // A copy is to be started within `within` milliseconds (the next tick saves): the helper that copies the
    // arena at the fork is woken now, so that it is running when the fork begins.
    static void Expect(unsigned within);
    bool Started() const { return m_pid > 0; }
    // True once the copy has ended (waiting for it when `wait`); then Answer and Completed tell how.
    bool Finish(bool wait);
    // Whether the copy ran `work` to its end and handed back its answer.
    bool Completed() const { return m_completed; }
    const std::string& Answer() const { return m_answer; }
    // Why the copy did not complete ("ended by signal 14"), empty when it did.
    const std::string& Failure() const { return m_failure; }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
    bool m_completed = false;
    std::string m_answer;
    std::string m_failure;
};

} // namespace plat
