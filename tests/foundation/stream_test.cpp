/*
 * Tests the buffered stream base and the memory stream on top of it, plain and through zlib, by
 * comparing bytes, positions and states. Block owns the memory that memory streams read or grow,
 * while FakeStream uses a vector as its medium and notes the raw requests, so buffering can be
 * observed and write failures forced. Tests mostly write, close and only then look at the bytes,
 * because closing hands on what is still buffered and finishes the zlib stream. A state that is no
 * longer good stays so until the stream is closed.
 */
#include "foundation/memory_stream.h"
#include "foundation/stream.h"
#include "foundation/string.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <random>
#include <vector>

namespace stream_test {

// A caller-owned block for memory streams.
struct Block
{
    // Streams are given the addresses of both fields and may replace the block while writing, so
    // the destructor frees whichever block is current then.
    void* data = nullptr;
    int32_t size = 0;
    Block() = default;
    explicit Block(const std::vector<uint8_t>& bytes)
    {
        // The spare byte keeps an empty vector from becoming a zero-sized request, for which
        // malloc may return null.
        data = std::malloc(bytes.size() + 1);
        std::memcpy(data, bytes.data(), bytes.size());
        size = static_cast<int32_t>(bytes.size());
    }
    // Two copies would free the same block twice.
    Block(const Block&) = delete;
    ~Block() { std::free(data); }
    std::vector<uint8_t> Bytes() const
    {
        auto* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    }
};

// A stream over a vector that records the raw requests and can be told to fail.
class FakeStream : public CStream
{
public:
    // A limit of -1 means the stream goes on to the end of the medium.
    bool OpenFake(uint32_t mode, int32_t start = 0, int32_t limit = -1) { return Open(mode, start, limit); }

    std::vector<uint8_t> medium;
    // Where a raw request without an offset of its own goes on, like the pointer of an open file.
    int64_t cursor = 0;
    // Holds the length asked for, noted before a read is cut down to what the medium has, so it
    // shows how the base class sizes its requests.
    int32_t largestRequest = 0;
    bool failWrites = false;
    int flushes = 0;

protected:
    // A negative offset continues at the cursor, any other is absolute in the medium. The length
    // is changed to the count delivered, and only a read that delivers nothing reports the end:
    // with 30 bytes left, a request for 100 gives 30 and a good state, and the next gives 0 and
    // the end.
    int32_t RawRead(void* data, int32_t& length, int64_t offset) override
    {
        largestRequest = std::max(largestRequest, length);
        int64_t at = offset < 0 ? cursor : offset;
        int64_t n = std::clamp<int64_t>(static_cast<int64_t>(medium.size()) - at, 0, length);
        std::memcpy(data, medium.data() + at, static_cast<size_t>(n));
        cursor = at + n;
        length = static_cast<int32_t>(n);
        return n == 0 ? kStreamEnd : kStreamOk;
    }
    // Takes offsets as RawRead does and enlarges the medium when needed: 10 bytes at offset 5 of
    // an empty medium leave 15, the first five zero. A forced failure sets the length to 0,
    // meaning that nothing was taken, and leaves medium and cursor alone.
    int32_t RawWrite(const void* data, int32_t& length, int64_t offset) override
    {
        largestRequest = std::max(largestRequest, length);
        if (failWrites) {
            length = 0;
            return kStreamError;
        }
        int64_t at = offset < 0 ? cursor : offset;
        if (medium.size() < static_cast<size_t>(at + length)) {
            medium.resize(static_cast<size_t>(at + length));
        }
        std::memcpy(medium.data() + at, data, static_cast<size_t>(length));
        cursor = at + length;
        return kStreamOk;
    }
    int32_t RawFlush() override
    {
        ++flushes;
        return kStreamOk;
    }
};

std::vector<uint8_t> SampleBytes(size_t n, uint32_t seed = 7)
{
    // Runs of repeated bytes mixed with noise, so compression has work to do in both directions.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        // The pattern goes by blocks of 64 bytes: blocks 0, 3, 6 and so on are noise, the others
        // repeat their block number, so bytes 64 to 127 are all 1. The fixed seed gives the same
        // bytes on each call.
        bytes[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 64);
    }
    return bytes;
}

// Unpacks with zlib directly instead of the stream under test, so an error shared by the stream's
// two directions cannot cancel itself out. The whole input goes through a single call, and
// consumed tells where the zlib stream ended, which lets a caller find what follows it.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, size_t expected, size_t* consumed = nullptr)
{
    // Room for one byte more than expected lets a result that is too long show up as a difference
    // in size.
    std::vector<uint8_t> out(expected + 1);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&z, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END);
    out.resize(z.total_out);
    if (consumed != nullptr) {
        *consumed = z.total_in;
    }
    inflateEnd(&z);
    return out;
}

