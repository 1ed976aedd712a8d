// CSoundSample: one mono 16-bit wave sample, shared by name (case-insensitive) and loaded on demand from
// "Wave22KH\" or "Wave44KH\" by the output rate. Its data lives while voices play it: the last voice that
// ends frees it, and the next play reads the file again. The sample itself lives while it has holders.
// The music track derives from it: a stereo sample whose Loop fetches the next chunk.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <vector>

class CSoundSample
{
public:
    // The sample of that name with one more reference, or none when a new sample cannot be loaded (it then
    // stays registered, so a later play tries the file again).
    static CSoundSample* Get(const char* name);
    // Samples registered now (tests watch the registry empty).
    static int32_t RegisteredCount();

    CSoundSample(const CSoundSample&) = delete;
    CSoundSample& operator=(const CSoundSample&) = delete;

    virtual ~CSoundSample();
    virtual bool Load();
    // Sets the position at which a looping voice starts its next round; false ends the voice at its end.
    virtual bool Loop(uint32_t& position);
    // The sample's data from a frame on (16-bit mono, or 16-bit stereo frames for a stereo sample).
    virtual const void* GetData(uint32_t frame) const;
    // Drops one reference; at 0 the sample leaves the registry and is destroyed. Returns the count left.
    virtual int32_t Release();

    void AddRef();

    // The frame at which a voice of this sample ends: its length, less the loop cut when it loops.
    uint32_t EndFrame(bool looping) const;

    // Voices playing it: the first loads it, the last frees the data. Under the voice semaphore.
    void BeginPlay();
    void EndPlay();

    const CString& Name() const { return name; }
    int32_t RefCount() const { return refCount; }

    CString name;
    uint32_t size = 0;   // data bytes, a multiple of 8
    uint32_t length = 0; // frames
    uint32_t loopStart = 0;
    uint32_t loopCut = 0;
    int32_t stereo = 0;
    std::vector<int16_t> data;
    int32_t loaded = 0;
    int32_t playCount = 0;

protected:
    CSoundSample() = default;
    int32_t refCount = 1;
};

// The folder of the samples at an output rate: "Wave22KH" or "Wave44KH"; none at any other rate.
const char* SampleFolderForRate(uint32_t rate);
