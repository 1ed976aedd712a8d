/*
 * Calls UpdateSound by hand over a fake scene and checks which voices it leaves in VoiceTable and
 * at what volumes. The fixture builds one record of sound packs and a handle to it; an object's
 * flag bits choose entries of that handle. No mixing thread runs, so the table is read without the
 * semaphore, and a voice that is no longer renewed stays there with renewed at 0.
 */
#include "sound_test_support.h"

#include "fake_sound_scene.h"
#include "objects/par_database.h"

#include <algorithm>

namespace sound_update_test {

// An update with a scene, its handle of packs and the voices that result.
struct SoundUpdateTest : SoundTest
{
    FakeSoundScene scene;
    CSoundHandle* handle = nullptr;

    void SetUp() override
    {
        SoundTest::SetUp();
        MountWave("update\\event.wav", Ramp(4000));
        MountWave("update\\engine.wav", Ramp(4000));
        MountWave("special\\rain.wav", Ramp(4000));
        MountWave("special\\wind.wav", Ramp(4000));
        // The number beside each wave is its value in the volume formula: 100 for the event and 50
        // for the engine.
        const std::vector<WavePackEntry> event[3] = {{{100, "update\\event.wav"}}, {}, {}};
        const std::vector<WavePackEntry> engine[3] = {{{50, "update\\engine.wav"}}, {}, {}};
        MountPack("updateevent", event);
        MountPack("updateengine", engine);
        // Packs for bits 0 (event) and 4 (engine); the rest empty.
        CParDatabase& db = ParDatabase();
        db.Clear();
        CRecordClass packs;
        packs.category = 8;
        CTypeRecord record;
        record.SetName("UpdateSounds");
        for (int bit = 0; bit < 8; ++bit)
            record.AddText(bit == 0 ? "updateevent" : bit == 4 ? "updateengine" : "");
        packs.records.push_back(record);
        db.RecordClasses().push_back(packs);
        // The record has to be in the database by now: a handle acquired without one is empty and
        // plays nothing.
        handle = CSoundHandle::Acquire(0);
        // StartSound would load these two; as it is not called, the test puts them in place
        // itself.
        RainSample = CSoundSample::Get("special\\rain.wav");
        WindSample = CSoundSample::Get("special\\wind.wav");
        SetSoundScene(&scene);
        SoundReady = 1;
    }
    void TearDown() override
    {
        SetSoundScene(nullptr);
        SoundTest::TearDown();
        // Released after the base TearDown has emptied the voice table, whose voices point to
        // samples from this handle's packs.
        handle->Release();
        ParDatabase().Clear();
    }

    // The scene holds a plain pointer while `owned` keeps the object alive to the end of the test,
    // so clearing scene.objects frees nothing.
    FakeSoundObject* Add(float x, float y, uint8_t flags)
    {
        auto* o = new FakeSoundObject();
        o->x = x, o->y = y, o->flags = flags, o->handle = handle;
        scene.objects.push_back(o);
        owned.emplace_back(o);
        return o;
    }
    // A one-shot voice has owner 0 and a continuous one the address of its object, which is how
    // the tests tell them apart. The first match is returned.
    const SoundVoice* VoiceOf(uintptr_t owner, const char* sampleName = nullptr)
    {
        for (int i = 0; i < VoiceTable.count; ++i) {
            const SoundVoice& v = VoiceTable.voices[i];
            if (v.owner == owner && (!sampleName || std::string(v.sample->Name().c_str()) == sampleName))
                return &v;
        }
        return nullptr;
    }
    std::vector<std::unique_ptr<FakeSoundObject>> owned;
};

TEST_F(SoundUpdateTest, ObjectEventsPlayOnceAndContinuousSoundsLoopAtTheEarGains)
{
    // 0x11 sets bits 0 and 4, the two entries that have a pack.
    FakeSoundObject* unit = Add(33, 30, 0x11); // a one-shot event and a running engine
    UpdateSound();
    ASSERT_EQ(VoiceTable.count, 2);
    // The event: object volume 204 x value 100 x gain 127 / 51200, right at half gain (63).
    const SoundVoice* event = VoiceOf(0);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mode, 0);
    // 204 * 100 * 127 / 51200 is 50 in whole numbers, and 25 on the right with gain 63. The
    // engine's value of 50 gives 25 on the left.
    EXPECT_EQ(event->leftVolume, 204 * 100 * 127 / 51200);
    EXPECT_EQ(event->rightVolume, 204 * 100 * 63 / 51200);
    const SoundVoice* engine = VoiceOf(reinterpret_cast<uintptr_t>(unit));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->mode, 1);
    EXPECT_EQ(engine->leftVolume, 204 * 50 * 127 / 51200);
    EXPECT_EQ(unit->flags, 0x10); // the one-shot bit was taken

    // The next update renews the engine instead of starting another one.
    UpdateSound();
    EXPECT_EQ(VoiceTable.count, 2);
    EXPECT_EQ(VoiceOf(reinterpret_cast<uintptr_t>(unit))->renewed, 1);
    // Sound.FX off: nothing new, and the engine is no longer renewed.
    SoundFX = 0;
    UpdateSound();
    EXPECT_EQ(VoiceOf(reinterpret_cast<uintptr_t>(unit))->renewed, 0);
    SoundFX = 1;
}

