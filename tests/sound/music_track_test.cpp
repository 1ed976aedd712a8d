// The music player: a generated track decoded into chunks, the requests, the fade and the loop, first with
// passes driven by hand over a buffer whose cursors the test moves, then on SDL's dummy output device.
#include "sound_test_support.h"

#include "fixtures/fake_audio_device.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/media.h"

#include <cstdlib>

namespace music_track_test {

// Plays music without the mixing thread: a test asks for a track and then calls Pass, which moves
// the cursors, schedules the music and mixes. The request and the settings are globals, so they
// get known values before each test and are cleared after it.
struct MusicTest : SoundTest
{
    void SetUp() override
    {
        SoundTest::SetUp();
        // Only the last test starts the sound system, so readiness is set by hand here; while it
        // is 0 a music request is answered with 0.
        SoundReady = 1;
        SoundTrackVolume = 102;
        SoundTrackLoop = 0;
        MusicRequest = MusicRequestState{};
    }
    void TearDown() override
    {
        // Voices and request are cleared under one hold of the semaphore, so a mixing pass cannot
        // come between the two and take up a pending track.
        VoiceSemaphore().Wait();
        ClearVoices();
        MusicRequest = MusicRequestState{};
        VoiceSemaphore().Release();
        SoundTrackLoop = 0;
        SoundReady = 0;
        SoundTest::TearDown();
    }

    // One mixing pass after the device played 5 ms more.
    void Pass()
    {
        // 440 bytes are 110 frames of four bytes, and 110 / 22050 s is about 5 ms. The write
        // cursor stays the lead distance ahead of the play cursor, and both wrap at the end of the
        // buffer.
        play = (play + 440) % buffer.Size();
        buffer.SetCursors(play, (play + SoundOut.leadDistance) % buffer.Size());
        VoiceSemaphore().Wait();
        // Scheduling comes first, so that a track taken up here is already in the voice table when
        // the same pass mixes.
        ScheduleMusic();
        MixPass(buffer);
        VoiceSemaphore().Release();
    }
    // Knows the music by its stereo sample, as MountWave makes mono ones. The voice can go or
    // change with a pass, so callers ask again instead of keeping the pointer.
    SoundVoice* Music()
    {
        for (int32_t i = 0; i < VoiceTable.count; ++i)
            if (VoiceTable.voices[i].sample && VoiceTable.voices[i].sample->stereo)
                return &VoiceTable.voices[i];
        return nullptr;
    }
    std::string MusicName()
    {
        SoundVoice* voice = Music();
        return voice ? voice->sample->Name().c_str() : "";
    }
    // Passes until the music voice's track is the one at `path` (or none when empty); false when it never is.
    bool PassUntilPlaying(const std::string& path, int limit = 3000)
    {
        // The check precedes the pass, so a track that already plays costs none. 3000 passes are
        // about 15 seconds of sound.
        for (int i = 0; i < limit; ++i) {
            if (MusicName() == path)
                return true;
            Pass();
        }
        return MusicName() == path;
    }

