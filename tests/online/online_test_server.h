// A small server of the online service for the tests, on 127.0.0.1 and a port of the system's choice. Every
// connection it accepts runs the test's script on a thread of its own; the script speaks the handshake blocks
// and the text lines through ServerPeer, can send byte by byte and can close.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace online_test {

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, uint32_t v);
void PutText(Bytes& b, const std::string& s);

// Payloads of the server's blocks.
Bytes FirstReply(int32_t status, const std::string& text);
Bytes LoginRefusal(int32_t status, const std::string& message, const std::vector<std::string>& proposals = {});
// Banner 1 as data when banner holds bytes, else none.
// address: the client's own IPv4 address as the server saw it, lowest byte first.
Bytes LoginAccepted(const std::string& textB = "Welcome", const std::string& channel = "Lobby", const Bytes& banner = {},
                    uint32_t address = 0x0100007F);

// What the client's login block says (name and password only).
struct LoginFields
{
    std::string name, password;
    int32_t newAccount = -1;
    std::vector<Bytes> banners; // the GUIDs offered
};
bool ReadLoginFields(const Bytes& payload, LoginFields& out);

class ServerPeer
{
public:
    ServerPeer(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
    ~ServerPeer();
    ServerPeer(const ServerPeer&) = delete;
    ServerPeer& operator=(const ServerPeer&) = delete;

    // Each waits at most a few seconds; false on time-out or when the client closed.
    bool ReadBlock(Bytes& payload);
    bool ReadLine(std::string& line);
    void SendBlock(const Bytes& payload, bool byteByByte = false);
    void SendBytes(const Bytes& bytes, bool byteByByte = false);
    void SendLine(const std::string& text, bool byteByByte = false);
    // True when the client closes the connection within the wait; what it sent meanwhile is dropped.
    bool WaitClosed();
    // True once a read met the client's end of the connection (a read that only timed out leaves it false).
    bool Ended() const { return ended_; }
    void Close();

private:
    bool ReadSome(uint8_t* data, size_t size, size_t& got);
    bool Readable();
    int fd_;
    const std::atomic<bool>& stop_; // the server is going: waits end at once
    std::string pending_;
    bool ended_ = false;
};

class TestServer
{
public:
    using Script = std::function<void(ServerPeer&, int index)>;
    // port 0: any free port. Bound() is false when the port could not be had.
    explicit TestServer(Script script, uint16_t port = 0);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Bound() const { return listener_ >= 0; }
    uint16_t Port() const { return port_; }
    int Accepted() const { return accepted_; }
    // How many scripts have run to their end.
    int Finished() const { return finished_; }

private:
    void Accept();
    Script script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0}, finished_{0};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<std::thread> peers_;
};

} // namespace online_test
