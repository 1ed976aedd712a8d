// "@" lines: console scripts read from data files.
#include "foundation/console.h"
#include "foundation/console_script_file.h"

bool CConsole::RunScript(const std::string& name)
{
    // Each nested script raises scriptDepth_, so a script that runs itself ends here instead of
    // recursing without limit.
    if (scriptDepth_ >= kMaxScriptDepth) {
        Print("Script %s not run: scripts nested deeper than %d\n", name.c_str(), kMaxScriptDepth);
        return false;
    }
    std::string text;
    ConsoleScriptRead read = ReadConsoleScript(name, text);
    if (read == ConsoleScriptRead::NotOpened) {
        Print("Cannot open file %s\n", name.c_str());
        return false;
    }
    // Raised only after the file was read, so the early returns above need no matching decrement.
    ++scriptDepth_;
    // Text mode: CR LF reads as LF. A last line without line end runs too.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // A CR at the very end of the text, with no LF after it, is kept as part of the line.
        if (!line.empty() && line.back() == '\r' && end < text.size())
            line.pop_back();
        pos = next;
        // The result is ignored: a line that fails does not stop the rest.
        Execute(line.c_str());
    }
    --scriptDepth_;
    if (read == ConsoleScriptRead::Error)
        return false;
    Print("File %s successfully read\n", name.c_str());
    return true;
}
