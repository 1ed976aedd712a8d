/*
 * Checks that the program file exists, is a regular file and may be executed, then launches it
 * with posix_spawn and returns without waiting. Each failure becomes a message, with the file's
 * name where there is one.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace plat {

bool StartProgram(const std::vector<std::string>& argv, std::string* error)
{
    if (argv.empty() || argv[0].empty()) {
        if (error)
            *error = "no program to start";
        return false;
    }
    // posix_spawn may report a failed exec only through the child's exit status, so test the file first.
    struct stat st;
    errno = 0;
    const char* fault = nullptr;
    if (::stat(argv[0].c_str(), &st) != 0)
        fault = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        fault = "not a file";
    else if (::access(argv[0].c_str(), X_OK) != 0)
        fault = std::strerror(errno);
    if (fault) {
        if (error)
            *error = argv[0] + ": " + fault;
        return false;
    }
    // posix_spawn wants a null-terminated array of non-const pointers. These point into the
    // strings of argv, which outlive the call.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int result = posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    // The error number is the return value itself; errno need not be set.
    if (result != 0) {
        if (error)
            *error = argv[0] + ": " + std::strerror(result);
        return false;
    }
    return true;
}

} // namespace plat
