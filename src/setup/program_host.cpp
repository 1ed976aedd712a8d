/*
 * Forwards what the setup flow and dialog ask of a SetupHost to the window system, the render test
 * and the process launcher. RunModal, MessageBox and RunRenderTest return only when finished, so
 * their results are ready for the caller. UseWindowSystemForRenderTest must run before a test, or
 * the test pumps no messages and never sees Escape.
 */
#include "setup/program_host.h"

#include "foundation/timing.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "setup/dialog_window.h"
#include "setup/render_test.h"
#include "setup/setup_dialog.h"
#include "setup/setup_program.h"

namespace {

bool EscapeHeld()
{
    return plat::IsKeyHeld(plat::kScanEscape);
}

} // namespace

void UseWindowSystemForRenderTest()
{
    RenderTestHooks().pumpMessages = DispatchSetupMessages;
    RenderTestHooks().escapeHeld = EscapeHeld;
}

BoxAnswer ProgramHost::MessageBox(DialogModel*, const std::string& text, const char* caption, BoxButtons buttons)
{
    DialogWindow::RedrawRunning();
    const plat::MessageBoxAnswer answer = plat::ShowMessageBox(
        caption, text.c_str(), buttons == BoxButtons::YesNo ? plat::MessageBoxKind::YesNo : plat::MessageBoxKind::Ok);
    // Anything but Yes or No becomes Ok, so a caller with a yes-or-no question should compare with
    // Yes.
    return answer == plat::MessageBoxAnswer::Yes  ? BoxAnswer::Yes
           : answer == plat::MessageBoxAnswer::No ? BoxAnswer::No
                                                  : BoxAnswer::Ok;
}

int32_t ProgramHost::RunModal(DialogModel& dialog)
{
    DialogWindow window(dialog, SetupDialogProc);
    return window.RunModal();
}

int32_t ProgramHost::OpenTestDevice(int32_t deviceIndex)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::OpenTestDevice(deviceIndex);
}

uint64_t ProgramHost::RunRenderTest()
{
    return ::RunRenderTest();
}

void ProgramHost::CloseTestDevice()
{
    ::CloseTestDevice();
}

void ProgramHost::RecreateTestWindow()
{
    DestroySetupWindow();
    CreateSetupWindow(640, 480);
}

void ProgramHost::HideTestWindow()
{
    if (plat::Window* window = SetupTestWindow())
        window->Show(false);
}

uint32_t ProgramHost::TicksPerMs()
{
    // Zero means the processor speed has not been measured yet, so only the first caller pays for
    // it.
    if (CpuTicksPerMs.load() == 0)
        MeasureCpuSpeed();
    return CpuTicksPerMs.load();
}

bool ProgramHost::StartProgram(const std::vector<std::string>& argv, std::string& error)
{
    return plat::StartProgram(argv, &error);
}
