// Libraries that keep a few allocations until the process ends; they are not ours. The window system's helper
// libraries do, and the script emulator keeps 32 bytes of an emulator's first mapping after it is closed (its
// frames carry no names without a slow unwinder, so the library as a whole is named). Read only by
// LeakSanitizer, in sanitizer builds of the program and of the tests.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libunicorn.so\n";
}
