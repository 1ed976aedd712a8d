// Archive directories come from data folders, update packs and received files. Every input is parsed as a
// bare directory and as a whole archive, and mounted into a file system that already holds a few names.
#include "foundation/file_system.h"
#include "foundation/wd_archive.h"
#include "platform/file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WdDirectory dir;
    ReadWdDirectory(data, size, dir);
    for (bool compressed : {false, true})
        ExtractWdDirectory(data, size, compressed, dir);

    // One folder for the whole run, removed when the process ends.
    static const struct ScratchFolder
    {
        ScratchFolder()
        {
            path =
                (std::filesystem::temp_directory_path() / ("vantrel-fuzz-wd-" + std::to_string(std::random_device{}())))
                    .string();
            plat::CreateFolder(path);
        }
        ~ScratchFolder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::string path;
    } scratch;
    const std::string& folder = scratch.path;
    {
        // A plain write: the atomic writer's flush to disk would dominate every run.
        std::ofstream out(folder + "/a.wd", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out)
            return 0;
    }
    CFileSystem fs;
    CFileEntry entry;
    entry.source = fs.AddSource("Z:\\elsewhere", 1);
    fs.SetEntry("Textures\\a.tex", entry);
    std::string win = "Z:" + folder;
    for (char& c : win)
        if (c == '/')
            c = '\\';
    fs.MountFile(win, "a.wd");
    std::string name;
    int h = fs.FindFirst(">", name);
    if (h >= 0) {
        do {
            fs.FindFile(name, entry);
            fs.GetArchiveName(name);
        } while (fs.FindNext(h, name) == 0);
        fs.FindClose(h);
    }
    fs.RemoveEntry("a.wd");
    return 0;
}
