/*
 * Decodes a media file on demand through FFmpeg. Opening builds a State, which picks a picture and
 * a sound stream, opens their decoders, reads the packets through once for the length and rewinds.
 * After that ReadSound and NextFrame pull from one packet reader, FeedOne: sound is decoded at
 * once into `kept`, while pictures wait undecoded in `pendingVideo`, so either side can run ahead
 * of the other. Seek empties both queues and flushes the decoders before reading goes on. These
 * calls share the state without a lock, so a reader must not be used from two threads at once.
 */
#include "platform/media.h"

#include "platform/file.h"
#include "platform/media_library.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>

namespace plat::media {

namespace {

// The size in bytes of the buffer FFmpeg fills through ReadPacket when the bytes come from a
// Source.
constexpr int32_t kIoBufferSize = 32768;
// Sound met while looking for pictures that nobody reads is dropped beyond this many seconds.
constexpr int32_t kMaxKeptSoundSeconds = 4;
// The unit of the times given to callers, as a time base for av_rescale_q: 10,000,000 units make
// one second.
constexpr AVRational kHundredNanoseconds{1, 10000000};

// Owns the bytes it serves. `position` stays between 0 and the size, which Read relies on when it
// subtracts.
class MemoryBytes final : public Source
{
public:
    explicit MemoryBytes(std::vector<uint8_t> made) : bytes(std::move(made)) {}
    int32_t Read(uint8_t* buffer, int32_t size) override
    {
        // With 10 bytes and the position at 8, a request for 4 copies 2, and the next one returns
        // 0, the sign of the end. A negative request counts as 0.
        const int64_t left = static_cast<int64_t>(bytes.size()) - position;
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(std::max(size, 0), left));
        if (count > 0)
            std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
        position += count;
        return count;
    }
    bool Seek(int64_t to) override
    {
        // A position equal to the size is allowed: it is the end, where the next Read gives 0.
        if (to < 0 || to > static_cast<int64_t>(bytes.size()))
            return false;
        position = to;
        return true;
    }
    int64_t Size() const override { return static_cast<int64_t>(bytes.size()); }

private:
    std::vector<uint8_t> bytes;
    int64_t position = 0;
};

// Reads from the open file as it goes, so a long video is not held in memory.
class DiskBytes final : public Source
{
public:
    // The length is taken once here and bounds later seeks; a file whose length cannot be had
    // counts as not opened.
    bool Open(const std::string& path) { return file.Open(path, plat::OpenMode::Read) && (size = file.Size()) >= 0; }
    int32_t Read(uint8_t* buffer, int32_t count) override
    {
        const int64_t got = file.Read(buffer, static_cast<size_t>(std::max(count, 0)));
        return static_cast<int32_t>(got);
    }
    bool Seek(int64_t to) override { return to >= 0 && to <= size && file.Seek(to, plat::SeekFrom::Begin) == to; }
    int64_t Size() const override { return size; }

private:
    plat::File file;
    int64_t size = -1;
};

// The read callback given to avio_alloc_context, with the Source as `opaque`. It turns the
// Source's answers into FFmpeg's: a negative count becomes an I/O error, and 0 becomes
// AVERROR_EOF, since FFmpeg expects the end as a code of its own and not as an empty read.
int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    const int32_t count = static_cast<Source*>(opaque)->Read(buffer, size);
    if (count < 0)
        return AVERROR(EIO);
    return count == 0 ? AVERROR_EOF : count;
}

// The seek callback beside ReadPacket. FFmpeg also asks for the length through it, with
// AVSEEK_SIZE in place of an origin.
int64_t SeekSource(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(opaque);
    // AVSEEK_FORCE is a flag that may be mixed into the origin; it has to go before the
    // comparisons below.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return source->Size();
    // Relative moves are turned into absolute ones by avio_seek before it calls back, so only
    // SEEK_SET needs an answer.
    if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    return source->Seek(offset) ? offset : AVERROR(EINVAL);
}

// Gives an opened decoder that the caller must free, or null with nothing left allocated. The
// stream's parameters are copied in before avcodec_open2, because many decoders need the size,
// sample format or extra data at that moment.
AVCodecContext* OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = Av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = Av().avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    if (Av().avcodec_parameters_to_context(context, stream->codecpar) < 0 || Av().avcodec_open2(context, codec, nullptr) < 0) {
        Av().avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

} // namespace

