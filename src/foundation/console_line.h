// Number reading shared by console arguments and console lines.
#pragma once
#include <cstdint>

// An integer with the prefix rules of console input: an optional sign, then "0x"/"0X" and hexadecimal digits,
// a leading 0 and octal digits, or decimal digits. `magnitude` saturates at UINT64_MAX. Answers the position
// after the last digit read, or `text` itself when no digit was read.
struct ConsoleInteger
{
    bool negative = false;
    uint64_t magnitude = 0;
};
const char* ParseConsoleInteger(const char* text, ConsoleInteger& out);

// The value as a 32-bit int: beyond the range it becomes the nearest limit.
int32_t ConsoleIntegerToInt(const ConsoleInteger& value);
// The value as an unsigned 32-bit number: a minus sign negates modulo 2^32; beyond the range it becomes
// 0xFFFFFFFF.
uint32_t ConsoleIntegerToDword(const ConsoleInteger& value);

// Reads at most n comma-separated numbers into values, which hold the defaults; a field left empty keeps its
// default. Answers the position where reading stopped; callers require it to be the end of the text.
const char* ParseNumberList(const char* text, int n, int32_t* values);

// Console help patterns: '?' takes one character (or nothing once the name is used up), '*' any run.
// Letters match without regard to case.
bool MatchPattern(const char* pattern, const char* name);