TEST(CStream, OpeningRefusesBadModesAndAStreamAlreadyOpen)
{
    struct Case
    {
        uint32_t mode;
        int32_t start;
    };
    // Among the refused are both directions at once, no direction, a write stream with a start,
    // and a negative start.
    const Case cases[] = {{0x3, 0}, {0x0, 0}, {0x45, 0}, {0x2, 4}, {0x1, -1}, {0xA002, 0}};
    for (const Case& c : cases) {
        FakeStream s;
        EXPECT_FALSE(s.OpenFake(c.mode, c.start)) << std::hex << c.mode;
        EXPECT_EQ(s.GetState(), kStreamError) << std::hex << c.mode;
        // Closing clears both the failure and the mode, which puts the object back to where it can
        // be opened again.
        s.Close();
        EXPECT_EQ(s.GetState(), kStreamOk);
        EXPECT_EQ(s.GetMode(), 0u);
    }
    FakeStream s;
    ASSERT_TRUE(s.OpenFake(0x1));
    // The second opening is not merely refused: it also puts the stream that was open into the
    // error state.
    EXPECT_FALSE(s.OpenFake(0x1));
    EXPECT_EQ(s.GetState(), kStreamError);
    // A stream can be opened again once closed.
    s.Close();
    EXPECT_TRUE(s.OpenFake(0x2));
    EXPECT_TRUE(s.Close());
}

struct RoundTrip
{
    uint32_t writeMode;
    uint32_t readMode;
};

TEST(CStream, RoundTripsThroughMemoryPlainAndCompressed)
{
    // The first pair is plain. The others set level bits in the mode and go through zlib, which
    // the test below tells apart with the level mask.
    const RoundTrip modes[] = {{0x2, 0x1}, {0x6002, 0x6001}, {0x1002, 0x1001}, {0x9002, 0x9001}};
    // These cover nothing at all, a single byte, one below, on and above 512, one past 4096, and a
    // megabyte.
    const size_t sizes[] = {0, 1, 511, 512, 513, 4097, 1u << 20};
    for (const RoundTrip& m : modes) {
        for (size_t n : sizes) {
            SCOPED_TRACE(testing::Message() << std::hex << m.writeMode << std::dec << " " << n);
            std::vector<uint8_t> data = SampleBytes(n);
            Block block;
            CMemoryStream out(&block.data, &block.size, m.writeMode);
            // Uneven pieces so writes cross the buffer edge at every offset.
            for (size_t at = 0; at < n;) {
                // The added 1 keeps a piece from being empty, so the loop moves on. From offsets
                // 0, 1, 3 and 7 the pieces are 1, 2, 4 and 8 bytes, and the remainder makes them
                // start small again later.
                int32_t piece = static_cast<int32_t>(std::min<size_t>(n - at, 1 + at % 700));
                out.Write(data.data() + at, piece);
                at += static_cast<size_t>(piece);
            }
            ASSERT_TRUE(out.Close());
            if (m.writeMode & kStreamLevelMask) {
                size_t consumed = 0;
                EXPECT_EQ(Inflate(block.Bytes(), n, &consumed), data); // one plain zlib stream
                // Nothing may follow the zlib stream in the block, so the bytes consumed must
                // equal the size recorded.
                EXPECT_EQ(consumed, static_cast<size_t>(block.size));
            } else {
                EXPECT_EQ(block.Bytes(), data);
            }

            CMemoryStream in(&block.data, &block.size, m.readMode);
            std::vector<uint8_t> back(n + 1, 0xEE);
            in.Read(back.data(), static_cast<int32_t>(n));
            EXPECT_EQ(in.GetState(), kStreamOk);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
            uint8_t extra = 0x5A;
            // Reading exactly n bytes leaves the state good. Only this further byte meets the end,
            // and its variable must keep the old value.
            in.ReadByte(extra);
            EXPECT_EQ(in.GetState(), kStreamEnd);
            EXPECT_EQ(extra, 0x5A);
            // Running into the end was expected here, yet it still makes Close answer false.
            EXPECT_FALSE(in.Close());
        }
    }
}

// A format that may end after a part or go on: asking for the end is no failure, plain or compressed.
TEST(CStream, AtEndAnswersWithoutFailingAndLeavesTheNextByteToRead)
{
    for (const RoundTrip m : {RoundTrip{0x2, 0x1}, RoundTrip{0x6002, 0x6001}}) {
        SCOPED_TRACE(testing::Message() << std::hex << m.writeMode);
        Block block;
        CMemoryStream out(&block.data, &block.size, m.writeMode);
        std::vector<uint8_t> data = SampleBytes(700);
        out.Write(data.data(), 700);
        ASSERT_TRUE(out.Close());

        CMemoryStream in(&block.data, &block.size, m.readMode);
        std::vector<uint8_t> back(700);
        // One byte is held back so that AtEnd is asked once with data left and once without.
        // Reading the right byte in between shows that the question did not consume it.
        in.Read(back.data(), 699);
        EXPECT_FALSE(in.AtEnd());
        uint8_t last = 0;
        in.ReadByte(last);
        EXPECT_EQ(last, data[699]);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(in.GetState(), kStreamOk);
        EXPECT_TRUE(in.Close()) << "a read that stopped at the end is a good read";
    }
    // A stream that failed, or one that writes, is never at its end.
    Block block;
    CMemoryStream out(&block.data, &block.size, 0x2);
    EXPECT_FALSE(out.AtEnd());
}