std::unique_ptr<Source> MemorySource(std::vector<uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<Source> FileSource(const std::string& path)
{
    auto source = std::make_unique<DiskBytes>();
    if (!source->Open(path))
        return nullptr;
    return source;
}

// Owns the FFmpeg objects of one reader. Open may give up halfway: the pointers start null and the
// destructor frees whatever was made by then.
struct MediaReader::State
{
    OpenOptions options;
    // Set before Open when the bytes come from a Source; null means FFmpeg opens the path itself.
    // It must outlive `io`, which keeps a bare pointer to it.
    std::unique_ptr<Source> source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int videoIndex = -1;
    int soundIndex = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    SwrContext* resampler = nullptr;
    SwsContext* scaler = nullptr;
    int32_t scaledWidth = 0;
    int32_t scaledHeight = 0;
    std::deque<int16_t> kept; // resampled stereo values waiting to be read
    // Picture packets read while looking for sound wait here until the picture decoder takes them; handing them
    // over at once would lose those it has no room for.
    std::deque<AVPacket*> pendingVideo;
    // Set once the empty packet that ends the stream has gone to the picture decoder, so that it
    // is sent once; cleared when the decoder is flushed for a new position.
    bool videoFlushed = false;
    bool inputEnded = false;
    bool soundEnded = false;
    bool videoEnded = false;
    int64_t position = -1;  // of the last picture given, -1 before the first
    int64_t skipBefore = 0; // after a seek, pictures earlier than this are decoded and dropped
    int64_t duration = 0;
    int64_t streamStart = 0;    // in 100-nanosecond units
    // The starting value is 25 pictures a second, used when the stream states no rate.
    int64_t frameTime = 400000; // one picture's time

    // The format goes before `io`, because it reads through it. The members, `source` among them,
    // are destroyed after this body has run.
    ~State()
    {
        DropPendingVideo();
        Av().sws_freeContext(scaler);
        Av().swr_free(&resampler);
        Av().avcodec_free_context(&video);
        Av().avcodec_free_context(&sound);
        Av().av_frame_free(&frame);
        Av().av_packet_free(&packet);
        Av().avformat_close_input(&format);
        if (io) {
            // FFmpeg may have replaced the buffer handed over in Open, so the one to free is
            // whatever `io` holds now; avio_context_free leaves it alone.
            Av().av_freep(&io->buffer);
            Av().avio_context_free(&io);
        }
    }

    // With a Source the path is null and the format is recognised from the bytes alone. A stream
    // that was asked for and exists must also have a decoder, or the whole open fails; a stream
    // that is simply absent is tolerated as long as the other one is there.
    bool Open(const char* path)
    {
        packet = Av().av_packet_alloc();
        frame = Av().av_frame_alloc();
        if (!packet || !frame)
            return false;
        if (source) {
            auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kIoBufferSize));
            if (!buffer)
                return false;
            // The 0 makes the context read-only, hence no write callback.
            io = Av().avio_alloc_context(buffer, kIoBufferSize, 0, source.get(), ReadPacket, nullptr, SeekSource);
            if (!io) {
                // Until the context exists the buffer still belongs to this function, and the
                // destructor does not know of it.
                Av().av_free(buffer);
                return false;
            }
            format = Av().avformat_alloc_context();
            if (!format)
                return false;
            format->pb = io;
            // Tells avformat_close_input to leave `io` alone, as the destructor frees it.
            format->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
        // On failure avformat_open_input frees the context it was given.
        if (Av().avformat_open_input(&format, path, nullptr, nullptr) < 0) {
            format = nullptr;
            return false;
        }
        if (Av().avformat_find_stream_info(format, nullptr) < 0)
            return false;
        // av_find_best_stream answers with a negative code when there is no such stream, so a
        // negative index means none from here on.
        if (options.wantVideo)
            videoIndex = Av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (options.wantSound)
            soundIndex = Av().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (videoIndex >= 0 && !(video = OpenDecoder(format->streams[videoIndex])))
            return false;
        if (soundIndex >= 0) {
            if (options.soundRate <= 0 || !(sound = OpenDecoder(format->streams[soundIndex])))
                return false;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            // Converts from whatever layout, sample format and rate the decoder gives to
            // interleaved 16-bit stereo at the rate asked for, the only form in which values enter
            // `kept`.
            if (Av().swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, options.soundRate, &sound->ch_layout,
                                    sound->sample_fmt, sound->sample_rate, 0, nullptr) < 0 ||
                Av().swr_init(resampler) < 0)
                return false;
        }
        videoEnded = videoIndex < 0;
        soundEnded = soundIndex < 0;
        if (videoIndex < 0 && soundIndex < 0)
            return false;
        if (videoIndex >= 0) {
            const AVRational rate = format->streams[videoIndex]->avg_frame_rate;
            // The rate turned upside down is the time of one picture: 25/1 gives 400000 units,
            // 30000/1001 gives 333667.
            if (rate.num > 0 && rate.den > 0)
                frameTime = Av().av_rescale_q(1, AVRational{rate.den, rate.num}, kHundredNanoseconds);
        }
        // Comes last because it reads to the end of the file and its rewind flushes the decoders
        // opened above.
        MeasureDuration();
        return true;
    }

    // Program streams carry no index and the library's estimate can miss by a large part of a short clip, so
    // the packets' own times are read once from end to end (without decoding) and the file is rewound.
    void MeasureDuration()
    {
        // The picture stream sets the length when there is one; sound that runs longer does not
        // extend it.
        const int index = videoIndex >= 0 ? videoIndex : soundIndex;
        const AVStream* stream = format->streams[index];
        // Decoding times span the stream (a picture's presentation may lag its decoding by one picture, and
        // most packets carry only the decoding time); the first presentation time is where the clip starts.
        int64_t first = INT64_MAX, last = INT64_MIN, firstShown = INT64_MAX;
        while (Av().av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) {
                const int64_t decoded = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
                if (decoded != AV_NOPTS_VALUE) {
                    first = std::min(first, decoded);
                    // The end of a packet counts, not its start. In a 1/90000 time base, packets
                    // decoded at 45000 and 48600, each lasting 3600, span 45000 to 52200: 7200
                    // ticks, or 800000 units. If the first is shown at 48600, the clip starts at
                    // 5400000.
                    last = std::max(last, decoded + std::max<int64_t>(packet->duration, 0));
                }
                if (packet->pts != AV_NOPTS_VALUE)
                    firstShown = std::min(firstShown, packet->pts);
            }
            Av().av_packet_unref(packet);
        }
        // False only when no packet of the stream had a time, as the two starting values are the
        // wrong way round. The library's estimate, in AV_TIME_BASE units, then stands in, and
        // without one the duration stays 0.
        if (first <= last) {
            streamStart =
                Av().av_rescale_q(firstShown != INT64_MAX ? firstShown : first, stream->time_base, kHundredNanoseconds);
            duration = Av().av_rescale_q(last - first, stream->time_base, kHundredNanoseconds);
        } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            duration = Av().av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, kHundredNanoseconds);
        }
        Rewind();
    }

    // Frees the queued packets, which this state owns as clones. Clearing `videoFlushed` belongs
    // with flushing the decoder, which takes packets again after that.
    void DropPendingVideo()
    {
        for (AVPacket* waiting : pendingVideo)
            Av().av_packet_free(&waiting);
        pendingVideo.clear();
        videoFlushed = false;
    }

    // Returns to the first byte and forgets everything read ahead. Packets buffered in the format
    // and pictures half-built in the decoders belong to the old place and would otherwise come out
    // after the jump.
    void Rewind()
    {
        if (format->pb)
            Av().avio_seek(format->pb, 0, SEEK_SET);
        // The result is not looked at, since the byte position was already moved to the start
        // above.
        Av().avformat_seek_file(format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
        Av().avformat_flush(format);
        if (video)
            Av().avcodec_flush_buffers(video);
        if (sound)
            Av().avcodec_flush_buffers(sound);
        kept.clear();
        DropPendingVideo();
        inputEnded = false;
        position = -1;
    }

    void KeepSound(const AVFrame* decoded)
    {
        // An upper bound that includes samples the resampler still holds back; the count really
        // made may be smaller, so only `made` frames are kept.
        const int out = Av().swr_get_out_samples(resampler, decoded->nb_samples);
        if (out <= 0)
            return;
        std::vector<int16_t> buffer(static_cast<size_t>(out) * 2);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(buffer.data())};
        const int made = Av().swr_convert(resampler, planes, out, const_cast<const uint8_t**>(decoded->extended_data),
                                     decoded->nb_samples);
        if (made <= 0)
            return;
        // Values go in as left and right pairs, so `kept` has an even length, which the trimming
        // here and in ReadSound preserves.
        kept.insert(kept.end(), buffer.begin(), buffer.begin() + made * 2);
        // At 22050 frames a second this is 22050 * 2 * 4 = 176400 values. Only files with pictures
        // are trimmed, from the oldest end, so what remains is the sound nearest the current
        // picture.
        const size_t limit = static_cast<size_t>(options.soundRate) * 2 * kMaxKeptSoundSeconds;
        if (videoIndex >= 0 && kept.size() > limit)
            kept.erase(kept.begin(), kept.begin() + static_cast<ptrdiff_t>(kept.size() - limit));
    }

    // Takes out whatever the decoder has ready. Doing so after each packet leaves it room for the
    // next one.
    void DrainSoundDecoder()
    {
        while (Av().avcodec_receive_frame(sound, frame) == 0) {
            KeepSound(frame);
            Av().av_frame_unref(frame);
        }
    }

    // Feeds one packet of the file to its decoder; false once the file has no more packets.
    bool FeedOne()
    {
        // Stays false until a seek or rewind clears the flag.
        if (inputEnded)
            return false;
        const int read = Av().av_read_frame(format, packet);
        if (read < 0) {
            inputEnded = true;
            if (sound) {
                // An empty packet makes the sound decoder give up the frames it was holding back.
                // The picture decoder gets its own from NextFrame, after the waiting packets are
                // used up.
                Av().avcodec_send_packet(sound, nullptr);
                DrainSoundDecoder();
            }
            return false;
        }
        if (packet->stream_index == soundIndex && sound) {
            if (Av().avcodec_send_packet(sound, packet) == 0)
                DrainSoundDecoder();
        } else if (packet->stream_index == videoIndex && video) {
            // The clone holds its own reference to the data, so the shared `packet` can be
            // released below and reused.
            if (AVPacket* waiting = Av().av_packet_clone(packet))
                pendingVideo.push_back(waiting);
        }
        Av().av_packet_unref(packet);
        // True means a packet was read, not that sound or a picture came of it; callers loop until
        // they have what they need.
        return true;
    }

    // Converts one decoded picture into the caller's pixels. `stride` counts pixels, so a stride
    // of 320 makes rows of 1280 bytes.
    bool Scale(const AVFrame* picture, uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
    {
        // The scaler is kept from picture to picture and made anew when the caller asks for
        // another size.
        if (!scaler || scaledWidth != width || scaledHeight != height) {
            Av().sws_freeContext(scaler);
            scaler = Av().sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), width,
                                    height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            scaledWidth = width;
            scaledHeight = height;
        }
        if (!scaler)
            return false;
        // BGRA bytes in memory are 0xAARRGGBB words on this little-endian machine.
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
        int strides[4] = {stride * 4, 0, 0, 0};
        Av().sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, strides);
        // The converter fills the top byte as alpha, while callers are promised 0x00RRGGBB. The
        // loop stops at `width`, leaving the padding of wider rows alone.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[static_cast<ptrdiff_t>(y) * stride + x] &= 0x00FFFFFFu;
        return true;
    }
};

