// CStream: the one byte stream of the program. Every file, every block compressed or expanded in memory and every
// object archive goes through it. A stream owns a 512-byte buffer, keeps the mode word it was opened with and a
// sticky state that records the first failure, and can pass all data through zlib. Concrete streams supply only
// the three raw operations on their medium.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class CArchive;
struct z_stream_s;

// Mode word.
constexpr uint32_t kStreamRead = 0x1;
constexpr uint32_t kStreamWrite = 0x2;
constexpr uint32_t kStreamRandomAccess = 0x4; // reads at absolute offsets; seeking allowed
constexpr uint32_t kStreamKeepExisting = 0x8; // writing a file: open it in place instead of replacing it
constexpr uint32_t kStreamText = 0x40;        // file streams: CR LF read as LF, LF written as CR LF
constexpr uint32_t kStreamLevelMask = 0xF000; // zlib level; 0 = no compression
constexpr int kStreamLevelShift = 12;

// Sticky state.
constexpr int32_t kStreamOk = 0;
constexpr int32_t kStreamEnd = 1;
constexpr int32_t kStreamMisuse = 2; // wrong direction, refused seek, failed restart of compression
constexpr int32_t kStreamError = 4;

// ReadLine flags.
constexpr int32_t kLineTidyBlanks = 1;
constexpr int32_t kLineQuotes = 2;
constexpr int32_t kLineComments = 4;      // two slashes at the start of a line
constexpr int32_t kLineBlockComments = 8; // slash star ... star slash, and line comments anywhere

constexpr int32_t kStreamBufferSize = 512;

class CStreamBase
{
public:
    CStreamBase() = default;
    CStreamBase(const CStreamBase&) = delete;
    CStreamBase& operator=(const CStreamBase&) = delete;
    virtual ~CStreamBase();
    // Sets mode and state to 0; answers true.
    virtual bool Close();

    uint32_t GetMode() const { return mode_; }
    int32_t GetState() const { return state_; }
    // Open in one direction with nothing failed yet.
    bool IsUsable() const { return (mode_ & (kStreamRead | kStreamWrite)) != 0 && state_ == kStreamOk; }
    // Records a failure found by a reader built on the stream (a bad length, a corrupt record); the first
    // failure stays.
    void SetState(int32_t state)
    {
        if (state_ == kStreamOk) {
            state_ = state;
        }
    }

protected:
    uint32_t mode_ = 0;
    int32_t state_ = kStreamOk;
};

class CStream : public CStreamBase
{
public:
    CStream() = default;
    ~CStream() override;
    // A write stream flushes everything first. True when the stream was open and nothing failed, the final flush
    // included. Always leaves the stream closed with state 0.
    bool Close() override;

    // The archive this stream is, if it is one (the object references travel only on archives).
    virtual CArchive* AsArchive() { return nullptr; }

    // Operations answer the stream; failures are left in the state.
    CStream& Read(void* data, int32_t n);
    CStream& Write(const void* data, int32_t n)
    {
        // Saves write mostly a few bytes at a time: what fits the buffer without filling it is copied here.
        if (n > 0 && state_ == kStreamOk && (mode_ & kStreamWrite) != 0 && n < fill_ - position_) {
            std::memcpy(buffer_ + position_, data, static_cast<size_t>(n));
            position_ += n;
            return *this;
        }
        return WriteThroughBuffer(data, n);
    }
    CStream& ReadByte(uint8_t& byte);
    CStream& WriteByte(uint8_t byte) { return Write(&byte, 1); }
    // Reads like Read and answers how many bytes were copied.
    int32_t ReadAvailable(void* data, int32_t n);