TEST(CStream, ShortReadCopiesWhatThereIsAndReportsTheEnd)
{
    Block block(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    CMemoryStream in(&block.data, &block.size, 0x1);
    uint8_t out[10];
    std::memset(out, 0xCC, sizeof out);
    // Ten bytes are asked for and six are there. The six are copied, and everything from index 6
    // on keeps its 0xCC.
    EXPECT_EQ(in.ReadAvailable(out, 10), 6);
    EXPECT_EQ(in.GetState(), kStreamEnd);
    EXPECT_EQ(out[5], 6);
    EXPECT_EQ(out[6], 0xCC);
    // Every later call does nothing.
    out[0] = 0;
    in.Read(out, 1);
    EXPECT_EQ(out[0], 0);
}

TEST(CStream, WrongDirectionIsMisuse)
{
    Block block(std::vector<uint8_t>{1, 2, 3});
    CMemoryStream in(&block.data, &block.size, 0x1);
    in.Write("x", 1);
    EXPECT_EQ(in.GetState(), kStreamMisuse);

    Block empty;
    CMemoryStream out(&empty.data, &empty.size, 0x2);
    uint8_t b = 0;
    out.Read(&b, 1);
    EXPECT_EQ(out.GetState(), kStreamMisuse);
    // Misuse is remembered like other failures, so this writer closes with false although it wrote
    // nothing.
    EXPECT_FALSE(out.Close());

    CMemoryStream out2(&empty.data, &empty.size, 0x2);
    // Asking is not free of effects: CanRead on a writer, like CanWrite on a reader, puts the
    // stream into the misuse state.
    EXPECT_FALSE(out2.CanRead());
    EXPECT_EQ(out2.GetState(), kStreamMisuse);
    CMemoryStream in2(&block.data, &block.size, 0x1);
    EXPECT_FALSE(in2.CanWrite());
    EXPECT_EQ(in2.GetState(), kStreamMisuse);

    // A closed stream is not misused by a call; it just does nothing.
    CMemoryStream closed;
    closed.Read(&b, 1);
    EXPECT_EQ(closed.GetState(), kStreamOk);
}

TEST(CStream, LimitAndPositionOfAReadStream)
{
    std::vector<uint8_t> data = SampleBytes(1000);
    Block block(data);
    CMemoryStream in(&block.data, &block.size, 0x1, 50);
    std::vector<uint8_t> got(60);
    // The limit acts as the end of the data: 60 bytes are asked for and 50 arrive, though the
    // block holds 1000.
    EXPECT_EQ(in.ReadAvailable(got.data(), 60), 50);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 50, got.begin()));
    EXPECT_EQ(in.GetState(), kStreamEnd);

    CMemoryStream positions(&block.data, &block.size, 0x1);
    EXPECT_EQ(positions.GetPosition(), 0);
    positions.Read(got.data(), 7);
    EXPECT_EQ(positions.GetPosition(), 7);
    // The bound is what can still be read: 1000 bytes less the 7 taken.
    EXPECT_EQ(positions.GetReadBound(), 993);

    CMemoryStream packed(&block.data, &block.size, 0x6001);
    EXPECT_EQ(packed.GetPosition(), 0);
    // The packed size does not tell how many bytes will come out, so the bound is -1 for unknown.
    EXPECT_EQ(packed.GetReadBound(), -1);
    Block empty;
    CMemoryStream out(&empty.data, &empty.size, 0x2);
    EXPECT_EQ(out.GetPosition(), -1);
}

struct SeekCase
{
    uint32_t mode;
    int32_t readFirst; // bytes read before seeking
    int32_t offset;
    // 0 counts from the start, 1 from the current position and 2 from the end.
    int32_t whence;
    int32_t state;    // after the seek
    int32_t expectAt; // stream offset of the next byte read (when state is 0)
};

