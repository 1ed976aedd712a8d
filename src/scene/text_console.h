// The on-screen text console: a grid of 192 rows of 256 character codes drawn over the picture in 8 by 16
// glyphs. Script errors, the computer player's reports, renderer information and statistics print into it;
// "Display.Show" shows it and "Display.Clear" empties it. Only as many rows as the screen shows take part in
// printing: the writing scrolls the grid up when it passes the last visible row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kTextConsoleRows = 192;
constexpr int32_t kTextConsoleColumns = 256;

// Clears the grid, hides it and builds the glyph textures (before the graphics device opens); 1.
int32_t StartTextConsole();
// Releases the glyph textures.
void StopTextConsole();

// Formats at most 255 characters and prints them at the cursor: a line feed starts the next row, a tab moves
// to the next multiple of 8, anything else is stored and advances the cursor. Returns the cursor.
int32_t DisplayPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats at most 255 characters into the grid from (column, row) on, without moving the cursor; a negative
// row or column writes nothing. Returns the number of characters stored.
int32_t DisplayPrintAt(int32_t column, int32_t row, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Draws the grid over the frame while "Display.Show" is 1.
void DrawTextConsole();

// Every cell empty and the cursor at the start ("Display.Clear" leaves the cursor where it is).
void ClearTextConsole();
// The grid's rows, top first, empty cells as blanks and trailing blanks and control codes removed.
std::vector<std::string> GetTextConsoleLines();
// A count that changes whenever the cells do (printing, clearing): equal counts, nothing new to read.
uint32_t TextConsoleWrites();
// The cursor (row * 256 + column), a cell's code and "Display.Show".
int32_t TextConsoleCursor();
uint8_t TextConsoleCell(int32_t row, int32_t column);
extern int32_t TextConsoleShow;
