/*
 * Picks the opener, from VANTREL_OPENER or else the first executable xdg-open on the PATH, and has
 * StartProgram launch it with the address as its single argument.
 */
#include "platform/process.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace plat {

bool OpenWithDesktop(const std::string& address, std::string* error)
{
    std::string program;
    if (const char* chosen = std::getenv("VANTREL_OPENER"); chosen && *chosen) {
        program = chosen;
    } else {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path ? path : "/usr/bin:/bin");
        for (std::string folder; std::getline(folders, folder, ':');) {
            // An empty PATH entry stands for the current folder, so "/bin::/usr/bin" tries
            // ./xdg-open second.
            const std::string candidate = (folder.empty() ? "." : folder) + "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0) {
                program = candidate;
                break;
            }
        }
    }
    if (program.empty()) {
        if (error)
            *error = "xdg-open: not found";
        return false;
    }
    return StartProgram({program, address}, error);
}

} // namespace plat
