// The window system's helper libraries keep a few allocations until the process ends; they are not ours.
// Read only by LeakSanitizer, in sanitizer builds of the program and of the tests.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n";
}
