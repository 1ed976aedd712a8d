/*
 * Turns JPEG bytes in memory into packed blue, green, red rows and back through libjpeg, and wraps
 * both directions in calls that work on a properties record and answer kOk or kError. Fatal
 * libjpeg errors leave the library by longjmp and come out as a plain false. Reading goes through
 * one routine that runs either for the header alone or for the pixels too, so a caller can learn
 * the size first and then provide the memory. The record calls check the record's fields and pass
 * the work on to the same decoder and encoder.
 */
#include "platform/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace plat::jpeg {

namespace {

struct ErrorManager
{
    // Must stay the first member: libjpeg knows only this part, and OnError casts its address back
    // to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit doesn't return, as its state is unusable after a fatal error.
// The jump lands in the setjmp of the DecodeInto or Encode call that owns this manager.
void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Takes the place of libjpeg's own handler, which prints and counts warnings, so num_warnings
// stays 0 here.
void Quiet(j_common_ptr, int) {}
void QuietOutput(j_common_ptr) {}

// Reads the header into width, height and channels; with pixels, also the image as blue, green, red rows.
bool DecodeInto(const uint8_t* data, size_t size, int32_t& width, int32_t& height, int32_t& channels,
                std::vector<uint8_t>* pixels)
{
    if (data == nullptr || size < 4 || size > 0x7FFFFFFF)
        return false;
    jpeg_decompress_struct info;
    ErrorManager errors;
    // jpeg_std_error fills the whole base, so our handlers go in after it, and all of it comes
    // before the create call, which can already report an error.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = Quiet;
    errors.base.output_message = QuietOutput;
    // Everything below may jump back here; nothing that needs a destructor lives between.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The source keeps a pointer and doesn't copy, so data must stay valid until the object is
    // destroyed.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set before any pixel is read, so these three may have changed even when the call later
    // answers false.
    width = static_cast<int32_t>(info.image_width);
    height = static_cast<int32_t>(info.image_height);
    channels = info.num_components;
    if (pixels != nullptr) {
        // Has to stand between reading the header, which picks a default, and the start, which
        // fixes the conversion. A grey image also comes out as three bytes a pixel.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        if (info.output_components != 3) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        const size_t row = static_cast<size_t>(info.output_width) * 3;
        // The rows are written straight into the caller's vector, which must already have its full
        // size: an image of 5 by 2 has rows of 15 bytes and needs 30.
        if (pixels->size() < row * info.output_height) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW line = pixels->data() + row * info.output_scanline;
            jpeg_read_scanlines(&info, &line, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

// Runs the decoder twice, first for the size and then for the pixels. The vector lives in this
// frame, outside the one a longjmp leaves, so its destructor still runs on failure. The image is
// filled only at the end and keeps its old contents when decoding fails.
bool Decode(const uint8_t* data, size_t size, Image& image)
{
    int32_t w = 0, h = 0, c = 0;
    if (!DecodeInto(data, size, w, h, c, nullptr))
        return false;
    std::vector<uint8_t> pixels;
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    if (!DecodeInto(data, size, w, h, c, &pixels))
        return false;
    image.width = w;
    image.height = h;
    image.channels = c;
    image.bgr = std::move(pixels);
    return true;
}

// Assigns out only after the whole image is compressed, so a failure leaves its earlier contents
// alone. Rows are read without padding, width * 3 bytes apart.
bool Encode(const uint8_t* bgr, int32_t width, int32_t height, int32_t quality, std::vector<uint8_t>& out, bool grey)
{
    if (bgr == nullptr || width <= 0 || height <= 0)
        return false;
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = Quiet;
    errors.base.output_message = QuietOutput;
    // A null pointer makes jpeg_mem_dest allocate and grow the buffer itself with malloc; it then
    // belongs to us and needs free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // Derives its settings from in_color_space, so that is set before; it also overwrites colour
    // space and quality, so those calls follow.
    jpeg_set_defaults(&info);
    if (grey)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t row = static_cast<size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<uint8_t*>(bgr) + row * info.next_scanline;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Pointer and size are final only once jpeg_finish_compress has flushed the last bytes.
    // Destroying the object doesn't release this buffer.
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

// Wipes the whole record, so it comes before the caller fills any field.
int32_t ijlInit(CoreProperties* properties)
{
    if (properties == nullptr)
        return kError;
    *properties = CoreProperties{};
    return kOk;
}

// The record owns no memory, so there is nothing to release and its fields stay as they are.
int32_t ijlFree(CoreProperties* properties)
{
    return properties == nullptr ? kError : kOk;
}

int32_t ijlRead(CoreProperties* p, int32_t mode)
{
    if (p == nullptr || p->jpegBytes == nullptr)
        return kError;
    if (mode == kReadParametersFromBuffer) {
        int32_t w = 0, h = 0, c = 0;
        if (!DecodeInto(p->jpegBytes, p->jpegSize, w, h, c, nullptr))
            return kError;
        p->jpegWidth = w;
        p->jpegHeight = h;
        p->jpegChannels = c;
        return kOk;
    }
    if (mode != kReadImageFromBuffer)
        return kError;
    // Only the form the texture loader asks for: the whole image, its own size, unpadded blue, green, red rows.
    if (p->dibBytes == nullptr || p->dibChannels != 3 || p->dibColour != kColourBGR || p->dibPadBytes != 0)
        return kError;
    Image image;
    if (!Decode(p->jpegBytes, p->jpegSize, image))
        return kError;
    // The copy below takes its length from the decoded image, so this match with the caller's
    // stated size is what ties it to the size of dibBytes.
    if (image.width != p->dibWidth || image.height != p->dibHeight)
        return kError;
    std::memcpy(p->dibBytes, image.bgr.data(), image.bgr.size());
    return kOk;
}

// Uses a fixed quality of 90. Null pixels and sizes of zero or less are turned down inside Encode.
int32_t ijlWrite(CoreProperties* p, int32_t mode)
{
    if (p == nullptr || mode != kWriteImageToBuffer || p->writeOutput == nullptr || p->dibChannels != 3 ||
        p->dibColour != kColourBGR || p->dibPadBytes != 0)
        return kError;
    if (!Encode(p->dibBytes, p->dibWidth, p->dibHeight, 90, *p->writeOutput))
        return kError;
    // Points into the caller's vector, so it holds only until that vector is changed or destroyed.
    p->jpegBytes = p->writeOutput->data();
    p->jpegSize = static_cast<uint32_t>(p->writeOutput->size());
    return kOk;
}

const char* ijlGetLibVersion()
{
    return "libjpeg-turbo";
}

const char* ijlErrorStr(int32_t code)
{
    return code == kOk ? "ok" : "error";
}

// Names match exactly, case included. The address comes back untyped, and the caller must cast it
// to the function's true signature before calling.
void* FindEntryPoint(const char* name)
{
    struct Entry
    {
        const char* name;
        void* address;
    };
    static const Entry entries[] = {
        {"ijlInit", reinterpret_cast<void*>(&ijlInit)},
        {"ijlFree", reinterpret_cast<void*>(&ijlFree)},
        {"ijlRead", reinterpret_cast<void*>(&ijlRead)},
        {"ijlWrite", reinterpret_cast<void*>(&ijlWrite)},
        {"ijlGetLibVersion", reinterpret_cast<void*>(&ijlGetLibVersion)},
        {"ijlErrorStr", reinterpret_cast<void*>(&ijlErrorStr)},
    };
    if (name == nullptr)
        return nullptr;
    for (const Entry& entry : entries)
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    return nullptr;
}

} // namespace plat::jpeg
