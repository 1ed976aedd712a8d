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
           "leak:libEGL.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libunicorn.so\n";
}

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

namespace plat {

// The window system's GL loader now and then opens EGL beside GLX while it makes a window, and closes it again.
// What EGL keeps until the process ends then lies in an unloaded library, which LeakSanitizer can neither reach
// nor name; kept loaded, it stays reachable and named. Sanitizer builds only.
void KeepWindowSystemLibrariesLoaded()
{
    static const bool kept = [] {
        for (const char* name : {"libEGL.so.1", "libEGL_mesa.so.0"})
            dlopen(name, RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)kept;
}

} // namespace plat
#endif
