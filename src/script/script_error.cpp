/*
 * Formats a native's name, its object word and its arguments as one call-like line and passes it
 * to DisplayPrintf, whose result goes straight back to the caller. The reporters differ just in
 * parameter list and format string, so a format's conversions must match its arguments in number,
 * order and type. Names and texts first pass through one helper that replaces null. Nothing is
 * kept between calls.
 */
#include "script/script_error.h"

#include "scene/text_console.h"

namespace {

// Replaces a null name or text, since %s with a null pointer is undefined in printf-style
// formatting. The result is the caller's own pointer or a literal, so nothing needs freeing.
const char* Text(const char* s)
{
    return s ? s : "(null)";
}

} // namespace

int32_t ScriptError(const char* name, uint32_t object)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s()", object, Text(name));
}

int32_t ScriptErrorI(const char* name, uint32_t object, int32_t a)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d)", object, Text(name), a);
}

int32_t ScriptErrorII(const char* name, uint32_t object, int32_t a, int32_t b)
{
    // With object 0x00100001, name "Move", a = 5 and b = -1 the line ends in
    // (00100001)->Move(5,-1): %d keeps the sign, %08X pads to eight hex digits.
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d)", object, Text(name), a, b);
}

int32_t ScriptErrorIII(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d,%d)", object, Text(name), a, b, c);
}

int32_t ScriptErrorI5(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d,%d,%d,%d)", object, Text(name), a, b, c, d, e);
}

int32_t ScriptErrorI6(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d,%d,%d,%d,%d)", object, Text(name), a, b, c, d, e, f);
}

int32_t ScriptErrorI7(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f, int32_t g)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d,%d,%d,%d,%d,%d)", object, Text(name), a, b, c, d, e, f,
                         g);
}

int32_t ScriptErrorI8(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f, int32_t g, int32_t h)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d,%d,%d,%d,%d,%d,%d)", object, Text(name), a, b, c, d, e,
                         f, g, h);
}

int32_t ScriptErrorI9(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f, int32_t g, int32_t h, int32_t i)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,%d,%d,%d,%d,%d,%d,%d,%d)", object, Text(name), a, b, c, d,
                         e, f, g, h, i);
}

int32_t ScriptErrorS(const char* name, uint32_t object, const char* s)
{
    // The quotes belong to the format, so a null text shows as '(null)' and an empty one as ''.
    return DisplayPrintf("\nError in script -> (%08X)->%s('%s')", object, Text(name), Text(s));
}

int32_t ScriptErrorIS(const char* name, uint32_t object, int32_t a, const char* s)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%d,'%s')", object, Text(name), a, Text(s));
}

int32_t ScriptErrorSI(const char* name, uint32_t object, const char* s, int32_t a)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s('%s',%d)", object, Text(name), Text(s), a);
}

int32_t ScriptErrorSI5(const char* name, uint32_t object, const char* s, int32_t a, int32_t b, int32_t c, int32_t d,
                       int32_t e)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s('%s',%d,%d,%d,%d,%d)", object, Text(name), Text(s), a, b, c,
                         d, e);
}

int32_t ScriptErrorP(const char* name, uint32_t object, uint32_t p)
{
    // Printed like the object, as eight hex digits, so 0 shows as 00000000.
    return DisplayPrintf("\nError in script -> (%08X)->%s(%08X)", object, Text(name), p);
}

int32_t ScriptErrorPP(const char* name, uint32_t object, uint32_t p, uint32_t q)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%08X,%08X)", object, Text(name), p, q);
}

// The three integers are unnamed because the output leaves them out: p = 0x10 followed by 1, 2, 3
// prints just (00000010).
int32_t ScriptErrorPIII(const char* name, uint32_t object, uint32_t p, int32_t, int32_t, int32_t)
{
    return DisplayPrintf("\nError in script -> (%08X)->%s(%08X)", object, Text(name), p);
}
