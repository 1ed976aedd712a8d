/*
 * Decides in each update which looping voices live on and which sounds start. BeginUpdate takes
 * the renewal mark off every voice that has an owner; the walk over the objects near the camera,
 * then rain and wind, set it again through PlayLoopedVoice; EndUpdate hands the marks to the
 * mixer. A loop that nobody asked for again therefore ends with its current round. The voice
 * semaphore is taken step by step, not across the whole update, because the play calls wait for it
 * themselves.
 */
#include "sound/sound_handle.h"
#include "sound/sound_sample.h"
#include "sound/sound_scene.h"
#include "sound/sound_voice.h"
#include "sound/wave_pack.h"

#include "platform/thread.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<CSoundScene*> currentScene{nullptr};

constexpr int32_t kSectorCells = 4;
constexpr int32_t kSectorsPerSide = 64;

// Rounds down for negative a too, with b above 0: -5 by 4 gives -2, where plain division gives -1.
int32_t FloorDiv(int32_t a, int32_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Step 1: voices without an owner count as renewed in every update; the music fades by one a step.
void BeginUpdate()
{
    VoiceSemaphore().Wait();
    SoundVoiceTable& table = VoiceTable;
    for (int32_t i = 0; i < table.count; ++i) {
        SoundVoice& voice = table.voices[i];
        voice.renewedThisUpdate = voice.owner == 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < table.count; ++i) {
        SoundVoice& voice = table.voices[i];
        if (!voice.sample || !voice.sample->stereo || !MusicRequest.fadeRequested)
            continue;
        if (CurrentMusicVolume > 0 && !MusicRequest.stopImmediately) {
            --CurrentMusicVolume;
        } else {
            // Both marks go: the first tells the mixer at once, the second keeps EndUpdate from
            // setting it again.
            voice.renewed = 0;
            voice.renewedThisUpdate = 0;
        }
        break;
    }
    VoiceSemaphore().Release();
}

// Until this copy the mixer sees the marks of the previous update, so a pass in mid-update does
// not end a loop that has yet to be renewed.
void EndUpdate()
{
    VoiceSemaphore().Wait();
    SoundVoiceTable& table = VoiceTable;
    for (int32_t i = 0; i < table.count; ++i)
        table.voices[i].renewed = table.voices[i].renewedThisUpdate;
    VoiceSemaphore().Release();
}

int32_t Gain127(float gain)
{
    return int32_t(gain * 127.0f);
}

} // namespace

void SetSoundScene(CSoundScene* scene)
{
    currentScene.store(scene);
}

CSoundScene* GetSoundScene()
{
    return currentScene.load();
}

void PlayObjectSounds(CSoundScene& scene, CGameObject* object, uint8_t flags, int32_t left, int32_t right)
{
    if (SoundFX == 0)
        return;
    CSoundHandle* handle = scene.GetSoundHandle(object);
    if (!handle)
        return;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        CWavePack* pack = handle->GetPack(bit);
        if (!pack)
            continue;
        uint32_t value = 0;
        CSoundSample* sample = pack->Pick(value, 0);
        // The product is taken in 64 bits and the division comes last. With volume 204, value 100
        // and left 127 it is 2590800 / 51200, so 50.
        int32_t l = int32_t(int64_t(ObjectSoundVolume) * value * left / 51200);
        int32_t r = int32_t(int64_t(ObjectSoundVolume) * value * right / 51200);
        if (bit < 4)
            PlayVoice(0, sample, l, r, 0);
        else
            PlayLoopedVoice(reinterpret_cast<uintptr_t>(object), sample, l, r);
    }
}

