#include "sound_test_support.h"

#include "fake_sound_scene.h"
#include "fixtures/fake_audio_device.h"

namespace voice_test {

// A sample made in memory: mono by default, or the stereo music voice.
class MemorySample final : public CSoundSample
{
public:
    static MemorySample* Make(std::vector<int16_t> samples, bool isStereo = false)
    {
        auto* s = new MemorySample();
        s->stereo = isStereo;
        s->data = std::move(samples);
        s->size = uint32_t(s->data.size() * 2);
        s->length = isStereo ? s->size / 4 : s->size / 2;
        s->loaded = 1;
        return s;
    }
    bool Load() override
    {
        loaded = 1;
        return true;
    }
};

struct VoiceTest : SoundTest
{
    std::vector<CSoundSample*> samples;
    MemorySample* Mono(size_t frames, int16_t value = 1000)
    {
        auto* s = MemorySample::Make(std::vector<int16_t>(frames, value));
        samples.push_back(s);
        return s;
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        for (CSoundSample* s : samples)
            EXPECT_EQ(s->Release(), 0);
    }
    // As after a pass: the voices have been mixed, so the frames the device takes count against them.
    static void MarkMixed()
    {
        for (int32_t i = 0; i < VoiceTable.count; ++i)
            VoiceTable.voices[i].mixed = 1;
    }
    static int16_t Left(uint32_t frame) { return int16_t(frame & 0xFFFF); }
    static int16_t Right(uint32_t frame) { return int16_t(frame >> 16); }
};

TEST_F(VoiceTest, AFullTableGivesTheLastClearlyQuieterMonoSlotAndNeverTheMusic)
{
    MemorySample* quiet = Mono(64);
    MemorySample* music = MemorySample::Make(std::vector<int16_t>(128, 0), true);
    samples.push_back(music);
    ASSERT_EQ(PlayVoice(0, music, 0, 0, 1), 1);
    for (int i = 1; i < kSoundVoiceSlots; ++i)
        ASSERT_EQ(PlayVoice(0, quiet, 10, 10, 0), 1);
    ASSERT_EQ(VoiceTable.count, 32);
    MemorySample* loud = Mono(64);

    struct Case
    {
        int32_t left, right;
        int32_t result;
    };
    // Only 5 louder on one side is not enough; the music at 0, 0 is never taken.
    for (Case c : {Case{15, 40, 0}, Case{40, 15, 0}, Case{16, 16, 1}}) {
        EXPECT_EQ(PlayVoice(0, loud, c.left, c.right, 0), c.result) << c.left << "," << c.right;
    }
    EXPECT_EQ(VoiceTable.count, 32);
    EXPECT_EQ(VoiceTable.voices[31].sample, loud);
    EXPECT_EQ(VoiceTable.voices[0].sample, music);
    EXPECT_EQ(quiet->playCount, 30);
    EXPECT_EQ(PlayVoice(0, nullptr, 100, 100, 0), 0);
}

TEST_F(VoiceTest, TheVoiceLimitOfTheSettingsIsKeptToTheTable)
{
    ASSERT_TRUE(ConfigureSoundOutput(22050, 40));
    EXPECT_EQ(SoundOut.voiceLimit, 32);
    ASSERT_TRUE(ConfigureSoundOutput(22050, 2));
    MemorySample* s = Mono(16);
    EXPECT_EQ(PlayVoice(0, s, 1, 1, 0), 1);
    EXPECT_EQ(PlayVoice(0, s, 1, 1, 0), 1);
    EXPECT_EQ(PlayVoice(0, s, 1, 1, 0), 0);
    EXPECT_EQ(VoiceTable.count, 2);
}

TEST_F(VoiceTest, ALoopingVoiceLivesWhileRenewedAndEndsAfterItsRoundOtherwise)
{
    // The wind is renewed by every update while it blows.
    FakeSoundScene scene;
    SetSoundScene(&scene);
    SoundReady = 1;
    MemorySample* wind = Mono(16);
    wind->AddRef();
    WindSample = wind;
    scene.wind = 15;
    for (int update = 0; update < 3; ++update) {
        UpdateSound();
        ASSERT_EQ(VoiceTable.count, 1) << update;
        EXPECT_EQ(VoiceTable.voices[0].renewed, 1);
        RetireVoices(1000);
        ASSERT_EQ(VoiceTable.count, 1) << update;
    }
    EXPECT_EQ(VoiceTable.voices[0].leftVolume, AmbientSoundVolume / 2);
    // An update without renewal: the voice plays on until it reaches its end, then goes.
    scene.wind = 0;
    UpdateSound();
    EXPECT_EQ(VoiceTable.voices[0].renewed, 0);
    MarkMixed();
    RetireVoices(4);
    EXPECT_EQ(VoiceTable.count, 1);
    RetireVoices(16);
    EXPECT_EQ(VoiceTable.count, 0);
    EXPECT_EQ(wind->playCount, 0);
    SetSoundScene(nullptr);
    SoundReady = 0;
}

TEST_F(VoiceTest, VoicesWithoutOwnerCountAsRenewed)
{
    SoundReady = 1;
    PlayVoice(0, Mono(16), 10, 10, 1);
    UpdateSound();
    RetireVoices(1000);
    EXPECT_EQ(VoiceTable.count, 1);
    SoundReady = 0;
}

TEST_F(VoiceTest, RetiringMovesTheLastVoiceIntoTheGap)
{
    MemorySample* shortOne = Mono(8);
    MemorySample* longOne = Mono(800);
    MemorySample* middle = Mono(80);
    PlayVoice(0, longOne, 10, 10, 0);
    PlayVoice(0, shortOne, 10, 10, 0);
    PlayVoice(0, middle, 10, 10, 0);
    MarkMixed();
    RetireVoices(8);
    ASSERT_EQ(VoiceTable.count, 2);
    EXPECT_EQ(VoiceTable.voices[0].sample, longOne);
    EXPECT_EQ(VoiceTable.voices[1].sample, middle);
    EXPECT_EQ(VoiceTable.voices[2].sample, nullptr);
}

TEST_F(VoiceTest, MixGainTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> volumes;
        int32_t music;
        int32_t leftMix0, rightMix0;
    };
    const Case cases[] = {
        {"127 within the sums", {{127, 127}}, 51, 16192, 16192},
        {"negative volumes count by their size", {{127, -100}}, 51, 16192, 12750},
        // Sums 400: the music's 51 comes off although no music plays: (32767 - 6553) / 349 = 75.
        {"loud mix scaled down", {{200, 200}, {200, 200}}, 51, 7500, 7500},
        {"music louder than the sums", {{200, 0}, {200, 0}}, 255, 0, 0},
    };
    for (const Case& c : cases) {
        ClearVoices();
        CurrentMusicVolume = c.music;
        MemorySample* s = Mono(16);
        for (auto [l, r] : c.volumes)
            PlayVoice(0, s, l, r, 0);
        ComputeMixGain();
        EXPECT_EQ(VoiceTable.voices[0].leftMix, c.leftMix0) << c.what;
        EXPECT_EQ(VoiceTable.voices[0].rightMix, c.rightMix0) << c.what;
    }
    ClearVoices();
    CurrentMusicVolume = 102;
    MemorySample* music = MemorySample::Make(std::vector<int16_t>(16, 0), true);
    samples.push_back(music);
    PlayVoice(0, music, 0, 0, 1);
    ComputeMixGain();
    EXPECT_EQ(VoiceTable.voices[0].leftMix, 102 * 32767 / 255);
}

