// Files and folders. Inside the program names keep the Windows form ("Data\Textures\A.TEX", "Z:\tmp\x");
// this layer maps them onto the disk: drive Z: is the Linux root, other drive letters come from
// VANTREL_DRIVE_<letter> (a Linux folder), backslashes become slashes and every component is matched
// without regard to case against what exists on disk.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A Windows-form name mapped to a Linux path. Drive names ("X:\...") map through the drive table, "\..." and
// "/..." start at the Linux root, relative names are taken relative to the current folder. Existing components
// are matched case-insensitively (an exact spelling wins, else the first in name order); components that don't
// exist yet keep the case given. Returns false (with a message in error) for a drive letter that has no
// mapping, a network name ("\\server\..."), a name with a zero byte or an empty name.
bool MapPath(std::string_view name, std::string& path, std::string* error = nullptr);

// A relative Windows-form name placed under a Linux root folder, for names that must stay inside that folder
// (the output folder, received files). Refuses absolute names, drive letters and ".." components.
bool MapRelativePath(const std::string& root, std::string_view name, std::string& path, std::string* error = nullptr);

// True for "X:\...", "X:/...", "\\..." and "/..." names.
bool IsAbsoluteName(std::string_view name);

enum class OpenMode {
    Read,      // existing file, read only
    Write,     // create or truncate, write only
    ReadWrite, // existing file, read and write
    Create,    // create if missing, keep contents, read and write
};

enum class SeekFrom { Begin, Current, End };

struct FindData;

// An open file; closes itself. Paths given to it are Linux paths (use MapPath first). Folders, FIFOs and
// sockets are refused: opening a FIFO would wait for a writer for ever.
// A folder held open so that files in it can be opened by name: the system then looks up one name instead of
// walking the whole path again, which a mount of thousands of files notices.
class Folder
{
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    friend class File;
    friend class PrefixReader;
    int fd_ = -1;
};

class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool Open(const std::string& path, OpenMode mode);
    // The same, and on success what the file is (size, write time, identity; the name is left alone), taken from
    // the status the open checks anyway.
    bool Open(const std::string& path, OpenMode mode, FindData& info);
    // The same for the file of that name in an open folder, with the same checks.
    bool OpenIn(const Folder& folder, const std::string& name, OpenMode mode, FindData& info);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Bytes transferred, or -1 on error. Read returns 0 at the end.
    int64_t Read(void* buffer, size_t size);
    int64_t Write(const void* buffer, size_t size);
    // New position, or -1 on error.
    int64_t Seek(int64_t offset, SeekFrom from);
    int64_t Tell() const;
    int64_t Size() const;
    bool Flush();

private:
    bool OpenChecked(int folder, const std::string& path, OpenMode mode, FindData* info);

    int fd_ = -1;
};

// A file written whole under a temporary name in the target's folder and renamed over the target by
// Commit, so a failed or abandoned write never leaves a partial file behind. A target that is a symbolic
// link is written through to the file it names (the link stays); a target that exists and is not a regular
// file (a device, FIFO, socket or folder) is refused, since renaming over it would replace it.
class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter(); // abandons (deletes the temporary) unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(const std::string& path);
    File& file() { return file_; }
    bool Write(const void* data, size_t size);
    bool Commit();
    void Abandon();
    // Why the last Open or Commit failed.
    const std::string& Error() const { return error_; }

private:
    File file_;
    std::string target_;
    std::string temp_;
    std::string error_;
};

// Deletes what writers of `path` left beside it when their process ended in the middle of a write: the hidden
// temporaries ".<name>.tmp<process id>-<n>" of processes that no longer run. Answers how many went.
int RemoveStaleTemporaries(const std::string& path);

// Writes a whole file through AtomicFileWriter; on failure error (when given) says why.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// The path a write to `path` lands on: symbolic links in its last component are followed to the name they
// finally stand for, which need not exist yet. False, with a reason, for a chain that loops.
bool ResolveWriteTarget(const std::string& path, std::string& target, std::string* error = nullptr);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);

struct FindData
{
    std::string name; // the name as it is on disk
    bool isFolder = false;
    uint64_t size = 0;
    int64_t writeTime = 0;   // seconds since 1970
    int64_t writeTimeNs = 0; // nanoseconds within that second
    uint64_t device = 0;     // with inode, tells whether two names reach one folder
    uint64_t inode = 0;
    bool isLink = false; // listed through a symbolic link (the other fields describe what it points at)
    // False for a plain file that a scan without its status listed by name alone: size, times and identity are
    // unknown (0).
    bool statusKnown = true;
};

// What PrefixReader learnt of one file: whether it opened (with File::OpenIn's checks) and its status, whether it
// was read and its leading bytes.
struct FilePrefix
{
    bool opened = false;
    bool read = false;
    bool batched = false; // read in a batch rather than by File::OpenIn
    FindData info;        // status of the opened file (the name is left alone)
    std::vector<uint8_t> bytes;
};

// Reads the first `limit` bytes (fewer when the file's size is known and smaller) and the status of many files in
// one folder, with the results File::OpenIn and File::Read would give. Where the system allows it reads them in
// batches that cost one system call each; `batched` false asks for the plain way throughout.
class PrefixReader
{
public:
    explicit PrefixReader(size_t limit, bool batched = true);
    ~PrefixReader();
    PrefixReader(const PrefixReader&) = delete;
    PrefixReader& operator=(const PrefixReader&) = delete;

    // One result per name, in order.
    void Read(const Folder& folder, const std::vector<std::string>& names, std::vector<FilePrefix>& out);
    bool IsBatched() const;

private:
    struct Ring;
    size_t limit_;
    std::unique_ptr<Ring> ring_;
};

enum class ScanDetail {
    Full,        // every entry with its status
    FilesUnread, // plain files by name alone, for callers that open each one anyway and learn its status there
};

// Lists the entries of a folder whose names match a wildcard pattern ('*' any run, '?' one character,
// no regard to case; "*.*" matches every name, dot or not), sorted by name ignoring case so every machine
// scans in the same order.
// "." and ".." are never listed. Returns false when the folder cannot be read.
bool ScanFolder(const std::string& folder, std::string_view pattern, std::vector<FindData>& out,
                ScanDetail detail = ScanDetail::Full);
bool WildcardMatch(std::string_view pattern, std::string_view name);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool GetFileInfo(const std::string& path, FindData& out);
// Creates the folder and any missing parents.
bool CreateFolder(const std::string& path);
bool DeleteFile(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
// The absolute path with every link and "." or ".." resolved; false when the path does not exist.
bool RealPath(const std::string& path, std::string& out);
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Replaces an existing target.
bool RenameFile(const std::string& from, const std::string& to);

// Full path of the running program and the folder that holds it (with a trailing slash).
std::string ProgramPath();
std::string ProgramFolder();

} // namespace plat