    FakeAudioBuffer buffer{262144}; // the mixing buffer at 22050 Hz
    uint32_t play = 0;
};

// Decodes the file without CMusicTrack, as the reference its chunks are compared with. ReadSound
// counts frames of two samples, so 2 * got samples are kept. A file that does not open gives an
// empty vector.
std::vector<int16_t> DecodeAll(const std::string& path, int32_t rate)
{
    auto reader = plat::media::MediaReader::Open(path, plat::media::OpenOptions{false, true, rate});
    std::vector<int16_t> all;
    if (!reader)
        return all;
    int16_t chunk[2 * 1024];
    int32_t got;
    while ((got = reader->ReadSound(chunk, 1024)) > 0)
        all.insert(all.end(), chunk, chunk + 2 * got);
    return all;
}

TEST_F(MusicTest, ChunksAreStereoAtTheOutputRateAndEndWithTheFile)
{
    // The output size is 32768 bytes scaled to 22050 Hz: 32768 * 22050 / 44100 = 16384, and 32768
    // * 22050 / 16000 = 45158. At four bytes a frame these are 4096 and 11289 frames; a converted
    // chunk is rounded up to a multiple of four, so 11289 becomes 11292.
    struct Case
    {
        int32_t fileRate;
        int32_t converting;
        uint32_t outputSize;
        uint32_t chunkFrames;
    } cases[] = {{44100, 1, 16384, 4096}, {22050, 0, 32768, 8192}, {16000, 1, 45158, 11292}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileRate);
        const std::string path =
            MountMusic("Music\\chunks" + std::to_string(c.fileRate) + ".mp2", StereoTone(c.fileRate, 1.3), c.fileRate);
        const std::vector<int16_t> whole = DecodeAll(path, 22050);
        // More than a second of sound is needed for the comparison to cross a chunk border, the
        // largest chunk being 11292 frames.
        ASSERT_GT(whole.size(), 2u * 22050);

        CMusicTrack* track = CMusicTrack::Create(path);
        EXPECT_EQ(track->stereo, 1);
        EXPECT_FALSE(track->IsOpen());
        ASSERT_TRUE(track->Load());
        EXPECT_FALSE(track->Load()) << "an open track is not opened again";
        EXPECT_EQ(track->Converting(), c.converting);
        EXPECT_EQ(track->OutputSize(), c.outputSize);
        EXPECT_EQ(track->length, c.chunkFrames);

        std::vector<int16_t> joined;
        uint32_t position = 0;
        int chunks = 0;
        // Load has already decoded the first chunk, so the data is taken before Loop fetches the
        // next one.
        do {
            ++chunks;
            EXPECT_EQ(track->length % (c.converting ? 4 : 1), 0u);
            auto* frames = static_cast<const int16_t*>(track->GetData(0));
            joined.insert(joined.end(), frames, frames + 2 * track->length);
            // GetData takes a frame number: frame 3 starts 3 * 2 = 6 samples in.
            ASSERT_EQ(static_cast<const int16_t*>(track->GetData(3)), frames + 6);
        } while (track->Loop(position));
        EXPECT_EQ(position, 0u);
        EXPECT_EQ(track->length, 0u) << "the last chunk does not play twice";
        EXPECT_FALSE(track->IsOpen());
        EXPECT_FALSE(track->Loop(position));
        EXPECT_GE(chunks, 2);
        // The chunks are the file's sound in order; only the last may carry up to three frames of padding.
        ASSERT_GE(joined.size(), whole.size());
        EXPECT_LE(joined.size(), whole.size() + 6);
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), joined.begin()));
        EXPECT_EQ(track->Release(), 0);
    }
}

TEST_F(MusicTest, DamagedFilesDoNotPlay)
{
    // The text file mounts and maps to a disk path like a real track, so Load fails on its
    // content; the path of the second track fails because there is no file.
    MountTestFile("Music\\text.mp2", std::vector<uint8_t>(5000, 'x'));
    std::string path;
    ASSERT_TRUE(plat::MapPath(CFileSystem::Global().GetRealPath("Music\\text.mp2"), path));
    CMusicTrack* track = CMusicTrack::Create(path);
    EXPECT_FALSE(track->Load());
    EXPECT_EQ(track->loaded, 0);
    EXPECT_EQ(PlayVoice(0, track, 64, 64, 1), 0);
    track->Release();
    CMusicTrack* missing = CMusicTrack::Create("/no/such/track.mp2");
    EXPECT_FALSE(missing->Load());
    missing->Release();
}

TEST_F(MusicTest, PlayRequestsAnswerAsTheSettingsAndFilesSay)
{
    const std::string path = MountMusic("Music\\request.mp2", StereoTone(22050, 0.3), 22050);
    struct Case
    {
        std::string name;
        int32_t ready, volume, result, pending;
    } cases[] = {
        {"Music\\request.mp2", 0, 102, 0, 0}, // sound not ready
        {"Music\\request.mp2", 1, 0, 1, 0},   // music volume 0: nothing happens, yet it is an answer of 1
        {"Music\\missing.mp2", 1, 102, 0, 0}, // no such file
        {"..\\Music\\request.mp2", 1, 102, 0, 0},
        {"Music\\..\\..\\request.mp2", 1, 102, 0, 0},
        {path, 1, 102, 0, 0}, // the disk path of a data file is still not a data name
        {"Z:" + path, 1, 102, 0, 0},
        {"", 1, 102, 0, 0},
        {"MUSIC\\REQUEST.MP2", 1, 102, 1, 1}, // names are looked up without regard to case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty request shows that a refused name leaves nothing pending and no
        // fade asked for.
        MusicRequest = MusicRequestState{};
        SoundReady = c.ready;
        SoundTrackVolume = c.volume;
        EXPECT_EQ(RequestMusicTrack(c.name.c_str()), c.result);
        EXPECT_EQ(MusicRequest.pending, c.pending);
        EXPECT_EQ(MusicRequest.fadeRequested, c.pending);
        if (c.pending) {
            EXPECT_EQ(std::string(RequestedMusicTrack()), c.name);
        }
    }
    // The last case left a track pending. The stop takes it back and also raises fadeRequested;
    // stopImmediately is what tells it from a fade to a new track.
    EXPECT_EQ(StopMusicTrack(), 1);
    EXPECT_EQ(MusicRequest.pending, 0);
    EXPECT_EQ(MusicRequest.fadeRequested, 1);
    EXPECT_EQ(MusicRequest.stopImmediately, 1);
}

