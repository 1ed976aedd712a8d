// Shared set-up of the sound suites: settings in a folder of this process, wave files and packs mounted under
// their virtual names, and a clean sound system around each test.
#pragma once
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Mounts "<Wave22KH or Wave44KH>\<name>" holding a mono 16-bit file of the samples at the rate.
void MountWave(const std::string& name, const std::vector<int16_t>& samples, uint32_t rate = 22050);
// Mounts "sounds\<name>.wpk".
void MountPack(const std::string& name, const std::vector<WavePackEntry> (&groups)[3]);
// Mounts "<name>" holding the stereo frames encoded as MPEG audio at the rate; its disk path comes back.
std::string MountMusic(const std::string& name, const std::vector<int16_t>& stereo, int32_t rate);
// Stereo frames of a tone: left and right at their own pitch and level.
std::vector<int16_t> StereoTone(int32_t rate, double seconds, double leftHz = 440, double rightHz = 660);
std::vector<int16_t> Ramp(size_t frames, int16_t start = 100, int16_t step = 3);

// Configures the output at 22050 Hz with 32 voices and no thread, and clears everything afterwards.
class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
