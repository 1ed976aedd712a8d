/*
 * Builds semaphores, events and threads that can be waited for together, and a file lock that
 * admits one holder at a time. The waitable objects share one mutex and one condition variable: a
 * waiter holds the mutex while it tries each object's TryTakeLocked, and sleeps on the signal when
 * none is ready. Code that makes an object ready changes it under that mutex and calls
 * NotifyLocked. The file lock uses none of this and rests on flock.
 */
#include "platform/thread.h"

#include "platform/crash.h"
#include "platform/file.h"
#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Never destroyed: a thread still blocked in a wait when the program exits must not meet a destroyed
// condition variable (destroying one with waiters may block for ever).
std::mutex& SyncMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& SyncSignal()
{
    static auto* signal = new std::condition_variable;
    return *signal;
}

// The nice value a Normal thread has: the process's own when first asked.
int BaseNice()
{
    static const int base = [] {
        // Cleared first because -1 is also a valid nice value, so only errno tells a failure.
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, 0);
        return errno ? 0 : nice;
    }();
    return base;
}

// A lower nice value means a larger share of the processor, so the higher priorities are negative.
int NiceOffset(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::Idle:
        return 19;
    case ThreadPriority::Lowest:
        return 10;
    case ThreadPriority::BelowNormal:
        return 5;
    case ThreadPriority::Normal:
        return 0;
    case ThreadPriority::AboveNormal:
        return -5;
    case ThreadPriority::Highest:
        return -10;
    case ThreadPriority::TimeCritical:
        return -20;
    }
    return 0;
}

// Linux applies setpriority to the single thread whose id it gets. From a base of 5, Idle would
// ask for 24 and is held to 19. Going below the present value usually needs a privilege, so
// callers must expect false.
bool SetThreadNice(pid_t tid, ThreadPriority priority)
{
    int nice = std::clamp(BaseNice() + NiceOffset(priority), -20, 19);
    return setpriority(PRIO_PROCESS, id_t(tid), nice) == 0;
}

} // namespace

void Waitable::NotifyLocked()
{
    // Waiters for different objects sleep on the same signal. Waking just one might pick a thread
    // that waits for something else, and the change would be missed.
    SyncSignal().notify_all();
}

// Answers the index of the first ready object and takes only that one: with two events set, the
// second stays set. Null entries are passed over but keep their index.
int WaitForAny(const Waitable* const* objects, size_t count, uint32_t timeoutMs)
{
    // Fixed once, so that wake-ups meant for other objects do not lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(SyncMutex());
    for (;;) {
        for (size_t i = 0; i < count; ++i)
            if (objects[i] && const_cast<Waitable*>(objects[i])->TryTakeLocked())
                return int(i);
        // Tested after the first look, so a timeout of 0 still takes an object that is ready.
        if (timeoutMs == 0)
            return kWaitTimeout;
        if (timeoutMs == kInfinite)
            SyncSignal().wait(lock);
        else if (SyncSignal().wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a signal may have come with the timeout.
            for (size_t i = 0; i < count; ++i)
                if (objects[i] && const_cast<Waitable*>(objects[i])->TryTakeLocked())
                    return int(i);
            return kWaitTimeout;
        }
    }
}

int WaitForAny(std::initializer_list<Waitable*> objects, uint32_t timeoutMs)
{
    return WaitForAny(objects.begin(), objects.size(), timeoutMs);
}

bool WaitFor(Waitable& object, uint32_t timeoutMs)
{
    Waitable* one = &object;
    return WaitForAny(&one, 1, timeoutMs) == 0;
}

// ---- Semaphore ----

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : count_(std::clamp(initialCount, 0, std::max(maximumCount, 1))), maximum_(std::max(maximumCount, 1))
{
}

bool Semaphore::Release(int32_t count, int32_t* previousCount)
{
    std::lock_guard lock(SyncMutex());
    // Filled in before the check, so the caller learns the count even when the release is refused.
    if (previousCount)
        *previousCount = count_;
    // Subtracting avoids the overflow that count_ + count could reach. At 8 of 10, a release of 3
    // is refused whole and the count stays 8.
    if (count < 1 || count > maximum_ - count_)
        return false;
    count_ += count;
    NotifyLocked();
    return true;
}

int32_t Semaphore::Count() const
{
    std::lock_guard lock(SyncMutex());
    return count_;
}

bool Semaphore::TryTakeLocked()
{
    if (count_ <= 0)
        return false;
    --count_;
    return true;
}

// ---- Event ----

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set()
{
    std::lock_guard lock(SyncMutex());
    set_ = true;
    NotifyLocked();
}

void Event::Reset()
{
    std::lock_guard lock(SyncMutex());
    set_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(SyncMutex());
    return set_;
}

bool Event::TryTakeLocked()
{
    if (!set_)
        return false;
    // Set wakes all waiters, but the first to get the mutex clears an event without manual reset,
    // and the others go back to sleep.
    if (!manualReset_)
        set_ = false;
    return true;
}

// ---- Threads ----

struct Thread::State
{
    bool done = false;    // under the shared lock
    bool started = false; // under the shared lock
    pid_t tid = 0;        // set before Start returns
    std::thread::id id;
};

uint64_t CurrentThreadId()
{
    return uint64_t(gettid());
}

