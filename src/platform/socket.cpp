/*
 * Makes the TCP calls on the caller's thread and turns socket readiness into posted notices. The
 * calls keep a Watch for each socket in a shared table; a notifier thread polls the watched
 * sockets, and a resolver thread works through a queue of host look-ups. Both hand their results
 * to Post, which picks the sink or the window's queue. One mutex guards the tables, the queue and
 * the sink, and it is released while polling, resolving and posting. Changes made through
 * ChangeWatch also wake the notifier, so that it builds its poll list anew.
 */
#include "platform/socket.h"

#include "platform/window.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// One per thread, so a failure on one thread cannot overwrite the code another is about to read. A
// successful call leaves it as it was.
thread_local int32_t lastError = 0;

// Errors not listed become 10000 plus the low 12 bits, so EACCES (13 on Linux) gives 10013. The
// largest result, 14095, still fits the upper 16 bits of a notice's second value.
int32_t MapError(int error)
{
    switch (error) {
    case 0:
        return 0;
    case EWOULDBLOCK:
    case EINPROGRESS:
    case EALREADY:
        return kSocketWouldBlock;
    case ECONNREFUSED:
        return kSocketRefused;
    case ECONNRESET:
        return 10054;
    case ECONNABORTED:
        return 10053;
    case ETIMEDOUT:
        return 10060;
    case ENETUNREACH:
        return 10051;
    case EHOSTUNREACH:
        return 10065;
    case EADDRNOTAVAIL:
        return 10049;
    case ENOTCONN:
        return 10057;
    case EBADF:
    case ENOTSOCK:
        return 10038;
    case EINVAL:
        return 10022;
    default:
        return 10000 + (error & 0xFFF);
    }
}

// Takes the error as an argument so that a caller can save errno before other calls overwrite it.
int32_t Fail(int error)
{
    lastError = MapError(error);
    return -1;
}

// What one socket has asked for and which of its events may be posted again.
struct Watch
{
    uint32_t message = 0;
    // Zero silences the socket: the notifier skips it, though its entry stays in the table.
    uint32_t events = 0;
    // Decides which half of PollFor and Collect applies: the connect before it is set, then read,
    // write and close.
    bool connected = false;
    bool connectPosted = false;
    // Cleared when a read notice is queued and set by SocketRecv or a new selection. Without it,
    // unread data would raise the same notice on every pass.
    bool readEnabled = true;
    bool writeEnabled = true;
    // Nothing sets this back, not even a new selection, so a socket gets one close notice at most.
    bool closePosted = false;
};

// Lives from the request until the result is taken or dropped. The resolver works on a copy and
// writes the outcome back under the lock.
struct Lookup
{
    uint32_t message = 0;
    std::string host;
    bool byName = true;
    bool done = false;
    bool cancelled = false;
    bool ok = false;
    uint32_t address = 0;
};

// The notifier and the resolver: two threads that live from the first startup to the end of the program.
class SocketService
{
public:
    SocketService()
    {
        // Made before the notifier starts, because that thread reads wake_ without taking the
        // lock.
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        notifier_ = std::thread([this] { Notify(); });
        resolver_ = std::thread([this] { Resolve(); });
    }

    // stop_ changes under the lock so that the resolver cannot test it, miss the change and then
    // sleep through the notify. The lock is released before the joins, since both threads need it
    // to see stop_. Joining the resolver waits for a look-up still in progress.
    ~SocketService()
    {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        Wake();
        lookupReady_.notify_all();
        notifier_.join();
        resolver_.join();
        if (wake_ >= 0)
            close(wake_);
    }

    std::mutex lock_;
    std::map<int32_t, Watch> sockets_;
    std::map<uint32_t, Lookup> lookups_;
    std::deque<uint32_t> pending_;
    uint32_t nextHandle_ = 1;
    SocketNoticeSink sink_;

    void Wake()
    {
        // Adds 1 to the eventfd's counter, which makes the poll in Notify return. Several wakes
        // before the next read merge into one.
        const uint64_t one = 1;
        if (wake_ >= 0)
            (void)!write(wake_, &one, sizeof one);
    }

    void Post(uint32_t message, int32_t first, int32_t second)
    {
        // Copied under the lock but called after its release, so that a sink may itself use
        // functions that take the lock.
        SocketNoticeSink sink;
        {
            std::lock_guard guard(lock_);
            sink = sink_;
        }
        if (sink)
            sink(message, first, second);
        else
            PostWindowMessage(message, first, second);
    }

    std::condition_variable lookupReady_;

private:
    int wake_ = -1;
    bool stop_ = false;
    std::thread notifier_, resolver_;

    struct Notice
    {
        uint32_t message;
        int32_t socket;
        uint32_t word;
    };

