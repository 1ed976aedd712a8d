// The least of the front end's menu window that the program needs so far: the result with which a front-end
// menu ends names what starts next. 263 starts the map editor; the screens, campaigns and the program's end
// come with the front-end screens.
#pragma once
#include <cstdint>

constexpr int32_t kFrontEndResultEditor = 263;

// The front-end menu window ended with the result: 1 when it started something, 0 otherwise.
int32_t FrontEndMenuResult(int32_t result);
