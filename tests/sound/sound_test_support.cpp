#include "sound_test_support.h"

#include "fixtures/mounted_file.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Before anything opens the settings: this process's own settings folder.
const bool homeSet = [] {
    auto home = std::filesystem::temp_directory_path() / ("vantrel_sound_" + std::to_string(::getpid()));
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

std::vector<int16_t> Ramp(size_t frames, int16_t start, int16_t step)
{
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(start + int(i) * step);
    return samples;
}

void SoundTest::SetUp()
{
    ASSERT_TRUE(homeSet);
    SelectMixKernels(kMixFormPlain);
    ASSERT_TRUE(ConfigureSoundOutput(22050, kSoundVoiceSlots));
    CurrentMusicVolume = 51;
    SeedSoundRandom(1);
}

void SoundTest::TearDown()
{
    StopSound();
    EXPECT_EQ(VoiceTable.count, 0);
}