void UpdateSound()
{
    if (!SoundReady)
        return;
    BeginUpdate();
    CSoundScene* scene = currentScene.load();
    int32_t worldLeft = 0, worldTop = 0, worldRight = 0, worldBottom = 0;
    // Without a scene or a world the marks are still handed over, so owned loops lapse while
    // one-shot sounds play out.
    if (scene && scene->GetWorldRect(worldLeft, worldTop, worldRight, worldBottom)) {
        float camX = 0, camY = 0;
        bool underground = false;
        int32_t sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
        if (scene->GameMode() < 4 && scene->GetCamera(camX, camY, underground)) {
            int32_t x = int32_t(camX);
            int32_t y = int32_t(camY);
            // A camera at cell 100 covers cells 80 to 124, which gives sectors 20 to 30, the upper
            // bound being exclusive.
            int32_t firstX = std::max(x - 20, worldLeft), lastX = std::min(x + 24, worldRight);
            int32_t firstY = std::max(y - 20, worldTop), lastY = std::min(y + 24, worldBottom);
            sx0 = std::clamp(FloorDiv(firstX, kSectorCells), 0, kSectorsPerSide);
            sx1 = std::clamp(FloorDiv(lastX, kSectorCells), 0, kSectorsPerSide);
            sy0 = std::clamp(FloorDiv(firstY, kSectorCells), 0, kSectorsPerSide);
            sy1 = std::clamp(FloorDiv(lastY, kSectorCells), 0, kSectorsPerSide);
            auto hear = [&](CGameObject* object) {
                if (scene->IsUnderground(object) != underground)
                    return;
                if (!scene->LocalPlayerSees(object) && SoundAllUnitsAudible != 1)
                    return;
                // Taken only after both tests, since taking clears the bits.
                uint8_t flags = scene->TakeSoundFlags(object);
                float px = 0, py = 0, ph = 0, leftGain = 0, rightGain = 0;
                scene->GetPosition(object, px, py, ph);
                scene->ComputeEarGains(px, py, ph, leftGain, rightGain);
                int32_t left = Gain127(leftGain);
                int32_t right = Gain127(rightGain);
                if (flags != 0)
                    PlayObjectSounds(*scene, object, flags, left, right);
                // Attached objects are heard with the gains of their carrier and pass no tests of
                // their own.
                for (int32_t i = 0; i < 4; ++i) {
                    CGameObject* attached = scene->GetAttached(object, i);
                    uint8_t attachedFlags = attached ? scene->TakeSoundFlags(attached) : 0;
                    if (attachedFlags != 0)
                        PlayObjectSounds(*scene, attached, attachedFlags, left, right);
                }
            };
            for (int32_t sy = sy0; sy < sy1; ++sy)
                for (int32_t sx = sx0; sx < sx1; ++sx)
                    scene->ForEachSectorObject(sx, sy, hear);
        }
        int32_t sectors = (sx1 - sx0) * (sy1 - sy0);
        if (scene->IsRaining() && AmbientSoundVolume > 0 && sectors > 0) {
            uint64_t sum = 0;
            for (int32_t sy = sy0; sy < sy1; ++sy)
                for (int32_t sx = sx0; sx < sx1; ++sx)
                    sum += scene->RainDensity(sx, sy);
            // This is the mean density over 255: with 255 in every sector it is 1, and an ambient
            // volume of 127 then gives 63.
            float fraction = float(sum * 16) / float(4080 * int64_t(sectors));
            if (fraction > 0) {
                int32_t v = int32_t(fraction * float(AmbientSoundVolume)) / 2;
                // The mix factors come from absolute values, so the negated right side is as loud
                // as the left.
                PlayLoopedVoice(kRainOwner, RainSample, v, -v);
            }
        }
        // Wind needs no camera. Strength 5 at ambient volume 127 gives 42, halved to 21.
        float f = float(scene->WindStrength()) * 0.0666667f;
        if (f != 0 && AmbientSoundVolume > 0) {
            int32_t v = int32_t(float(AmbientSoundVolume) * f) / 2;
            PlayLoopedVoice(kWindOwner, WindSample, v, v);
        }
    }
    EndUpdate();
}
