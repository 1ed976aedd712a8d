// CWavePack: the samples of one ".wpk" file in the folder "sounds", in three groups from which a sound is
// picked at random, each with its volume value. Shared by name (case-insensitive); the console command
// "Wavepack.ReloadAll" reads every pack's file again in place.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <vector>

class CSoundSample;

class CWavePack
{
public:
    struct Entry
    {
        CSoundSample* sample = nullptr; // none when it could not be had
        uint32_t value = 0;
    };

    // The pack with one more reference, or none when its file cannot be loaded (a failed pack is not kept).
    static CWavePack* Get(const char* name);
    static int32_t RegisteredCount();
    // Reads every registered pack's file again.
    static void ReloadAll();

    CWavePack(const CWavePack&) = delete;
    CWavePack& operator=(const CWavePack&) = delete;

    // (Re)reads "sounds\<name>.wpk" into this pack; false leaves what was read so far.
    bool Load(const char* name);
    void AddRef();
    int32_t Release();

    // A sample of a group (0 to 2; any other group gives entry 0) and its value; none with value 0 from an
    // empty group.
    CSoundSample* Pick(uint32_t& value, int32_t group);

    const CString& Name() const { return name_; }
    int32_t GroupCount(int group) const { return group >= 0 && group < 3 ? groupCount_[group] : 0; }
    const std::vector<Entry>& Entries() const { return entries_; }
    int32_t RefCount() const { return refCount_; }

private:
    CWavePack() = default;
    ~CWavePack();
    void ResizeEntries(size_t count);

    int32_t refCount_ = 1;
    CString name_;
    std::vector<Entry> entries_;
    int32_t groupCount_[3] = {};
};

// The sound system's own random draws (picks of a pack); the game's generators are never touched.
uint32_t SoundRandom();
void SeedSoundRandom(uint32_t seed);
