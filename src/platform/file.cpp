/*
 * Maps names with backslashes and drive letters to real paths, and does file and folder work with
 * POSIX calls. MapPath and MapRelativePath produce a path, matching existing names without regard
 * to case; the other functions take paths as they stand. File and Folder own one descriptor each,
 * -1 when closed. Safe replacement goes through AtomicFileWriter: Open makes a temporary beside
 * the target, Write fills it, Commit renames it into place, and Abandon or the destructor deletes
 * it if that has not happened. RemoveStaleTemporaries clears up after processes that are gone.
 */
#include "platform/file.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveName(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Orders names ignoring case; names that differ only in case fall back to byte order so the result is total.
bool LessNoCaseTotal(const std::string& a, const std::string& b)
{
    if (LessNoCase(a, b))
        return true;
    // "a.txt" and "A.TXT" are equal without case, so byte order decides and "A.TXT" comes first.
    // Scans and name matching then do not depend on the order the folder lists its entries in.
    return !LessNoCase(b, a) && a < b;
}

std::vector<std::string_view> SplitComponents(std::string_view rest)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < rest.size()) {
        // Skips a whole run of separators, so doubled, leading and trailing ones give no empty
        // components. The views point into the caller's name, which must outlive them.
        while (i < rest.size() && IsSeparator(rest[i]))
            ++i;
        size_t start = i;
        while (i < rest.size() && !IsSeparator(rest[i]))
            ++i;
        if (i > start)
            parts.push_back(rest.substr(start, i - start));
    }
    return parts;
}

void SetError(std::string* error, std::string_view name, const char* why)
{
    if (error) {
        *error = "'";
        error->append(name);
        error->append("': ");
        error->append(why);
    }
}

// Appends the components to base, each matched against the folder contents without regard to case. Once a
// component doesn't exist, the rest can't either and keep the case given.
std::string AppendMatched(std::string base, const std::vector<std::string_view>& parts)
{
    bool exists = true;
    for (std::string_view part : parts) {
        if (part == ".")
            continue;
        // Taken before the slash is added. An empty base means the current folder, which opendir
        // needs to see as ".".
        std::string folder = base.empty() ? "." : base;
        if (!base.empty() && base.back() != '/')
            base += '/';
        // ".." is left for the system to resolve. After a missing component no lookup is made
        // again, not even behind a "..".
        if (part == ".." || !exists) {
            base.append(part);
            continue;
        }
        std::string candidate = base + std::string(part);
        struct stat st;
        // The exact spelling wins over other matches and saves reading the folder. lstat lets a
        // link count as present even when its target is gone.
        if (lstat(candidate.c_str(), &st) == 0) {
            base = std::move(candidate);
            continue;
        }
        std::string best;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string_view entryName = entry->d_name;
                // Of several names that differ in case, the first in total order is taken: with
                // README and Readme in the folder, "readme" finds README.
                if (EqualNoCase(entryName, part) && (best.empty() || LessNoCaseTotal(std::string(entryName), best)))
                    best = entryName;
            }
            closedir(dir);
        }
        // Nothing matches, or the folder cannot be read. The name is kept as given, so a file
        // created there gets the spelling asked for.
        if (best.empty()) {
            exists = false;
            base.append(part);
        } else {
            base += best;
        }
    }
    return base;
}

// Tells apart the temporaries of one process, also when several threads write at once; the process
// id in the name tells processes apart.
std::atomic<uint32_t> g_tempCounter{0};

void FillFindData(const struct stat& st, FindData& out)
{
    out.isFolder = S_ISDIR(st.st_mode);
    out.size = out.isFolder ? 0 : uint64_t(st.st_size);
    out.writeTime = st.st_mtim.tv_sec;
    out.writeTimeNs = st.st_mtim.tv_nsec;
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
}

} // namespace

bool IsAbsoluteName(std::string_view name)
{
    // A drive name counts as absolute even with no separator after the colon, as in "C:file".
    return IsDriveName(name) || (!name.empty() && IsSeparator(name[0]));
}