TEST_F(MusicTest, ANewTrackFadesTheOldOneOutThenStartsAtHalfTheMusicVolume)
{
    const std::string first = MountMusic("Music\\first.mp2", StereoTone(22050, 3.0), 22050);
    const std::string second = MountMusic("Music\\second.mp2", StereoTone(22050, 3.0, 220, 330), 22050);
    ASSERT_EQ(RequestMusicTrack("Music\\first.mp2"), 1);
    // Nothing plays yet, so there is nothing to fade and a single pass starts the track.
    Pass();
    ASSERT_EQ(MusicName(), first);
    EXPECT_EQ(MusicTrackPlaying(), 1);
    EXPECT_EQ(CurrentMusicVolume, 51);
    EXPECT_EQ(MusicRequest.pending, 0);
    for (int i = 0; i < 20; ++i)
        Pass();
    bool sounding = false;
    // The whole buffer is searched because a sine starts at zero, so the first frame would prove
    // nothing.
    for (uint32_t at = 0; at < buffer.Size(); at += 4)
        sounding |= buffer.FrameAt(at) != 0;
    EXPECT_TRUE(sounding);
    // The volume out of 255 becomes a 16-bit factor: 51 * 32767 / 255 = 6553.
    EXPECT_EQ(Music()->leftMix, 51 * 32767 / 255);

    ASSERT_EQ(RequestMusicTrack("Music\\second.mp2"), 1);
    Pass();
    Pass();
    EXPECT_EQ(CurrentMusicVolume, 49) << "one step a pass";
    UpdateSound();
    EXPECT_EQ(CurrentMusicVolume, 48) << "and one an update";
    int passes = 0;
    // From 48, one step a pass needs 48 passes, during which the old track keeps its voice. The
    // limit of 100 ends the loop should the volume stick.
    while (CurrentMusicVolume > 0 && passes < 100) {
        EXPECT_EQ(MusicName(), first);
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 48);
    // At volume 0 the old voice still plays out its chunk: 8192 frames at 110 a pass are about 75
    // passes, well within 200.
    ASSERT_TRUE(PassUntilPlaying(second, 200)) << "the faded track ends within a chunk";
    EXPECT_EQ(CurrentMusicVolume, 51);
    EXPECT_EQ(MusicRequest.fadeRequested, 0);
    EXPECT_EQ(MusicTrackPlaying(), 1);
}

TEST_F(MusicTest, StopEndsAfterTheChunkWithoutFadingAndTheLoopStartsTheTrackAgain)
{
    const std::string path = MountMusic("Music\\stop.mp2", StereoTone(22050, 3.0), 22050);
    for (int32_t loop : {0, 1}) {
        SCOPED_TRACE(loop);
        SoundTrackLoop = loop;
        ASSERT_EQ(RequestMusicTrack("Music\\stop.mp2"), 1);
        ASSERT_TRUE(PassUntilPlaying(path, 10));
        // 30 passes play 3300 frames, so the stop falls inside the first chunk of 8192.
        for (int i = 0; i < 30; ++i)
            Pass();
        StopMusicTrack();
        int passes = 0;
        // Even with the loop on, the voice is gone for a moment between the stopped chunk and the
        // new start. That gap ends this loop, and the pass after it starts the track again.
        while (Music() && passes < 200) {
            Pass();
            EXPECT_EQ(CurrentMusicVolume, 51) << "no fade";
            ++passes;
        }
        EXPECT_LT(passes, 80) << "within one chunk of 8192 frames";
        Pass();
        if (loop) {
            // Started again from its beginning: the first chunk is playing.
            ASSERT_EQ(MusicName(), path);
            EXPECT_LT(Music()->position, 8192u);
            EXPECT_EQ(Music()->sample->length, 8192u);
        } else {
            EXPECT_EQ(Music(), nullptr);
            EXPECT_EQ(MusicTrackPlaying(), 0);
            for (int i = 0; i < 20; ++i)
                Pass();
            EXPECT_EQ(Music(), nullptr);
        }
        VoiceSemaphore().Wait();
        ClearVoices();
        VoiceSemaphore().Release();
    }
}

