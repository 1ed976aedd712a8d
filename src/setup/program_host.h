// The setup program's own host: message boxes of the window system, the dialog in a window of its own, the
// render test on the OpenGL back end in the test window, and posix_spawn for the program it starts.
#pragma once
#include "setup/setup_host.h"

class ProgramHost : public SetupHost
{
public:
    BoxAnswer MessageBox(DialogModel* owner, const std::string& text, const char* caption, BoxButtons buttons) override;
    int32_t RunModal(DialogModel& dialog) override;
    int32_t OpenTestDevice(int32_t deviceIndex) override;
    uint64_t RunRenderTest() override;
    void CloseTestDevice() override;
    void RecreateTestWindow() override;
    void HideTestWindow() override;
    uint32_t TicksPerMs() override;
    bool StartProgram(const std::vector<std::string>& argv, std::string& error) override;
};

// Points the render test at the window system: messages pumped through the setup's dispatch, Escape read
// from the keyboard state.
void UseWindowSystemForRenderTest();