    // One poll entry for what the socket may post now; false when it waits for nothing.
    static bool PollFor(int32_t socket, const Watch& w, pollfd& entry)
    {
        entry = pollfd{socket, 0, 0};
        if (!w.connected) {
            // A connect that has finished, well or badly, raises POLLOUT; Collect then finds out
            // which it was.
            if ((w.events & kSocketConnect) && !w.connectPosted)
                entry.events = POLLOUT;
            return entry.events != 0;
        }
        // With read notices selected, the peer's close also shows as POLLIN, and Collect tells it
        // from data. Without them POLLRDHUP is polled instead, so that data nobody asked about
        // does not keep waking the loop.
        if ((w.events & kSocketRead) && w.readEnabled)
            entry.events |= POLLIN;
        else if ((w.events & kSocketClose) && !w.closePosted && !(w.events & kSocketRead))
            entry.events |= POLLRDHUP;
        if ((w.events & kSocketWrite) && w.writeEnabled)
            entry.events |= POLLOUT;
        // Errors and hang-ups are reported whatever was asked; only a socket that can still post them waits.
        return entry.events != 0 || ((w.events & kSocketClose) && !w.closePosted && w.readEnabled);
    }

    // Turns what poll saw into notices; the watch's re-arm state changes under the lock.
    static void Collect(int32_t socket, Watch& w, short seen, std::vector<Notice>& out)
    {
        // The event fills the low 16 bits and the error the high ones: a refused connect gives 16
        // | 10061 << 16, which is 0x274D0010.
        auto post = [&](uint32_t event, int32_t error) {
            out.push_back(Notice{w.message, socket, event | (uint32_t(error) << 16)});
        };
        if (!w.connected) {
            if (!(seen & (POLLOUT | POLLERR | POLLHUP)))
                return;
            int error = 0;
            socklen_t size = sizeof error;
            // SO_ERROR holds the outcome of the finished connect, 0 for success; reading it also
            // clears it.
            getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
            w.connectPosted = true;
            w.connected = error == 0;
            if (error != 0)
                w.closePosted = true; // a failed connect ends there: no close follows
            post(kSocketConnect, MapError(error));
            return;
        }
        const bool closeAsked = (w.events & kSocketClose) && !w.closePosted;
        if (seen & POLLERR) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
            if (closeAsked) {
                w.closePosted = true;
                // An error without a code is reported as a reset (10054), so that it cannot pass
                // for an orderly close, which carries 0.
                post(kSocketClose, MapError(error ? error : ECONNRESET));
            }
            w.readEnabled = w.writeEnabled = false;
            return;
        }
        if (seen & POLLOUT) {
            // A socket is writable most of the time, so leaving this set would post on every pass.
            // SocketSend sets it again when a send falls short.
            w.writeEnabled = false;
            post(kSocketWrite, 0);
        }
        if (seen & (POLLIN | POLLHUP | POLLRDHUP)) {
            char byte;
            // Peeking leaves the byte for the caller: a positive count means waiting data, 0 the
            // peer's close, and an error other than would-block a broken connection. With read
            // notices selected, data thus comes before the close: if the peer sends 5 bytes and
            // closes, the read notice goes first, and the close follows once a receive has emptied
            // the socket.
            const ssize_t n = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) {
                if ((w.events & kSocketRead) && w.readEnabled) {
                    w.readEnabled = false;
                    post(kSocketRead, 0);
                } else if (closeAsked && !(w.events & kSocketRead) && (seen & (POLLRDHUP | POLLHUP))) {
                    // Data nobody reads now, and the peer has gone.
                    w.closePosted = true;
                    post(kSocketClose, 0);
                }
            } else if (n == 0 || (errno != EWOULDBLOCK && errno != EAGAIN)) {
                if (closeAsked) {
                    w.closePosted = true;
                    post(kSocketClose, n == 0 ? 0 : MapError(errno));
                } else {
                    w.readEnabled = false; // nothing more to say about it until asked again
                }
            }
        }
    }

    void Notify()
    {
        for (;;) {
            // Entry 0 is the wake descriptor, so the sockets begin at index 1.
            std::vector<pollfd> entries{pollfd{wake_, POLLIN, 0}};
            {
                std::lock_guard guard(lock_);
                if (stop_)
                    return;
                for (const auto& [socket, w] : sockets_) {
                    pollfd entry{};
                    if (w.events != 0 && PollFor(socket, w, entry))
                        entries.push_back(entry);
                }
            }
            // The one-second limit bounds the delay when there is no wake descriptor, as poll
            // ignores a negative one.
            if (poll(entries.data(), entries.size(), 1000) < 0 && errno != EINTR)
                continue;
            // Reading sets the counter back to 0; otherwise each later poll would return at once.
            if (entries[0].revents) {
                uint64_t count;
                (void)!read(wake_, &count, sizeof count);
            }
            std::vector<Notice> notices;
            {
                std::lock_guard guard(lock_);
                for (size_t i = 1; i < entries.size(); ++i) {
                    // Looked up again because the socket may have been closed or silenced while
                    // poll ran without the lock.
                    auto it = sockets_.find(entries[i].fd);
                    if (entries[i].revents && it != sockets_.end() && it->second.events != 0)
                        Collect(entries[i].fd, it->second, entries[i].revents, notices);
                }
            }
            // Posted only now because Post takes the same lock, which is not recursive.
            for (const Notice& n : notices)
                Post(n.message, n.socket, int32_t(n.word));
        }
    }

    // Handles one look-up at a time in the order asked, so a slow one delays those behind it.
    void Resolve()
    {
        for (;;) {
            uint32_t handle = 0;
            Lookup job;
            {
                std::unique_lock guard(lock_);
                lookupReady_.wait(guard, [this] { return stop_ || !pending_.empty(); });
                if (stop_)
                    return;
                handle = pending_.front();
                pending_.pop_front();
                auto it = lookups_.find(handle);
                if (it == lookups_.end())
                    continue;
                // A copy, because the lock is dropped while resolving, which may block for long.
                job = it->second;
            }
            bool ok = false;
            uint32_t address = 0;
            in_addr dotted{};
            // A dotted address needs no query, and it is the only form a look-up by address
            // accepts.
            if (inet_pton(AF_INET, job.host.c_str(), &dotted) == 1) {
                ok = true;
                address = dotted.s_addr;
            } else if (job.byName && !job.host.empty()) {
                addrinfo hints{};
                // IPv4 only, which is what lets ai_addr be read as a sockaddr_in below.
                hints.ai_family = AF_INET;
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* found = nullptr;
                if (getaddrinfo(job.host.c_str(), nullptr, &hints, &found) == 0 && found) {
                    ok = true;
                    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
                }
                if (found)
                    freeaddrinfo(found);
            }
            {
                // The result is stored before the notice goes out, so a receiver that calls
                // TakeHostLookup at once finds it.
                std::lock_guard guard(lock_);
                auto it = lookups_.find(handle);
                if (it != lookups_.end()) {
                    it->second.done = true;
                    it->second.ok = ok;
                    it->second.address = address;
                    if (it->second.cancelled)
                        lookups_.erase(it);
                }
            }
            const int32_t error = ok ? 0 : job.byName ? kSocketNoHost : kSocketNoData;
            Post(job.message, int32_t(handle), error << 16);
        }
    }
};

