// Packs the folders that the game reads from archives into "<folder>.wd" in the data folder and removes the
// loose files, so that the game reads them through its archive code. Runs after every step that writes them.
// The parameter database's text source is for people and partool: it stays loose beside the archive.
#include "datakit.h"

#include "foundation/wd_archive.h"
#include "platform/file.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>

namespace {

// Folders packed when present, each into the archive of its name, and the files in them that stay loose.
const char* const kPackedFolders[] = {"Parameters", "Language"};
const char* const kLooseFiles[] = {"Parameters\\VANTREL.txt"};

bool StaysLoose(const std::string& name)
{
    for (const char* loose : kLooseFiles)
        if (plat::EqualNoCase(name, loose))
            return true;
    return false;
}
// 2026-01-01 00:00 UTC as a FILETIME, so that every run makes the same bytes.
constexpr uint64_t kArchiveTime = 134116992000000000ull;

bool PackFolder(const datakit::Context& ctx, const std::string& folder, std::string& error)
{
    std::string diskFolder = datakit::DataPath(ctx, folder, error);
    if (diskFolder.empty() || !plat::FolderExists(diskFolder))
        return !diskFolder.empty();
    std::vector<plat::FindData> found;
    if (!plat::ScanFolder(diskFolder, "*", found)) {
        error = "cannot list " + diskFolder;
        return false;
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    CWdArchiveBuilder builder;
    builder.SetTime(kArchiveTime);
    std::vector<std::string> packed;
    for (const plat::FindData& item : found) {
        if (item.isFolder || StaysLoose(folder + "\\" + item.name))
            continue;
        const std::string path = diskFolder + "/" + item.name;
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(path, bytes)) {
            error = "cannot read " + path;
            return false;
        }
        if (!builder.AddFile(folder + "\\" + item.name, bytes, {}, &error))
            return false;
        packed.push_back(path);
    }
    if (!datakit::WriteDataFile(ctx, folder + ".wd", builder.Build(), error))
        return false;
    for (const std::string& path : packed)
        plat::DeleteFile(path);
    std::error_code ignored;
    std::filesystem::remove(diskFolder, ignored); // only when nothing else is left in it
    return true;
}

bool PackArchives(const datakit::Context& ctx, std::string& error)
{
    for (const char* folder : kPackedFolders)
        if (!PackFolder(ctx, folder, error))
            return false;
    return true;
}

} // namespace

DATAKIT_STEP("archives", 90, PackArchives);
