/*
 * Makes the sound suites' test data in memory and sets the sound system to a known state around
 * each test. Waves, packs and music are encoded to bytes and mounted under virtual names, so the
 * code under test opens them like game data. The settings folder is chosen before main, and SetUp
 * checks that this has happened.
 */
#include "sound_test_support.h"

#include "fixtures/mounted_file.h"
#include "fixtures/scratch_folder.h"
#include "foundation/file_system.h"
#include "platform/file.h"
#include "platform/media.h"

#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Before anything opens the settings: this process's own settings folder (a static made before main: the scratch
// folder is asked for here, not left to main).
const bool homeSet = [] {
    auto home = std::filesystem::path(TestScratchFolder()) / ("sound_home_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("VANTREL_HOME", home.c_str(), 1);
    return true;
}();

} // namespace

void MountWave(const std::string& name, const std::vector<int16_t>& samples, uint32_t rate)
{
    std::string folder = rate == 44100 ? "Wave44KH\\" : "Wave22KH\\";
    MountTestFile(folder + name, EncodeWaveFile(samples, rate));
}

void MountPack(const std::string& name, const std::vector<WavePackEntry> (&groups)[3])
{
    MountTestFile("sounds\\" + name + ".wpk", EncodeWavePackFile(groups));
}

std::string MountMusic(const std::string& name, const std::vector<int16_t>& stereo, int32_t rate)
{
    // EncodeSound writes to a disk file, so the bytes go through a temporary one, named by process
    // so that parallel runs do not collide, and removed once read.
    const std::string encoded = testing::TempDir() + "vantrel_music_" + std::to_string(::getpid()) + ".mp2";
    EXPECT_TRUE(plat::media::EncodeSound(encoded, stereo, rate));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::ReadWholeFile(encoded, bytes));
    plat::DeleteFile(encoded);
    MountTestFile(name, bytes);
    std::string path;
    EXPECT_TRUE(plat::MapPath(CFileSystem::Global().GetRealPath(name), path));
    return path;
}

std::vector<int16_t> StereoTone(int32_t rate, double seconds, double leftHz, double rightHz)
{
    std::vector<int16_t> stereo;
    const int frames = int(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        stereo.push_back(int16_t(9000 * std::sin(2 * M_PI * leftHz * i / rate)));
        stereo.push_back(int16_t(5000 * std::sin(2 * M_PI * rightHz * i / rate)));
    }
    return stereo;
}

std::vector<int16_t> Ramp(size_t frames, int16_t start, int16_t step)
{
    std::vector<int16_t> samples(frames);
    // The sum is made in int and then cut to 16 bits: the defaults with 4000 frames end at 100 +
    // 3999 * 3 = 12097.
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(start + int(i) * step);
    return samples;
}

void SoundTest::SetUp()
{
    ASSERT_TRUE(homeSet);
    // Fixed kernels and a fixed seed give the same results whatever the processor or the test
    // before.
    SelectMixKernels(kMixFormPlain);
    ASSERT_TRUE(ConfigureSoundOutput(22050, kSoundVoiceSlots));
    CurrentMusicVolume = 51;
    SeedSoundRandom(1);
}

void SoundTest::TearDown()
{
    // Runs after tests that never started the sound as well.
    StopSound();
    EXPECT_EQ(VoiceTable.count, 0);
}
