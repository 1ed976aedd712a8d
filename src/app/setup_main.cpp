// Entry point of the setup program. Its command line (argv[1..]) is the program it starts once the player has
// confirmed a tested mode; the game passes its own path.
#include "setup/program_host.h"
#include "setup/setup_program.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A second copy ends at once and quietly.
    if (!CreateSingleInstanceMutex())
        return 0;
    RunSetupStartup();
    ProgramHost host;
    SetSetupHost(&host);
    UseWindowSystemForRenderTest();
    const std::vector<std::string> command(argv + 1, argv + argc);
    const int code = SetupWinMain(command);
    SetSetupHost(nullptr);
    return code;
}
