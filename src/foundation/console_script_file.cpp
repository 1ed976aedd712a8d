/*
 * Loads a whole console script into memory through CVfsFile and tells a normal end of file from a
 * read error.
 */
#include "foundation/console_script_file.h"

#include "foundation/vfs_file.h"

#include <memory>

ConsoleScriptRead ReadConsoleScript(const std::string& name, std::string& text)
{
    text.clear();
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(name.c_str(), kStreamRead | kStreamText));
    if ((file->GetMode() & kStreamRead) == 0 || file->GetState() != kStreamOk)
        return ConsoleScriptRead::NotOpened;
    char buffer[4096];
    // The state is tested again only after the bytes are appended, so a read that returns data and
    // also ends the file loses nothing.
    while (file->GetState() == kStreamOk) {
        int32_t got = file->ReadAvailable(buffer, static_cast<int32_t>(sizeof buffer));
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    }
    ConsoleScriptRead result = file->GetState() == kStreamEnd ? ConsoleScriptRead::Complete : ConsoleScriptRead::Error;
    file->Close();
    return result;
}