    // Little-endian fields; on a failed read the value is left as it was.
    CStream& ReadU8(uint8_t& value);
    CStream& ReadU16(uint16_t& value);
    CStream& ReadU32(uint32_t& value);
    CStream& ReadI32(int32_t& value);
    // `count` little-endian 32-bit fields in one go, for long arrays (texels); the state tells whether all came.
    CStream& ReadU32s(uint32_t* values, size_t count);
    CStream& WriteU8(uint8_t value) { return Write(&value, 1); }
    CStream& WriteU16(uint16_t value)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        return Write(b, 2);
    }
    CStream& WriteU32(uint32_t value)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return Write(b, 4);
    }
    CStream& WriteI32(int32_t value) { return WriteU32(static_cast<uint32_t>(value)); }

    // Text up to `delimiter` (consumed, not stored) or `max` bytes; `text` needs room for max + 1.
    CStream& ReadUntil(char* text, int32_t max, char delimiter);
    // One text line by the kLine* flags; `text` needs room for max + 1; `lineCounter` (may be null) counts LFs.
    CStream& ReadLine(char* text, int32_t max, int32_t flags, int32_t* lineCounter);

    // Read streams only: whence 0 from the start, 1 from the current position, 2 from the end (the limit); any
    // other whence targets 0. Only random-access streams may seek anywhere but 0; compressed streams never.
    CStream& Seek(int32_t offset, int32_t whence);
    // base + position of an uncompressed read stream, 0 for a compressed one, -1 for a stream not reading.
    int32_t GetPosition() const;

    // A byte is buffered (refilling if needed) / the buffer has room for one (flushing if needed).
    bool CanRead();
    // Read streams in order: every byte has been read. Finding the end this way is no failure: the state stays
    // in order, for a reader whose format may end there or go on.
    bool AtEnd();
    bool CanWrite();

    // Ends the current zlib stream and begins an independent new one; does nothing without compression.
    CStream& RestartCompression();

    // The most bytes this stream can still deliver, or -1 when that is not known (compressed or unbounded).
    int64_t GetReadBound() const;
    // Guards a count read from the stream before anything is allocated or looped over: `count` items of at
    // least `itemSize` stream bytes each must fit in what the stream can still deliver, and `count` must not pass
    // `maxCount`. A count that fails sets state 4 and answers false (as does a stream already failed).
    bool CheckReadCount(uint64_t count, uint64_t itemSize, uint64_t maxCount);

    // Stream offset of buffer byte 0: for a write stream, the bytes already passed on (to the medium or zlib).
    int64_t GetBase() const { return base_; }

protected:
    // Checks the mode and sets the stream up; refusals set state 4.
    bool Open(uint32_t mode, int32_t start, int32_t limit);
    // Flush mode 0 (buffer full) or 4 (finish; also calls RawFlush).
    void Flush(int32_t flushMode);
    void Fill();
    // Reads whole buffers' worth of an uncompressed stream straight into `out`, as that many fills would deliver
    // them; answers the bytes read.
    int32_t ReadPastBuffer(uint8_t* out, int32_t n);

    // Raw access to the medium. `length` goes in as the request and comes out as the bytes moved; an offset of
    // -1 means where the previous raw access ended. Each answers a state value.
    virtual int32_t RawRead(void* data, int32_t& length, int64_t offset) = 0;
    virtual int32_t RawWrite(const void* data, int32_t& length, int64_t offset) = 0;
    virtual int32_t RawFlush() = 0;

    bool IsCompressed() const { return (mode_ & kStreamLevelMask) != 0; }
    void FreeBuffers();

    uint8_t* buffer_ = nullptr;
    int32_t bufferSize_ = kStreamBufferSize;
    int32_t fill_ = 0;
    int32_t position_ = 0;
    int64_t base_ = 0;
    int32_t limit_ = -1;
    int32_t start_ = 0;
    z_stream_s* zstream_ = nullptr;
    uint8_t* zbuffer_ = nullptr;

private:
    // Write's way for data that fills the buffer (passing it on) or a stream that cannot take it.
    CStream& WriteThroughBuffer(const void* data, int32_t n);
    bool NextByte(uint8_t& c);
    void WriteCompressedOutput();
    bool StartZlib();

    int64_t compressedIn_ = 0; // compressed bytes given to inflate, measured against the limit
    bool seekPending_ = false; // the next raw read must go to start + base
};
