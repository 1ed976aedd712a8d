/*
 * Plays the server's side of the online protocol over real loopback sockets. The free functions
 * build and parse block payloads from little-endian numbers and length-prefixed texts, and
 * ServerPeer moves such blocks and zero-terminated lines over one connection. TestServer accepts
 * on one thread and gives each connection a thread that runs the script. A shared stop flag ends
 * the waits in all of them, which lets the destructor join every thread before it closes the
 * listener.
 */
#include "online_test_server.h"

#include "online/online_services.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace online_test {

namespace {

// The limit for one wait for bytes. It starts afresh with each read, so a block that arrives in
// pieces may take longer in all.
constexpr int kWaitMs = 5000;

// Reads four bytes, lowest first, and moves at past them. On too few bytes it returns 0, leaves at
// alone and clears ok; ok is never set back to true, so a caller can read several fields and test
// it once at the end.
uint32_t GetU32(const Bytes& b, size_t& at, bool& ok)
{
    if (b.size() - at < 4 || at > b.size()) {
        ok = false;
        return 0;
    }
    const uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    at += 4;
    return v;
}

std::string GetText(const Bytes& b, size_t& at, bool& ok)
{
    const uint32_t n = GetU32(b, at, ok);
    // Compares with the bytes left instead of adding n to at, so a huge length cannot wrap round.
    // The bytes 2 0 0 0 'H' 'i' give "Hi" and move at by 6.
    if (!ok || b.size() - at < n) {
        ok = false;
        return {};
    }
    std::string s(b.begin() + long(at), b.begin() + long(at + n));
    at += n;
    return s;
}

} // namespace

void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void PutText(Bytes& b, const std::string& s)
{
    PutU32(b, uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

Bytes FirstReply(int32_t status, const std::string& text)
{
    Bytes b;
    PutU32(b, uint32_t(status));
    PutText(b, text);
    return b;
}

Bytes LoginRefusal(int32_t status, const std::string& message, const std::vector<std::string>& proposals)
{
    Bytes b;
    PutU32(b, uint32_t(status));
    PutText(b, message);
    // Only status 1 carries proposals. A text of length 0 ends their list, so an empty proposal
    // would end it early.
    if (status == 1) {
        for (const std::string& name : proposals)
            PutText(b, name);
        PutU32(b, 0);
    }
    return b;
}

Bytes LoginAccepted(const std::string& textB, const std::string& channel, const Bytes& banner, uint32_t address)
{
    Bytes b;
    PutU32(b, 0);
    PutU32(b, address);
    PutText(b, "A");
    PutText(b, textB);
    b.insert(b.end(), 8, 0);
    for (int i = 0; i < 9; ++i)
        PutU32(b, uint32_t(i));
    // Three lists of one entry each: a 0 byte, the text, and 255 as the end.
    for (int list = 0; list < 3; ++list) {
        b.push_back(0);
        PutText(b, "item" + std::to_string(list));
        b.push_back(255);
    }
    b.push_back(0);
    PutText(b, channel);
    PutU32(b, uint32_t(banner.size()));
    // An empty banner is a size of 0 followed by 16 zero bytes; otherwise the data follow the size
    // directly. The second banner below is always the empty form.
    if (banner.empty())
        b.insert(b.end(), 16, 0);
    b.insert(b.end(), banner.begin(), banner.end());
    PutU32(b, 0);
    b.insert(b.end(), 16, 0);
    return b;
}

bool ReadLoginFields(const Bytes& payload, LoginFields& out)
{
    bool ok = true;
    size_t at = 0;
    out.name = GetText(payload, at, ok);
    out.password = GetText(payload, at, ok);
    out.newAccount = int32_t(GetU32(payload, at, ok));
    if (ok && out.newAccount == 0) {
        const uint32_t count = GetU32(payload, at, ok);
        // Each banner is 16 bytes. The loop stops when fewer are left, so a count of 3 with 40
        // bytes behind it yields 2 banners and the result stays true.
        for (uint32_t i = 0; ok && i < count && payload.size() - at >= 16; ++i, at += 16)
            out.banners.emplace_back(payload.begin() + long(at), payload.begin() + long(at + 16));
    }
    return ok;
}

ServerPeer::~ServerPeer()
{
    Close();
}

void ServerPeer::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // With -1 here a second Close does nothing, later sends return at once and reads fail without
    // waiting.
    fd_ = -1;
}

// Waits for bytes in short steps, so that a server that is going ends its scripts at once.
bool ServerPeer::Readable()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (fd_ >= 0 && !stop_ && std::chrono::steady_clock::now() < end) {
        pollfd entry{fd_, POLLIN, 0};
        // A closed connection also counts as readable; the recv that follows is what tells data
        // from the end.
        if (poll(&entry, 1, 20) > 0)
            return true;
    }
    return false;
}

