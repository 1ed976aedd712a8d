/*
 * Hands the setup code its one current host, falling back to an inert built-in one whenever none
 * is installed, so callers need no null test.
 */
#include "setup/setup_host.h"

namespace {

SetupHost* g_host = nullptr;

// Until a host is installed nothing is shown, run or started.
class NoHost : public SetupHost
{
public:
    BoxAnswer MessageBox(DialogModel*, const std::string&, const char*, BoxButtons buttons) override
    {
        // A yes/no question is answered No, so nothing that needs consent goes ahead.
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::No;
    }
    int32_t RunModal(DialogModel&) override { return -1; }
    int32_t OpenTestDevice(int32_t) override { return 0; }
    uint64_t RunRenderTest() override { return 0; }
    void CloseTestDevice() override {}
    void RecreateTestWindow() override {}
    void HideTestWindow() override {}
    uint32_t TicksPerMs() override { return 0; }
    bool StartProgram(const std::vector<std::string>&, std::string& error) override
    {
        error = "no host";
        return false;
    }
};

} // namespace

SetupHost& TheSetupHost()
{
    static NoHost none;
    return g_host ? *g_host : none;
}

void SetSetupHost(SetupHost* host)
{
    // The pointer is borrowed: the host must outlive its use, and null brings back the inert one.
    g_host = host;
}
