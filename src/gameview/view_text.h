// Texts the game view fills from translated formats. A translated format comes from the language file, so it
// never reaches printf: its first "%d" or "%s" takes the value and "%%" becomes "%"; every other character
// stands as written.
#pragma once
#include <cstdint>
#include <string>

std::string FormatViewText(const char* format, int32_t value);
std::string FormatViewText(const char* format, const char* value);
// The clock of the message window ("hh:mm") and its wind text (direction and strength). The interface's own
// texts replace these when it is built.
std::string FormatClockText(int32_t hours, int32_t minutes);
std::string FormatWindText(int32_t x, int32_t y, int32_t strength);
