#include "sound_test_support.h"

#include "fake_sound_scene.h"
#include "fixtures/fake_audio_device.h"
#include "foundation/console.h"
#include "foundation/platform_services.h"
#include "foundation/timing.h"
#include "platform/clock.h"
#include "platform/registry.h"

#include <chrono>
#include <cstdlib>

namespace sound_system_test {

struct SoundStartTest : SoundTest
{
    void SetUp() override
    {
        SoundTest::SetUp();
        InstallFakeAudioDevice();
        MountWave("special\\rain.wav", Ramp(64));
        MountWave("special\\wind.wav", Ramp(64));
        MountWave("special\\rain.wav", Ramp(64), 44100);
        MountWave("special\\wind.wav", Ramp(64), 44100);
        MountWave("test\\click.wav", Ramp(4000));
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        RemoveFakeAudioDevice();
    }
};

TEST_F(SoundStartTest, RatesAndDerivedSizes)
{
    struct Case
    {
        uint32_t rate;
        int32_t result;
        uint32_t lead, buffer, calcAhead;
    };
    for (Case c :
         {Case{48000, 0, 0, 0, 0}, Case{22050, 1, 8192, 262144, 16384}, Case{44100, 1, 16384, 524288, 32768}}) {
        SoundCalcAhead = 7; // a start sets it whatever it was
        EXPECT_EQ(StartSound(c.rate, kSoundMixAuto, 16, 16), c.result) << c.rate;
        EXPECT_EQ(SoundReady.load(), c.result);
        EXPECT_EQ(SoundOut.rate, c.result ? c.rate : 0u);
        EXPECT_EQ(SoundOut.leadDistance, c.lead);
        EXPECT_EQ(SoundOut.mixBufferSize, c.buffer);
        if (c.result) {
            EXPECT_EQ(SoundCalcAhead, c.calcAhead);
            EXPECT_NE(RainSample, nullptr);
            EXPECT_NE(WindSample, nullptr);
            ASSERT_NE(FakeAudio().lastBuffer.load(), nullptr);
            EXPECT_EQ(FakeAudio().lastBuffer.load()->Size(), c.buffer);
            EXPECT_TRUE(FakeAudio().lastBuffer.load()->IsPlaying());
        }
        StopSound();
        EXPECT_EQ(SoundReady.load(), 0);
        EXPECT_EQ(RainSample, nullptr);
    }
}

// The window system ends the process with exit() when the display goes away: the mixing thread must stop before
// the statics it works with are destroyed (the sanitizer build stops on the use of a destroyed semaphore).
TEST_F(SoundStartTest, EndingTheProgramWhileTheMixerRunsStopsItFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (StartSound(22050, kSoundMixAuto, 16, 16) != 1)
                std::_Exit(2);
            // Let the mixer run some passes, then end as the window system does.
            plat::SleepMs(50);
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(SoundStartTest, ModesAndChannelCounts)
{
    // The device mixes no voices itself: hardware-only fails, automatic falls back to software.
    EXPECT_EQ(StartSound(22050, kSoundMixHardware, 16, 16), 0);
    EXPECT_EQ(StartSound(22050, kSoundMixAuto, 16, 12), 1);
    EXPECT_EQ(SoundOut.voiceLimit, 12);
    EXPECT_EQ(SoundOut.hardwareMixing, 0);
    EXPECT_EQ(StartSound(22050, kSoundMixSoftware, 4, 40), 1);
    EXPECT_EQ(SoundOut.voiceLimit, 32);
}

TEST_F(SoundStartTest, DeviceFailuresGiveAFailedStartAndAQuickStop)
{
    struct Case
    {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"no device", [] { FakeAudio().failCreate = true; }},
        {"no caps", [] { FakeAudio().failCaps = true; }},
        {"no 16-bit stereo", [] { FakeAudio().caps.flags = plat::kAudioPrimaryMono | plat::kAudioPrimary16Bit; }},
        {"format refused", [] { FakeAudio().failFormat = true; }},
        {"no buffer for the mixing thread", [] { FakeAudio().failBuffer = true; }},
    };
    for (const Case& c : cases) {
        InstallFakeAudioDevice();
        c.spoil();
        EXPECT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 0) << c.what;
        EXPECT_EQ(SoundReady.load(), 0) << c.what;
        auto before = std::chrono::steady_clock::now();
        StopSound();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(RainSample, nullptr);
        EXPECT_EQ(PlayInterfaceSound(nullptr), 0);
    }
    StopSound(); // and once more without any start
}

