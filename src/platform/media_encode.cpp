/*
 * Encodes pictures and stereo sound held in memory into MPEG files through FFmpeg. A Writer owns
 * the output and is used in a fixed order: Begin, the streams added and opened, Start for the
 * header, frames through Send, then Finish for the held-back packets and the trailer. EncodeVideo
 * weaves sound frames between the pictures by their times, and EncodeSound runs the same steps
 * with sound alone. A failure at any step returns false, and the Writer's destructor releases what
 * was made.
 */
#include "platform/media.h"

#include "platform/media_library.h"

#include <algorithm>
#include <cstring>

namespace plat::media {

namespace {

// One output file with its streams; everything is freed on every way out.
struct Writer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    // The two streams belong to `format` and go with it, so the destructor does not free them.
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    bool headerWritten = false;

    ~Writer()
    {
        Av().sws_freeContext(scaler);
        Av().av_frame_free(&frame);
        Av().av_packet_free(&packet);
        Av().avcodec_free_context(&video);
        Av().avcodec_free_context(&sound);
        if (format) {
            // Still open here only when Finish did not get to close it. It must be closed before
            // the format that holds the pointer is freed.
            if (format->pb)
                Av().avio_closep(&format->pb);
            Av().avformat_free_context(format);
        }
    }

    // The muxer is chosen by name, so the extension of the path does not matter.
    bool Begin(const std::string& path, const char* muxer)
    {
        if (Av().avformat_alloc_output_context2(&format, nullptr, muxer, path.c_str()) < 0 || !format)
            return false;
        // The same pictures and sound give the same bytes, so tests can compare files.
        format->flags |= AVFMT_FLAG_BITEXACT;
        packet = Av().av_packet_alloc();
        frame = Av().av_frame_alloc();
        return packet && frame;
    }

    // Makes a stream and an encoder context that is not open yet, leaving the caller to fill in
    // size, rate and format before OpenStream. The caller stores the context in `video` or
    // `sound`, from where the destructor frees it.
    AVCodecContext* AddStream(AVCodecID id, AVStream*& stream)
    {
        const AVCodec* codec = Av().avcodec_find_encoder(id);
        if (!codec)
            return nullptr;
        stream = Av().avformat_new_stream(format, nullptr);
        AVCodecContext* context = Av().avcodec_alloc_context3(codec);
        if (!stream || !context) {
            Av().avcodec_free_context(&context);
            return nullptr;
        }
        context->flags |= AV_CODEC_FLAG_BITEXACT;
        // One thread keeps the output independent of how work would be divided on a given machine.
        context->thread_count = 1;
        // Some containers hold the codec headers once for the file; the encoder must know this
        // before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return context;
    }

    bool OpenStream(AVCodecContext* context, AVStream* stream)
    {
        if (Av().avcodec_open2(context, context->codec, nullptr) < 0)
            return false;
        // Only a wish: writing the header may replace it with the container's own time base, which
        // is why Send converts each packet.
        stream->time_base = context->time_base;
        return Av().avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    }