TEST(CStream, SeekRules)
{
    // Modes with 0x4 set may go anywhere: -550 after reading 600 lands on 50, and -10 from the end
    // of 1000 on 990. Position 1000 itself is allowed, but one beyond it or one before the start
    // is misuse. Without that bit only position 0 can be reached, and a compressed stream cannot
    // even go there.
    const SeekCase cases[] = {
        {0x1, 0, 0, 0, kStreamOk, 0},
        {0x1, 10, 0, 0, kStreamOk, 0},
        {0x1, 700, 0, 0, kStreamOk, 0}, // outside the buffered window: fetched again
        {0x1, 0, 5, 0, kStreamMisuse, 0},
        {0x1, 3, -3, 1, kStreamOk, 0}, // lands on 0, which a sequential stream may do
        {0x5, 0, 700, 0, kStreamOk, 700},
        {0x5, 600, -550, 1, kStreamOk, 50},
        {0x5, 10, 20, 1, kStreamOk, 30},
        {0x5, 0, -10, 2, kStreamOk, 990},
        {0x5, 0, 0, 2, kStreamOk, 1000},
        {0x5, 0, 1, 2, kStreamMisuse, 0},
        {0x5, 0, -1, 0, kStreamMisuse, 0},
        {0x5, 100, 7, 9, kStreamOk, 0}, // unknown whence targets 0
        {0x6001, 0, 0, 0, kStreamMisuse, 0},
    };
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) {
        // Since i * 7 alone repeats every 256 bytes, adding i / 256 makes a byte fetched exactly
        // 256 places off differ from the right one.
        data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode << std::dec << " " << c.readFirst << " " << c.offset
                                        << " " << c.whence);
        Block block(data);
        CMemoryStream in(&block.data, &block.size, c.mode);
        std::vector<uint8_t> skip(static_cast<size_t>(c.readFirst) + 1);
        in.Read(skip.data(), c.readFirst);
        in.Seek(c.offset, c.whence);
        EXPECT_EQ(in.GetState(), c.state);
        if (c.state == kStreamOk) {
            EXPECT_EQ(in.GetPosition(), c.expectAt);
            uint8_t b = 0;
            in.ReadByte(b);
            if (c.expectAt < 1000) {
                EXPECT_EQ(b, data[static_cast<size_t>(c.expectAt)]);
            } else {
                // Seeking to the very end is good in itself; the read after it reports the end.
                EXPECT_EQ(in.GetState(), kStreamEnd);
            }
        }
    }
    Block empty;
    CMemoryStream out(&empty.data, &empty.size, 0x2);
    out.Seek(0, 0);
    EXPECT_EQ(out.GetState(), kStreamMisuse);
}

TEST(CStream, SeekDoesNotClearTheEnd)
{
    Block block(std::vector<uint8_t>{1, 2});
    CMemoryStream in(&block.data, &block.size, 0x5);
    uint8_t b[3];
    in.Read(b, 3);
    ASSERT_EQ(in.GetState(), kStreamEnd);
    // The seek leaves the end state standing, so a reader that wants to go back must do so before
    // it reads past the end.
    in.Seek(0, 0);
    EXPECT_EQ(in.GetState(), kStreamEnd);
}

TEST(CStream, SequentialStreamWithAStartRereadsFromItsStartAfterSeekingToZero)
{
    // A stream that starts inside its medium and is not random access must fetch offset 0 from its own start,
    // not from wherever the medium was last read.
    FakeStream s;
    s.medium = SampleBytes(2000);
    // Offset 0 of this stream is byte 100 of the medium.
    ASSERT_TRUE(s.OpenFake(0x1, 100, 1500));
    s.cursor = 100; // where a file stream's opening leaves the file pointer
    std::vector<uint8_t> first(700);
    s.Read(first.data(), 700);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), s.medium.begin() + 100));
    // The cursor has moved past the bytes just read. A refill that simply went on from it would
    // deliver later bytes instead of those from 100 on.
    s.Seek(0, 0);
    ASSERT_EQ(s.GetState(), kStreamOk);
    std::vector<uint8_t> again(700);
    s.Read(again.data(), 700);
    EXPECT_EQ(again, first);
}

TEST(CStream, CompressedReadOfBrokenData)
{
    std::vector<uint8_t> data = SampleBytes(5000);
    Block block;
    {
        CMemoryStream out(&block.data, &block.size, 0x6002);
        out.Write(data.data(), 5000);
        ASSERT_TRUE(out.Close());
    }
    std::vector<uint8_t> packed = block.Bytes();

    // Data that end before the zlib stream does: the end.
    {
        // With half of the packed bytes zlib still wants input when the medium has none left,
        // which counts as the end and not as damage.
        Block cut(std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2));
        CMemoryStream in(&cut.data, &cut.size, 0x6001);
        std::vector<uint8_t> back(5000);
        in.Read(back.data(), 5000);
        EXPECT_EQ(in.GetState(), kStreamEnd);
    }
    // Garbage: an error.
    {
        std::vector<uint8_t> bad = packed;
        // Starting at index 2 leaves the two header bytes of the zlib format whole, so the damage
        // is met in the data itself and not in the header check.
        for (size_t i = 2; i < bad.size(); i += 3) {
            bad[i] ^= 0x5A;
        }
        Block broken(bad);
        CMemoryStream in(&broken.data, &broken.size, 0x6001);
        std::vector<uint8_t> back(5000);
        in.Read(back.data(), 5000);
        EXPECT_EQ(in.GetState(), kStreamError);
    }
    // The limit counts compressed bytes: trailing bytes beyond it are never given to zlib.
    {
        std::vector<uint8_t> padded = packed;
        padded.insert(padded.end(), 100, 0xFF);
        Block withTail(padded);
        CMemoryStream in(&withTail.data, &withTail.size, 0x6001, static_cast<int32_t>(packed.size()));
        std::vector<uint8_t> back(5000);
        in.Read(back.data(), 5000);
        EXPECT_EQ(in.GetState(), kStreamOk);
        EXPECT_EQ(back, data);
        uint8_t b = 0;
        // After the last unpacked byte the answer is the end. The padding of 0xFF would otherwise
        // have been taken for more input.
        in.ReadByte(b);
        EXPECT_EQ(in.GetState(), kStreamEnd);
    }
}

