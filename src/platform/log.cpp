#include "platform/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void SetLogSink(LogSink sink)
{
    g_sink.store(sink);
}

void Log(const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (LogSink sink = g_sink.load())
        sink(line);
    else {
        // Callers hand over one line each, with or without its newline.
        std::fputs(line, stderr);
        size_t n = std::strlen(line);
        if (n == 0 || line[n - 1] != '\n')
            std::fputc('\n', stderr);
    }
}

} // namespace plat
