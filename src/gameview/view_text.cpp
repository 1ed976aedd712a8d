/*
 * Builds the short texts the view shows for single values, wind and clock time. The public
 * formatters turn their values into strings and hand them to one small parser, which fills them
 * into a format that may come from the translations. For wind, a vector is first turned into a
 * direction of 0 to 255, then into one of eight translation keys, and joined to the strength.
 * Nothing is kept between calls.
 */
#include "gameview/view_text.h"

#include "foundation/math_tables.h"
#include "foundation/translation.h"

#include <cstdlib>
#include <vector>

namespace {

// Values are used up in order; a missing one becomes empty text and surplus ones are ignored. A
// null format gives an empty string.
std::string Format(const char* format, const std::vector<std::string>& values, bool numbers)
{
    std::string out;
    size_t next = 0;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        // "%s", "%d" and "%0Nd" / "%Nd" with N of one digit; anything else is text.
        const char* q = p + 1;
        const bool zero = *q == '0';
        if (zero)
            ++q;
        int32_t width = 0;
        if (*q >= '1' && *q <= '9')
            width = *q++ - '0';
        // Only the percent sign is written here and the rest follows as plain text, using up no
        // value: "%12d" comes out unchanged, because a width has one digit.
        if (*q != 'd' && *q != 's') {
            out += '%';
            continue;
        }
        std::string value = next < values.size() ? values[next] : std::string();
        ++next;
        if (*q == 'd' && numbers && int32_t(value.size()) < width) {
            const bool negative = !value.empty() && value[0] == '-';
            const std::string digits = negative ? value.substr(1) : value;
            // Zeros go between sign and digits, spaces before both: -7 becomes "-007" with "%04d"
            // and "  -7" with "%4d". Longer values are never cut.
            const std::string pad(size_t(width) - value.size(), zero ? '0' : ' ');
            value = zero ? (negative ? "-" : "") + pad + digits : pad + value;
        }
        out += value;
        p = q;
    }
    return out;
}

} // namespace

std::string FormatViewText(const char* format, const char* value)
{
    return Format(format, {value ? value : ""}, false);
}

std::string FormatViewText(const char* format, int32_t value)
{
    return Format(format, {std::to_string(value)}, true);
}

std::string FormatViewValues(const char* format, std::initializer_list<int32_t> values)
{
    std::vector<std::string> texts;
    for (int32_t v : values)
        texts.push_back(std::to_string(v));
    return Format(format, texts, true);
}

// Directions run from 0 at negative y through 64 at positive x and 128 at positive y to 192 at
// negative x. A zero vector gives 64.
int32_t WindDirection(int32_t x, int32_t y)
{
    const auto& t = ArctangentTable;
    if (y == 0)
        return x < 0 ? 192 : 64;
    if (x == 0)
        return y < 0 ? 0 : 128;
    // Each ratio is below 1 (or 1) here, so every index stays within 0..256.
    const int64_t ax = std::llabs(x), ay = std::llabs(y);
    // The smaller side is divided by the larger: x = 3, y = 4 reads entry 192 and returns 128
    // minus it. The 64-bit values keep the product from overflowing.
    auto at = [&](int64_t num, int64_t den) { return t[size_t(256 * num / den)]; };
    if (x > 0 && y > 0)
        return ay < ax ? 64 + at(ay, ax) : 128 - at(ax, ay);
    if (x > 0)
        return ay < ax ? 64 - at(ay, ax) : at(ax, ay);
    if (y > 0)
        return ay < ax ? 192 - at(ay, ax) : 128 + at(ax, ay);
    // The remainder turns 256 back into 0 when the table entry is 0.
    return ay < ax ? 192 + at(ay, ax) : (256 - at(ax, ay)) % 256;
}

// The mask wraps values round the circle: 250 becomes 10 and picks key 0, while 20 becomes 36 and
// picks key 1.
const char* WindDirectionKey(int32_t direction)
{
    static const char* const keys[8] = {
        "translateWindDirectionS", "translateWindDirectionSW", "translateWindDirectionW",
        "translateWindDirectionNW", "translateWindDirectionN",  "translateWindDirectionNE",
        "translateWindDirectionE", "translateWindDirectionSE",
    };
    // Eighths centred on 0, 32, 64 ...: 240-255 and 0-15 are the first.
    return keys[((direction + 16) & 255) / 32];
}

std::string FormatWindText(int32_t strength, int32_t x, int32_t y)
{
    return FormatViewText(Translate("translateWindFormat"), strength) + " " +
           Translate(WindDirectionKey(WindDirection(x, y)));
}

// Hour 0 stays 0 in the morning format, 12 stays 12 in the afternoon one, and 15 becomes 3.
std::string FormatClockText(int32_t hours, int32_t minutes)
{
    if (hours < 12)
        return FormatViewValues(Translate("translateClockTimeAM"), {hours, minutes});
    return FormatViewValues(Translate("translateClockTimePM"), {hours == 12 ? 12 : hours - 12, minutes});
}
