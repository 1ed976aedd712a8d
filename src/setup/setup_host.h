// What the setup program's flow and dialog ask of the outside world: message boxes, the modal run of a dialog,
// the test window and the render test, the clock rate and the start of another program. The program installs
// the real host (windows, OpenGL, posix_spawn); tests install a scripted one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DialogModel;

enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

class SetupHost
{
public:
    virtual ~SetupHost() = default;

    // A message box; `owner` is the dialog that owns it, or none.
    virtual BoxAnswer MessageBox(DialogModel* owner, const std::string& text, const char* caption,
                                 BoxButtons buttons) = 0;
    // Runs the dialog modally: sends it WM_INITDIALOG, then its commands, until it ends; answers its result.
    virtual int32_t RunModal(DialogModel& dialog) = 0;
    // The render test and its window.
    virtual int32_t OpenTestDevice(int32_t deviceIndex) = 0;
    virtual uint64_t RunRenderTest() = 0;
    virtual void CloseTestDevice() = 0;
    // Destroys the test window and creates a new hidden one.
    virtual void RecreateTestWindow() = 0;
    virtual void HideTestWindow() = 0;
    // Time-stamp ticks per millisecond (measured on first need).
    virtual uint32_t TicksPerMs() = 0;
    // Starts argv without waiting; false with a message when it could not start.
    virtual bool StartProgram(const std::vector<std::string>& argv, std::string& error) = 0;
};

// The host the setup code talks to; set by the program (or a test) before anything runs.
SetupHost& TheSetupHost();
void SetSetupHost(SetupHost* host);
