/*
 * Get shares samples by name, loading a wave file on first request. Two counts run side by side:
 * references keep the object alive, while plays keep its sound data in memory. When the last play
 * ends, a mono sample drops its data but stays registered, so it must be loaded again before it
 * can sound. Music tracks use the same counting without being registered.
 */
#include "sound/sound_sample.h"

#include "foundation/hash_map.h"
#include "foundation/vfs_file.h"
#include "sound/sound_system.h"
#include "sound/wave_file.h"

#include <mutex>

namespace {

constexpr uint32_t kSampleBuckets = 1009;

// The registry holds no reference of its own. The mixing thread drops references too, so every count change
// and every registry change happens under one lock.
struct SampleRegistry
{
    SampleRegistry() { map.InitHashTable(kSampleBuckets); }
    // A sample whose file failed to load stays registered with a reference nobody holds; it goes with the
    // registry at exit.
    ~SampleRegistry()
    {
        // Gathered first, so the walk is over and the map is empty before anything is deleted.
        std::vector<CSoundSample*> left;
        map.ForEach([&](const CString&, CSoundSample* sample) { left.push_back(sample); });
        map.RemoveAll();
        for (CSoundSample* sample : left)
            delete sample;
    }
    std::recursive_mutex lock;
    CNamePointerMap<CSoundSample> map;
};

SampleRegistry& Samples()
{
    static SampleRegistry registry;
    return registry;
}

// Adds nothing: wave files use the base class's Load and Loop as they are.
class CWaveSample final : public CSoundSample
{
};

} // namespace

const char* SampleFolderForRate(uint32_t rate)
{
    if (rate == 22050)
        return "Wave22KH";
    if (rate == 44100)
        return "Wave44KH";
    return nullptr;
}

CSoundSample* CSoundSample::Get(const char* name)
{
    SampleRegistry& registry = Samples();
    CSoundSample* sample = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        // A registered sample is returned as found, loaded or not.
        if (registry.map.Lookup(name, sample)) {
            sample->AddRef();
            return sample;
        }
        sample = new CWaveSample();
        sample->name = name;
        registry.map.SetAt(name, sample);
    }
    // Outside the lock, so reading the file does not block threads that only change a count.
    if (sample->Load())
        return sample;
    return nullptr;
}

int32_t CSoundSample::RegisteredCount()
{
    SampleRegistry& registry = Samples();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    return registry.map.GetCount();
}

CSoundSample::~CSoundSample() = default;

bool CSoundSample::Load()
{
    // Rates other than 22050 and 44100 have no folder, so loading fails for them.
    const char* folder = SampleFolderForRate(SoundOut.rate);
    if (!folder)
        return false;
    CVfsFile file;
    if (!file.OpenFormatted(folder, "%s", name.c_str()))
        return false;
    WaveData wave;
    WaveReadResult result = ReadWaveFile(file, SoundOut.rate, wave);
    if (wave.formatRead)
        loaded = 1;
    if (result != WaveReadResult::Ok)
        return false;
    data = std::move(wave.samples);
    // Size is in bytes and length in mono frames: 1000 samples give 2000 and 1000.
    size = uint32_t(data.size() * 2);
    length = size / 2;
    return true;
}

bool CSoundSample::Loop(uint32_t& position)
{
    position = loopStart;
    return true;
}

const void* CSoundSample::GetData(uint32_t frame) const
{
    // Frame 100 is sample 100 in mono and 200 in stereo. There is no range check; the caller must
    // stay below EndFrame.
    return data.data() + size_t(frame) * (stereo ? 2 : 1);
}

uint32_t CSoundSample::EndFrame(bool looping) const
{
    if (!looping)
        return length;
    // The cut counts back from the end: length 1000 with cut 200 ends at 800. A cut as long as the
    // sample or longer gives 0 instead of wrapping below zero.
    return loopCut < length ? length - loopCut : 0;
}

void CSoundSample::AddRef()
{
    std::lock_guard<std::recursive_mutex> guard(Samples().lock);
    ++refCount;
}

int32_t CSoundSample::Release()
{
    SampleRegistry& registry = Samples();
    std::unique_lock<std::recursive_mutex> guard(registry.lock);
    int32_t left = --refCount;
    if (left > 0)
        return left;
    CSoundSample* registered = nullptr;
    // A music track is not in the map, so an entry of the same name may belong to another sample
    // and must stay.
    if (registry.map.Lookup(name.c_str(), registered) && registered == this)
        registry.map.RemoveKey(name.c_str());
    // Nobody can find the sample any more, so its destructor, which may close a music file, runs
    // without blocking others.
    guard.unlock();
    delete this;
    return 0;
}

void CSoundSample::BeginPlay()
{
    ++playCount;
}

void CSoundSample::EndPlay()
{
    if (--playCount > 0)
        return;
    // An unmatched call would leave the count negative and spoil the next play's count.
    playCount = 0;
    // The music track keeps its stream; only file samples give their data back.
    if (stereo)
        return;
    data.clear();
    data.shrink_to_fit();
    size = 0;
    // With length 0 EndFrame answers 0, so no frame of the emptied data is read.
    length = 0;
    loaded = 0;
}
