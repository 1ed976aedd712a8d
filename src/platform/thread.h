// Threads and the objects they wait on: counting semaphores, manual- and auto-reset events, a wait for the first
// of several objects, thread priorities (best effort) and a named lock that lets one process run at a time.
//
// All waitable objects share one lock and one condition variable. The program has a handful of threads that
// wait a few hundred times a second at most, so this costs nothing and makes waiting on several objects of
// different kinds simple and obviously right.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

constexpr uint32_t kInfinite = 0xffffffffu;
constexpr int kWaitTimeout = -1;

// Something a thread can wait for.
class Waitable
{
public:
    virtual ~Waitable() = default;

protected:
    friend int WaitForAny(const Waitable* const* objects, size_t count, uint32_t timeoutMs);
    // Called with the shared lock held: true when signalled, taking the signal where the kind says so (one unit
    // of a semaphore, the state of an auto-reset event).
    virtual bool TryTakeLocked() = 0;
    // Wakes every waiter; call with the shared lock held after signalling.
    static void NotifyLocked();
};

// Waits until one of the objects is signalled, taking it; answers the lowest index that was signalled, or
// kWaitTimeout. A timeout of 0 tests without waiting, kInfinite waits for ever.
int WaitForAny(const Waitable* const* objects, size_t count, uint32_t timeoutMs);
int WaitForAny(std::initializer_list<Waitable*> objects, uint32_t timeoutMs);
bool WaitFor(Waitable& object, uint32_t timeoutMs = kInfinite);

class Semaphore : public Waitable
{
public:
    Semaphore(int32_t initialCount, int32_t maximumCount);
    // Takes one unit; false on timeout.
    bool Wait(uint32_t timeoutMs = kInfinite) { return WaitFor(*this, timeoutMs); }
    // Gives back count units; false, changing nothing, when the count would pass the maximum or count < 1.
    bool Release(int32_t count = 1, int32_t* previousCount = nullptr);
    int32_t Count() const;

protected:
    bool TryTakeLocked() override;

private:
    int32_t count_;
    const int32_t maximum_;
};

class Event : public Waitable
{
public:
    // A manual-reset event stays set until Reset; an auto-reset event lets one waiter through and resets.
    Event(bool manualReset, bool initiallySet);
    void Set();
    void Reset();
    // An auto-reset event is reset by a successful wait.
    bool Wait(uint32_t timeoutMs = kInfinite) { return WaitFor(*this, timeoutMs); }
    // Looks at the state without taking it.
    bool IsSet() const;

protected:
    bool TryTakeLocked() override;

private:
    const bool manualReset_;
    bool set_;
};

// Thread priorities, relative to the process as the callers know them. Raising above normal usually needs rights
// we don't have; then the call answers false and the thread runs on at its priority.
enum class ThreadPriority {
    Idle = -15,
    Lowest = -2,
    BelowNormal = -1,
    Normal = 0,
    AboveNormal = 1,
    Highest = 2,
    TimeCritical = 15
};

uint64_t CurrentThreadId();
ThreadPriority GetCurrentThreadPriority();
bool SetCurrentThreadPriority(ThreadPriority priority);

// A thread running one function. Waiting for it (or WaitForAny) tells when the function has returned.
// Destroying a Thread waits for its end.
class Thread : public Waitable
{
public:
    Thread() = default;
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the function; the name (up to 15 characters) shows in debuggers. False when a thread of this object
    // is still running or none could be made.
    bool Start(std::function<void()> body, std::string_view name = {});
    // True once the function has returned (the thread is then joined).
    bool Wait(uint32_t timeoutMs = kInfinite);
    bool IsRunning() const;
    bool IsCurrent() const;
    uint64_t Id() const;
    bool SetPriority(ThreadPriority priority);

protected:
    bool TryTakeLocked() override;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// A lock that only one process can hold at a time, for "one copy of the program runs". The lock is a file
// locked with flock in $XDG_RUNTIME_DIR (or /tmp), named after the lock name; the system drops it when the
// process ends, however it ends. The file itself stays.
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has it (or its file can't be made).
    bool Acquire(std::string_view name);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    static std::string LockPath(std::string_view name);

private:
    int fd_ = -1;
};

} // namespace plat
