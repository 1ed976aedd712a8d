/*
 * Checks the reading of 16-bit mono wave data and the sharing of loaded samples by name. The
 * reader tests build or encode a file in memory, pass it through a stream and compare the result
 * code and the WaveData filled in. The sample test works on mounted files and the sample registry
 * instead, so there the output rate set beforehand and the balance of references matter.
 */
#include "sound_test_support.h"

#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"

#include <cstring>

namespace wave_file_test {

// The stream gets the addresses of the local block pointer and size, so it must not outlive this
// call.
WaveReadResult ReadBytes(std::vector<uint8_t> bytes, WaveData& out, uint32_t rate = 22050)
{
    void* block = bytes.data();
    int32_t size = int32_t(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    return ReadWaveFile(stream, rate, out);
}

// A file with one extra chunk before the data, and the fields the cases change.
struct WaveBuilder
{
    uint32_t fmtSize = 16;
    uint16_t tag = 1, channels = 1, align = 2, bits = 16;
    uint32_t rate = 22050;
    uint32_t dataBytes = 8;
    uint32_t claimedData = 0; // 0: the real size
    bool extraChunk = true;

    // Nothing is checked here, so a changed field can contradict the rest: fmtSize 18 alters only
    // the size word, while 16 bytes of format still follow. With the defaults the file comes to 12
    // + 24 + 13 + 16 = 65 bytes.
    std::vector<uint8_t> Build() const
    {
        CByteWriter w;
        w.WriteBytes("RIFF", 4);
        w.WriteU32(0);
        w.WriteBytes("WAVE", 4);
        w.WriteBytes("fmt ", 4);
        w.WriteU32(fmtSize);
        w.WriteU16(tag);
        w.WriteU16(channels);
        w.WriteU32(rate);
        w.WriteU32(rate * align);
        w.WriteU16(align);
        w.WriteU16(bits);
        if (extraChunk) {
            w.WriteBytes("LIST", 4);
            // The odd length gets no pad byte, so the data chunk starts right after the fifth
            // byte.
            w.WriteU32(5);
            w.WriteBytes("abcde", 5);
        }
        w.WriteBytes("data", 4);
        w.WriteU32(claimedData ? claimedData : dataBytes);
        for (uint32_t i = 0; i < dataBytes; ++i)
            w.WriteU8(uint8_t(i + 1));
        return w.bytes();
    }
};

TEST(WaveFile, ReaderTable)
{
    struct Case
    {
        const char* what;
        WaveBuilder file;
        WaveReadResult expected;
        bool formatRead;
    };
    auto with = [](auto change) {
        WaveBuilder b;
        change(b);
        return b;
    };
    // The claim beyond the limit also exceeds the 8 bytes present, so TooLarge instead of NoData
    // shows that the limit counts first. formatRead is true even where the format, once read, is
    // refused.
    const Case cases[] = {
        {"mono 16-bit at the rate, extra chunk skipped", WaveBuilder{}, WaveReadResult::Ok, true},
        {"stereo", with([](WaveBuilder& b) { b.channels = 2, b.align = 4; }), WaveReadResult::WrongFormat, true},
        {"8-bit", with([](WaveBuilder& b) { b.bits = 8, b.align = 1; }), WaveReadResult::WrongFormat, true},
        {"another rate", with([](WaveBuilder& b) { b.rate = 44100; }), WaveReadResult::WrongFormat, true},
        {"not PCM", with([](WaveBuilder& b) { b.tag = 3; }), WaveReadResult::WrongFormat, true},
        {"format chunk of 18 bytes", with([](WaveBuilder& b) { b.fmtSize = 18; }), WaveReadResult::BadHeader, false},
        {"data claims more than the file has", with([](WaveBuilder& b) { b.claimedData = 4000; }),
         WaveReadResult::NoData, true},
        {"data beyond the limit", with([](WaveBuilder& b) { b.claimedData = kMaxWaveDataBytes + 2; }),
         WaveReadResult::TooLarge, true},
    };
    for (const Case& c : cases) {
        WaveData wave;
        EXPECT_EQ(ReadBytes(c.file.Build(), wave), c.expected) << c.what;
        EXPECT_EQ(wave.formatRead, c.formatRead) << c.what;
    }
}

TEST(WaveFile, TruncatedFilesFailAtEveryLength)
{
    std::vector<uint8_t> whole = WaveBuilder{}.Build();
    // The whole file is left out. From 57 bytes on, the headers are complete and only the data is
    // short.
    for (size_t n = 0; n < whole.size(); ++n) {
        WaveData wave;
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(n));
        EXPECT_NE(ReadBytes(part, wave), WaveReadResult::Ok) << n << " bytes";
    }
}

TEST(WaveFile, ThirteenDataBytesBecomeSixteenWithZeros)
{
    WaveBuilder b;
    b.dataBytes = 13;
    WaveData wave;
    ASSERT_EQ(ReadBytes(b.Build(), wave), WaveReadResult::Ok);
    ASSERT_EQ(wave.samples.size(), 8u); // 16 bytes, 8 frames
    uint8_t bytes[16];
    std::memcpy(bytes, wave.samples.data(), 16);
    // Byte 12 holds 13, the last value written; the padding starts at byte 13, which completes the
    // seventh sample.
    EXPECT_EQ(bytes[12], 13);
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[15], 0);
}

TEST(WaveFile, EncodeReadsBack)
{
    // 24 samples are 48 bytes, a length that gets no padding, so the vectors can be compared
    // whole.
    std::vector<int16_t> samples = Ramp(24, -300, 25);
    WaveData wave;
    ASSERT_EQ(ReadBytes(EncodeWaveFile(samples, 44100), wave, 44100), WaveReadResult::Ok);
    EXPECT_EQ(wave.samples, samples);
    EXPECT_EQ(ReadBytes(EncodeWaveFile(samples, 44100), wave, 22050), WaveReadResult::WrongFormat);
}

using SoundSampleTest = SoundTest;

TEST_F(SoundSampleTest, SharedByNameIgnoringCaseAndLoadedFromTheRateFolder)
{
    MountWave("test\\Shared.wav", Ramp(20));
    CSoundSample* a = CSoundSample::Get("test\\shared.wav");
    ASSERT_NE(a, nullptr);
    CSoundSample* b = CSoundSample::Get("TEST\\SHARED.WAV");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(a->length, 20u);
    EXPECT_EQ(a->size, 40u);
    b->Release();
    EXPECT_EQ(a->Release(), 0);

    // At 44100 Hz the same name comes from the other folder, where a 22050 Hz file does not load.
    MountWave("test\\rate.wav", Ramp(8), 22050);
    ASSERT_TRUE(ConfigureSoundOutput(44100, 16));
    EXPECT_EQ(CSoundSample::Get("test\\rate.wav"), nullptr);
    MountWave("test\\rate44.wav", Ramp(8), 44100);
    CSoundSample* c = CSoundSample::Get("test\\rate44.wav");
    ASSERT_NE(c, nullptr);
    c->Release();
}

} // namespace
