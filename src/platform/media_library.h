// Inside plat/media: FFmpeg's libraries, opened on first use. Most runs of the program play no video and make
// none, and loading these libraries with the hundred and more that they bring was a good part of every start.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace plat::media {

// The single list behind both the fields of MediaFunctions and the lookups in Bind, so the two
// cannot drift apart. X(avutil, av_frame_alloc) becomes a field av_frame_alloc, filled by looking
// up "av_frame_alloc" in the handle opened for "avutil". The first word must be a stem in Bind's
// library table, the second the exact name of an exported function that the headers above declare;
// macros and inline functions have no symbol to find. One entry that its library lacks makes the
// whole binding fail, so list only what is called. Every line but the last needs its backslash.
#define VANTREL_MEDIA_FUNCTIONS(X)                                                                                     \
    X(avutil, av_channel_layout_copy)                                                                                 \
    X(avutil, av_compare_ts)                                                                                          \
    X(avutil, av_frame_alloc)                                                                                         \
    X(avutil, av_frame_free)                                                                                          \
    X(avutil, av_frame_get_buffer)                                                                                    \
    X(avutil, av_frame_make_writable)                                                                                 \
    X(avutil, av_frame_unref)                                                                                         \
    X(avutil, av_free)                                                                                                \
    X(avutil, av_freep)                                                                                               \
    X(avutil, av_log_set_level)                                                                                       \
    X(avutil, av_malloc)                                                                                              \
    X(avutil, av_rescale_q)                                                                                           \
    X(swresample, swr_alloc_set_opts2)                                                                                \
    X(swresample, swr_convert)                                                                                        \
    X(swresample, swr_free)                                                                                           \
    X(swresample, swr_get_out_samples)                                                                                \
    X(swresample, swr_init)                                                                                           \
    X(swscale, sws_freeContext)                                                                                       \
    X(swscale, sws_getContext)                                                                                        \
    X(swscale, sws_scale)                                                                                             \
    X(avcodec, av_packet_alloc)                                                                                       \
    X(avcodec, av_packet_clone)                                                                                       \
    X(avcodec, av_packet_free)                                                                                        \
    X(avcodec, av_packet_rescale_ts)                                                                                  \
    X(avcodec, av_packet_unref)                                                                                       \
    X(avcodec, avcodec_alloc_context3)                                                                                \
    X(avcodec, avcodec_find_decoder)                                                                                  \
    X(avcodec, avcodec_find_encoder)                                                                                  \
    X(avcodec, avcodec_flush_buffers)                                                                                 \
    X(avcodec, avcodec_free_context)                                                                                  \
    X(avcodec, avcodec_open2)                                                                                         \
    X(avcodec, avcodec_parameters_from_context)                                                                       \
    X(avcodec, avcodec_parameters_to_context)                                                                         \
    X(avcodec, avcodec_receive_frame)                                                                                 \
    X(avcodec, avcodec_receive_packet)                                                                                \
    X(avcodec, avcodec_send_frame)                                                                                    \
    X(avcodec, avcodec_send_packet)                                                                                   \
    X(avformat, av_find_best_stream)                                                                                  \
    X(avformat, av_interleaved_write_frame)                                                                           \
    X(avformat, av_read_frame)                                                                                        \
    X(avformat, av_write_trailer)                                                                                     \
    X(avformat, avformat_alloc_context)                                                                               \
    X(avformat, avformat_alloc_output_context2)                                                                       \
    X(avformat, avformat_close_input)                                                                                 \
    X(avformat, avformat_find_stream_info)                                                                            \
    X(avformat, avformat_flush)                                                                                       \
    X(avformat, avformat_free_context)                                                                                \
    X(avformat, avformat_new_stream)                                                                                  \
    X(avformat, avformat_open_input)                                                                                  \
    X(avformat, avformat_seek_file)                                                                                   \
    X(avformat, avformat_write_header)                                                                                \
    X(avformat, avio_alloc_context)                                                                                   \
    X(avformat, avio_closep)                                                                                          \
    X(avformat, avio_context_free)                                                                                    \
    X(avformat, avio_open)                                                                                            \
    X(avformat, avio_seek)

// The entry points the decoders and encoders call, each bound from its library.
struct MediaFunctions
{
// The field takes its type from the header's own declaration, so a call through it is checked like
// a direct call, and a changed signature shows when compiling. The leading :: picks the global
// function and not the field of the same name that is being declared. decltype does not evaluate
// its operand, so no reference to the symbol is made and the program need not link with the
// library. The fields start null and Bind fills them in list order; MediaLibraries gives out the
// structure only when all of them are set.
#define VANTREL_MEDIA_FIELD(library, name) decltype(&::name) name = nullptr;
    VANTREL_MEDIA_FUNCTIONS(VANTREL_MEDIA_FIELD)
#undef VANTREL_MEDIA_FIELD
};

// The bound entry points, the libraries opened on the first call (by the major versions built against); none
// when a library or an entry point is missing, with the reason in `error` when given. Safe from any thread.
const MediaFunctions* MediaLibraries(std::string* error = nullptr);
// The bound entry points, for the readers and writers: their openings refuse to go on without MediaLibraries.
inline const MediaFunctions& Av()
{
    // The result is dereferenced without a check, so code that gets here must already have seen
    // MediaLibraries return something other than null; after a failed binding this would be
    // undefined behaviour. One such check is enough for the rest of the run, since the binding is
    // made once and not changed afterwards. The reference may be kept for as long as the program
    // runs, as it points into a static object. No error text is asked for here, which also spares
    // the string copy on each call.
    return *MediaLibraries();
}

} // namespace plat::media
