// Entry point of the game program. The steps that run before the game's own start-up (single instance,
// installation test, crash report, registry keys, file system, console, timing) run here in the order the
// game needs them; then the shell's start-up takes over.
#include "foundation/foundation.h"
#include "net/net_setup.h"
#include "shell/game_timing.h"
#include "shell/win_main.h"

#include <cstdlib>

int main(int, char**)
{
    // A second copy ends at once and quietly; the first is unaffected.
    if (!AcquireSingleInstance())
        return 0;
    InstallTest(0);
    InstallErrorReport();
    OpenRegistryBaseKeys();
    InitGlobalFileSystem();
    InitProgramStamp();
    PrepareErrorLog(); // the log lives in the output folder, known only now
    InstallTest(1);
    TheConsole();
    CpuInfo();
    InitGameTiming();
    return WinMain(1);
}
