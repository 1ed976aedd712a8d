// CVfsFile: the file stream every loader and saver uses. It opens data by virtual name, GUID or string resource
// through the file system, skipping a data-file header and expanding compressed data as it reads, and writes
// new files into the output folder, where the file system takes them in once they close successfully.
#pragma once
#include "foundation/file_stream.h"
#include "foundation/string.h"
#include "platform/guid.h"

#include <cstdarg>

class CVfsFile : public CFileStream
{
public:
    CVfsFile() = default;
    ~CVfsFile() override;

    static CVfsFile* CreateOpenByName(const char* name, uint32_t mode);
    static CVfsFile* CreateOpenByGuid(const plat::Guid& guid, uint32_t mode);
    // The folder is string id & ~0xFF, the file name string id itself; opened for reading.
    static CVfsFile* CreateOpenByResource(uint32_t stringId);

    // Opens MakeFileName(folder, format, ...) for reading.
    bool OpenFormatted(const char* folder, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Reading: the registered file (links followed); false when the name is not registered. Writing: a new
    // file under the output folder; false for names that would leave it.
    bool Open(const char* name, uint32_t mode);
    // A write stream that closes cleanly is registered under its name; answers whether everything succeeded.
    bool Close() override;

    const CString& GetName() const { return name_; }

private:
    CString name_;
};

// The folder, a backslash and the format filled in the manner of printf; an empty folder gives only the
// format, an empty format only the folder.
CString MakeFileName(const char* folder, const char* format, ...) __attribute__((format(printf, 2, 3)));
CString MakeFileNameV(const char* folder, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Writes a data-file header to a stream that has not passed anything to its medium yet: title (may be null),
// kind tag (0 for none) and GUID (may be null). With restart, a compressed stream ends the header's zlib stream
// so the data follow as a stream of their own. A stream that is closed, failed or already flushed gets state 4.
CStream& WriteFileHeader(CStream& stream, const plat::Guid* guid, const char* title, uint32_t tag, bool restart);