TEST_F(SoundStartTest, EmulatedDriversFollowTheSetting)
{
    plat::RegKey key;
    ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\Sound", plat::RegAccess::All));
    ASSERT_TRUE(key.SetDword("EnumerateEmulatedDrivers", 0));
    FakeAudio().caps.flags |= plat::kAudioEmulated;
    EXPECT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 0);
    FakeAudio().caps.flags &= ~plat::kAudioEmulated;
    EXPECT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 1);
    StopSound();
    ASSERT_TRUE(key.DeleteValue("EnumerateEmulatedDrivers"));
    EXPECT_EQ(ReadSoundSetting("EnumerateEmulatedDrivers", 1), 1u);
    uint32_t written = 0;
    EXPECT_TRUE(key.QueryDword("EnumerateEmulatedDrivers", written)); // a missing value is written back
    EXPECT_EQ(written, 1u);
}

TEST_F(SoundStartTest, MixerTypeChoosesTheKernels)
{
    plat::RegKey key;
    ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\Sound", plat::RegAccess::All));
    struct Case
    {
        uint32_t mixerType;
        int form;
    };
    // 0 and 3 take the best form the processor has (no rounded form without that processor's extension); 9 is
    // not a choice and gets the plain kernels rather than none.
    int best = CpuInfo().Has3DNow ? kMixFormPackedRounded : CpuInfo().HasMMX ? kMixFormPacked : kMixFormPlain;
    int packed = CpuInfo().HasMMX ? kMixFormPacked : kMixFormPlain;
    for (Case c : {Case{0, best}, Case{1, kMixFormPlain}, Case{2, packed}, Case{3, best}, Case{9, kMixFormPlain}}) {
        ASSERT_TRUE(key.SetDword("MixerType", c.mixerType));
        SelectMixKernels(c.form == kMixFormPlain ? kMixFormPacked : kMixFormPlain);
        ASSERT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 1);
        EXPECT_EQ(MixKernelTable[3], GetMixKernel(c.form, 3)) << c.mixerType;
        StopSound();
    }
    key.DeleteValue("MixerType");
}

TEST_F(SoundStartTest, TheMixingThreadFillsTheBufferAheadOfTheCursor)
{
    ASSERT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 1);
    FakeAudioBuffer* buffer = FakeAudio().lastBuffer;
    ASSERT_NE(buffer, nullptr);
    // The first pass fills the distance ahead with silence; the click goes in where the next pass starts once
    // the device has moved on.
    for (int i = 0; i < 400 && VoiceTable.writePosition < 0; ++i)
        plat::SleepMs(5);
    uint32_t next = uint32_t(VoiceTable.writePosition);
    CSoundSample* click = CSoundSample::Get("test\\click.wav");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(PlayInterfaceSound(click), 1);
    buffer->SetCursors(0, 256);
    for (int i = 0; i < 400 && buffer->FrameAt(next + 4) == 0; ++i)
        plat::SleepMs(5);
    EXPECT_NE(buffer->FrameAt(next + 4), 0u);
    click->Release();
    StopSound();
}

TEST_F(SoundStartTest, ConsoleEntries)
{
    CConsole& console = TheConsole();
    console.Execute("Sound.CalcAhead 1000");
    EXPECT_EQ(SoundCalcAhead, 1000u);
    console.Execute("Sound.Talks 2"); // out of range: refused
    EXPECT_EQ(SoundTalks, 1);
    console.Execute("Sound.Track.Volume 200");
    EXPECT_EQ(SoundTrackVolume, 200);
    SoundTrackVolume = 102;
    // Without sound nothing is asked for; the music suite covers the requests.
    const std::string before = RequestedMusicTrack();
    console.Execute("Sound.Track.Play music\\one.mp3");
    EXPECT_EQ(RequestedMusicTrack(), before);
    console.Execute("Sound.Track.Stop");
    EXPECT_EQ(MusicRequest.stopImmediately, 1);
    MusicRequest = MusicRequestState{};

    // "Sound.test" plays a sample looped until the sound stops.
    MountWave("test\\long.wav", Ramp(200000, 0, 0));
    ASSERT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 1);
    console.Execute("Sound.test test\\long.wav");
    VoiceSemaphore().Wait();
    ASSERT_EQ(VoiceTable.count, 1);
    EXPECT_EQ(VoiceTable.voices[0].mode, 1);
    EXPECT_EQ(VoiceTable.voices[0].sample->loopStart, 110248u);
    VoiceSemaphore().Release();
    StopSound();
}

} // namespace
