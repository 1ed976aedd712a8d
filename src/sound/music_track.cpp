/*
 * Load opens the decoder, fixes the chunk size and fetches the first chunk through Loop. From then
 * on the mixer calls Loop at each chunk's end, which overwrites data in place and sets length, the
 * value EndFrame answers with. When decoding yields nothing more, Loop closes the reader and sets
 * length to 0, so the voice has no frames left.
 */
#include "sound/music_track.h"

#include "platform/media.h"
#include "sound/sound_system.h"

#include <algorithm>

namespace {

// The decoders hand over 16-bit sound, whatever the file; the output is 16-bit stereo.
constexpr uint64_t kSourceBits = 16;
constexpr uint64_t kOutputBits = 16;
constexpr uint64_t kOutputChannels = 2;

uint32_t RoundUpTo4(uint32_t frames)
{
    return (frames + 3) & ~3u;
}

} // namespace

CMusicTrack* CMusicTrack::Create(const std::string& path)
{
    auto* track = new CMusicTrack();
    // Marks the track as the mixer's base and lets the music scheduler find its voice.
    track->stereo = 1;
    track->name = path.c_str();
    return track;
}

CMusicTrack::~CMusicTrack()
{
    Close();
}

bool CMusicTrack::Load()
{
    if (reader)
        return false;
    const uint32_t outRate = SoundOut.rate;
    if (outRate == 0)
        return false;
    plat::media::OpenOptions options;
    options.wantVideo = false;
    options.wantSound = true;
    options.soundRate = int32_t(outRate);
    reader = plat::media::MediaReader::Open(plat::media::FileSource(name.c_str()), options);
    if (!reader)
        return false;
    const uint64_t inRate = uint64_t(std::max(reader->SoundSourceRate(), 0));
    const uint64_t inChannels = uint64_t(std::max(reader->SoundSourceChannels(), 0));
    if (inRate == 0 || inChannels == 0) {
        Close();
        return false;
    }
    converting = inRate != outRate || inChannels != kOutputChannels ? 1 : 0;
    uint64_t bytes = kMusicSourceChunkBytes;
    // Mono at 22050 played at 44100 gives 131072 bytes, or 32768 frames; stereo at 48000 gives
    // 30105 bytes. The 64-bit type keeps the product from overflowing.
    if (converting)
        bytes = kMusicSourceChunkBytes * outRate / inRate * (kOutputBits / 8) / (kSourceBits / 8) * kOutputChannels /
                inChannels;
    if (bytes < 16 || bytes > kMusicMaxChunkBytes) {
        Close();
        return false;
    }
    outputSize = uint32_t(bytes);
    // Two samples per frame, with room for the rounded-up count that Loop may read: 30105 bytes
    // are 7526 frames, so 7528 are held.
    data.assign(size_t(RoundUpTo4(outputSize / 4)) * 2, 0);
    // With both at 0 a looping voice plays the whole chunk before it asks for the next.
    loopStart = 0;
    loopCut = 0;
    uint32_t position = 0;
    // On failure Loop has already closed the reader.
    if (!Loop(position))
        return false;
    loaded = 1;
    return true;
}

bool CMusicTrack::Loop(uint32_t& position)
{
    position = 0;
    if (!reader) {
        length = 0;
        size = 0;
        return false;
    }
    // A converted chunk is a whole number of 4-frame groups; reading that many keeps the chunks gapless.
    const int32_t wanted = int32_t(converting ? RoundUpTo4(outputSize / 4) : outputSize / 4);
    const int32_t got = reader->ReadSound(data.data(), wanted);
    if (got <= 0) {
        // The chunk just played must not play again as the voice's last round.
        Close();
        length = 0;
        size = 0;
        return false;
    }
    const uint32_t frames = uint32_t(got);
    // A short last chunk is padded with silence to four frames: 4001 become 4004. This stays
    // inside data because the count asked for was itself a multiple of four.
    length = converting ? RoundUpTo4(frames) : frames;
    std::fill(data.begin() + ptrdiff_t(frames) * 2, data.begin() + ptrdiff_t(length) * 2, int16_t(0));
    size = length * 4;
    return true;
}

void CMusicTrack::Close()
{
    reader.reset();
    // With the reader gone, Load can open the file again from its start.
    loaded = 0;
}
