// CMusicTrack: one compressed music file played as the mixer's one stereo voice. Its data is the chunk decoded
// last; each Loop fetches the next chunk, so the voice goes round chunk after chunk until the file ends.
// Chunks come as 16-bit stereo frames at the output rate: a file already in that form gives 32768 bytes a chunk,
// any other the bytes that 32768 bytes of its 16-bit sound make once converted.
#pragma once
#include "sound/sound_sample.h"

#include <memory>
#include <string>

namespace plat::media {
class MediaReader;
}

constexpr uint32_t kMusicSourceChunkBytes = 32768;
// A chunk bigger than this (a file claiming a tiny rate) is refused rather than allocated.
constexpr uint32_t kMusicMaxChunkBytes = 1u << 20;

class CMusicTrack final : public CSoundSample
{
public:
    // A track of that disk path with one reference, not yet open.
    static CMusicTrack* Create(const std::string& path);

    ~CMusicTrack() override;
    // Opens the file and fetches the first chunk; false when it is already open or cannot be opened or decoded.
    bool Load() override;
    // The next chunk from frame 0; false at the end of the file (the voice then ends, the track closes).
    bool Loop(uint32_t& position) override;

    bool IsOpen() const { return reader != nullptr; }
    uint32_t OutputSize() const { return outputSize; }
    int32_t Converting() const { return converting; }

private:
    CMusicTrack() = default;
    void Close();

    std::unique_ptr<plat::media::MediaReader> reader;
    uint32_t outputSize = 0;
    int32_t converting = 0;
};
