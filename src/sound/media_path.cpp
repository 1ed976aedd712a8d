/*
 * Turns a virtual media name into a path on disk. The name itself is checked before the file
 * system is asked, and an empty result stands for each kind of refusal.
 */
#include "sound/media_path.h"

#include "foundation/file_system.h"
#include "platform/file.h"

namespace {

bool ClimbsOut(std::string_view name)
{
    if (name.size() >= 2 && name[1] == ':')
        return true;
    size_t start = 0;
    // Whole components are compared: "Music\..\a" is refused at its second one, while "a..b"
    // passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string MediaRealPath(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos || plat::IsAbsoluteName(name) || ClimbsOut(name))
        return {};
    const std::string real = CFileSystem::Global().GetRealPath(name);
    std::string path;
    if (real.empty() || !plat::MapPath(real, path) || !plat::FileExists(path))
        return {};
    return path;
}
