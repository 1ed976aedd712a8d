#include "scene/text_console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

struct STextConsole
{
    std::mutex lock;
    char cells[kTextConsoleLines][kTextConsoleColumns];
    int32_t line = 0;
    int32_t column = 0;

    STextConsole() { Clear(); }

    void Clear()
    {
        for (auto& row : cells)
            for (char& c : row)
                c = ' ';
        line = 0;
        column = 0;
    }

    void NewLine()
    {
        column = 0;
        if (++line < kTextConsoleLines)
            return;
        for (int32_t i = 1; i < kTextConsoleLines; ++i)
            for (int32_t j = 0; j < kTextConsoleColumns; ++j)
                cells[i - 1][j] = cells[i][j];
        for (char& c : cells[kTextConsoleLines - 1])
            c = ' ';
        line = kTextConsoleLines - 1;
    }

    void Put(char c)
    {
        if (c == '\n') {
            NewLine();
        } else if (c == '\t') {
            column = (column / 8 + 1) * 8;
            if (column >= kTextConsoleColumns)
                NewLine();
        } else {
            if (column >= kTextConsoleColumns)
                NewLine();
            cells[line][column++] = c;
        }
    }
};

STextConsole& Console()
{
    static STextConsole console;
    return console;
}

} // namespace

int32_t DisplayPrintf(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    STextConsole& console = Console();
    std::lock_guard guard(console.lock);
    for (const char* p = buffer; *p; ++p)
        console.Put(*p);
    return console.line * kTextConsoleColumns + console.column;
}

int32_t DisplayPrintAt(int32_t column, int32_t row, const char* format, ...)
{
    if (row < 0 || row >= kTextConsoleLines || column < 0 || column >= kTextConsoleColumns)
        return 0;
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    STextConsole& console = Console();
    std::lock_guard guard(console.lock);
    int32_t stored = 0;
    for (const char* p = buffer; *p && *p != '\n' && column < kTextConsoleColumns; ++p, ++stored)
        console.cells[row][column++] = *p;
    return stored;
}

std::vector<std::string> GetTextConsoleLines()
{
    STextConsole& console = Console();
    std::lock_guard guard(console.lock);
    std::vector<std::string> lines;
    for (const auto& row : console.cells) {
        std::string text(row, kTextConsoleColumns);
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
    }
    return lines;
}

void ClearTextConsole()
{
    STextConsole& console = Console();
    std::lock_guard guard(console.lock);
    console.Clear();
}

void DrawTextConsole() {}