bool MapPath(std::string_view name, std::string& path, std::string* error)
{
    if (name.empty()) {
        SetError(error, name, "empty file name");
        return false;
    }
    // The system calls stop at a zero byte and would open a different, shorter name.
    if (name.find('\0') != std::string_view::npos) {
        SetError(error, name, "file name contains a zero byte");
        return false;
    }
    std::string base;
    std::string_view rest = name;
    if (IsDriveName(name)) {
        // Clearing bit 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43).
        // IsDriveName has already made sure that it is a letter.
        char letter = char(name[0] & ~0x20);
        if (letter == 'Z') {
            base = "/";
        } else {
            char variable[] = "VANTREL_DRIVE_?";
            // The size counts the final zero, so size - 2 is the '?': drive D is looked up in
            // VANTREL_DRIVE_D. An unset or empty variable means the drive does not exist.
            variable[sizeof variable - 2] = letter;
            const char* folder = std::getenv(variable);
            if (!folder || !*folder) {
                std::string why = std::string("drive ") + letter + ": has no folder (set " + variable + ")";
                SetError(error, name, why.c_str());
                return false;
            }
            base = folder;
        }
        // The separators after the colon are skipped later, so "C:a" and "C:\a" give the same
        // path: the drive has no current folder of its own.
        rest = name.substr(2);
    } else if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
        // Has to be tested before the single separator below, which would take such a name for one
        // at the root.
        SetError(error, name, "network names are not supported");
        return false;
    } else if (IsSeparator(name[0])) {
        base = "/";
    }
    path = AppendMatched(std::move(base), SplitComponents(rest));
    // A name made up of "." alone adds nothing and means the current folder. A final separator is
    // kept, so that a name written as a folder does not turn into a file's.
    if (path.empty())
        path = ".";
    else if (IsSeparator(name.back()) && path.back() != '/')
        path += '/';
    return true;
}

bool MapRelativePath(const std::string& root, std::string_view name, std::string& path, std::string* error)
{
    if (name.empty()) {
        SetError(error, name, "empty file name");
        return false;
    }
    if (name.find('\0') != std::string_view::npos) {
        SetError(error, name, "file name contains a zero byte");
        return false;
    }
    if (IsAbsoluteName(name)) {
        SetError(error, name, "absolute names are not allowed here");
        return false;
    }
    // Refuses a colon anywhere in the name, not just after a drive letter.
    if (name.find(':') != std::string_view::npos) {
        SetError(error, name, "drive letters and ':' are not allowed in a file name");
        return false;
    }
    std::vector<std::string_view> parts = SplitComponents(name);
    // Dropped before the count below, so a name such as "./" is refused as naming no file.
    std::erase(parts, std::string_view("."));
    for (std::string_view part : parts) {
        // Refused by its mere presence, even where the path would stay inside, as in "a/../b".
        if (part == "..") {
            SetError(error, name, "'..' would leave the folder");
            return false;
        }
    }
    if (parts.empty()) {
        SetError(error, name, "names no file");
        return false;
    }
    // The parts are matched without regard to case, while the root is used exactly as given.
    path = AppendMatched(root.empty() ? std::string(".") : root, parts);
    return true;
}

// ---- File ----

File::~File()
{
    Close();
}

