// Texts the game view fills from translated formats. A translated format comes from the language file, so it
// never reaches printf: each "%d" or "%s" (a "%d" may carry a width, "%02d") takes the next value, "%%" becomes
// "%", and every other character stands as written; a format asking for more values than given gets blanks.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

std::string FormatViewText(const char* format, int32_t value);
std::string FormatViewText(const char* format, const char* value);
std::string FormatViewValues(const char* format, std::initializer_list<int32_t> values);

// The wind's direction in 256ths of a turn (64 a quarter turn, 0 the wind from the south) and the text key
// naming the eighth of the compass it falls in.
int32_t WindDirection(int32_t x, int32_t y);
const char* WindDirectionKey(int32_t direction);
// CGameView::FormatWindText: the translated strength and the direction's name.
std::string FormatWindText(int32_t strength, int32_t x, int32_t y);
// CGameView::FormatClockText: the hour of the day (0-23) and minutes on a twelve-hour clock with AM and PM.
std::string FormatClockText(int32_t hours, int32_t minutes);
// The clock of a day: a day lasts 16384 ticks.
inline uint32_t ClockMinutesOfDay(uint32_t tickCounter)
{
    return (tickCounter % 16384) * 1440 / 16383;
}