TEST(CStream, RestartCompressionMakesIndependentZlibStreams)
{
    Block block;
    {
        CMemoryStream out(&block.data, &block.size, 0x6002);
        out.Write("header", 6);
        // Finishes the zlib stream that holds "header" and begins another, so the block ends up
        // with two complete streams back to back.
        out.RestartCompression();
        out.Write("payload", 7);
        ASSERT_TRUE(out.Close());
    }
    std::vector<uint8_t> bytes = block.Bytes();
    size_t first = 0;
    // The count of packed bytes used goes into first, which is where the second zlib stream
    // begins.
    std::vector<uint8_t> header = Inflate(bytes, 6, &first);
    EXPECT_EQ(std::string(header.begin(), header.end()), "header");
    std::vector<uint8_t> rest(bytes.begin() + static_cast<ptrdiff_t>(first), bytes.end());
    std::vector<uint8_t> payload = Inflate(rest, 7);
    EXPECT_EQ(std::string(payload.begin(), payload.end()), "payload");

    // A reader restarts at the same place and goes on with the input it already holds.
    CMemoryStream in(&block.data, &block.size, 0x6001);
    char text[8] = {};
    in.Read(text, 6);
    EXPECT_STREQ(text, "header");
    // The reader has to restart after exactly the bytes written before the writer's restart, here
    // the six of "header".
    in.RestartCompression();
    // Read adds no terminating zero. Clearing all eight places leaves one behind the seven bytes
    // of "payload".
    std::memset(text, 0, sizeof text);
    in.Read(text, 7);
    EXPECT_EQ(in.GetState(), kStreamOk);
    EXPECT_STREQ(text, "payload");

    // Without compression a restart changes nothing.
    Block plain;
    CMemoryStream p(&plain.data, &plain.size, 0x2);
    p.Write("ab", 2).RestartCompression().Write("c", 1);
    EXPECT_TRUE(p.Close());
    EXPECT_EQ(plain.size, 3);
}

TEST(CStream, RawRequestsNeverPassTheBufferButALongPlainReadTakesWholeBuffers)
{
    for (uint32_t mode : {0x2u, 0x6002u}) {
        FakeStream s;
        ASSERT_TRUE(s.OpenFake(mode));
        std::vector<uint8_t> data = SampleBytes(100000);
        s.Write(data.data(), static_cast<int32_t>(data.size()));
        EXPECT_TRUE(s.Close());
        EXPECT_LE(s.largestRequest, kStreamBufferSize);
        // The medium is flushed once in all, not once for each buffer handed on.
        EXPECT_EQ(s.flushes, 1);

        FakeStream r;
        r.medium = s.medium;
        ASSERT_TRUE(r.OpenFake(mode == 0x2u ? 0x1u : 0x6001u, 0, static_cast<int32_t>(r.medium.size())));
        std::vector<uint8_t> back(data.size());
        r.Read(back.data(), static_cast<int32_t>(back.size()));
        EXPECT_EQ(back, data);
        // The division rounds 100000 down to whole buffers, which a plain read takes from the
        // medium in one request; with a buffer of 512 that would be 195 * 512 = 99840. The
        // remainder and all compressed input go through the buffer, so their requests stay within
        // its size.
        if (mode == 0x2u)
            EXPECT_EQ(r.largestRequest, 100000 / kStreamBufferSize * kStreamBufferSize);
        else
            EXPECT_LE(r.largestRequest, kStreamBufferSize);
    }
}

struct LongReadCase
{
    const char* name;
    uint32_t mode;
    int32_t start, limit; // of the stream on a 5,000-byte medium
    int32_t seekTo;       // -1: no seek before the reads
    // Lengths asked for one after another on the same stream, so a later read starts with whatever
    // the earlier ones left buffered.
    std::vector<int32_t> reads;
};