    // Needs every stream added and opened already, because the header describes them.
    bool Start(const std::string& path)
    {
        // Containers marked AVFMT_NOFILE do their own output and get no file opened here.
        if (!(format->oformat->flags & AVFMT_NOFILE) && Av().avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return false;
        headerWritten = Av().avformat_write_header(format, nullptr) >= 0;
        return headerWritten;
    }

    // Sends one frame (or the end, with none) and writes every packet the encoder gives back.
    bool Send(AVCodecContext* context, AVStream* stream, const AVFrame* input)
    {
        if (Av().avcodec_send_frame(context, input) < 0)
            return false;
        for (;;) {
            const int received = Av().avcodec_receive_packet(context, packet);
            // "Again" means the encoder wants more input and the end means it is drained; either
            // way this input has been dealt with.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // Picture 3 at 25 a second has time 3 in units of 1/25; if the stream counts in
            // 1/90000, it becomes 10800.
            Av().av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and may hold it back to order the streams by
            // time, so there is nothing to release here.
            if (Av().av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    // Both encoders are drained before the trailer, after which no packet may follow. The file is
    // closed here and not left to the destructor, so that an error in writing the last bytes is
    // reported.
    bool Finish()
    {
        if (video && !Send(video, videoStream, nullptr))
            return false;
        if (sound && !Send(sound, soundStream, nullptr))
            return false;
        return Av().av_write_trailer(format) >= 0 && (!format->pb || Av().avio_closep(&format->pb) >= 0);
    }

    bool AddSound(int32_t rate)
    {
        sound = AddStream(AV_CODEC_ID_MP2, soundStream);
        if (!sound)
            return false;
        sound->sample_fmt = AV_SAMPLE_FMT_S16;
        sound->sample_rate = rate;
        sound->bit_rate = 128000;
        // One tick is one stereo frame, so the time of a sound frame is simply the index of its
        // first sample.
        sound->time_base = AVRational{1, rate};
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (Av().av_channel_layout_copy(&sound->ch_layout, &stereo) < 0)
            return false;
        return OpenStream(sound, soundStream);
    }

    // The sound frame that starts at stereo frame `first`, padded with silence at the end.
    bool SendSound(const std::vector<int16_t>& stereo, int64_t first)
    {
        // Drops the previous buffer and takes a new one each time, because the encoder may still
        // refer to the old data.
        Av().av_frame_unref(frame);
        frame->nb_samples = sound->frame_size;
        frame->format = sound->sample_fmt;
        frame->sample_rate = sound->sample_rate;
        if (Av().av_channel_layout_copy(&frame->ch_layout, &sound->ch_layout) < 0 || Av().av_frame_get_buffer(frame, 0) < 0)
            return false;
        auto* out = reinterpret_cast<int16_t*>(frame->data[0]);
        const int64_t total = static_cast<int64_t>(stereo.size() / 2);
        // The encoder takes a fixed number of samples, 1152 for layer II. With 3000 stereo frames
        // and `first` at 2304, 696 are copied and 456 are silence.
        for (int32_t i = 0; i < sound->frame_size; ++i) {
            const int64_t at = first + i;
            out[2 * i] = at < total ? stereo[static_cast<size_t>(2 * at)] : 0;
            out[2 * i + 1] = at < total ? stereo[static_cast<size_t>(2 * at + 1)] : 0;
        }
        frame->pts = first;
        return Send(sound, soundStream, frame);
    }
};

} // namespace

bool EncodeVideo(const std::string& path, int32_t width, int32_t height, int32_t framesPerSecond,
                 const std::vector<std::vector<uint32_t>>& pictures, const std::vector<int16_t>& stereoSound,
                 int32_t soundRate)
{
    // Both sides must be even because YUV 4:2:0 stores one colour sample for each 2 by 2 block of
    // pixels.
    if (width <= 0 || height <= 0 || (width | height) & 1 || framesPerSecond <= 0 || pictures.empty() ||
        !MediaLibraries())
        return false;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Checked before the output is created, since the converter below reads width * height pixels
    // from each picture; extra ones are ignored.
    for (const auto& picture : pictures)
        if (picture.size() < pixelCount)
            return false;

    Writer writer;
    if (!writer.Begin(path, "mpeg"))
        return false;
    writer.video = writer.AddStream(AV_CODEC_ID_MPEG1VIDEO, writer.videoStream);
    if (!writer.video)
        return false;
    AVCodecContext* video = writer.video;
    video->width = width;
    video->height = height;
    video->time_base = AVRational{1, framesPerSecond};
    video->framerate = AVRational{framesPerSecond, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->bit_rate = 4000000;
    video->gop_size = 12;
    // Without B pictures the packets leave the encoder in the order the pictures went in.
    video->max_b_frames = 0;
    if (!writer.OpenStream(video, writer.videoStream))
        return false;
    const bool withSound = !stereoSound.empty();
    if (withSound && (soundRate <= 0 || !writer.AddSound(soundRate)))
        return false;
    if (!writer.Start(path))
        return false;

    // The size stays the same; only the colour format changes, from BGRA words to the planes the
    // encoder takes.
    writer.scaler = Av().sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR | SWS_BITEXACT, nullptr, nullptr, nullptr);
    // Separate from the writer's `frame`, which SendSound empties between pictures.
    AVFrame* picture = Av().av_frame_alloc();
    if (!writer.scaler || !picture)
        return Av().av_frame_free(&picture), false;
    picture->format = video->pix_fmt;
    picture->width = width;
    picture->height = height;
    bool ok = Av().av_frame_get_buffer(picture, 0) >= 0;
    int64_t soundAt = 0;
    const int64_t soundFrames = static_cast<int64_t>(stereoSound.size() / 2);
    // At 25 pictures a second and 44100 Hz, picture 0 is preceded by the sound frame at 0. Picture
    // 1 falls at sample 1764, so the frame at 1152 goes before it and the one at 2304 waits.
    for (size_t index = 0; ok && index < pictures.size(); ++index) {
        // Sound up to the time of this picture goes first, so the file interleaves as it plays.
        while (ok && withSound && soundAt < soundFrames &&
               Av().av_compare_ts(soundAt, AVRational{1, soundRate}, static_cast<int64_t>(index), video->time_base) <= 0) {
            ok = writer.SendSound(stereoSound, soundAt);
            soundAt += writer.sound->frame_size;
        }
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        ok = ok && Av().av_frame_make_writable(picture) >= 0;
        if (!ok)
            break;
        const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(pictures[index].data()), nullptr, nullptr,
                                    nullptr};
        const int strides[4] = {width * 4, 0, 0, 0};
        Av().sws_scale(writer.scaler, planes, strides, 0, height, picture->data, picture->linesize);
        picture->pts = static_cast<int64_t>(index);
        ok = writer.Send(video, writer.videoStream, picture);
    }
    // Sound that lasts longer than the pictures is written out in full.
    while (ok && withSound && soundAt < soundFrames) {
        ok = writer.SendSound(stereoSound, soundAt);
        soundAt += writer.sound->frame_size;
    }
    Av().av_frame_free(&picture);
    return ok && writer.Finish();
}

bool EncodeSound(const std::string& path, const std::vector<int16_t>& stereoSound, int32_t soundRate)
{
    // Fewer than two values do not make one stereo frame.
    if (soundRate <= 0 || stereoSound.size() < 2 || !MediaLibraries())
        return false;
    Writer writer;
    if (!writer.Begin(path, "mp2") || !writer.AddSound(soundRate) || !writer.Start(path))
        return false;
    const int64_t total = static_cast<int64_t>(stereoSound.size() / 2);
    // Steps by whole encoder frames; the last may reach past the end and is filled up with
    // silence.
    for (int64_t at = 0; at < total; at += writer.sound->frame_size)
        if (!writer.SendSound(stereoSound, at))
            return false;
    return writer.Finish();
}

} // namespace plat::media