// Built on the first call, threads included, whichever function makes it; C++ guards a local
// static against two threads building it at once.
SocketService& Service()
{
    static SocketService service;
    return service;
}

// Guards startCount. SocketCleanup holds this and lock_ together, so any code needing both must
// take this one first.
std::mutex& StartLock()
{
    static std::mutex lock;
    return lock;
}
int startCount = 0;

uint32_t StartLookup(uint32_t message, const std::string& host, bool byName)
{
    SocketService& s = Service();
    uint32_t handle;
    {
        // The entry and its place in the queue are made under one lock, so the resolver cannot
        // meet a handle without its entry.
        std::lock_guard guard(s.lock_);
        handle = s.nextHandle_++;
        // After 0xFFFFFFFF the handles go on at 1, because 0 means that no look-up started.
        if (s.nextHandle_ == 0)
            s.nextHandle_ = 1;
        Lookup job;
        job.message = message;
        job.host = host;
        job.byName = byName;
        s.lookups_[handle] = job;
        s.pending_.push_back(handle);
    }
    s.lookupReady_.notify_one();
    return handle;
}

// Changes one socket's watch and wakes the notifier.
template <class Change> bool ChangeWatch(int32_t socket, Change change)
{
    SocketService& s = Service();
    {
        std::lock_guard guard(s.lock_);
        auto it = s.sockets_.find(socket);
        if (it == s.sockets_.end())
            return false;
        // Runs under the lock, so the change must not call anything that takes it again.
        change(it->second);
    }
    s.Wake();
    return true;
}

} // namespace

bool SocketStartup()
{
    std::lock_guard guard(StartLock());
    ++startCount;
    Service();
    return true;
}

// Surplus calls do nothing. After two startups the first cleanup only lowers the count to 1; the
// second silences the sockets, which stay open and in the table while the threads run on.
void SocketCleanup()
{
    std::lock_guard guard(StartLock());
    if (startCount == 0 || --startCount != 0)
        return;
    SocketService& s = Service();
    std::lock_guard watchGuard(s.lock_);
    for (auto& [socket, w] : s.sockets_)
        w.events = 0;
}

