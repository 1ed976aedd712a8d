/*
 * Opens virtual files for reading through the global file system and writes new ones to its output
 * folder. The factory functions and `OpenFormatted` all work out a name and pass it to `Open`,
 * which picks the disk path and the byte range for the base stream. `Close` mounts a successfully
 * written file under the name that `Open` kept. The remaining functions build file names and put a
 * data-file header in front of a stream's data.
 */
#include "foundation/vfs_file.h"

#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "platform/log.h"
#include "platform/resource.h"

#include <string>

// The call has to be made here: once the base destructor runs, the override that mounts a written
// file can no longer be reached.
CVfsFile::~CVfsFile()
{
    Close();
}

// The object comes back even when opening failed, so callers must check the stream's state and
// delete it in either case. The other two factories behave the same way.
CVfsFile* CVfsFile::CreateOpenByName(const char* name, uint32_t mode)
{
    auto* file = new CVfsFile;
    file->Open(name, mode);
    return file;
}

CVfsFile* CVfsFile::CreateOpenByGuid(const plat::Guid& guid, uint32_t mode)
{
    auto* file = new CVfsFile;
    std::string name = CFileSystem::Global().GetNameByGuid(guid);
    file->Open(name.c_str(), mode);
    return file;
}

CVfsFile* CVfsFile::CreateOpenByResource(uint32_t stringId)
{
    auto* file = new CVfsFile;
    // Clearing the low byte finds the folder's string: id 0x1234 takes its folder from 0x1200 and
    // its file name from 0x1234.
    std::string folder = plat::LoadString(stringId & ~0xFFu);
    std::string name = plat::LoadString(stringId);
    // The file's string names a file, not a format: its characters are taken as they stand.
    CString path = MakeFileName(folder.c_str(), "%s", name.c_str());
    file->Open(path.c_str(), kStreamRead);
    return file;
}

bool CVfsFile::OpenFormatted(const char* folder, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString name = MakeFileNameV(folder, format, args);
    va_end(args);
    return Open(name.c_str(), kStreamRead);
}

bool CVfsFile::Open(const char* name, uint32_t mode)
{
    CFileSystem& fs = CFileSystem::Global();
    if (name == nullptr)
        name = "";
    if (mode & kStreamWrite) {
        std::string disk, error;
        if (!fs.MapOutputName(name, disk, &error)) {
            plat::Log("data file: cannot write \"%s\": %s", name, error.c_str());
            NoteError(error);
            return false;
        }
        // Kept for `Close`, which mounts the file under this virtual name. Reading leaves it
        // unset.
        name_ = name;
        std::string path = fs.GetOutputFolder() + name;
        return OpenPath(path.c_str(), mode, 0, -1);
    }
    CFileEntry entry;
    const char* path = fs.FindFile(name, entry);
    if (!path)
        return false;
    uint32_t openMode = mode;
    // A part of a larger file, or an entry with flags, is opened for plain reading whatever other
    // mode bits the caller gave. Only a whole file without flags keeps the caller's mode.
    if (entry.offset != 0 || entry.length != -1 || entry.flags != 0)
        openMode = kStreamRead;
    if (entry.flags & kFileCompressed)
        openMode |= 0x6000;
    std::string realPath = path; // the file system's text lives only until its next change
    return OpenPath(realPath.c_str(), openMode, entry.offset, entry.length);
}

bool CVfsFile::Close()
{
    // Taken before the base class closes, since the choice below depends on the stream as it was
    // while open. A write stream that had already failed does not count as writing: it is neither
    // mounted nor logged here.
    bool writing = (GetMode() & kStreamWrite) != 0 && GetState() == kStreamOk;
    bool ok = CFileStream::Close();
    if (!writing)
        return ok;
    // A failed write never reaches its final name (the stream writes under a temporary one), so an older
    // file of that name stays as it was.
    if (ok)
        CFileSystem::Global().MountFile(CFileSystem::Global().GetOutputFolder(), name_.c_str());
    else
        plat::Log("data file: writing \"%s\" failed; nothing was saved", name_.c_str());
    return ok;
}

// Joins folder and format into one pattern and formats it once. Folder "50%" with format "%s.dat"
// and argument "a" becomes "50%%\%s.dat", then "50%\a.dat". The call may use up `args`, so the
// caller must not read from it afterwards.
CString MakeFileNameV(const char* folder, const char* format, va_list args)
{
    std::string pattern;
    if (folder != nullptr) {
        // The folder is a name, not a format: its percent signs stand for themselves.
        for (const char* p = folder; *p; ++p) {
            pattern += *p;
            if (*p == '%')
                pattern += '%';
        }
    }
    bool hasFormat = format != nullptr && *format != '\0';
    if (!pattern.empty() && hasFormat)
        pattern += '\\';
    if (hasFormat)
        pattern += format;
    CString out;
    // Needed even for a folder alone, because formatting turns its doubled percent signs back into
    // single ones.
    if (!pattern.empty())
        out.FormatV(pattern.c_str(), args);
    return out;
}

CString MakeFileName(const char* folder, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString out = MakeFileNameV(folder, format, args);
    va_end(args);
    return out;
}

CStream& WriteFileHeader(CStream& stream, const plat::Guid* guid, const char* title, uint32_t tag, bool restart)
{
    // Comes before the test for an empty header, so an unusable stream is marked as failed even
    // when there is nothing to write.
    if (!stream.IsUsable() || stream.GetBase() != 0) {
        stream.SetState(kStreamError);
        return stream;
    }
    DataFileHeader header;
    header.title = title ? title : "";
    header.tag = tag;
    if (guid)
        header.guid = *guid;
    // With no title, tag or GUID the stream stays untouched, and a requested restart is skipped
    // too.
    if (header.title.empty() && tag == 0 && !guid)
        return stream;
    if (header.title.size() > 255)
        plat::Log("data file: title \"%.40s...\" is longer than 255 bytes and is cut", header.title.c_str());
    // The flags describe the stream's own mode, so the header matches how the data after it are
    // written.
    bool compressed = (stream.GetMode() & kStreamLevelMask) != 0;
    header.flags = MakeHeaderFlags(compressed, (stream.GetMode() & kStreamText) != 0, header.title, tag, guid);
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    stream.Write(bytes.data(), int32_t(bytes.size()));
    if (restart)
        stream.RestartCompression();
    return stream;
}