TEST_F(VoiceTest, RegionGoldenVoicesEndWhereTheyEndAndSilenceFollows)
{
    PlayVoice(0, Mono(8, 1000), 127, 127, 0);
    PlayVoice(0, Mono(4, 2000), 127, 0, 0);
    ComputeMixGain();
    std::vector<uint32_t> out(16, 0xFFFFFFFF);
    MixRegion(out.data(), 16);
    for (int i = 0; i < 16; ++i) {
        int16_t left = i < 4 ? 741 : i < 8 ? 247 : 0; // (1000 + 2000) x 16192 >> 16, then 1000 alone
        int16_t right = i < 8 ? 247 : 0;
        EXPECT_EQ(Left(out[i]), left) << i;
        EXPECT_EQ(Right(out[i]), right) << i;
    }
    EXPECT_EQ(VoiceTable.voices[0].position, 8u);
    EXPECT_EQ(VoiceTable.voices[1].position, 4u);
}

TEST_F(VoiceTest, RegionGoldenALoopingVoiceWrapsWithinItsData)
{
    // Samples 0..7 looping from frame 4, ending 2 frames before the end: 0 1 2 3 4 5 | 4 5 | 4 5 ...
    MemorySample* s = MemorySample::Make({0, 100, 200, 300, 400, 500, 600, 700});
    samples.push_back(s);
    s->loopStart = 4;
    s->loopCut = 2;
    PlayVoice(0, s, 127, 127, 1);
    ComputeMixGain();
    std::vector<uint32_t> out(12);
    MixRegion(out.data(), 12);
    const int16_t expected[12] = {0, 24, 49, 74, 98, 123, 98, 123, 98, 123, 98, 123};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Left(out[i]), expected[i]) << i;
    // Loop points beyond the data keep the voice inside it: it plays nothing and ends.
    ClearVoices();
    s->loopStart = 110248;
    s->loopCut = 110248;
    PlayVoice(0, s, 127, 127, 1);
    ComputeMixGain();
    MixRegion(out.data(), 12);
    for (uint32_t frame : out)
        EXPECT_EQ(frame, 0u);
    EXPECT_LE(VoiceTable.voices[0].position, s->length);
}

