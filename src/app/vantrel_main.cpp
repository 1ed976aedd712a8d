// Entry point of the game program. Start-up runs the foundation's steps in the order the game needs them;
// the later steps (window, renderer, session) join here as their subsystems are built.
#include "foundation/foundation.h"

#include <cstdio>

int main(int, char**)
{
    InstallErrorReport();
    InstallTest(0);
    InitGlobalFileSystem();
    PrepareErrorLog(); // the log lives in the output folder, known only now
    InstallTest(1);
    TheConsole().SetOutput([](const char* text) { std::fputs(text, stdout); });
    LoadLanguages();
    KeepDisplayOn(kKeepDisplayOnFlags);

    std::fprintf(stderr, "Vantrel: the data are installed, but the game itself cannot start yet.\n");
    return 1;
}