File::File(File&& other) noexcept : fd_(other.fd_)
{
    // The other object gives up the descriptor, or both destructors would close it.
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept
{
    // Moving a file onto itself would otherwise close it and lose the descriptor.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Folder::~Folder()
{
    Close();
}

bool Folder::Open(const std::string& path)
{
    Close();
    // O_DIRECTORY makes the open fail for anything but a folder. A signal may interrupt the call,
    // which is then repeated.
    do
        fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    return fd_ >= 0;
}

void Folder::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool File::Open(const std::string& path, OpenMode mode)
{
    return OpenChecked(AT_FDCWD, path, mode, nullptr);
}

bool File::Open(const std::string& path, OpenMode mode, FindData& info)
{
    return OpenChecked(AT_FDCWD, path, mode, &info);
}

bool File::OpenIn(const Folder& folder, const std::string& name, OpenMode mode, FindData& info)
{
    if (!folder.IsOpen()) {
        // Leaves this file closed, as the other failed opens do, and sets errno for callers that
        // report it.
        Close();
        errno = EBADF;
        return false;
    }
    return OpenChecked(folder.fd_, name, mode, &info);
}

bool File::OpenChecked(int folder, const std::string& path, OpenMode mode, FindData* info)
{
    // An open file is closed first, so after a failure the object is closed and not still on its
    // old file.
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::Write:
        // Write makes a missing file and empties an existing one. ReadWrite needs the file to be
        // there, and Create makes it if missing but keeps its contents.
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::Create:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    // Without O_NONBLOCK, opening a FIFO blocks until the other end opens it.
    do
        fd_ = ::openat(folder, path.c_str(), flags | O_NONBLOCK, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        return false;
    struct stat st;
    // Asks about the open descriptor, not the path, so the answer concerns the very file that was
    // opened even if the name has changed hands. The open alone does not rule out folders, which
    // the system lets a program open for reading.
    if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        int why = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        Close();
        // Set after Close, which may change errno itself.
        errno = why;
        return false;
    }
    // O_NONBLOCK does nothing to regular files, so they keep it and the open costs no further system call (a
    // folder mount opens thousands). Devices get their blocking reads back; the status flags that F_SETFL sets
    // are all ours to choose, so no F_GETFL is needed.
    if (!S_ISREG(st.st_mode))
        ::fcntl(fd_, F_SETFL, flags);
    if (info)
        FillFindData(st, *info);
    return true;
}

void File::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t File::Read(void* buffer, size_t size)
{
    if (fd_ < 0)
        return -1;
    // A single read may return less than asked, so it goes on until the buffer is full or the file
    // ends. An error after some bytes returns those bytes; -1 means that none were read.
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? int64_t(done) : -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t File::Write(const void* buffer, size_t size)
{
    if (fd_ < 0)
        return -1;
    // Goes on until everything is written. An error returns -1 even when part of the data is
    // already in the file, so the count returned is otherwise the full size.
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t File::Seek(int64_t offset, SeekFrom from)
{
    if (fd_ < 0)
        return -1;
    int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    // Returns the new position counted from the start of the file, or -1.
    return ::lseek(fd_, off_t(offset), whence);
}

int64_t File::Tell() const
{
    return fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR);
}

int64_t File::Size() const
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

bool File::Flush()
{
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

// ---- AtomicFileWriter ----

AtomicFileWriter::~AtomicFileWriter()
{
    Abandon();
}

bool AtomicFileWriter::Open(const std::string& path)
{
    // A second Open drops the temporary of an unfinished first one.
    Abandon();
    error_.clear();
    if (path.empty() || path.back() == '/') {
        error_ = "'" + path + "' names no file";
        return false;
    }
    std::string target;
    // Follows links to the file itself, so the rename in Commit replaces that file and leaves a
    // link pointing to it in place.
    if (!ResolveWriteTarget(path, target, &error_))
        return false;
    struct stat existing;
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        error_ = "'" + path + "' is not a regular file (a device, FIFO, socket or folder); it is not replaced";
        return false;
    }
    // The temporary has to be in the target's own folder, because rename does not work from one
    // file system to another.
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A hidden name, so folder scans don't list a file that is still being written.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "save/a.dat" in process 1234 this gives "save/.a.dat.tmp1234-0".
        // RemoveStaleTemporaries recognises this form, so the two must change together.
        std::string temp =
            folder + "." + base + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1));
        int fd;
        do
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            // A replaced file keeps its permissions (a private file stays private).
            if (exists)
                ::fchmod(fd, existing.st_mode & 07777);
            ::close(fd);
            // Opened again through File, which has no mode for exclusive creation. The permissions
            // kept from the old file apply here: a read-only file makes this fail for an ordinary
            // user and is not replaced.
            if (!file_.Open(temp, OpenMode::ReadWrite)) {
                error_ = "'" + temp + "': " + std::strerror(errno);
                ::unlink(temp.c_str());
                return false;
            }
            // Set once the temporary exists, so Abandon has nothing to delete after an Open that
            // failed earlier.
            target_ = std::move(target);
            temp_ = std::move(temp);
            return true;
        }
        // A name already taken leads to the next counter value. Another error would come back on
        // each attempt, so the loop ends.
        if (errno != EEXIST)
            break;
    }
    error_ = "'" + path + "': cannot create a file beside it (" + std::strerror(errno) + ")";
    return false;
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    // A failed write leaves the temporary in place, and Commit does not know of it. The caller
    // must not commit after a false result.
    return file_.IsOpen() && file_.Write(data, size) == int64_t(size);
}

