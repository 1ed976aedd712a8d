// The sound system on the real output device: SDL's dummy audio driver takes the frames at real-time pace
// without a sound card.
#include "sound_test_support.h"

#include "fake_sound_scene.h"
#include "platform/clock.h"

#include <cstdlib>

namespace sdl_output_test {

// Mounts rain, wind and click before any start, because StartSound loads the rain and wind samples
// itself.
struct SdlOutputTest : SoundTest
{
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SoundTest::SetUp();
        MountWave("special\\rain.wav", Ramp(22050, -2000, 1));
        MountWave("special\\wind.wav", Ramp(22050, 2000, -1));
        MountWave("Interface\\ButtonSEL.wav", Ramp(2000, 0, 7));
    }
};

TEST_F(SdlOutputTest, ClickRainAndWindPlay)
{
    ASSERT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 1);
    ASSERT_NE(RainSample, nullptr);
    ASSERT_NE(WindSample, nullptr);
    FakeSoundScene scene;
    scene.raining = true;
    for (auto& row : scene.rain)
        for (auto& sector : row)
            sector = 128;
    scene.wind = 10;
    SetSoundScene(&scene);
    CSoundSample* click = CSoundSample::Get("Interface\\ButtonSEL.wav");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(PlayInterfaceSound(click), 1);

    int64_t firstPosition = -1;
    bool moved = false;
    int ambient = 0;
    // Gives the device up to 100 ticks of 20 ms, about two seconds, to take frames. UpdateSound
    // asks for rain and wind at each tick, and the voices are counted under the semaphore because
    // the mixing thread works on the same table.
    for (int tick = 0; tick < 100 && !moved; ++tick) {
        UpdateSound();
        VoiceSemaphore().Wait();
        ambient = 0;
        for (int i = 0; i < VoiceTable.count; ++i)
            if (VoiceTable.voices[i].owner == kRainOwner || VoiceTable.voices[i].owner == kWindOwner)
                ++ambient;
        // The write position is negative until the mixer's first pass, so the starting point is
        // taken again until it is a real one.
        if (firstPosition < 0)
            firstPosition = VoiceTable.writePosition;
        else if (VoiceTable.writePosition != firstPosition)
            moved = true; // the device took frames and the mixer followed
        VoiceSemaphore().Release();
        plat::SleepMs(20);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(ambient, 2);
    // The scene lives on this function's stack, so it is detached before it goes away.
    SetSoundScene(nullptr);
    StopSound();
    click->Release();
}

} // namespace