MediaReader::MediaReader(std::unique_ptr<State> made) : state(std::move(made)) {}
// Defined here, where State is complete, because the unique_ptr needs its full type to delete it.
MediaReader::~MediaReader() = default;

std::unique_ptr<MediaReader> MediaReader::Open(const std::string& path, const OpenOptions& options)
{
    // Checked before a State is made, since even its destructor calls through Av().
    if (!MediaLibraries())
        return nullptr;
    auto state = std::make_unique<State>();
    state->options = options;
    if (!state->Open(path.c_str()))
        return nullptr;
    return std::unique_ptr<MediaReader>(new MediaReader(std::move(state)));
}

std::unique_ptr<MediaReader> MediaReader::Open(std::unique_ptr<Source> source, const OpenOptions& options)
{
    if (!source || !MediaLibraries())
        return nullptr;
    auto state = std::make_unique<State>();
    state->options = options;
    // Handed over before State::Open, which chooses its way of reading by whether a source is set.
    state->source = std::move(source);
    if (!state->Open(nullptr))
        return nullptr;
    return std::unique_ptr<MediaReader>(new MediaReader(std::move(state)));
}

bool MediaReader::HasVideo() const
{
    return state->video != nullptr;
}

bool MediaReader::HasSound() const
{
    return state->sound != nullptr;
}