// Reads going straight to the medium deliver what the buffer would have: the same bytes, the same position and
// read bound after each read, and the same state, also at the limit, the medium's end and after a seek.
TEST(CStream, LongPlainReadsDeliverWhatTheBufferWould)
{
    // With a limit of 1300, a read of 100 leaves 1200 for the request of 2000. In the row that
    // reaches its limit exactly, the read of 1024 is still good and only the extra byte meets the
    // end.
    const std::vector<LongReadCase> cases = {
        {"from the start", 0x1, 0, -1, -1, {3000}},
        {"after a short read", 0x1, 0, -1, -1, {5, 1200, 700, 40}},
        {"across the limit", 0x1, 0, 1300, -1, {100, 2000}},
        {"up to the limit exactly", 0x1, 0, 1024, -1, {1024, 1}},
        {"past the medium's end", 0x1, 0, -1, -1, {4000, 2000, 10}},
        {"a window of the medium", 0x1, 700, 2600, -1, {600, 1500, 1000}},
        {"random access after a seek", 0x5, 0, 5000, 1111, {2048, 600}},
        {"random access in a window", 0x5, 300, 4000, 2500, {1600, 600}},
        {"sequential with a start", 0x1, 123, -1, 0, {2000, 2000}},
    };
    std::vector<uint8_t> medium = SampleBytes(5000, 11);
    for (const LongReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both streams get the same medium, window and seek. One takes each request whole, the
        // other byte by byte, and the second serves as the reference for the first.
        FakeStream whole, byByte;
        whole.medium = byByte.medium = medium;
        ASSERT_TRUE(whole.OpenFake(c.mode, c.start, c.limit));
        ASSERT_TRUE(byByte.OpenFake(c.mode, c.start, c.limit));
        if (c.seekTo >= 0) {
            whole.Seek(c.seekTo, 0);
            byByte.Seek(c.seekTo, 0);
        }
        for (int32_t n : c.reads) {
            std::vector<uint8_t> a(size_t(n), 0xCC), b(size_t(n), 0xCC);
            const int32_t gotA = whole.ReadAvailable(a.data(), n);
            int32_t gotB = 0;
            // A single byte is too short to go around the buffer. The loop stops at the first byte
            // that does not arrive, so gotB is the short count a long read has to match.
            while (gotB < n && byByte.ReadAvailable(b.data() + gotB, 1) == 1)
                ++gotB;
            EXPECT_EQ(gotA, gotB);
            // Only what was delivered is compared, so the 0xCC filling behind a short read is cut
            // off.
            a.resize(size_t(gotA));
            b.resize(size_t(gotB));
            EXPECT_EQ(a, b);
            EXPECT_EQ(whole.GetState(), byByte.GetState());
            EXPECT_EQ(whole.GetPosition(), byByte.GetPosition());
            EXPECT_EQ(whole.GetReadBound(), byByte.GetReadBound());
        }
    }
}

TEST(CStream, ReadU32sTakesLittleEndianFieldsInBulk)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 1000; ++i)
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>((i * 0x01020304u) >> (8 * k)));
    bytes.push_back(9); // a stray byte after the fields
    Block block(bytes);
    CMemoryStream in(&block.data, &block.size, 0x1);
    uint32_t first = 0;
    // Reading one field alone first makes the bulk read begin away from the start of the data.
    in.ReadU32(first);
    std::vector<uint32_t> fields(999);
    in.ReadU32s(fields.data(), fields.size());
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(fields[0], 0x01020304u);
    // The first field was taken separately, so index 998 holds field 999. Its product exceeds 32
    // bits, and both sides wrap in the same way.
    EXPECT_EQ(fields[998], 999u * 0x01020304u);
    // 1000 fields of four bytes have been read, and the stray byte behind them is still there.
    EXPECT_EQ(in.GetPosition(), 4000);
    // Past the end: the state says so.
    in.ReadU32s(fields.data(), 2);
    EXPECT_EQ(in.GetState(), kStreamEnd);
}

TEST(CStream, AFailedWriteIsStickyAndCloseReportsIt)
{
    for (uint32_t mode : {0x2u, 0x6002u}) {
        FakeStream s;
        ASSERT_TRUE(s.OpenFake(mode));
        s.failWrites = true;
        std::vector<uint8_t> data = SampleBytes(3000);
        s.Write(data.data(), 3000);
        if (mode == 0x2u) {
            EXPECT_EQ(s.GetState(), kStreamError);
            s.Write(data.data(), 3000); // sticky: nothing more reaches the medium
        }
        // A compressed stream may hold all its output until the final flush, which then fails.
        EXPECT_FALSE(s.Close());
        EXPECT_TRUE(s.medium.empty());
        // The state is good again although Close answered false, so a caller that ignores the
        // answer cannot learn of the failure afterwards.
        EXPECT_EQ(s.GetState(), kStreamOk);
    }
}

// Fields of every width and short runs, as saves write them, crossing the buffer's end at every offset: the
// medium gets them in order, in whole buffers.
TEST(CStream, SmallWritesCrossTheBufferInOrder)
{
    for (uint32_t mode : {0x2u, 0x6002u}) {
        FakeStream s;
        ASSERT_TRUE(s.OpenFake(mode));
        std::vector<uint8_t> expected;
        const std::vector<uint8_t> run = SampleBytes(64);
        for (uint32_t i = 0; i < 3000; ++i) {
            // Fields of one, two and four bytes alternate with two runs of 0 to 36 bytes, which
            // shifts the point where a buffer fills through all kinds of write. Empty runs occur
            // as well: for i = 148 the remainder by 37 is 0.
            switch (i % 5) {
            case 0:
                s.WriteU8(uint8_t(i));
                expected.push_back(uint8_t(i));
                break;
            case 1:
                s.WriteU16(uint16_t(i * 31));
                expected.insert(expected.end(), {uint8_t(i * 31), uint8_t((i * 31) >> 8)});
                break;
            case 2:
                s.WriteI32(int32_t(i * 0x01010101u));
                for (int b = 0; b < 4; ++b)
                    expected.push_back(uint8_t((i * 0x01010101u) >> (8 * b)));
                break;
            default: {
                const int32_t n = int32_t(i % 37);
                s.Write(run.data(), n);
                expected.insert(expected.end(), run.begin(), run.begin() + n);
            }
            }
            EXPECT_LE(s.largestRequest, kStreamBufferSize);
        }
        ASSERT_TRUE(s.Close());
        if (mode == 0x2u)
            EXPECT_EQ(s.medium, expected);
        else
            EXPECT_EQ(Inflate(s.medium, expected.size()), expected);
    }
}

