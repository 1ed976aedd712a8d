#include "platform/process_copy.h"

#include "platform/copy_arena.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <type_traits>
#include <sys/wait.h>
#include <unistd.h>

namespace plat {

namespace {

// Moves exactly `size` bytes through `transfer` (read or write), going on after interruptions; false at an early
// end or an error.
template <class Buffer, class Transfer> bool TransferAll(int fd, Buffer* data, std::size_t size, Transfer transfer)
{
    auto* bytes = reinterpret_cast<std::conditional_t<std::is_const_v<Buffer>, const char, char>*>(data);
    while (size > 0) {
        const ssize_t n = transfer(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    return TransferAll(fd, data, size, ::write);
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    return TransferAll(fd, data, size, ::read);
}

[[noreturn]] void RunCopy(int fd, const std::function<std::string()>& work, unsigned timeLimitSeconds)
{
    // The program's crash hooks would report the copy's crash as the program's own; the system ends it instead,
    // and the original reads the signal.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(sig, SIG_DFL);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(timeLimitSeconds);
    int code = 2;
    try {
        std::string answer = work();
        if (answer.size() > ProcessCopy::kMaxAnswer)
            answer.resize(ProcessCopy::kMaxAnswer);
        const uint32_t length = uint32_t(answer.size());
        if (WriteAll(fd, &length, sizeof length) && WriteAll(fd, answer.data(), length))
            code = 0;
    } catch (...) {
    }
    // No destructors, exit handlers or buffered output of the original's: they belong to the original.
    ::_exit(code);
}

} // namespace

ProcessCopy::~ProcessCopy()
{
    Finish(true);
}

bool ProcessCopy::Start(const std::function<std::string()>& work, unsigned timeLimitSeconds)
{
    if (Started())
        return false;
    m_completed = false;
    m_answer.clear();
    m_failure.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // The arena's blocks reach the copy by a copy made at the fork, not by shared pages (copy_arena.h).
    CopyArena& arena = CopyArena::Global();
    const CopyArena::Plan plan = arena.BeginHandover();
    const pid_t pid = ::fork();
    // The copy's first step: until then it has not even the program's static data. Without every piece the
    // state is not the original's, and nothing is written from it.
    if (pid == 0 && !arena.CompleteHandoverInCopy(plan))
        ::_exit(3);
    if (pid != 0)
        arena.EndHandover();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunCopy(fds[1], work, timeLimitSeconds == 0 ? 1 : timeLimitSeconds);
    }
    ::close(fds[1]);
    m_pid = pid;
    m_pipe = fds[0];
    return true;
}

void ProcessCopy::Expect(unsigned within)
{
    CopyArena::Global().ExpectHandover(std::chrono::milliseconds(within));
}

bool ProcessCopy::Finish(bool wait)
{
    if (!Started())
        return true;
    int status = 0;
    pid_t ended;
    do
        ended = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    while (ended < 0 && errno == EINTR);
    if (ended == 0)
        return false;
    if (ended < 0)
        m_failure = std::string("cannot wait for the process: ") + std::strerror(errno);
    else if (WIFSIGNALED(status))
        m_failure = "ended by signal " + std::to_string(WTERMSIG(status));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        m_failure = "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (m_failure.empty()) {
        // The copy wrote its whole answer before it ended, so these reads find it there.
        uint32_t length = 0;
        if (ReadAll(m_pipe, &length, sizeof length) && length <= kMaxAnswer) {
            m_answer.resize(length);
            m_completed = ReadAll(m_pipe, m_answer.data(), length);
        }
        if (!m_completed) {
            m_answer.clear();
            m_failure = "handed back no answer";
        }
    }
    ::close(m_pipe);
    m_pipe = -1;
    m_pid = -1;
    return true;
}

} // namespace plat