// The size of the pictures as stored, not the size given to NextFrame; 0 without pictures.
int32_t MediaReader::VideoWidth() const
{
    return state->video ? state->video->width : 0;
}

int32_t MediaReader::VideoHeight() const
{
    return state->video ? state->video->height : 0;
}

int32_t MediaReader::SoundSourceRate() const
{
    return state->sound ? state->sound->sample_rate : 0;
}

int32_t MediaReader::SoundSourceChannels() const
{
    return state->sound ? state->sound->ch_layout.nb_channels : 0;
}

int64_t MediaReader::Duration() const
{
    return state->duration;
}

int64_t MediaReader::Position() const
{
    // The -1 that stands for "no picture yet" is reported as 0.
    return std::max<int64_t>(state->position, 0);
}

int32_t MediaReader::ReadSound(int16_t* frames, int32_t maxFrames)
{
    // Only a file without sound gives -1; a missing buffer or an empty request gives 0.
    if (!state->sound || !frames || maxFrames <= 0)
        return state->sound ? 0 : -1;
    const size_t wanted = static_cast<size_t>(maxFrames) * 2;
    // Picture packets passed on the way are queued for NextFrame. The loop ends when enough sound
    // is kept or the file has run out.
    while (state->kept.size() < wanted && state->FeedOne()) {
    }
    // If 2048 values are wanted and 1500 are left, 1500 are copied and 750 frames returned.
    // Clearing the lowest bit keeps whole pairs.
    const size_t taken = std::min(wanted, state->kept.size()) & ~static_cast<size_t>(1);
    std::copy(state->kept.begin(), state->kept.begin() + static_cast<ptrdiff_t>(taken), frames);
    state->kept.erase(state->kept.begin(), state->kept.begin() + static_cast<ptrdiff_t>(taken));
    return static_cast<int32_t>(taken / 2);
}

