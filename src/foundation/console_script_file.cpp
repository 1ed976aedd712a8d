#include "foundation/console_script_file.h"

#include "platform/file.h"

#include <vector>

// Reads the named file from the disk until the virtual file system can be asked for it.
ConsoleScriptRead ReadConsoleScript(const std::string& name, std::string& text)
{
    text.clear();
    std::string path;
    if (!plat::MapPath(name, path))
        return ConsoleScriptRead::NotOpened;
    plat::File file;
    if (!plat::FileExists(path) || !file.Open(path, plat::OpenMode::Read))
        return ConsoleScriptRead::NotOpened;
    char buffer[4096];
    while (true) {
        int64_t got = file.Read(buffer, sizeof buffer);
        if (got < 0)
            return ConsoleScriptRead::Error;
        if (got == 0)
            return ConsoleScriptRead::Complete;
        text.append(buffer, static_cast<size_t>(got));
    }
}