TEST(CMemoryStream, WritingIntoAGivenEmptyBlockUsesItAndGrowsPastIt)
{
    Block block;
    block.data = std::malloc(2000);
    void* given = block.data;
    // The size variable says that no bytes are in use, so the room of 2000 bytes has to be passed
    // separately. The last argument is the step by which the block may grow.
    CMemoryStream out(&block.data, &block.size, 0x2, 2000, 2000);
    std::vector<uint8_t> data = SampleBytes(3500);
    out.Write(data.data(), 1000);
    EXPECT_EQ(block.data, given) << "what fits is written into the block itself";
    // Only a full buffer has been handed on so far. The rest of the 1000 bytes waits in the
    // stream, so the recorded size lags behind until closing.
    EXPECT_EQ(block.size, kStreamBufferSize);
    // Now 3500 bytes have to fit where there was room for 2000. The block may move, so the pointer
    // saved in given must not be used after this.
    out.Write(data.data() + 1000, 2500);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(block.Bytes(), data);
}

TEST(CMemoryStream, WritingFromNothingGrowsInSteps)
{
    Block block;
    CMemoryStream out(&block.data, &block.size, 0x2);
    std::vector<uint8_t> data = SampleBytes(5000);
    out.Write(data.data(), 2000);
    out.Write(data.data() + 2000, 3000);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(block.size, 5000);
    EXPECT_EQ(block.Bytes(), data);
    // The block the stream made holds at least three steps of 2048 bytes.
    EXPECT_GE(malloc_usable_size(block.data), 6144u);
}

TEST(CMemoryStream, ALongWriteMovesTheBlockOnlyAFewTimes)
{
    Block block;
    CMemoryStream out(&block.data, &block.size, 0x2);
    std::vector<uint8_t> data = SampleBytes(4 << 20);
    int moves = 0;
    void* seen = block.data;
    for (size_t at = 0; at < data.size(); at += 512) {
        out.Write(data.data() + at, 512);
        // The first allocation counts as a move because seen starts as null. A block that grows in
        // place keeps its address and is not counted.
        if (block.data != seen) {
            ++moves;
            seen = block.data;
        }
    }
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(block.Bytes(), data);
    // 2048 bytes doubling to 4 MB: a dozen blocks, where fixed steps of 2048 would make two thousand.
    EXPECT_LE(moves, 13);
}

TEST(CMemoryStream, AFullBlockWithoutStepFailsAndASmallStepGrowsUntilTheWriteFits)
{
    Block full(std::vector<uint8_t>{1, 2, 3});
    // The block is taken as full with its three bytes, and no step is given, so the four new bytes
    // have nowhere to go.
    CMemoryStream out(&full.data, &full.size, 0x2);
    out.Write("abcd", 4);
    EXPECT_FALSE(out.Close());
    // The refused write must not change the recorded size, which still describes the three bytes
    // that were there.
    EXPECT_EQ(full.size, 3);

    Block small(std::vector<uint8_t>{1, 2, 3});
    // One step of 100 is far too little for 1000 bytes, so growth has to continue until the whole
    // write fits.
    CMemoryStream grow(&small.data, &small.size, 0x2, -1, 100);
    std::vector<uint8_t> data = SampleBytes(1000);
    grow.Write(data.data(), 1000);
    EXPECT_TRUE(grow.Close());
    // Writing goes on behind the bytes already in use, 3 + 1000, and moving the block must keep
    // those first three.
    ASSERT_EQ(small.size, 1003);
    std::vector<uint8_t> bytes = small.Bytes();
    EXPECT_EQ(bytes[2], 3);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + 3));
}

TEST(CMemoryStream, OpeningWithoutVariablesFails)
{
    int32_t size = 0;
    void* block = nullptr;
    // A constructor has no answer to give, so the failed opening shows only in the state.
    CMemoryStream a(nullptr, &size, 0x1);
    EXPECT_EQ(a.GetState(), kStreamError);
    CMemoryStream b(&block, nullptr, 0x2);
    EXPECT_EQ(b.GetState(), kStreamError);
    // A null block reads as empty whatever the size says.
    size = 99;
    CMemoryStream c(&block, &size, 0x1);
    uint8_t x = 0;
    c.ReadByte(x);
    EXPECT_EQ(c.GetState(), kStreamEnd);
}