ThreadPriority GetCurrentThreadPriority()
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (errno)
        return ThreadPriority::Normal;
    // Picks the level whose offset lies nearest: 3 is 2 away from BelowNormal and 3 away from
    // Normal, so it answers BelowNormal.
    int offset = nice - BaseNice();
    ThreadPriority best = ThreadPriority::Normal;
    for (ThreadPriority p :
         {ThreadPriority::Idle, ThreadPriority::Lowest, ThreadPriority::BelowNormal, ThreadPriority::Normal,
          ThreadPriority::AboveNormal, ThreadPriority::Highest, ThreadPriority::TimeCritical})
        if (std::abs(NiceOffset(p) - offset) < std::abs(NiceOffset(best) - offset))
            best = p;
    return best;
}

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    return SetThreadNice(gettid(), priority);
}

// Blocks until the body has returned, except on the thread itself, which cannot join itself.
Thread::~Thread()
{
    if (thread_.joinable()) {
        if (IsCurrent())
            thread_.detach(); // a thread that ends by destroying its own object
        else
            thread_.join();
    }
}

bool Thread::Start(std::function<void()> body, std::string_view name)
{
    if (IsRunning())
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // would end the program.
    if (thread_.joinable())
        thread_.join();
    // Owned by this object and by the running thread, so a body that destroys its own Thread can
    // still record that it is done.
    auto state = std::make_shared<State>();
    state_ = state; // before the thread runs, so that its body may ask IsCurrent
    // Linux takes thread names of at most 15 characters and refuses longer ones.
    std::string threadName(name.substr(0, 15));
    try {
        thread_ = std::thread([state, body = std::move(body), threadName] {
            {
                std::lock_guard lock(SyncMutex());
                state->tid = gettid();
                state->id = std::this_thread::get_id();
                state->started = true;
                Waitable::NotifyLocked();
            }
            PrepareThreadForCrashes();
            if (!threadName.empty())
                pthread_setname_np(pthread_self(), threadName.c_str());
            body();
            std::lock_guard lock(SyncMutex());
            state->done = true;
            Waitable::NotifyLocked();
        });
    } catch (const std::system_error& e) {
        Log("thread: cannot start %s: %s", threadName.empty() ? "a thread" : threadName.c_str(), e.what());
        // Without a state the object counts as not started, so Wait returns true at once.
        state_.reset();
        return false;
    }
    // Waits until the new thread has recorded its ids, which Id and IsCurrent read without the
    // lock.
    std::unique_lock lock(SyncMutex());
    SyncSignal().wait(lock, [&] { return state->started; });
    return true;
}

bool Thread::Wait(uint32_t timeoutMs)
{
    if (!state_)
        return true;
    if (!WaitFor(*this, timeoutMs))
        return false;
    if (thread_.joinable() && !IsCurrent())
        thread_.join();
    return true;
}

bool Thread::IsRunning() const
{
    if (!state_)
        return false;
    std::lock_guard lock(SyncMutex());
    return !state_->done;
}

bool Thread::IsCurrent() const
{
    return state_ && state_->id == std::this_thread::get_id();
}

uint64_t Thread::Id() const
{
    return state_ ? uint64_t(state_->tid) : 0;
}

bool Thread::SetPriority(ThreadPriority priority)
{
    return IsRunning() && SetThreadNice(state_->tid, priority);
}

bool Thread::TryTakeLocked()
{
    // Takes nothing away, so a finished thread satisfies any number of waits, and so does one that
    // was not started.
    return !state_ || state_->done;
}

// ---- InstanceLock ----

std::string InstanceLock::LockPath(std::string_view name)
{
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && FolderExists(runtime))
        folder = std::string(runtime) + "/vantrel-";
    else
        folder = "/tmp/vantrel-" + std::to_string(geteuid()) + "-"; // shared folder: one name a user
    // Only plain characters reach the file name; the rest are written %HH so that no name can point elsewhere.
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : name) {
        // Unsigned, so that c >> 4 stays within the 16 digits for bytes from 0x80 up. A '/' is
        // 0x2F and is written %2F.
        unsigned char c = (unsigned char)ch;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            folder += ch;
        } else {
            folder += '%';
            folder += hex[c >> 4];
            folder += hex[c & 15];
        }
    }
    return folder + ".lock";
}

bool InstanceLock::Acquire(std::string_view name)
{
    // Any lock already held goes first, so a failed call leaves the object holding none.
    Release();
    std::string path = LockPath(name);
    // O_NOFOLLOW refuses a symbolic link in the file's place. O_CLOEXEC keeps a program started by
    // exec from inheriting the descriptor, which would keep the lock held after this process let
    // go.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Log("instance lock: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    // In the shared /tmp another user may have made the file first, so only a regular file owned
    // by this user is accepted.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        Log("instance lock: %s is not a file of ours", path.c_str());
        ::close(fd);
        return false;
    }
    int result;
    // LOCK_NB answers at once when another holder has the lock; only a call interrupted by a
    // signal is repeated.
    do
        result = flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

// The file itself stays: removing it could let two processes lock different files under the same
// name.
void InstanceLock::Release()
{
    if (fd_ >= 0) {
        ::close(fd_); // closing drops the lock
        fd_ = -1;
    }
}

} // namespace plat