void SetSocketNoticeSink(SocketNoticeSink sink)
{
    SocketService& s = Service();
    std::lock_guard guard(s.lock_);
    s.sink_ = std::move(sink);
}

void PostSocketNotice(uint32_t message, int32_t first, int32_t second)
{
    Service().Post(message, first, second);
}

uint32_t AsyncGetHostByName(uint32_t message, const std::string& host)
{
    return StartLookup(message, host, true);
}

uint32_t AsyncGetHostByAddr(uint32_t message, const std::string& host)
{
    return StartLookup(message, host, false);
}

// While the look-up still runs this answers false and keeps the entry, so the caller may ask
// again. Once it is done the entry goes, whether it succeeded or not; a failed one sets address to
// 0.
bool TakeHostLookup(uint32_t handle, uint32_t& address)
{
    SocketService& s = Service();
    std::lock_guard guard(s.lock_);
    auto it = s.lookups_.find(handle);
    if (it == s.lookups_.end() || !it->second.done)
        return false;
    const bool ok = it->second.ok;
    address = it->second.address;
    s.lookups_.erase(it);
    return ok;
}

void CancelHostLookup(uint32_t handle)
{
    SocketService& s = Service();
    std::lock_guard guard(s.lock_);
    auto it = s.lookups_.find(handle);
    if (it == s.lookups_.end())
        return;
    // A finished entry can go at once. An unfinished one is only marked, and the resolver erases
    // it when it is through.
    if (it->second.done)
        s.lookups_.erase(it);
    else
        it->second.cancelled = true;
}

int32_t SocketCreate()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Fail(errno);
    SocketService& s = Service();
    std::lock_guard guard(s.lock_);
    // ChangeWatch finds only sockets entered here; no events are selected yet.
    s.sockets_[fd] = Watch{};
    return fd;
}

bool SocketSetNonBlocking(int32_t socket)
{
    // The present flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) {
        Fail(errno);
        return false;
    }
    return true;
}

// The address is already in network byte order, as a look-up gives it; the port is in the
// machine's order and is converted here.
int32_t SocketConnect(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        // The notifier now skips the connect stage, so no connect notice follows an immediate
        // success.
        ChangeWatch(socket, [](Watch& w) { w.connected = true; });
        return 0;
    }
    Fail(errno);
    return lastError;
}

int32_t SocketSend(int32_t socket, const void* data, size_t size)
{
    // MSG_NOSIGNAL makes a closed connection an error instead of a SIGPIPE, which by default ends
    // the process. MSG_DONTWAIT keeps the call from blocking even on a blocking socket.
    const ssize_t n = send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        const int error = errno;
        if (error == EWOULDBLOCK || error == EAGAIN)
            ChangeWatch(socket, [](Watch& w) { w.writeEnabled = true; });
        return Fail(error);
    }
    // A send that took only part would block next time: the socket's becoming writable is worth a notice.
    if (size_t(n) < size)
        ChangeWatch(socket, [](Watch& w) { w.writeEnabled = true; });
    return int32_t(n);
}

int32_t SocketRecv(int32_t socket, void* data, size_t size)
{
    const ssize_t n = recv(socket, data, size, MSG_DONTWAIT);
    // Saved at once, because waking the notifier can change errno.
    const int error = errno;
    // Armed again whatever the result: if 100 bytes wait and 40 are taken, the other 60 raise a
    // new read notice.
    ChangeWatch(socket, [](Watch& w) { w.readEnabled = true; });
    if (n < 0)
        return Fail(error);
    return int32_t(n);
}

void SocketClose(int32_t socket)
{
    SocketService& s = Service();
    {
        // The entry goes before the descriptor is closed. The system may reuse the number at once,
        // and a later erase would then remove the new socket's watch.
        std::lock_guard guard(s.lock_);
        s.sockets_.erase(socket);
    }
    s.Wake();
    close(socket);
}

// Replaces the earlier selection rather than adding to it. Read and write are armed again, so data
// already waiting is announced; the connect and close states stay as they were.
bool SocketAsyncSelect(int32_t socket, uint32_t message, uint32_t events)
{
    return ChangeWatch(socket, [&](Watch& w) {
        w.message = message;
        w.events = events;
        w.readEnabled = true;
        w.writeEnabled = true;
    });
}

int32_t SocketLastError()
{
    return lastError;
}

void* SocketEntryPoint(const char* name)
{
    // The stand-in serves every entry point the client binds; the calls themselves go through this header.
    static const char present = 0;
    return name && *name ? const_cast<char*>(&present) : nullptr;
}

} // namespace plat
