// Reports of a native called with an unusable argument (most often no object), one reporter for each shape of
// argument list. Each prints one new line on the on-screen text console naming the object (as its script
// handle, eight zeros for none), the native and the arguments as the script passed them, and answers the
// console print's result. A report never stops the script or the game.
#pragma once

#include <cstdint>

int32_t ScriptError(const char* name, uint32_t object);
int32_t ScriptErrorI(const char* name, uint32_t object, int32_t a);
int32_t ScriptErrorII(const char* name, uint32_t object, int32_t a, int32_t b);
int32_t ScriptErrorIII(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c);
int32_t ScriptErrorI5(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t ScriptErrorI6(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f);
int32_t ScriptErrorI7(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f, int32_t g);
int32_t ScriptErrorI8(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f, int32_t g, int32_t h);
int32_t ScriptErrorI9(const char* name, uint32_t object, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                      int32_t f, int32_t g, int32_t h, int32_t i);
// Texts may be none; they print as "(null)".
int32_t ScriptErrorS(const char* name, uint32_t object, const char* s);
int32_t ScriptErrorIS(const char* name, uint32_t object, int32_t a, const char* s);
int32_t ScriptErrorSI(const char* name, uint32_t object, const char* s, int32_t a);
int32_t ScriptErrorSI5(const char* name, uint32_t object, const char* s, int32_t a, int32_t b, int32_t c, int32_t d,
                       int32_t e);
int32_t ScriptErrorP(const char* name, uint32_t object, uint32_t p);
int32_t ScriptErrorPP(const char* name, uint32_t object, uint32_t p, uint32_t q);
// Shows only the first of its arguments after the object.
int32_t ScriptErrorPIII(const char* name, uint32_t object, uint32_t p, int32_t a, int32_t b, int32_t c);
