#include "platform/message_box.h"

#include <cstdio>

namespace plat {

void ShowErrorBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

} // namespace plat