bool AtomicFileWriter::Commit()
{
    if (!file_.IsOpen() || temp_.empty())
        return false;
    // The data is flushed to disk before the rename, or a crash could leave the target's name on a
    // file whose contents never arrived.
    bool ok = file_.Flush();
    file_.Close();
    if (ok)
        ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        error_ = "'" + target_ + "': " + std::strerror(errno);
        ::unlink(temp_.c_str());
    }
    // With no name left, the destructor's Abandon does not try to delete the temporary again.
    temp_.clear();
    target_.clear();
    return ok;
}

void AtomicFileWriter::Abandon()
{
    file_.Close();
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    target_.clear();
}

int RemoveStaleTemporaries(const std::string& path)
{
    std::string target;
    // Resolved as in AtomicFileWriter::Open, so the search looks in the folder where a writer
    // would have put its temporary.
    if (!ResolveWriteTarget(path, target))
        return 0;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string prefix = "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        // "<pid>-<n>" and nothing else: other names that merely begin alike are not ours.
        std::string_view rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        // At most 18 digits, which fit a long long, so stoll below cannot overflow and throw.
        auto digits = [](std::string_view t) {
            return !t.empty() && t.size() <= 18 &&
                   std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
            continue;
        // Signal 0 is not delivered and just tells whether the process exists. A number that
        // cannot be a process id, 0 or above 0x7FFFFFFF, counts as stale.
        long long pid = std::stoll(std::string(rest.substr(0, dash)));
        // A writer that still runs (this process, or another one that may be writing the same file) keeps its
        // temporary; so does a process that exists but is not ours to signal.
        if (pid == ::getpid() || (pid > 0 && pid <= 0x7FFFFFFF && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)))
            continue;
        // Names are collected first and deleted once the folder is closed, so the deletions do not
        // disturb the listing.
        stale.push_back(folder + std::string(name));
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& file : stale)
        removed += ::unlink(file.c_str()) == 0;
    return removed;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    // On an early return the writer's destructor deletes the temporary, and the old file stays as
    // it was.
    AtomicFileWriter writer;
    if (writer.Open(path)) {
        if (!writer.Write(data, size)) {
            if (error)
                *error = "'" + path + "': " + std::strerror(errno);
            return false;
        }
        if (writer.Commit())
            return true;
    }
    if (error)
        *error = writer.Error();
    return false;
}

bool ResolveWriteTarget(const std::string& path, std::string& target, std::string* error)
{
    std::string current = path;
    // As many links as the system itself follows before it calls the chain a loop.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        // A path that does not exist is also an answer: it is the file to be created, be it a new
        // name or the missing target of a link. Links in the folders before the last component are
        // left for the system to follow.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = std::move(current);
            return true;
        }
        // One byte more than the link's stated length, so a result that fills the buffer shows
        // that it may have been cut. Some file systems give length 0 for links, and 255 is tried
        // for those.
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size()) {
            target = std::move(current);
            return true;
        }
        link.resize(size_t(n));
        // A relative link counts from the folder that holds it: "cfg/a" pointing to "../b" leads
        // to "cfg/../b".
        if (link[0] == '/') {
            current = std::move(link);
        } else {
            size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
    if (error)
        *error = "'" + path + "': too many levels of symbolic links";
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    File file;
    if (!file.Open(path, OpenMode::Read))
        return false;
    // Emptied after the open, so a file that cannot be opened leaves the caller's data alone. A
    // read error leaves the part read so far.
    data.clear();
    uint8_t chunk[65536];
    for (;;) {
        int64_t n = file.Read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        data.insert(data.end(), chunk, chunk + n);
    }
}

