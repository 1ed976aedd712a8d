// Where the lower layers report problems (a refused file, a corrupt hive) before and besides the console.
// The console installs itself as the sink once it stands; until then lines go to stderr.
#pragma once

namespace plat {

using LogSink = void (*)(const char* line);

// Installs the sink that receives every line; nullptr restores stderr.
void SetLogSink(LogSink sink);

// Formats one line and hands it to the sink.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace plat
