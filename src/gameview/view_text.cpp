#include "gameview/view_text.h"

#include <cstdio>

std::string FormatViewText(const char* format, const char* value)
{
    std::string out;
    bool used = false;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (!used && (p[1] == 'd' || p[1] == 's')) {
            out += value ? value : "";
            used = true;
            ++p;
        } else {
            out += '%';
        }
    }
    return out;
}

std::string FormatViewText(const char* format, int32_t value)
{
    return FormatViewText(format, std::to_string(value).c_str());
}

std::string FormatClockText(int32_t hours, int32_t minutes)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
    return text;
}

std::string FormatWindText(int32_t x, int32_t y, int32_t strength)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d %d %d", x, y, strength);
    return text;
}
