/*
 * Requests pass the same gates in order: sound ready, then for talks and reports the switch and
 * volume, then the lookup of a sample. What remains goes to PlayVoice, whose result is handed
 * back.
 */
#include "sound/play_requests.h"

#include "sound/sound_handle.h"
#include "sound/sound_sample.h"
#include "sound/sound_system.h"
#include "sound/sound_voice.h"
#include "sound/wave_pack.h"

namespace {

constexpr uint32_t kSoundTestLoopPoint = 110248;

int32_t PlayFromPack(CSoundHandle* handle, int32_t index, int32_t group, int32_t volume)
{
    CWavePack* pack = handle ? handle->GetPack(index) : nullptr;
    if (!pack)
        return 0;
    uint32_t value = 0;
    CSoundSample* sample = pack->Pick(value, group);
    // Multiplied before dividing to keep precision: volume 100 and value 50 give 25, while
    // dividing first would give 0.
    int32_t v = int32_t(uint32_t(volume) * value / 200);
    return PlayVoice(0, sample, v, v, 0);
}

} // namespace

int32_t PlayInterfaceSound(CSoundSample* sample)
{
    if (!SoundReady)
        return 0;
    return PlayVoice(0, sample, InterfaceSoundVolume / 2, InterfaceSoundVolume / 2, 0);
}

int32_t PlayUnitTalk(CSoundHandle* handle, int32_t index)
{
    if (!SoundReady)
        return 0;
    // Answered before the handle is looked at, so even a missing handle gives 1 here.
    if (SoundTalks == 0 || TalkSoundVolume == 0)
        return 1;
    return PlayFromPack(handle, index, 0, TalkSoundVolume);
}

int32_t PlayReportSound(CSoundHandle* handle, int32_t index, int32_t group)
{
    if (!SoundReady)
        return 0;
    // The talk switch silences reports too, whatever their own volume.
    if (SoundTalks == 0 || ReportSoundVolume == 0)
        return 1;
    return PlayFromPack(handle, index, group, ReportSoundVolume);
}

int32_t PlaySoundTest(const char* name)
{
    if (!SoundReady)
        return 0;
    CSoundSample* sample = CSoundSample::Get(name ? name : "");
    if (!sample)
        return 0;
    // The loop goes from this frame to the same distance before the end: 300000 frames repeat
    // 110248 to 189752. The points belong to the shared sample, so other looping voices of that
    // name follow them.
    sample->loopStart = kSoundTestLoopPoint;
    sample->loopCut = kSoundTestLoopPoint;
    int32_t result = PlayVoice(0, sample, 127, 127, 1);
    sample->Release();
    return result;
}