bool ServerPeer::ReadSome(uint8_t* data, size_t size, size_t& got)
{
    if (!Readable())
        return false;
    const ssize_t n = ::recv(fd_, data, size, 0);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    got = size_t(n);
    return true;
}

// Reads from the socket alone and not from pending_, where ReadLine keeps its surplus, so a script
// has to read its blocks before its first line.
bool ServerPeer::ReadBlock(Bytes& payload)
{
    OnlineBlockReader reader;
    while (reader.GetState() == OnlineBlockReader::State::More) {
        Bytes part(reader.Wanted());
        size_t got = 0;
        if (!ReadSome(part.data(), part.size(), got))
            return false;
        reader.Take(part.data(), got);
    }
    return reader.GetState() == OnlineBlockReader::State::Complete && reader.Payload(payload);
}

// One recv may bring several lines or part of one. With "a\0b\0" received, the first call returns
// "a" and the second returns "b" from pending_ without touching the socket.
bool ServerPeer::ReadLine(std::string& line)
{
    for (;;) {
        const size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        uint8_t part[512];
        size_t got = 0;
        if (!ReadSome(part, sizeof part, got))
            return false;
        pending_.append(reinterpret_cast<const char*>(part), got);
    }
}

void ServerPeer::SendBytes(const Bytes& bytes, bool byteByByte)
{
    if (fd_ < 0)
        return;
    if (!byteByByte) {
        (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return;
    }
    // The pause, together with TCP_NODELAY set in Accept, sends the bytes out singly, so the
    // client has to cope with blocks and lines in fragments.
    for (const uint8_t byte : bytes) {
        (void)!::send(fd_, &byte, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServerPeer::SendBlock(const Bytes& payload, bool byteByByte)
{
    SendBytes(OnlineMakeBlock(payload), byteByByte);
}

void ServerPeer::SendLine(const std::string& text, bool byteByByte)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    SendBytes(bytes, byteByByte);
}

bool ServerPeer::WaitClosed()
{
    while (Readable()) {
        uint8_t part[512];
        if (::recv(fd_, part, sizeof part, 0) <= 0)
            return true;
    }
    return false;
}

TestServer::TestServer(Script script, uint16_t port) : script_(std::move(script))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    socklen_t size = sizeof at;
    // On any failure listener_ stays -1 and no thread starts, which is what Bound reports. For
    // port 0, getsockname fetches the port the system chose.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    listener_ = fd;
    port_ = ntohs(at.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

TestServer::~TestServer()
{
    // The order matters: the flag ends the waits, and once the acceptor is joined no new peer can
    // be added while the others are joined.
    stop_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    std::lock_guard guard(lock_);
    for (std::thread& peer : peers_)
        peer.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void TestServer::Accept()
{
    while (!stop_) {
        pollfd entry{listener_, POLLIN, 0};
        // The short time-out lets the loop see the stop flag even when no client comes.
        if (poll(&entry, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const int index = accepted_++;
        std::lock_guard guard(lock_);
        // The peer lives on this thread and closes its socket after the script returns. finished_
        // rises just before that, so a script can count as finished while its connection is still
        // open.
        peers_.emplace_back([this, fd, index] {
            ServerPeer peer(fd, stop_);
            script_(peer, index);
            ++finished_;
        });
    }
}

} // namespace online_test
