// TCP sockets for the online client, in the manner of the asynchronous socket library it was written against:
// non-blocking IPv4 stream sockets, host look-ups that run on a resolver thread and announce their end as a
// window message, and a notifier thread that watches the selected sockets and posts one window message per
// event (the socket in the first value, the event and the error in the second: event | error << 16).
//
// Re-arming follows the library: FD_CONNECT comes once; FD_READ comes once and again only after a receive (or a
// new selection) while data waits; FD_WRITE comes when the socket is writable after a selection or after a
// send that would block or took only part; FD_CLOSE comes once, on the peer's close or an error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// The library's error codes that callers test.
constexpr int32_t kSocketWouldBlock = 10035;
constexpr int32_t kSocketRefused = 10061;
constexpr int32_t kSocketNoHost = 11001;
constexpr int32_t kSocketNoData = 11004;
constexpr int32_t kNoSocket = -1;

enum SocketEvent : uint32_t {
    kSocketRead = 1,
    kSocketWrite = 2,
    kSocketConnect = 16,
    kSocketClose = 32,
};

// Start and end of the library's use (counted): the last cleanup ends the watching of every socket.
bool SocketStartup();
void SocketCleanup();

// Where the notices go: by default the main window's queue (PostWindowMessage). A test may gather them itself.
using SocketNoticeSink = std::function<void(uint32_t message, int32_t first, int32_t second)>;
void SetSocketNoticeSink(SocketNoticeSink sink);
// Posts a notice of the caller's own the way the notifier does (to the sink, else the window's queue).
void PostSocketNotice(uint32_t message, int32_t first, int32_t second);

// Host look-ups; each answers a task handle (never 0) or 0 when it could not start. By name resolves host names
// and dotted addresses; by address takes only a dotted IPv4 address. The end posts (message, handle, error << 16).
uint32_t AsyncGetHostByName(uint32_t message, const std::string& host);
uint32_t AsyncGetHostByAddr(uint32_t message, const std::string& host);
// The first IPv4 address found (first number in the lowest byte); false when the look-up failed or is unknown.
// The result is forgotten once taken.
bool TakeHostLookup(uint32_t handle, uint32_t& address);
// Forgets a look-up; its end is still posted but its result is dropped.
void CancelHostLookup(uint32_t handle);

// A TCP socket, kNoSocket on failure (the error in SocketLastError).
int32_t SocketCreate();
bool SocketSetNonBlocking(int32_t socket);
// 0 when connected at once; otherwise the error (kSocketWouldBlock while the connect goes on).
int32_t SocketConnect(int32_t socket, uint32_t address, uint16_t port);
// Bytes sent or received, -1 on failure (the error in SocketLastError). Receiving 0 bytes means the peer closed.
int32_t SocketSend(int32_t socket, const void* data, size_t size);
int32_t SocketRecv(int32_t socket, void* data, size_t size);
void SocketClose(int32_t socket);
// The events to post for the socket (0: none). False when the socket is unknown.
bool SocketAsyncSelect(int32_t socket, uint32_t message, uint32_t events);
// The error of the calling thread's last failed call.
int32_t SocketLastError();

// The stand-in of the library file's entry points by name (null for a name the library lacks).
void* SocketEntryPoint(const char* name);

} // namespace plat
