// Reads our .rc-like resource scripts.
#pragma once
#include "rc_model.h"

#include <string>

namespace rescomp {

// Adds what the script text declares to `out`. On a syntax error or a duplicate id returns false with
// "file:line: message" in `error`.
bool ParseScript(const std::string& fileName, const std::string& text, ResourceScript& out, std::string& error);

} // namespace rescomp
