// Starting another program: the program file and its arguments are handed over as they are, with no shell
// in between, so no character of a path can change what runs.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Starts argv[0] with the arguments argv[1..], the environment and working folder of this process, without
// waiting for it. False with a message when it could not be started (a missing or non-executable file).
bool StartProgram(const std::vector<std::string>& argv, std::string* error = nullptr);

// Hands an address to the desktop's opener (xdg-open, found on the PATH) as one argument. The VANTREL_OPENER
// variable names another program (tests). False when no opener could be started.
bool OpenWithDesktop(const std::string& address, std::string* error = nullptr);

} // namespace plat
