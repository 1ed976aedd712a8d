/*
 * Opens the FFmpeg libraries at run time and looks up each listed function in them by name. The
 * first call of MediaLibraries runs Bind once; its result, complete or failed, is kept in a static
 * and handed to later callers. Bind stops at the first library or function that is missing and
 * leaves the reason in the error text.
 */
#include "platform/media_library.h"

#include <dlfcn.h>

#include <mutex>

namespace plat::media {

namespace {

struct Binding
{
    MediaFunctions functions;
    bool bound = false;
    std::string error;
};

void* OpenLibrary(const std::string& name, std::string& error)
{
    // Kept open for the rest of the run: decoders made from it may live as long.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        error = "cannot open " + name + ": " + dlerror();
    return handle;
}

Binding Bind()
{
    Binding b;
    struct Library
    {
        const char* stem;
        int major;
        void* handle;
    } libraries[] = {{"avutil", LIBAVUTIL_VERSION_MAJOR, nullptr},
                     {"swresample", LIBSWRESAMPLE_VERSION_MAJOR, nullptr},
                     {"swscale", LIBSWSCALE_VERSION_MAJOR, nullptr},
                     {"avcodec", LIBAVCODEC_VERSION_MAJOR, nullptr},
                     {"avformat", LIBAVFORMAT_VERSION_MAJOR, nullptr}};
    for (Library& library : libraries) {
        // The major version is part of the file name, so a library whose structures differ from
        // the headers compiled in is not picked up: stem "avutil" with major N opens
        // "libavutil.so.N".
        library.handle = OpenLibrary("lib" + std::string(library.stem) + ".so." + std::to_string(library.major),
                                     b.error);
        if (!library.handle)
            return b;
    }
    const auto handleOf = [&](const char* stem) {
        for (const Library& library : libraries)
            if (std::string(library.stem) == stem)
                return library.handle;
        return static_cast<void*>(nullptr);
    };
#define VANTREL_MEDIA_BIND(library, name)                                                                              \
    b.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handleOf(#library), #name));                         \
    if (!b.functions.name) {                                                                                           \
        b.error = "lib" #library " has no " #name;                                                                     \
        return b;                                                                                                      \
    }
    // A failed lookup returns from Bind itself, with `bound` still false and the later fields
    // still null.
    VANTREL_MEDIA_FUNCTIONS(VANTREL_MEDIA_BIND)
#undef VANTREL_MEDIA_BIND
    // The libraries' own messages would go to the terminal; a file they cannot read shows as a failed call.
    b.functions.av_log_set_level(AV_LOG_FATAL);
    b.bound = true;
    return b;
}

} // namespace

const MediaFunctions* MediaLibraries(std::string* error)
{
    // The language runs this initializer once, and other threads wait for it. A failure is
    // therefore final for the run, and later calls repeat its error text.
    static const Binding binding = Bind();
    if (error)
        *error = binding.error;
    return binding.bound ? &binding.functions : nullptr;
}

} // namespace plat::media
