// A stream over a file named in the program's Windows form (the file layer maps it onto the disk). A file
// opened for writing is built under a temporary name and put in place when it closes successfully, so a
// failed write never leaves a partial file; mode 0x8 instead writes into the existing file in place.
#pragma once
#include "foundation/stream.h"
#include "platform/file.h"

#include <string>

class CFileStream : public CStream
{
public:
    CFileStream() = default;
    CFileStream(const char* path, uint32_t mode, int32_t start = 0, int32_t limit = -1);
    ~CFileStream() override;

    // `start` is where the stream begins in the file (reading); `limit` how much may be read from there (-1 or
    // anything larger: to the end).
    bool OpenPath(const char* path, uint32_t mode, int32_t start = 0, int32_t limit = -1);
    bool Close() override;
    // The first failure of opening, writing or putting the file in place is described in `sink` (left as it
    // is when nothing fails), so that a caller can say why after the stream is gone.
    void SetErrorSink(std::string* sink) { errorSink_ = sink; }

protected:
    void NoteError(const std::string& why);

    int32_t RawRead(void* data, int32_t& length, int64_t offset) override;
    int32_t RawWrite(const void* data, int32_t& length, int64_t offset) override;
    int32_t RawFlush() override;

private:
    plat::File& ActiveFile() { return replacing_ ? writer_.file() : file_; }

    plat::File file_;
    plat::AtomicFileWriter writer_;
    bool replacing_ = false; // writing through writer_
    std::string* errorSink_ = nullptr;
};

// Creates every folder on the way to the file a path names; failures are ignored (opening reports them).
void CreateFolders(const char* path);
