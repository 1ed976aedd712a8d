// Reading a console script's text from the data files.
#pragma once
#include <string>

enum class ConsoleScriptRead { Complete, NotOpened, Error };

// The text of the data file `name`; on Error `text` holds what was read before the error, and those lines
// still run.
ConsoleScriptRead ReadConsoleScript(const std::string& name, std::string& text);