// ---- Folders ----

bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    // "*.*" means every name to the programs that use it, names without a dot included.
    if (pattern == "*.*")
        pattern = "*";
    // Remembers the last '*' and how much of the name it has taken. On a mismatch the star takes
    // one more character and matching resumes behind it. With "*.dat" and "a.b.dat" the first dot
    // fits, 'd' against 'b' does not, and the star grows until the last ".dat" fits. Earlier stars
    // need no second try.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool ScanFolder(const std::string& folder, std::string_view pattern, std::vector<FindData>& out, ScanDetail detail)
{
    out.clear();
    std::string dirPath = folder.empty() ? std::string(".") : folder;
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return false;
    int dfd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !WildcardMatch(pattern, name))
            continue;
        // Saves a system call for each regular file, whose size and times then stay unset, as
        // statusKnown tells. Links, folders and entries of unknown type still go through the
        // lookup below.
        if (detail == ScanDetail::FilesUnread && entry->d_type == DT_REG) {
            FindData data;
            data.name = name;
            data.statusKnown = false;
            out.push_back(std::move(data));
            continue;
        }
        struct stat st;
        bool isLink = entry->d_type == DT_LNK;
        // Some file systems do not give the type in the listing, so the entry itself is asked,
        // without following a link.
        if (entry->d_type == DT_UNKNOWN && fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            isLink = S_ISLNK(st.st_mode);
        // Follows links, so size, times and folder flag are those of the target; isLink records
        // that a link led there.
        if (fstatat(dfd, entry->d_name, &st, 0) != 0)
            continue; // a dangling link or a file removed meanwhile
        FindData data;
        data.name = name;
        FillFindData(st, data);
        data.isLink = isLink;
        out.push_back(std::move(data));
    }
    closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const FindData& a, const FindData& b) { return LessNoCaseTotal(a.name, b.name); });
    return true;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // Anything but a folder counts as a file, devices included. A link with no target does not, as
    // stat follows it.
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool RemoveFolder(const std::string& path)
{
    // rmdir refuses a folder that still has entries.
    return ::rmdir(path.c_str()) == 0;
}

bool RealPath(const std::string& path, std::string& out)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return false;
    out = resolved;
    // realpath allocates its result with malloc when given no buffer, and the caller has to free
    // it.
    std::free(resolved);
    return true;
}

bool FolderExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetFileInfo(const std::string& path, FindData& out)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    // Final slashes are cut so that "a/b/" is named "b". The root keeps its slash and gets an
    // empty name.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    out.name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    FillFindData(st, out);
    return true;
}

bool CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (FolderExists(path))
        return true;
    // Makes each level in turn: "a/b" creates "a" and then "a/b". A level that exists is accepted,
    // also when another process has just made it. The check at the end catches a file that has the
    // folder's name.
    std::string prefix;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!prefix.empty() && prefix != "/" && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size())
            prefix += path[i];
    }
    return FolderExists(path);
}

bool DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    File source;
    if (!source.Open(from, OpenMode::Read))
        return false;
    struct stat st;
    // lstat makes a link count as existing even when its target is missing.
    if (failIfExists && lstat(to.c_str(), &st) == 0)
        return false;
    AtomicFileWriter writer;
    // The copy grows in a temporary, so the source stays readable even when both names are the
    // same file, and a failed copy leaves the old destination whole.
    if (!writer.Open(to))
        return false;
    uint8_t chunk[65536];
    for (;;) {
        int64_t n = source.Read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!writer.Write(chunk, size_t(n)))
            return false;
    }
    return writer.Commit();
}

bool RenameFile(const std::string& from, const std::string& to)
{
    // An existing file of the new name is replaced. The call fails between two file systems.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string ProgramPath()
{
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without saying so, and a full buffer is therefore treated as a
    // failure.
    if (n <= 0 || size_t(n) >= path.size())
        return {};
    path.resize(size_t(n));
    return path;
}

std::string ProgramFolder()
{
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    // Keeps the final slash, so a file name can be appended directly. Empty when the program's
    // path is unknown.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace plat
