/*
 * Puts a disk file behind the CStream interface by supplying its raw read, write and flush calls.
 * Opening settles the mode, maps the path and picks a backend: file_ for reading or writing in
 * place, writer_ for building a replacement, with ActiveFile() hiding the choice from the raw
 * calls. Closing commits the replacement only if the base class closed without failure, so the
 * fate of a write is known only once Close has returned. Text mode is handled at this level: CR LF
 * shrinks to LF on reading and LF grows to CR LF on writing.
 */
#include "foundation/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

CFileStream::CFileStream(const char* path, uint32_t mode, int32_t start, int32_t limit)
{
    OpenPath(path, mode, start, limit);
}

CFileStream::~CFileStream()
{
    // The result is lost here, so a caller that must know whether the file was put in place calls
    // Close itself or sets an error sink, which must then outlive the stream.
    Close();
}

bool CFileStream::OpenPath(const char* path, uint32_t mode, int32_t start, int32_t limit)
{
    if (!Open(mode, start, limit)) {
        return false;
    }
    std::string mapped, error;
    bool opened = false;
    if (path != nullptr && plat::MapPath(path, mapped, &error)) {
        if ((mode & kStreamWrite) != 0) {
            CreateFolders(path);
            if ((mode & kStreamKeepExisting) != 0) {
                opened = file_.Open(mapped, plat::OpenMode::Create);
            } else {
                opened = writer_.Open(mapped);
                replacing_ = opened;
                if (!opened)
                    error = writer_.Error();
            }
        } else {
            opened = file_.Open(mapped, plat::OpenMode::Read);
        }
        if (!opened && error.empty())
            error = "'" + mapped + "': " + std::strerror(errno);
    }
    int64_t size = opened ? ActiveFile().Size() : -1;
    if (!opened || size < start) {
        NoteError(opened ? "'" + mapped + "' is shorter than its header says" : error);
        state_ = kStreamError;
        return false;
    }
    // With 1000 bytes and start 24, 976 are available: a limit of -1 or 5000 becomes 976, while
    // 100 stays. Positions are 32-bit, hence the cap.
    int64_t available = std::min<int64_t>(size - start, std::numeric_limits<int32_t>::max());
    if (limit_ < 0 || limit_ > available) {
        limit_ = static_cast<int32_t>(available);
    }
    if ((mode & kStreamRead) != 0 && start != 0 && ActiveFile().Seek(start, plat::SeekFrom::Begin) < 0) {
        state_ = kStreamError;
        return false;
    }
    return true;
}

bool CFileStream::Close()
{
    // The base class goes first because its result decides between Commit and Abandon.
    bool ok = CStream::Close();
    bool closed = true;
    if (replacing_) {
        if (ok) {
            closed = writer_.Commit();
            if (!closed)
                NoteError(writer_.Error());
        } else {
            writer_.Abandon();
        }
        // Cleared so that a second Close, such as the destructor's, does not commit again.
        replacing_ = false;
    } else if (file_.IsOpen()) {
        file_.Close();
    }
    return ok && closed;
}

int32_t CFileStream::RawRead(void* data, int32_t& length, int64_t offset)
{
    plat::File& file = ActiveFile();
    // A negative offset means reading on from the current position.
    if (offset >= 0 && file.Seek(offset, plat::SeekFrom::Begin) < 0) {
        length = 0;
        return kStreamError;
    }
    int64_t got = file.Read(data, static_cast<size_t>(std::max(length, 0)));
    if (got < 0) {
        length = 0;
        return kStreamError;
    }
    auto* bytes = static_cast<char*>(data);
    int32_t n = static_cast<int32_t>(got);
    // Compacts in place: the four bytes "a", CR, LF, "b" become three. A CR without LF stays.
    if ((mode_ & kStreamText) != 0 && n > 0) {
        int32_t out = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
                continue;
            }
            bytes[out++] = bytes[i];
        }
        n = out;
        // At least one byte is left here, since a CR is dropped only when an LF follows it in the
        // buffer.
        if (bytes[n - 1] == '\r') {
            // The pair may be split across two reads: look at the next byte and put it back unless it is LF.
            char next = 0;
            int64_t more = file.Read(&next, 1);
            if (more == 1 && next == '\n') {
                bytes[n - 1] = '\n';
            } else if (more == 1) {
                file.Seek(-1, plat::SeekFrom::Current);
            }
        }
    }
    length = n;
    return n == 0 ? kStreamEnd : kStreamOk;
}

int32_t CFileStream::RawWrite(const void* data, int32_t& length, int64_t offset)
{
    plat::File& file = ActiveFile();
    int32_t n = std::max(length, 0);
    length = 0;
    if (n == 0 || (offset >= 0 && file.Seek(offset, plat::SeekFrom::Begin) < 0)) {
        return kStreamError;
    }
    const auto* bytes = static_cast<const char*>(data);
    int64_t written = 0;
    if ((mode_ & kStreamText) != 0) {
        std::vector<char> text;
        text.reserve(static_cast<size_t>(n) * 2);
        for (int32_t i = 0; i < n; ++i) {
            if (bytes[i] == '\n') {
                text.push_back('\r');
            }
            text.push_back(bytes[i]);
        }
        // The caller's count is reported, not the larger one on disk: "a", LF, "b" writes four
        // bytes and reports three.
        written = file.Write(text.data(), text.size()) == static_cast<int64_t>(text.size()) ? n : -1;
    } else {
        written = file.Write(bytes, static_cast<size_t>(n));
    }
    if (written <= 0) {
        NoteError(std::strerror(errno));
        return kStreamError;
    }
    length = static_cast<int32_t>(written);
    return kStreamOk;
}

int32_t CFileStream::RawFlush()
{
    if (ActiveFile().Flush())
        return kStreamOk;
    NoteError(std::strerror(errno));
    return kStreamError;
}

void CFileStream::NoteError(const std::string& why)
{
    if (errorSink_ && errorSink_->empty())
        *errorSink_ = why.empty() ? std::string("the file cannot be opened") : why;
}

void CreateFolders(const char* path)
{
    if (path == nullptr) {
        return;
    }
    std::string_view name(path);
    size_t from = 0;
    if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
        // A network path: the server and share parts are not folders to make.
        size_t server = name.find('\\', 2);
        size_t share = server == std::string_view::npos ? server : name.find('\\', server + 1);
        if (share == std::string_view::npos) {
            return;
        }
        // For "\\srv\share\a\b.txt" from is 12 and the last separator 13, so "\\srv\share\a" is
        // made; for "\\srv\share\b.txt" the last separator is 11 and nothing is.
        from = share + 1;
    }
    size_t last = name.find_last_of("\\/");
    if (last == std::string_view::npos || last < from || last == 0) {
        return;
    }
    std::string folder;
    if (plat::MapPath(name.substr(0, last), folder)) {
        plat::CreateFolder(folder);
    }
}