TEST_F(SoundUpdateTest, WhoIsHeard)
{
    struct Case
    {
        const char* what;
        float x, y;
        bool underground, seen;
        int32_t allAudible, mode;
        bool camera;
        int voices;
    };
    // Sectors are four cells wide and the scan takes sectors 3 to 13. So x = 8 in sector 2 is
    // outside, 55 in sector 13 is the last one inside, and 56 in sector 14 is outside again.
    const Case cases[] = {
        {"near, seen", 40, 40, false, true, 0, 0, true, 1},
        {"other layer", 40, 40, true, true, 0, 0, true, 0},
        {"not seen", 40, 40, false, false, 0, 0, true, 0},
        {"not seen but all units audible", 40, 40, false, false, 1, 0, true, 1},
        {"left of the scanned cells", 8, 32, false, true, 0, 0, true, 0},
        {"last scanned sector", 55, 55, false, true, 0, 0, true, 1},
        {"beyond the last sector", 56, 32, false, true, 0, 0, true, 0},
        {"in the menus", 40, 40, false, true, 0, 4, true, 0},
        {"no camera", 40, 40, false, true, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Voices and objects of the case before would otherwise be counted again.
        ClearVoices();
        scene.objects.clear();
        FakeSoundObject* o = Add(c.x, c.y, 0x01);
        o->underground = c.underground;
        o->seen = c.seen;
        SoundAllUnitsAudible = c.allAudible;
        scene.gameMode = c.mode;
        scene.hasCamera = c.camera;
        UpdateSound();
        EXPECT_EQ(VoiceTable.count, c.voices) << c.what;
    }
    SoundAllUnitsAudible = 0;
}

TEST_F(SoundUpdateTest, TheScanCoversTheCellsAroundTheCameraInSectors)
{
    // The fraction is dropped: from 32 the scan runs 20 cells back to 12 and 24 on to 56. The
    // upper end is exclusive, so 56 / 4 = 14 makes sector 13 the last; for y, 34 / 4 = 8 makes it
    // 7.
    scene.cameraX = 32.7f;
    scene.cameraY = 10.2f;
    scene.rect[1] = 0;
    UpdateSound();
    // x: cells 12 to 56, sectors 3 to 13; y: cells 0 (clamped from -10) to 34, sectors 0 to 7.
    ASSERT_FALSE(scene.visitedSectors.empty());
    auto [minX, maxX] = std::minmax_element(scene.visitedSectors.begin(), scene.visitedSectors.end(),
                                            [](auto a, auto b) { return a.first < b.first; });
    auto [minY, maxY] = std::minmax_element(scene.visitedSectors.begin(), scene.visitedSectors.end(),
                                            [](auto a, auto b) { return a.second < b.second; });
    EXPECT_EQ(minX->first, 3);
    EXPECT_EQ(maxX->first, 13);
    EXPECT_EQ(minY->second, 0);
    EXPECT_EQ(maxY->second, 7);
    EXPECT_EQ(scene.visitedSectors.size(), 11u * 8u);
}

TEST_F(SoundUpdateTest, AttachedObjectsUseTheirOwnFlagsAndTheParentsGains)
{
    FakeSoundObject* turret = Add(200, 200, 0x01); // outside the scan: heard only through its carrier
    FakeSoundObject* carrier = Add(40, 40, 0);
    carrier->attached[2] = turret;
    // At half gain the turret's event gets 204 * 100 * 63 / 51200 = 25 instead of 50, though its
    // own position is far outside the scan.
    scene.leftGain = 0.5f;
    UpdateSound();
    ASSERT_EQ(VoiceTable.count, 1);
    EXPECT_EQ(VoiceTable.voices[0].leftVolume, 204 * 100 * 63 / 51200);
}

TEST_F(SoundUpdateTest, RainFollowsTheMeanDensityAndWindItsStrength)
{
    scene.raining = true;
    // Scan of sectors 3..13 x 3..13 (11 x 11) around the camera at 32, 32; half of them at 255.
    int filled = 0;
    for (int sy = 3; sy < 14; ++sy)
        for (int sx = 3; sx < 14; ++sx)
            if ((sx + sy) % 2 == 0) {
                scene.rain[sy][sx] = 255;
                ++filled;
            }
    scene.rain[0][0] = 255; // outside the scan: not counted
    UpdateSound();
    const SoundVoice* rain = VoiceOf(kRainOwner);
    ASSERT_NE(rain, nullptr);
    // The chequered half is 61 of 121 sectors: 61 / 121 * 127 is 64, halved to 32. The right side
    // has the same volume with its sign turned.
    int32_t v = int32_t(float(filled) / 121.0f * 127.0f) / 2;
    EXPECT_EQ(rain->leftVolume, v);
    EXPECT_EQ(rain->rightVolume, -v);
    EXPECT_EQ(VoiceOf(kWindOwner), nullptr);

    scene.raining = false;
    scene.wind = 9; // nine fifteenths
    UpdateSound();
    // Without a mixing pass the rain voice is still in the table, so its end shows as a missing
    // renewal.
    EXPECT_EQ(VoiceOf(kRainOwner)->renewed, 0);
    const SoundVoice* wind = VoiceOf(kWindOwner);
    ASSERT_NE(wind, nullptr);
    // 127 * 0.6 is 76, halved to 38.
    EXPECT_EQ(wind->leftVolume, int32_t(127 * 0.6f) / 2);

    // No rain where the density is 0, and nothing at ambient volume 0.
    ClearVoices();
    scene.raining = true;
    std::memset(scene.rain, 0, sizeof scene.rain);
    AmbientSoundVolume = 0;
    UpdateSound();
    EXPECT_EQ(VoiceTable.count, 0);
    AmbientSoundVolume = 127;
    UpdateSound();
    // The wind is still 9 and may sound again at this volume, so the check looks for the rain
    // voice and not at the count.
    EXPECT_EQ(VoiceOf(kRainOwner), nullptr);
}

TEST_F(SoundUpdateTest, PacksBeyondTheHandlePlayNothing)
{
    CSoundHandle* small = CSoundHandle::Acquire(0x00070001); // no record: an empty handle
    // All eight bits are set, so each asks for an entry that the empty handle does not have.
    FakeSoundObject* o = Add(40, 40, 0xFF);
    o->handle = small;
    UpdateSound();
    EXPECT_EQ(VoiceTable.count, 0);
    small->Release();
}

TEST_F(SoundUpdateTest, TalkAndReportRequests)
{
    ASSERT_EQ(PlayUnitTalk(handle, 0), 1);
    // Requests have no ear gains: a talk gets 127 * 100 / 200 = 63, and the report below 102 * 50
    // / 200 = 25.
    EXPECT_EQ(VoiceTable.voices[0].leftVolume, 127 * 100 / 200);
    EXPECT_EQ(PlayReportSound(handle, 4, 0), 1);
    EXPECT_EQ(VoiceTable.voices[1].leftVolume, 102 * 50 / 200);
    EXPECT_EQ(PlayUnitTalk(handle, 1), 0);  // an empty entry
    EXPECT_EQ(PlayUnitTalk(handle, 99), 0); // beyond the handle
    // Talks switched off still answer 1 but add no voice, so the count stays at 2; sound that is
    // not ready answers 0.
    SoundTalks = 0;
    EXPECT_EQ(PlayUnitTalk(handle, 0), 1);
    EXPECT_EQ(VoiceTable.count, 2);
    SoundTalks = 1;
    SoundReady = 0;
    EXPECT_EQ(PlayUnitTalk(handle, 0), 0);
    EXPECT_EQ(PlayReportSound(handle, 0, 0), 0);
    SoundReady = 1;
}

} // namespace