TEST_F(MusicTest, ATrackThatEndsStopsOrStartsOverWithTheLoopSetting)
{
    const std::string path = MountMusic("Music\\short.mp2", StereoTone(22050, 0.5), 22050);
    for (int32_t loop : {0, 1}) {
        SCOPED_TRACE(loop);
        SoundTrackLoop = loop;
        ASSERT_EQ(RequestMusicTrack("Music\\short.mp2"), 1);
        ASSERT_TRUE(PassUntilPlaying(path, 10));
        std::vector<uint32_t> lengths{Music()->sample->length};
        // 0.5 s are 11025 frames: 8192 and roughly 2833 more. 400 passes play 44000 frames, enough
        // for several rounds. A length is noted when it changes, with 0 for no music voice.
        for (int i = 0; i < 400; ++i) {
            Pass();
            const uint32_t length = Music() ? Music()->sample->length : 0;
            if (length != lengths.back())
                lengths.push_back(length);
        }
        // 0.5 s make a chunk of 8192 frames and one of the rest; then nothing, or the first chunk again.
        ASSERT_GE(lengths.size(), 3u);
        EXPECT_EQ(lengths[0], 8192u);
        EXPECT_GT(lengths[1], 2000u);
        EXPECT_LT(lengths[1], 8192u);
        EXPECT_EQ(lengths[2], 0u);
        if (loop) {
            ASSERT_GE(lengths.size(), 4u);
            EXPECT_EQ(lengths[3], 8192u);
        } else {
            EXPECT_EQ(lengths.size(), 3u);
        }
        // The loop goes off before the voices are cleared, because with it on a pass that finds
        // the track gone starts it again.
        SoundTrackLoop = 0;
        VoiceSemaphore().Wait();
        ClearVoices();
        VoiceSemaphore().Release();
        Pass();
    }
}

// The whole path on the real output: SDL's dummy driver takes the frames at real-time pace.
TEST_F(MusicTest, AGeneratedTrackPlaysLoopsAndFadesOnTheDummyDevice)
{
    // The last argument 0 keeps a driver that the environment already names.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SetUp set this by hand; here StartSound has to bring the system up itself.
    SoundReady = 0;
    const std::string first = MountMusic("Music\\dummy1.mp2", StereoTone(22050, 0.5), 22050);
    const std::string second = MountMusic("Music\\dummy2.mp2", StereoTone(44100, 2.0), 44100);
    ASSERT_EQ(StartSound(22050, kSoundMixAuto, 16, 16), 1);
    SoundTrackLoop = 1;
    ASSERT_EQ(RequestMusicTrack("Music\\dummy1.mp2"), 1);

    // Polls until the condition holds or the time is up. The condition runs with the semaphore
    // held, because the mixing thread changes the voices meanwhile; the semaphore is released
    // before the sleep so that the mixer can go on.
    auto watch = [&](auto done, int64_t ms) {
        const uint64_t until = plat::MonotonicNanoseconds() + uint64_t(ms) * 1000000;
        while (plat::MonotonicNanoseconds() < until) {
            VoiceSemaphore().Wait();
            const bool met = done();
            VoiceSemaphore().Release();
            if (met)
                return true;
            plat::SleepMs(2);
        }
        return false;
    };
    // Loops: the first chunk, the short last one, then the first again.
    std::vector<uint32_t> lengths;
    EXPECT_TRUE(watch(
        [&] {
            // A length of 0, the gap before the track starts over, is skipped here. The chunks
            // last about 370 and 130 ms, long enough for a look every 2 ms to see both.
            const uint32_t length = Music() && MusicName() == first ? Music()->sample->length : 0;
            if (length && (lengths.empty() || lengths.back() != length))
                lengths.push_back(length);
            return lengths.size() >= 3;
        },
        5000));
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], 8192u);
    EXPECT_LT(lengths[1], 8192u);
    EXPECT_EQ(lengths[2], 8192u);

    // Fades out, then the next track starts at half the music volume, converted from 44100 Hz.
    ASSERT_EQ(RequestMusicTrack("Music\\dummy2.mp2"), 1);
    // The lowest volume seen while the first track still plays; below 10 shows that it was faded
    // and not cut off.
    int32_t lowest = 51;
    EXPECT_TRUE(watch(
        [&] {
            if (MusicName() == first)
                lowest = std::min(lowest, CurrentMusicVolume);
            return MusicName() == second;
        },
        5000));
    EXPECT_LT(lowest, 10);
    EXPECT_EQ(CurrentMusicVolume, 51);
    VoiceSemaphore().Wait();
    ASSERT_NE(Music(), nullptr);
    EXPECT_EQ(Music()->sample->length, 4096u);
    VoiceSemaphore().Release();

    // With the loop still on, the stopped track would start again and the wait below could miss
    // the moment without a voice.
    SoundTrackLoop = 0;
    StopMusicTrack();
    EXPECT_TRUE(watch([&] { return Music() == nullptr && MusicRequest.playing == 0; }, 5000));
    StopSound();
}

} // namespace
