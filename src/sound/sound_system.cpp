#include "sound/sound_system.h"

#include "foundation/console_entry.h"
#include "foundation/platform_services.h"
#include "foundation/timing.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "sound/mix_kernels.h"
#include "sound/music_request.h"
#include "sound/play_requests.h"
#include "sound/sound_sample.h"
#include "sound/sound_voice.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

SoundOutput SoundOut;
std::atomic<int32_t> SoundReady{0};

int32_t SoundTrackVolume = 102;
int32_t SoundTrackLoop = 0;
int32_t SoundTalks = 1;
int32_t SoundFX = 1;
int32_t SoundAllUnitsAudible = 0;
uint32_t SoundCalcAhead = 0;
int32_t CurrentMusicVolume = 51;
int32_t ObjectSoundVolume = 204;
int32_t ReportSoundVolume = 102;
int32_t TalkSoundVolume = 127;
int32_t InterfaceSoundVolume = 127;
int32_t AmbientSoundVolume = 127;

CSoundSample* RainSample = nullptr;
CSoundSample* WindSample = nullptr;

namespace {

int32_t TrackPlayCommand(const char* name)
{
    return RequestMusicTrack(name);
}

int32_t TrackStopCommand()
{
    return StopMusicTrack();
}

int32_t TestCommand(const char* name)
{
    return PlaySoundTest(name);
}

// In this order; the first refusal ends the list.
const bool consoleRegistered =
    CConsoleEntry::InitCommandIntString("Sound.Track.Play", &TrackPlayCommand).Register() &&
    CConsoleEntry::InitCommandInt("Sound.Track.Stop", &TrackStopCommand).Register() &&
    CConsoleEntry::InitIntVar("Sound.Track.Volume", &SoundTrackVolume).SetRange(0, 255).Register() &&
    CConsoleEntry::InitIntVar("Sound.Track.Loop", &SoundTrackLoop).SetRange(0, 1).Register() &&
    CConsoleEntry::InitIntVar("Sound.Talks", &SoundTalks).SetRange(0, 1).Register() &&
    CConsoleEntry::InitIntVar("Sound.FX", &SoundFX).SetRange(0, 1).Register() &&
    CConsoleEntry::InitCommandIntString("Sound.test", &TestCommand).Register() &&
    CConsoleEntry::InitIntVar("Sound.AllUnitsAudible", &SoundAllUnitsAudible).SetRange(0, 1).Register() &&
    CConsoleEntry::InitDwordVar("Sound.CalcAhead", &SoundCalcAhead).SetRange(0u, 536870911u).Register();

// The mixing thread and what it shares with the start and the stop.
struct MixThreadState
{
    plat::Thread thread;
    std::atomic<bool> running{false};
    bool started = false;
};

MixThreadState& MixThread()
{
    static MixThreadState state;
    return state;
}

bool OpenSoundKeys(plat::RegKey& user, plat::RegKey& machine)
{
    std::string path = EditionBaseKey() + "\\Sound";
    if (!user.Create(plat::Hive::CurrentUser, path, plat::RegAccess::All))
        user.Open(plat::Hive::CurrentUser, path, plat::RegAccess::Read);
    machine.Open(plat::Hive::LocalMachine, path, plat::RegAccess::Read);
    return user.IsOpen() || machine.IsOpen();
}

// The kernel form for a "MixerType": 0 and 3 take the best the processor has, 2 the packed form when it has
// MMX, 1 the plain one. Values above 3 select no kernels; they get the plain ones rather than none.
int ChooseKernelForm(uint32_t mixerType)
{
    const CCpuInfo& cpu = CpuInfo();
    switch (mixerType) {
    case 0:
    case 3:
        if (cpu.Has3DNow)
            return kMixFormPackedRounded;
        return cpu.HasMMX ? kMixFormPacked : kMixFormPlain;
    case 2:
        return cpu.HasMMX ? kMixFormPacked : kMixFormPlain;
    default:
        return kMixFormPlain;
    }
}

bool DeviceUsable(plat::AudioDevice& device)
{
    plat::AudioCaps caps;
    if (!device.GetCaps(caps))
        return false;
    uint32_t need = plat::kAudioPrimaryStereo | plat::kAudioPrimary16Bit;
    return (caps.flags & need) == need;
}

void SoundMixThread()
{
    MixThreadState& state = MixThread();
    SelectMixKernels(ChooseKernelForm(ReadSoundSetting("MixerType", 0)));
    std::unique_ptr<plat::AudioDevice> device = plat::CreateAudioDevice();
    if (!device || !DeviceUsable(*device) || !device->SetFormat(SoundOut.rate)) {
        SoundReady = 0;
        return;
    }
    std::unique_ptr<plat::AudioBuffer> buffer = device->CreateBuffer(SoundOut.mixBufferSize);
    if (!buffer) {
        SoundReady = 0;
        return;
    }
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!buffer->Lock(0, buffer->Size(), &first, &firstBytes, &second, &secondBytes)) {
        SoundReady = 0;
        return;
    }
    std::memset(first, 0, firstBytes);
    if (second)
        std::memset(second, 0, secondBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    if (!buffer->Play()) {
        SoundReady = 0;
        return;
    }
    SoundReady = 1;
    while (state.running.load()) {
        VoiceSemaphore().Wait();
        ScheduleMusic();
        MixPass(*buffer);
        VoiceSemaphore().Release();
        plat::SleepMs(5);
    }
    VoiceSemaphore().Wait();
    buffer->Stop();
    VoiceSemaphore().Release();
    SoundReady = 0;
}

// A program that ends without its tear-down (the display went away and the window system ended the process) runs
// the destructors of the statics the mixing thread works with; the thread is stopped before them. The wait is
// bounded: a process ending while it holds the voice semaphore must still end.
void StopMixerAtExit()
{
    MixThreadState& state = MixThread();
    state.running = false;
    if (state.started && state.thread.Wait(2000))
        state.started = false;
}

void ReleaseAmbientSamples()
{
    if (CSoundSample* rain = std::exchange(RainSample, nullptr))
        rain->Release();
    if (CSoundSample* wind = std::exchange(WindSample, nullptr))
        wind->Release();
}

} // namespace

