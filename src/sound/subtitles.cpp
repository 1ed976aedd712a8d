#include "sound/subtitles.h"

#include "foundation/stream.h"
#include "foundation/vfs_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

bool StartsNoCase(std::string_view line, std::string_view word)
{
    if (line.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char a = line[i], b = word[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view line, std::string_view word)
{
    return line.size() == word.size() && StartsNoCase(line, word);
}

// A number at `from` as "%f" reads it (blanks first); false when there is none.
bool ReadNumber(std::string_view line, size_t from, float& value)
{
    if (from >= line.size())
        return false;
    const std::string text(line.substr(from));
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end != text.c_str();
}

// The line as the game sees it: up to its first zero byte, leading blanks and tabs and trailing control
// characters and blanks (codes 1 to 32) removed.
std::string_view Tidy(const char* buffer)
{
    std::string_view line(buffer, std::strlen(buffer));
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    line.remove_prefix(start);
    while (!line.empty() && uint8_t(line.back()) >= 1 && uint8_t(line.back()) <= 32)
        line.remove_suffix(1);
    return line;
}

// Lines left after skipping empty ones and "//" comments; false at the end of the stream.
bool NextLine(CStream& stream, char (&buffer)[kSubtitleLineMax + 1], std::string_view& line)
{
    for (;;) {
        if (!stream.IsUsable())
            return false;
        stream.ReadUntil(buffer, kSubtitleLineMax, '\n');
        if (stream.GetState() != kStreamOk)
            return false;
        line = Tidy(buffer);
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        return true;
    }
}

// One line inside the section; false when it does not belong there.
bool ReadSectionLine(std::string_view line, float& posY, std::vector<SubtitleEntry>& entries)
{
    if (StartsNoCase(line, "text")) {
        SubtitleEntry entry;
        if (!ReadNumber(line, 5, entry.time))
            return false;
        const size_t open = line.size() > 5 ? line.find('"', 5) : std::string_view::npos;
        const size_t close = line.rfind('"');
        // Without a pair of quotes there are no words to show.
        if (open == std::string_view::npos || close == open)
            return false;
        entry.text = CString(std::string(line.substr(open + 1, close - open - 1)).c_str());
        entry.posY = posY;
        entries.push_back(std::move(entry));
        return true;
    }
    if (StartsNoCase(line, "PosY"))
        return ReadNumber(line, 5, posY);
    return false;
}

} // namespace

bool ReadSubtitles(CStream& stream, const char* videoName, std::vector<SubtitleEntry>& entries)
{
    entries.clear();
    if (!videoName)
        return false;
    const std::string_view name(videoName);
    char buffer[kSubtitleLineMax + 1] = {};
    std::string_view line;
    while (NextLine(stream, buffer, line)) {
        if (!StartsNoCase(line, "cutscene") || line.substr(std::min<size_t>(line.size(), 9)) != name)
            continue;
        if (!NextLine(stream, buffer, line) || !EqualsNoCase(line, "{"))
            return false;
        float posY = kDefaultSubtitlePosY;
        while (NextLine(stream, buffer, line)) {
            if (EqualsNoCase(line, "}"))
                return true;
            if (!ReadSectionLine(line, posY, entries)) {
                entries.clear();
                return false;
            }
        }
        entries.clear();
        return false;
    }
    return false;
}

bool LoadSubtitles(const char* videoName, std::vector<SubtitleEntry>& entries)
{
    entries.clear();
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByResource(kSubtitlesFileString));
    if (!file || !file->IsUsable())
        return false;
    return ReadSubtitles(*file, videoName, entries);
}
