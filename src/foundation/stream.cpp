/*
 * Moves bytes between callers and a medium through one fixed buffer, with zlib in between when the
 * mode carries a level. Reads drain the buffer and call Fill when it is empty; writes fill it and
 * call Flush when it is full, and both reach the medium through the derived class's raw
 * operations. The base offset plus the position in the buffer gives the place in the stream. The
 * first failure goes into the state, after which transfers do nothing, so callers may chain
 * operations and check once. Open must come first, and a write stream needs Close to push out its
 * last bytes.
 */
#include "foundation/stream.h"

#include "foundation/memory.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Every compressed stream uses the zlib format with a 15-bit window and memory level 8.
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

bool IsWhite(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

CStreamBase::~CStreamBase() = default;

bool CStreamBase::Close()
{
    mode_ = 0;
    state_ = kStreamOk;
    return true;
}

CStream::~CStream()
{
    // Nothing is flushed here: the derived part is already destroyed, so its raw operations can no
    // longer be called. A write stream that was not closed loses what is still buffered.
    FreeBuffers();
}

void CStream::FreeBuffers()
{
    // The mode tells which zlib end call matches the state, so this has to run before the base
    // class's Close sets the mode to 0.
    if (zstream_ != nullptr) {
        if ((mode_ & kStreamRead) != 0) {
            inflateEnd(zstream_);
        } else {
            deflateEnd(zstream_);
        }
        std::free(zstream_);
        zstream_ = nullptr;
    }
    std::free(zbuffer_);
    zbuffer_ = nullptr;
    std::free(buffer_);
    buffer_ = nullptr;
}

bool CStream::StartZlib()
{
    std::memset(zstream_, 0, sizeof(z_stream));
    if ((mode_ & kStreamRead) != 0) {
        if (inflateInit2(zstream_, kWindowBits) != Z_OK) {
            return false;
        }
        // No input yet: the zero count makes the first Fill fetch compressed bytes from the
        // medium.
        zstream_->next_in = zbuffer_;
        zstream_->avail_in = 0;
    } else {
        // The level sits in bits 12 to 15 of the mode: 0x6002 is a write stream with level 6.
        int level = static_cast<int>((mode_ & kStreamLevelMask) >> kStreamLevelShift);
        if (deflateInit2(zstream_, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
            return false;
        }
        zstream_->next_out = zbuffer_;
        zstream_->avail_out = static_cast<uInt>(bufferSize_);
    }
    return true;
}

bool CStream::Open(uint32_t mode, int32_t start, int32_t limit)
{
    bool reading = (mode & kStreamRead) != 0;
    bool writing = (mode & kStreamWrite) != 0;
    // Exactly one direction must be set, text excludes random access, and a write stream starts at
    // 0. An open or failed stream must be closed before it can be opened again; trying it anyway
    // marks the stream as failed.
    if (reading == writing || ((mode & kStreamText) != 0 && (mode & kStreamRandomAccess) != 0) ||
        (writing && start != 0) || start < 0 || mode_ != 0 || state_ != kStreamOk) {
        state_ = kStreamError;
        return false;
    }
    state_ = kStreamOk;
    mode_ = mode;
    buffer_ = static_cast<uint8_t*>(AllocZeroed(static_cast<size_t>(bufferSize_)));
    // The field has two meanings: when reading, the number of valid bytes in the buffer, 0 at
    // first; when writing, its capacity, so that fill minus position is the room left.
    fill_ = reading ? 0 : bufferSize_;
    position_ = 0;
    base_ = 0;
    start_ = start;
    // Any negative limit means unbounded and is stored as -1.
    limit_ = limit < 0 ? -1 : limit;
    compressedIn_ = 0;
    seekPending_ = false;
    if (IsCompressed()) {
        zbuffer_ = static_cast<uint8_t*>(AllocZeroed(static_cast<size_t>(bufferSize_)));
        zstream_ = static_cast<z_stream_s*>(AllocZeroed(sizeof(z_stream)));
        if (!StartZlib()) {
            std::free(zstream_); // zlib holds nothing after a failed init
            zstream_ = nullptr;
            state_ = kStreamError;
            return false;
        }
    }
    return true;
}

bool CStream::Close()
{
    bool wasOpen = mode_ != 0;
    // A stream that already failed is not flushed, since its data is incomplete anyway. The result
    // is taken after the flush, so a failure in the last write is reported, and before the cleanup
    // clears mode and state.
    if (wasOpen && (mode_ & kStreamWrite) != 0 && state_ == kStreamOk) {
        Flush(4);
    }
    bool ok = wasOpen && state_ == kStreamOk;
    FreeBuffers();
    fill_ = position_ = 0;
    base_ = 0;
    limit_ = -1;
    start_ = 0;
    CStreamBase::Close();
    return ok;
}

void CStream::Fill()
{
    if (state_ != kStreamOk) {
        return;
    }
    // The bytes consumed from the old buffer move into the base first; the offsets and limit
    // checks below count from there.
    base_ += position_;
    position_ = 0;
    fill_ = 0;
    if (!IsCompressed()) {
        int64_t want = bufferSize_;
        if (limit_ >= 0) {
            want = std::min<int64_t>(want, limit_ - base_);
        }
        if (want <= 0) {
            state_ = kStreamEnd;
            return;
        }
        int64_t at = start_ + base_;
        // An offset is given for random access, for the very start of the medium and for the first
        // read after a seek. Other reads pass -1 and carry on where the last one ended.
        int64_t offset = (mode_ & kStreamRandomAccess) != 0 || at == 0 || seekPending_ ? at : -1;
        seekPending_ = false;
        int32_t got = static_cast<int32_t>(want);
        int32_t answer = RawRead(buffer_, got, offset);
        // The medium's answer is clamped to the request, so a wrong count cannot make readers run
        // past the buffer.
        fill_ = std::clamp(got, 0, static_cast<int32_t>(want));
        if (answer != kStreamOk) {
            state_ = answer;
        } else if (fill_ == 0) {
            state_ = kStreamEnd; // a medium that moves nothing without saying so must not spin the reader
        }
        return;
    }

    // Each call runs inflate once. It may succeed and yield no bytes, for instance when the input
    // held only part of a header, which is why the callers loop until the buffer has something.
    zstream_->next_out = buffer_;
    zstream_->avail_out = static_cast<uInt>(bufferSize_);
    // New input is fetched only when inflate has used up the old. The limit counts compressed
    // bytes here, not the expanded ones the caller sees.
    if (zstream_->avail_in == 0) {
        int64_t want = bufferSize_;
        if (limit_ >= 0) {
            want = std::min<int64_t>(want, limit_ - compressedIn_);
        }
        if (want <= 0) {
            state_ = kStreamEnd;
            return;
        }
        int32_t got = static_cast<int32_t>(want);
        int32_t answer = RawRead(zbuffer_, got, -1);
        got = std::clamp(got, 0, static_cast<int32_t>(want));
        // Only an error stops here; a medium that reports its end together with some bytes still
        // gets those bytes expanded.
        if (answer == kStreamError) {
            state_ = kStreamError;
            return;
        }
        if (got == 0) {
            state_ = kStreamEnd;
            return;
        }
        compressedIn_ += got;
        zstream_->next_in = zbuffer_;
        zstream_->avail_in = static_cast<uInt>(got);
    }
    int result = inflate(zstream_, Z_NO_FLUSH);
    int32_t produced = bufferSize_ - static_cast<int32_t>(zstream_->avail_out);
    // The last expanded bytes are handed over first, although zlib has finished; the end is set by
    // a later call that produces nothing.
    if (result == Z_OK || (result == Z_STREAM_END && produced > 0)) {
        fill_ = produced;
    } else if (result == Z_STREAM_END) {
        state_ = kStreamEnd;
    } else {
        state_ = kStreamError;
    }
}

void CStream::WriteCompressedOutput()
{
    // The compressed bytes waiting are those zlib has placed since the output buffer was last
    // reset.
    int32_t pending = bufferSize_ - static_cast<int32_t>(zstream_->avail_out);
    int32_t done = 0;
    while (done < pending && state_ == kStreamOk) {
        int32_t length = pending - done;
        int32_t answer = RawWrite(zbuffer_ + done, length, -1);
        if (answer != kStreamOk) {
            // A medium that reports success but moves nothing would keep this loop running
            // forever, so it counts as an error.
            state_ = answer;
        } else if (length <= 0) {
            state_ = kStreamError;
        } else {
            done += std::min(length, pending - done);
        }
    }
    zstream_->next_out = zbuffer_;
    zstream_->avail_out = static_cast<uInt>(bufferSize_);
}

// Mode 0 makes room in a full buffer; mode 4 empties everything and finishes the zlib stream. On
// the way out the unsent bytes lie at the front of the buffer and the base has grown by the number
// passed on.
void CStream::Flush(int32_t flushMode)
{
    if (!IsCompressed()) {
        do {
            if (position_ == 0) {
                break;
            }
            // Without random access the write goes where the last one ended.
            int64_t offset = (mode_ & kStreamRandomAccess) != 0 ? base_ : -1;
            int32_t length = position_;
            int32_t answer = RawWrite(buffer_, length, offset);
            length = std::clamp(length, 0, position_);
            if (answer != kStreamOk) {
                state_ = answer;
            } else if (length == 0) {
                state_ = kStreamError;
            }
            // A medium may take less than it was offered: of 512 bytes with 300 taken, 212 move to
            // the front, position becomes 212 and base grows by 300. Mode 0 stops there, as there
            // is room again; mode 4 goes round until the buffer is empty.
            std::memmove(buffer_, buffer_ + length, static_cast<size_t>(position_ - length));
            position_ -= length;
            base_ += length;
        } while (flushMode == 4 && state_ == kStreamOk);
    } else {
        zstream_->next_in = buffer_;
        zstream_->avail_in = static_cast<uInt>(position_);
        for (;;) {
            int result = deflate(zstream_, flushMode == 4 ? Z_FINISH : Z_NO_FLUSH);
            // With no input left and nothing pending, zlib reports that it could do nothing; that is not a failure.
            bool idle = result == Z_BUF_ERROR && flushMode == 0 && zstream_->avail_in == 0;
            if (result == Z_STREAM_ERROR || (result == Z_BUF_ERROR && !idle)) {
                state_ = kStreamError;
                break;
            }
            bool full = zstream_->avail_out == 0;
            // With mode 0, output space left over means deflate has taken all the input. Finishing
            // needs more: deflate may have output still to deliver after the input is gone, so
            // only the end of the zlib stream counts.
            bool done = flushMode == 4 ? result == Z_STREAM_END : !full;
            // In mode 0 a partly filled output buffer stays for the next flush, so the medium gets
            // whole buffers; finishing sends the remainder.
            if (full || (done && flushMode == 4)) {
                WriteCompressedOutput();
                if (state_ != kStreamOk) {
                    break;
                }
            }
            if (done) {
                break;
            }
        }
        // Input is left over only when the loop broke off on a failure; it is kept, and the base
        // counts just what deflate took.
        int32_t left = static_cast<int32_t>(zstream_->avail_in);
        int32_t taken = position_ - left;
        std::memmove(buffer_, buffer_ + taken, static_cast<size_t>(left));
        position_ = left;
        base_ += taken;
    }
    if (flushMode == 4 && state_ == kStreamOk) {
        int32_t answer = RawFlush();
        if (answer != kStreamOk) {
            state_ = answer;
        }
    }
}

int32_t CStream::ReadAvailable(void* data, int32_t n)
{
    if (n <= 0 || state_ != kStreamOk) {
        return 0;
    }
    // Reading a write stream is recorded as misuse; on a closed stream, with no direction set, it
    // does nothing.
    if ((mode_ & kStreamRead) == 0) {
        if ((mode_ & kStreamWrite) != 0) {
            state_ = kStreamMisuse;
        }
        return 0;
    }
    auto* out = static_cast<uint8_t*>(data);
    int32_t copied = 0;
    while (copied < n) {
        // Large reads skip the buffer when it is drained and at least one whole buffer is still
        // wanted. Text and compressed streams go through Fill.
        if (position_ >= fill_ && !IsCompressed() && (mode_ & kStreamText) == 0 && n - copied >= bufferSize_) {
            // A raw read for every 512 bytes made a texture of a few hundred kilobytes cost thousands of calls
            // into the system.
            copied += ReadPastBuffer(out + copied, n - copied);
            if (state_ != kStreamOk) {
                break;
            }
            continue;
        }
        if (position_ >= fill_) {
            Fill();
            if (state_ != kStreamOk) {
                break;
            }
            // Fill can succeed without delivering anything, so the test is repeated before
            // copying.
            continue;
        }
        int32_t chunk = std::min(n - copied, fill_ - position_);
        std::memcpy(out + copied, buffer_ + position_, static_cast<size_t>(chunk));
        position_ += chunk;
        copied += chunk;
    }
    return copied;
}

int32_t CStream::ReadPastBuffer(uint8_t* out, int32_t n)
{
    // What Fill does for each of those buffers in turn, the caller taking each one whole.
    base_ += position_;
    position_ = 0;
    fill_ = 0;
    // Only whole buffers are read here: of 1300 bytes wanted, 1024 go straight to the caller and
    // the other 276 come through Fill. A nearer limit cuts this down, possibly to less than one
    // buffer.
    int64_t want = n - n % bufferSize_;
    if (limit_ >= 0) {
        want = std::min<int64_t>(want, limit_ - base_);
    }
    if (want <= 0) {
        state_ = kStreamEnd;
        return 0;
    }
    const int64_t at = start_ + base_;
    const int64_t offset = (mode_ & kStreamRandomAccess) != 0 || at == 0 || seekPending_ ? at : -1;
    seekPending_ = false;
    int32_t got = static_cast<int32_t>(want);
    const int32_t answer = RawRead(out, got, offset);
    if (answer != kStreamOk) {
        // As a failed fill: nothing of it counts as read.
        state_ = answer;
        return 0;
    }
    got = std::clamp(got, 0, static_cast<int32_t>(want));
    if (got == 0) {
        state_ = kStreamEnd;
    }
    // The buffer stays empty and the position 0, so the base alone now marks the place after these
    // bytes.
    base_ += got;
    return got;
}

CStream& CStream::Read(void* data, int32_t n)
{
    ReadAvailable(data, n);
    return *this;
}

CStream& CStream::WriteThroughBuffer(const void* data, int32_t n)
{
    if (n <= 0 || state_ != kStreamOk) {
        return *this;
    }
    if ((mode_ & kStreamWrite) == 0) {
        if ((mode_ & kStreamRead) != 0) {
            state_ = kStreamMisuse;
        }
        return *this;
    }
    auto* in = static_cast<const uint8_t*>(data);
    int32_t taken = 0;
    while (taken < n && state_ == kStreamOk) {
        int32_t chunk = std::min(n - taken, fill_ - position_);
        std::memcpy(buffer_ + position_, in + taken, static_cast<size_t>(chunk));
        position_ += chunk;
        taken += chunk;
        // Flushing happens as soon as the buffer is full, not at the next write. After a
        // successful write there is thus room for at least one byte, and the copy above makes
        // progress on each pass.
        if (position_ >= fill_) {
            Flush(0);
        }
    }
    return *this;
}

CStream& CStream::ReadByte(uint8_t& byte)
{
    return Read(&byte, 1);
}

CStream& CStream::ReadU8(uint8_t& value)
{
    return Read(&value, 1);
}

CStream& CStream::ReadU16(uint16_t& value)
{
    uint8_t b[2];
    // Both bytes or nothing: if only one arrives it is consumed, but the value stays untouched.
    if (ReadAvailable(b, 2) == 2) {
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    return *this;
}

CStream& CStream::ReadU32(uint32_t& value)
{
    uint8_t b[4];
    if (ReadAvailable(b, 4) == 4) {
        value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
                (static_cast<uint32_t>(b[3]) << 24);
    }
    return *this;
}

CStream& CStream::ReadU32s(uint32_t* values, size_t count)
{
    auto* bytes = reinterpret_cast<uint8_t*>(values);
    size_t left = count * 4;
    while (left > 0) {
        // ReadAvailable takes a signed 32-bit count, so a longer array is read in pieces of at
        // most 1 GiB.
        const auto n = static_cast<int32_t>(std::min<size_t>(left, size_t(1) << 30));
        const int32_t got = ReadAvailable(bytes, n);
        bytes += got;
        left -= static_cast<size_t>(got);
        if (got < n)
            break;
    }
    // The bytes were stored in stream order, which is already right on a little-endian machine;
    // elsewhere they are swapped in place.
    if constexpr (std::endian::native == std::endian::big) {
        const size_t read = count - left / 4;
        for (size_t i = 0; i < read; ++i) {
            const uint32_t v = values[i];
            values[i] = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
        }
    }
    return *this;
}

CStream& CStream::ReadI32(int32_t& value)
{
    // Starting from the present value lets a failed read write that same value back.
    uint32_t u = static_cast<uint32_t>(value);
    ReadU32(u);
    value = static_cast<int32_t>(u);
    return *this;
}

bool CStream::NextByte(uint8_t& c)
{
    if (state_ != kStreamOk) {
        return false;
    }
    if ((mode_ & kStreamRead) == 0) {
        if ((mode_ & kStreamWrite) != 0) {
            state_ = kStreamMisuse;
        }
        return false;
    }
    while (position_ >= fill_) {
        Fill();
        if (state_ != kStreamOk) {
            return false;
        }
    }
    c = buffer_[position_++];
    return true;
}

CStream& CStream::ReadUntil(char* text, int32_t max, char delimiter)
{
    if (max <= 0) {
        return *this;
    }
    text[0] = 0;
    int32_t n = 0;
    uint8_t c = 0;
    // Stopping at the maximum leaves the delimiter unread: "ab;" with a maximum of 2 gives "ab",
    // and the next call meets the semicolon at once and gives an empty text.
    while (n < max && NextByte(c)) {
        if (static_cast<char>(c) == delimiter) {
            break;
        }
        text[n++] = static_cast<char>(c);
    }
    text[n] = 0;
    // The last unterminated piece is returned as a good read; the next call reports the end.
    if (n > 0 && state_ == kStreamEnd) {
        state_ = kStreamOk;
    }
    return *this;
}

CStream& CStream::ReadLine(char* text, int32_t max, int32_t flags, int32_t* lineCounter)
{
    if (max <= 0) {
        return *this;
    }
    const bool tidy = (flags & kLineTidyBlanks) != 0;
    const bool quotes = (flags & kLineQuotes) != 0;
    const bool lineComments = (flags & kLineComments) != 0;
    const bool blockComments = (flags & kLineBlockComments) != 0;
    int32_t n = 0;
    // The previous character as read, stored or not; comment marks and runs of blanks are
    // recognised by it.
    int prev = -1; // none
    bool inQuotes = false, inBlock = false, inLine = false;
    uint8_t byte = 0;
    while (n < max) {
        if (!NextByte(byte)) {
            break;
        }
        int c = byte;
        if (c == '\n') {
            // Line feeds inside quotes and comments count too, so the number keeps matching the
            // source text.
            if (lineCounter != nullptr) {
                ++*lineCounter;
            }
            if (!inQuotes && !inBlock) {
                bool hadLineComment = inLine;
                inLine = false;
                // A line that held nothing but a line comment is skipped entirely, and reading
                // goes on with the next one instead of returning an empty line.
                bool nothingStored = n == 0 || (tidy && n == 1 && text[0] == ' ');
                if (hadLineComment && nothingStored) {
                    n = 0;
                    prev = -1;
                    continue;
                }
                // The line feed ends the line, so the blank stored before it goes.
                if (tidy && n > 0 && text[n - 1] == ' ') {
                    --n;
                }
                if (n > 0) {
                    break;
                }
                // An LF at the start of a line is an ordinary character.
            }
        } else if (c == '"' && quotes && !inBlock && !inLine) {
            inQuotes = !inQuotes;
        }
        // The first slash was stored before the second character revealed a comment, hence the
        // step back. Without the block comment flag two slashes count only at the start of the
        // line: "x//y" stays whole, while with both flags it becomes "x".
        if (!inQuotes && !inBlock && !inLine) {
            if (c == '*' && prev == '/' && blockComments && n > 0) {
                inBlock = true;
                --n;
            } else if (c == '/' && prev == '/' && lineComments && n > 0 && (blockComments || n == 1)) {
                inLine = true;
                --n;
            }
        } else if (inBlock && c == '/' && prev == '*') {
            inBlock = false;
            // With the slash as previous character, a star straight after the comment would open
            // another one.
            continue; // the closing slash is not stored and the star stays the previous character
        }
        if (inBlock || inLine) {
            prev = c;
            continue;
        }
        if (tidy && !inQuotes && IsWhite(c)) {
            // Leading blanks are dropped and a run shrinks to one space: "  a \t b" becomes "a b".
            // Text in quotes keeps its blanks.
            if (n == 0 || (prev >= 0 && IsWhite(prev))) {
                prev = c;
                continue;
            }
            text[n++] = ' ';
        } else {
            text[n++] = static_cast<char>(c);
        }
        prev = c;
    }
    text[n] = 0;
    // As in ReadUntil, a last line without a line feed is a good read.
    if (n > 0 && state_ == kStreamEnd) {
        state_ = kStreamOk;
    }
    return *this;
}

CStream& CStream::Seek(int32_t offset, int32_t whence)
{
    // Refusals go through SetState, so an earlier failure is kept. A successful seek does not
    // clear the state either: a stream that has reached its end stays ended.
    if ((mode_ & kStreamRead) == 0 || IsCompressed()) {
        SetState(kStreamMisuse);
        return *this;
    }
    int64_t target = 0;
    if (whence == 0) {
        target = offset;
    } else if (whence == 1) {
        target = base_ + position_ + offset;
    } else if (whence == 2) {
        if (limit_ < 0) {
            SetState(kStreamMisuse);
            return *this;
        }
        target = static_cast<int64_t>(limit_) + offset;
    }
    if (((mode_ & kStreamRandomAccess) == 0 && target != 0) || target < 0 || (limit_ >= 0 && target > limit_)) {
        SetState(kStreamMisuse);
        return *this;
    }
    // A target inside the buffer, or just behind its last byte, only moves the position: with base
    // 512 and 512 bytes buffered, target 700 gives position 188 and no raw read.
    if (target >= base_ && target <= base_ + fill_) {
        position_ = static_cast<int32_t>(target - base_);
    } else {
        base_ = target;
        fill_ = position_ = 0;
        // Needed for a sequential stream going back to 0 whose data starts further into the
        // medium: the offset is then not 0, and Fill would otherwise pass -1 and read on from the
        // old place.
        seekPending_ = true;
    }
    return *this;
}

int32_t CStream::GetPosition() const
{
    if ((mode_ & kStreamRead) == 0) {
        return -1;
    }
    return IsCompressed() ? 0 : static_cast<int32_t>(base_ + position_);
}

bool CStream::AtEnd()
{
    // CanRead does the probing: it refills an empty buffer and sets the end state if nothing
    // comes. Only an end found by this very call is cleared again; a stream that had already ended
    // answers false, and an error found on the way stays in the state.
    if (state_ != kStreamOk || (mode_ & kStreamRead) == 0 || CanRead())
        return false;
    if (state_ != kStreamEnd)
        return false;
    state_ = kStreamOk;
    return true;
}

bool CStream::CanRead()
{
    if (state_ != kStreamOk) {
        return false;
    }
    if ((mode_ & kStreamRead) == 0) {
        if ((mode_ & kStreamWrite) != 0) {
            state_ = kStreamMisuse;
        }
        return false;
    }
    // Repeated because a fill may succeed with an empty result.
    while (position_ >= fill_ && state_ == kStreamOk) {
        Fill();
    }
    return position_ < fill_ && state_ == kStreamOk;
}

bool CStream::CanWrite()
{
    if (state_ != kStreamOk) {
        return false;
    }
    if ((mode_ & kStreamWrite) == 0) {
        if ((mode_ & kStreamRead) != 0) {
            state_ = kStreamMisuse;
        }
        return false;
    }
    if (position_ >= fill_) {
        Flush(0);
    }
    return state_ == kStreamOk && position_ < fill_;
}

CStream& CStream::RestartCompression()
{
    if (zstream_ == nullptr) {
        return *this;
    }
    if ((mode_ & kStreamWrite) != 0) {
        // The old zlib stream must be finished and written out before its state is released, or
        // its tail would be missing from the medium. Finishing also calls RawFlush.
        if (state_ == kStreamOk) {
            Flush(4);
        }
        deflateEnd(zstream_);
        if (!StartZlib()) {
            SetState(kStreamMisuse);
        }
    } else {
        // Input already read from the medium belongs to the next zlib stream; keep it.
        Bytef* nextIn = zstream_->next_in;
        uInt availIn = zstream_->avail_in;
        inflateEnd(zstream_);
        if (!StartZlib()) {
            SetState(kStreamMisuse);
        } else {
            // StartZlib has just reset the input to empty, so the saved pointer and count go back
            // afterwards; the bytes themselves still lie in the input buffer.
            zstream_->next_in = nextIn;
            zstream_->avail_in = availIn;
        }
    }
    return *this;
}

int64_t CStream::GetReadBound() const
{
    if ((mode_ & kStreamRead) == 0 || IsCompressed() || limit_ < 0) {
        return -1;
    }
    // With limit 1000, base 512 and position 100 there are 388 bytes left, those already buffered
    // included.
    return std::max<int64_t>(0, limit_ - (base_ + position_));
}

bool CStream::CheckReadCount(uint64_t count, uint64_t itemSize, uint64_t maxCount)
{
    if (state_ != kStreamOk) {
        return false;
    }
    int64_t bound = GetReadBound();
    // With 388 bytes left and items of 4 bytes, 97 items pass and 98 fail. When the bound is
    // unknown, the caller's maximum is the only check, so it should be a real limit for the
    // format.
    if (count > maxCount || (bound >= 0 && count * itemSize > static_cast<uint64_t>(bound))) {
        state_ = kStreamError;
        return false;
    }
    return true;
}