uint32_t ReadSoundSetting(const char* name, uint32_t defaultValue)
{
    plat::RegKey user, machine;
    OpenSoundKeys(user, machine);
    uint32_t value = 0;
    if (user.QueryDword(name, value) || machine.QueryDword(name, value))
        return value;
    if (user.IsOpen())
        user.SetDword(name, defaultValue);
    return defaultValue;
}

bool ConfigureSoundOutput(uint32_t rate, int32_t voiceLimit)
{
    SoundOut = SoundOutput{};
    if (rate != 22050 && rate != 44100)
        return false;
    SoundOut.rate = rate;
    SoundOut.bytesPerSecond = rate * 4;
    SoundOut.leadDistance = uint32_t(uint64_t(rate) * 4 * 2048 / 22050);
    SoundOut.mixBufferSize = uint32_t(uint64_t(rate) * 4 * 65536 / 22050);
    SoundCalcAhead = uint32_t(uint64_t(rate) * 4 * 4096 / 22050);
    // The table has 32 slots, whatever the settings ask for.
    SoundOut.voiceLimit = voiceLimit < 0 ? 0 : voiceLimit > kSoundVoiceSlots ? kSoundVoiceSlots : voiceLimit;
    ClearVoices();
    return true;
}

int32_t StartSound(uint32_t rate, int32_t mode, int32_t hardwareChannels, int32_t softwareChannels)
{
    MixThreadState& state = MixThread();
    if (state.started)
        StopSound();
    SoundOut = SoundOutput{};
    if (rate != 44100 && rate != 22050)
        return 0;
    if (!CpuInfo().HasMMX)
        softwareChannels = 8;
    std::unique_ptr<plat::AudioDevice> device = plat::CreateAudioDevice();
    if (!device)
        return 0;
    plat::AudioCaps caps;
    if (!device->GetCaps(caps)) {
        SoundReady = 0;
        return 0;
    }
    uint32_t need = plat::kAudioPrimaryStereo | plat::kAudioPrimary16Bit;
    if ((caps.flags & need) != need)
        return 0;
    // The device would mix voices itself only with an output buffer of its own for each voice; the platform's
    // device has just the one looping buffer, so the program always mixes in software.
    const bool hardwarePossible = false;
    uint32_t allowEmulated = ReadSoundSetting("EnumerateEmulatedDrivers", 1);
    if (allowEmulated == 0 && (caps.flags & plat::kAudioEmulated)) {
        SoundReady = 0;
        return 0;
    }
    int32_t limit;
    switch (mode) {
    case kSoundMixSoftware:
        limit = softwareChannels;
        break;
    case kSoundMixHardware:
        if (!hardwarePossible)
            return 0;
        limit = hardwareChannels;
        break;
    default:
        limit = hardwarePossible ? hardwareChannels : softwareChannels;
        break;
    }
    if (!device->SetFormat(rate))
        return 0;
    // The probe only tests the device; the mixing thread opens its own.
    device.reset();
    ConfigureSoundOutput(rate, limit);

    state.running = true;
    state.started = state.thread.Start(&SoundMixThread, "sound mixer");
    if (!state.started) {
        state.running = false;
        SoundOut = SoundOutput{};
        return 0;
    }
    state.thread.SetPriority(plat::ThreadPriority::Highest);
    while (!SoundReady.load()) {
        if (!state.thread.IsRunning()) {
            state.thread.Wait();
            state.running = false;
            state.started = false;
            SoundOut = SoundOutput{};
            return 0;
        }
        std::this_thread::yield();
    }
    SoundReady = 1;
    ReleaseAmbientSamples();
    RainSample = CSoundSample::Get("special\\rain.wav");
    WindSample = CSoundSample::Get("special\\wind.wav");
    // Registered once everything the thread touches exists, so that the handler runs before their destructors.
    VoiceSemaphore();
    static const bool stopAtExit = std::atexit(&StopMixerAtExit) == 0;
    (void)stopAtExit;
    return 1;
}

void StopSound()
{
    MixThreadState& state = MixThread();
    state.running = false;
    if (state.started) {
        state.thread.Wait();
        state.started = false;
    }
    VoiceSemaphore().Wait();
    ClearVoices();
    VoiceSemaphore().Release();
    ReleaseAmbientSamples();
    SoundReady = 0;
    SoundOut = SoundOutput{};
}
