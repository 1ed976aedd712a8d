/*
 * Shares one reference-counted pack of sound samples per name and picks samples from it, at random
 * within a group. Get finds a pack in a locked registry or loads it on first request, and the last
 * Release takes it out and destroys it. Entries hold references to their samples, given back when
 * an entry is replaced or dropped. A reload refills packs in place, so pointers to them stay good.
 */
#include "sound/wave_pack.h"

#include "foundation/console_entry.h"
#include "foundation/hash_map.h"
#include "foundation/timing.h"
#include "foundation/vfs_file.h"
#include "sound/sound_sample.h"
#include "sound/wave_pack_file.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

void ReloadAllCommand()
{
    CWavePack::ReloadAll();
}

// The initialiser registers the console command during static initialisation; the flag just gives
// it a place to run.
const bool reloadRegistered = CConsoleEntry::InitCommand("Wavepack.ReloadAll", &ReloadAllCommand).Register();

constexpr uint32_t kPackBuckets = 101;

struct PackRegistry
{
    PackRegistry() { map.InitHashTable(kPackBuckets); }
    // Recursive because Get calls AddRef, which takes the same lock again; a plain mutex would
    // deadlock there.
    std::recursive_mutex lock;
    CNamePointerMap<CWavePack> map;
};

PackRegistry& Packs()
{
    // Built on first use, so it is ready whatever order other static objects are initialised in.
    static PackRegistry registry;
    return registry;
}

std::atomic<uint32_t> randomState{0};
std::atomic<bool> randomSeeded{false};

} // namespace

uint32_t SoundRandom()
{
    // The exchange lets a single caller do the clock seeding, and none once SeedSoundRandom has
    // run.
    if (!randomSeeded.exchange(true))
        randomState.store(static_cast<uint32_t>(ReadTimeStamp()));
    uint32_t x = randomState.load();
    uint32_t next;
    do {
        next = x * 214013u + 2531011u;
    } while (!randomState.compare_exchange_weak(x, next));
    // The failed exchange above reloads x, so each call advances the state one step. The result is
    // 0 to 32767: from state 0 the next state is 2531011, giving 38.
    return (next >> 16) & 0x7FFF;
}

void SeedSoundRandom(uint32_t seed)
{
    randomSeeded.store(true);
    randomState.store(seed);
}

// The caller owes a Release for the pack returned. A failed load gives null and registers nothing,
// so a later call tries the file again.
CWavePack* CWavePack::Get(const char* name)
{
    PackRegistry& registry = Packs();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    CWavePack* pack = nullptr;
    if (registry.map.Lookup(name, pack)) {
        pack->AddRef();
        return pack;
    }
    pack = new CWavePack();
    if (!pack->Load(name)) {
        delete pack;
        return nullptr;
    }
    registry.map.SetAt(name, pack);
    return pack;
}

int32_t CWavePack::RegisteredCount()
{
    PackRegistry& registry = Packs();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    return registry.map.GetCount();
}

void CWavePack::ReloadAll()
{
    PackRegistry& registry = Packs();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    // Gathered first so that the map is not being walked while Load runs.
    std::vector<CWavePack*> packs;
    registry.map.ForEach([&](const CString&, CWavePack* pack) { packs.push_back(pack); });
    for (CWavePack* pack : packs) {
        CString name = pack->name_; // held for the duration: Load sets the name again
        pack->Load(name.c_str());
    }
}

CWavePack::~CWavePack()
{
    ResizeEntries(0);
}

void CWavePack::ResizeEntries(size_t count)
{
    // The entries hold raw pointers, so samples beyond the new count must be released before the
    // resize drops them.
    for (size_t i = count; i < entries_.size(); ++i)
        if (CSoundSample* sample = entries_[i].sample)
            sample->Release();
    entries_.resize(count);
}

bool CWavePack::Load(const char* name)
{
    name_ = name;
    CVfsFile file;
    if (!file.OpenFormatted("sounds", "%s.wpk", name))
        return false;
    // Parsed into a local first: when the file is missing or bad, the old groups and entries stay
    // in use.
    WavePackFile pack;
    if (ReadWavePackFile(file, pack) != WavePackReadResult::Ok)
        return false;
    for (int g = 0; g < 3; ++g)
        groupCount_[g] = int32_t(pack.groupCount[g]);
    ResizeEntries(pack.entries.size());
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        const WavePackEntry& source = pack.entries[i];
        // The new sample is fetched before the old one is released, so one that appears in both
        // stays referenced throughout.
        CSoundSample* sample = source.name.empty() ? nullptr : CSoundSample::Get(source.name.c_str());
        if (CSoundSample* old = entries_[i].sample)
            old->Release();
        entries_[i].sample = sample;
        entries_[i].value = source.value;
    }
    return true;
}

void CWavePack::AddRef()
{
    std::lock_guard<std::recursive_mutex> guard(Packs().lock);
    ++refCount_;
}

int32_t CWavePack::Release()
{
    // The lock is held from the decrement to the deletion, so Get cannot hand out a pack that is
    // being destroyed.
    PackRegistry& registry = Packs();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    int32_t left = --refCount_;
    if (left > 0)
        return left;
    CWavePack* registered = nullptr;
    // The entry is removed only if it is this very pack; another one registered under the name
    // stays.
    if (registry.map.Lookup(name_.c_str(), registered) && registered == this)
        registry.map.RemoveKey(name_.c_str());
    delete this;
    return 0;
}

// The sample comes back without an added reference, so it is the pack that keeps it alive. A group
// outside 0 to 2 selects the first entry.
CSoundSample* CWavePack::Pick(uint32_t& value, int32_t group)
{
    value = 0;
    size_t index = 0;
    int32_t count = GroupCount(group);
    if (group >= 0 && group < 3) {
        // A group without entries yields nothing rather than dividing by its zero count.
        if (count <= 0)
            return nullptr;
        size_t first = 0;
        for (int g = 0; g < group; ++g)
            first += size_t(groupCount_[g]);
        // Groups lie one after another: with counts 3, 2 and 4, group 2 starts at 5, and a random
        // 10 gives 5 + 10 % 4 = 7.
        index = first + SoundRandom() % uint32_t(count);
    }
    if (index >= entries_.size())
        return nullptr;
    value = entries_[index].value;
    return entries_[index].sample;
}