TEST_F(VoiceTest, RegionGoldenMusicIsTheBase)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(int16_t(1000 * i));
        frames.push_back(int16_t(-1000 * i));
    }
    MemorySample* music = MemorySample::Make(frames, true);
    samples.push_back(music);
    CurrentMusicVolume = 255;
    PlayVoice(0, music, 0, 0, 1);
    ComputeMixGain();
    std::vector<uint32_t> out(8);
    MixRegion(out.data(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Left(out[i]), int16_t((1000 * i * 32767) >> 15)) << i;
        EXPECT_EQ(Right(out[i]), int16_t((-1000 * i * 32767) >> 15)) << i;
    }
}

TEST_F(VoiceTest, PassesWorkAheadOfTheWriteCursor)
{
    FakeAudioBuffer buffer(SoundOut.mixBufferSize);
    PlayVoice(0, Mono(65536, 1000), 127, 127, 0);
    buffer.SetCursors(0, 1000);
    MixPass(buffer);
    // The first pass writes "Sound.CalcAhead" bytes from the lead distance beyond the cursor.
    uint32_t start = (1000 + SoundOut.leadDistance + 15) & ~15u;
    EXPECT_EQ(VoiceTable.writePosition, int64_t(start + SoundCalcAhead));
    EXPECT_EQ(buffer.FrameAt(start - 4), 0u);
    EXPECT_EQ(Left(buffer.FrameAt(start)), 247);
    EXPECT_EQ(Left(buffer.FrameAt(start + SoundCalcAhead - 4)), 247);
    EXPECT_EQ(buffer.FrameAt(start + SoundCalcAhead), 0u);

    // The cursor moved 4000 bytes: the pass follows it, rounded to 16.
    buffer.SetCursors(3000, 5000);
    MixPass(buffer);
    EXPECT_EQ(VoiceTable.writePosition, int64_t((5000 + SoundOut.leadDistance + SoundCalcAhead + 15) & ~15u));

    // A failed lock leaves the write position where it was.
    int64_t before = VoiceTable.writePosition;
    buffer.failLock = true;
    buffer.SetCursors(7000, 9000);
    MixPass(buffer);
    EXPECT_EQ(VoiceTable.writePosition, before);
    buffer.failLock = false;

    // Near the end of the buffer the pass wraps into a second region.
    uint32_t size = buffer.Size();
    buffer.SetCursors(size - 20000, size - 16384);
    MixPass(buffer);
    EXPECT_EQ(VoiceTable.writePosition, int64_t((size - 16384 + SoundOut.leadDistance + SoundCalcAhead) % size));
    EXPECT_EQ(Left(buffer.FrameAt(0)), 247);
}

// A device that takes its frames in chunks (SDL takes 1024 frames at once) moves its cursor further between two
// passes than a click lasts: the click started in between must still be mixed, and end only after that.
TEST_F(VoiceTest, ASoundShorterThanTheDevicesChunkIsMixedBeforeItEnds)
{
    constexpr uint32_t kChunk = 1024 * 4;
    FakeAudioBuffer buffer(SoundOut.mixBufferSize);
    buffer.SetCursors(0, kChunk);
    MixPass(buffer);
    const uint32_t from = uint32_t(VoiceTable.writePosition);
    ASSERT_EQ(PlayVoice(0, Mono(552, 1000), 127, 127, 0), 1);
    buffer.SetCursors(kChunk, 2 * kChunk);
    MixPass(buffer);
    EXPECT_EQ(Left(buffer.FrameAt(from)), 247);
    EXPECT_EQ(Left(buffer.FrameAt(from + 551 * 4)), 247);
    EXPECT_EQ(buffer.FrameAt(from + 552 * 4), 0u);
    ASSERT_EQ(VoiceTable.count, 1) << "mixed to its end, it lasts until the device has taken more frames";
    buffer.SetCursors(2 * kChunk, 3 * kChunk);
    MixPass(buffer);
    EXPECT_EQ(VoiceTable.count, 0);
}

TEST_F(VoiceTest, UnloadedSamplesFreeTheirDataWithTheLastVoice)
{
    MountWave("voice\\free.wav", Ramp(8));
    CSoundSample* s = CSoundSample::Get("voice\\free.wav");
    ASSERT_NE(s, nullptr);
    s->EndPlay(); // a sample nobody plays gives its data back
    EXPECT_EQ(s->loaded, 0);
    EXPECT_TRUE(s->data.empty());
    ASSERT_EQ(PlayVoice(0, s, 10, 10, 0), 1); // the play reads the file again
    EXPECT_EQ(s->length, 8u);
    EXPECT_EQ(s->playCount, 1);
    MarkMixed();
    RetireVoices(8);
    EXPECT_EQ(s->loaded, 0);
    EXPECT_EQ(s->Release(), 0);
}

} // namespace voice_test