// Asks the decoder first and feeds it only when it wants more: waiting packets, then the file,
// then the empty packet that brings out its last pictures. Another order would show pictures out
// of turn or lose those still queued.
bool MediaReader::NextFrame(uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    if (!state->video || !pixels || width <= 0 || height <= 0 || stride < width)
        return false;
    for (;;) {
        const int received = Av().avcodec_receive_frame(state->video, state->frame);
        if (received == 0) {
            const AVStream* stream = state->format->streams[state->videoIndex];
            const int64_t stamp = state->frame->best_effort_timestamp;
            int64_t time = state->position < 0 ? 0 : state->position + state->frameTime;
            // A picture without its own time, or one that repeats the last, follows the last by one picture.
            if (stamp != AV_NOPTS_VALUE) {
                // Measured from the first shown picture, so a clip whose stamps begin at 5400000
                // still starts at 0.
                const int64_t own = Av().av_rescale_q(stamp, stream->time_base, kHundredNanoseconds) - state->streamStart;
                if (own > state->position)
                    time = std::max<int64_t>(own, 0);
            }
            // Updated for dropped pictures too, so that one without a stamp is counted on from the
            // right place after a seek.
            state->position = time;
            // Half a picture of tolerance picks the nearest one. Seeking to 10000000 with 400000 a
            // picture, the one at 9600000 is dropped (9800000 is still before it) and the one at
            // 10000000 is shown.
            if (time + state->frameTime / 2 < state->skipBefore) {
                Av().av_frame_unref(state->frame);
                continue;
            }
            const bool scaled = state->Scale(state->frame, pixels, width, height, stride);
            Av().av_frame_unref(state->frame);
            return scaled;
        }
        // Anything but "again" is the end of the pictures or a decoding error; both stop here.
        if (received != AVERROR(EAGAIN))
            return false;
        if (!state->pendingVideo.empty()) {
            AVPacket* waiting = state->pendingVideo.front();
            state->pendingVideo.pop_front();
            Av().avcodec_send_packet(state->video, waiting);
            Av().av_packet_free(&waiting);
        } else if (!state->inputEnded) {
            state->FeedOne();
        } else if (!state->videoFlushed) {
            // Once flushed the decoder answers pictures or the end, never "again".
            Av().avcodec_send_packet(state->video, nullptr);
            state->videoFlushed = true;
        } else {
            return false;
        }
    }
}

bool MediaReader::Seek(int64_t time)
{
    // With an unknown duration of 0, each seek goes to the start.
    time = std::clamp<int64_t>(time, 0, Duration());
    // Land a little early and decode forward to the exact picture; without an index the library searches the
    // file by its time stamps, and when even that fails the file is read again from its start.
    const int64_t early = std::max<int64_t>(0, time - 10000000) + state->streamStart;
    // Stream index -1 makes the library expect AV_TIME_BASE units. Seeking to 50000000 with a
    // start of 5400000 aims at 45400000, which becomes 4540000 microseconds.
    const int64_t target = Av().av_rescale_q(early, kHundredNanoseconds, AVRational{1, AV_TIME_BASE});
    if (Av().avformat_seek_file(state->format, -1, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD) < 0) {
        state->Rewind();
    } else {
        if (state->video)
            Av().avcodec_flush_buffers(state->video);
        if (state->sound)
            Av().avcodec_flush_buffers(state->sound);
        state->kept.clear();
        state->DropPendingVideo();
        state->inputEnded = false;
    }
    // Without this, pictures earlier than the last one shown would be taken for repeats in
    // NextFrame and given made-up times.
    state->position = -1;
    state->skipBefore = time;
    return true;
}

} // namespace plat::media
