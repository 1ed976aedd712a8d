// Texts written from the script interface table: the C header that scripts compiled for the script processor
// include (native prototypes by index, handler numbers, constants), and the C++ header of handler numbers
// that the game's callers use. Both come from the same tables as registration, so they cannot drift apart.
#pragma once

#include <string>

std::string WriteScriptSdkHeader();
std::string WriteScriptHandlerHeader();
