// The on-screen text console as far as scripts use it: printf-style writes into a small grid of lines that
// scrolls up when the writing passes its last line. The scene renderer draws the lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kTextConsoleLines = 25;
constexpr int32_t kTextConsoleColumns = 80;

// Formats at most 255 characters and writes them: a newline starts a new line, a tab moves to the next
// multiple of 8 columns, other characters are stored at the write position. Returns the new write position
// (line * columns + column).
int32_t DisplayPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats at most 255 characters into the grid from (column, row) on, without moving the write position; the
// text stops at a newline or at the end of the row. Returns the number of characters stored.
int32_t DisplayPrintAt(int32_t column, int32_t row, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Draws the console over the frame. It has no font to draw with yet, so it draws nothing; the lines are kept.
void DrawTextConsole();

// The console's lines, top first, trailing blanks removed.
std::vector<std::string> GetTextConsoleLines();
void ClearTextConsole();