TEST(CStream, LittleEndianFields)
{
    Block block;
    {
        CMemoryStream out(&block.data, &block.size, 0x2);
        out.WriteU8(0x11).WriteU16(0x2233).WriteU32(0x44556677u).WriteI32(-2);
        ASSERT_TRUE(out.Close());
    }
    // Fields go out with the lowest byte first and without padding: 0x2233 as 33 22, and -2, which
    // is 0xFFFFFFFE, as FE FF FF FF.
    EXPECT_EQ(block.Bytes(), (std::vector<uint8_t>{0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44, 0xFE, 0xFF, 0xFF, 0xFF}));
    CMemoryStream in(&block.data, &block.size, 0x1);
    uint8_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    int32_t d = 0;
    in.ReadU8(a).ReadU16(b).ReadU32(c).ReadI32(d);
    EXPECT_EQ(a, 0x11);
    EXPECT_EQ(b, 0x2233);
    EXPECT_EQ(c, 0x44556677u);
    EXPECT_EQ(d, -2);
    uint32_t untouched = 42;
    in.ReadU32(untouched);
    // A field that cannot be read leaves its variable alone, so a caller has to check the state
    // and not the value.
    EXPECT_EQ(untouched, 42u);
    EXPECT_EQ(in.GetState(), kStreamEnd);
}

struct StringReadCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t mode;
    int32_t state;
    const char* text;
};

// compressBound gives the worst case for the first size. compress2 then sets n to the bytes really
// used, and the second resize cuts the vector to that.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& raw)
{
    uLongf n = compressBound(raw.size());
    std::vector<uint8_t> out(n);
    compress2(out.data(), &n, raw.data(), raw.size(), 6);
    out.resize(n);
    return out;
}

TEST(ReadString, LengthsAreCheckedBeforeAnythingIsAllocated)
{
    // A string is a four-byte length and then its bytes. A plain stream knows that 3 bytes are
    // left and refuses a length of 4 before reading. A compressed one has no such bound, so
    // 0x01000001 is refused by a cap on the length itself.
    const StringReadCase cases[] = {
        {"plain", {3, 0, 0, 0, 'a', 'b', 'c'}, 0x1, kStreamOk, "abc"},
        {"empty", {0, 0, 0, 0}, 0x1, kStreamOk, ""},
        {"length beyond the data", {4, 0, 0, 0, 'a', 'b', 'c'}, 0x1, kStreamError, ""},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0x1, kStreamError, ""},
        {"length beyond the cap", {0x01, 0x00, 0x00, 0x01}, 0x6001, kStreamError, ""},
        {"no length", {3, 0}, 0x1, kStreamEnd, ""},
        // A compressed stream cannot tell what is left: a short read keeps the bytes that arrived.
        {"short compressed", Compressed({5, 0, 0, 0, 'x', 'y'}), 0x6001, kStreamEnd, "xy"},
    };
    for (const StringReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compressed rows of fewer than 8 bytes are still raw and get packed here. The row that
        // was packed in the table is longer than that, so it is not packed twice.
        std::vector<uint8_t> bytes = c.mode == 0x6001 && c.bytes.size() < 8 ? Compressed(c.bytes) : c.bytes;
        Block block(bytes);
        CMemoryStream in(&block.data, &block.size, c.mode);
        // The old text makes sure that an empty result in the failing rows comes from the reader
        // clearing the string.
        CString out("stale");
        ReadString(in, out);
        EXPECT_EQ(in.GetState(), c.state);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ReadString, RoundTripAndTheSlotWithoutBuffer)
{
    Block block;
    {
        CMemoryStream out(&block.data, &block.size, 0x2);
        WriteString(out, CString("Textures.wd"));
        WriteString(out, CString(CString::kNoBuffer));
        ASSERT_TRUE(out.Close());
    }
    // The name takes four bytes of length and 11 letters. The string without a buffer is written
    // like an empty one, as a zero length alone.
    EXPECT_EQ(block.size, 4 + 11 + 4);
    CMemoryStream in(&block.data, &block.size, 0x1);
    CString a, b("x");
    ReadString(in, a);
    ReadString(in, b);
    EXPECT_EQ(in.GetState(), kStreamOk);
    EXPECT_EQ(a, "Textures.wd");
    // The buffer is made for exactly the length that was read, with no room to grow.
    EXPECT_EQ(a.GetCapacity(), 11);
    EXPECT_EQ(b, "");
}

TEST(CStream, CheckReadCount)
{
    Block block(std::vector<uint8_t>(40, 0));
    CMemoryStream in(&block.data, &block.size, 0x1);
    // Ten items of 4 bytes fill the 40 bytes exactly, while the 11 tried below would need 44. The
    // last argument is the highest count accepted, whatever the data could hold.
    EXPECT_TRUE(in.CheckReadCount(10, 4, 100));
    EXPECT_TRUE(in.CheckReadCount(0, 4, 0));
    EXPECT_FALSE(in.CheckReadCount(11, 4, 100));
    EXPECT_EQ(in.GetState(), kStreamError);
    // The first stream is already in the error state and would prove nothing more. Here 5 single
    // bytes are available, so only the maximum of 4 can cause the refusal.
    CMemoryStream again(&block.data, &block.size, 0x1);
    EXPECT_FALSE(again.CheckReadCount(5, 1, 4));
    EXPECT_EQ(again.GetState(), kStreamError);
}

} // namespace
