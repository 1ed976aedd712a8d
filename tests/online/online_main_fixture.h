// The main online screen as the front end runs it, logged in to the test server on 127.0.0.1: the server
// collects every line the client sends, the test hands the client the socket notices and the server's lines.
#pragma once
#include "net/net_services.h"
#include "online/online_services.h"
#include "online_test_server.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDialog;

namespace online_main_fixture {

std::vector<std::string>& OnlineMainFixtureLogged();
// The account's password, typed in this run so that the login goes on by itself.
constexpr const char* kAccountPassword = "hunter2-account";

class OnlineMainFixture : public ::testing::Test
{
public:
    std::vector<int32_t> ended; // the screen codes the front end would end the screen with

protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in and opens screen 12; the front end's screen procedure ends it with a screen code.
    void OpenMainScreen();
    int32_t Send(uint32_t message, int32_t a, int32_t b = 0);
    // The main screen ended with a network game screen's number (6 host, 7 client): as the front end, it closes
    // and that screen opens from its template, run by its procedure until it has appeared. It takes the main
    // screen's place in `dialog`.
    void OpenSetupScreen(int32_t number);
    // Hands the notices to the client as the main window would, until done() or the time is up.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000);
    // The lines the server has received after the login, once there are at least count of them.
    std::vector<std::string> Heard(size_t count);
    // The lines the server received between now and a marker line sent after them.
    std::vector<std::string> SentBy(const std::function<void()>& action);
    std::vector<std::string> Rows(CDialog* dialog, int32_t id);
    std::string Text(CDialog* dialog, int32_t id);
    // Every line the run logged.
    static std::vector<std::string>& Logged();
    // The server sends these lines in one write, once the client has logged in; false when it never did.
    bool ServerSends(const std::vector<std::string>& lines);

    TempFolder folder;
    std::unique_ptr<plat::Registry> registry;
    std::unique_ptr<CNetSession> session;
    std::unique_ptr<online_test::TestServer> server; // none in a child process, which uses its parent's
    uint16_t serverPort = 0;
    uint32_t savedFlags = 0;
    CDialog* dialog = nullptr;
    std::mutex lock;
    std::condition_variable arrived;
    struct Notice
    {
        uint32_t message;
        int32_t first, second;
    };
    std::deque<Notice> notices;
    std::vector<std::string> heard;
    std::atomic<bool> stopping{false};
    online_test::ServerPeer* client = nullptr; // the logged-in connection on the server's side, under the lock
};

} // namespace online_main_fixture
