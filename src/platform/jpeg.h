// JPEG images over libjpeg-turbo, offered two ways: plain decode and encode calls for our own code (datakit,
// tests), and the entry points of the JPEG library the texture loader binds by name ("ijl10.dll"): a
// properties record handed to Init, Read (parameters or the whole image, from a memory buffer), Write and
// Free. Decoded pixels come out as blue, green, red bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::jpeg {

struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;     // of the JPEG itself: 1 grey, 3 colour
    std::vector<uint8_t> bgr; // width * height * 3 bytes, top row first
};

// False on data that is not a whole baseline or progressive JPEG; never reads past size.
bool Decode(const uint8_t* data, size_t size, Image& image);
// A JPEG of quality 1..100 from blue, green, red bytes: three-channel colour, or with grey one channel.
bool Encode(const uint8_t* bgr, int32_t width, int32_t height, int32_t quality, std::vector<uint8_t>& out,
            bool grey = false);

// The library's properties record, ours in layout.
struct CoreProperties
{
    const uint8_t* jpegBytes = nullptr; // input of a read, output of a write
    uint32_t jpegSize = 0;
    int32_t jpegWidth = 0;
    int32_t jpegHeight = 0;
    int32_t jpegChannels = 0;
    int32_t jpegColour = 0; // 3 YCbCr, 4 grey, 255 other
    uint8_t* dibBytes = nullptr;
    int32_t dibWidth = 0;
    int32_t dibHeight = 0;
    int32_t dibChannels = 0;
    int32_t dibColour = 0; // 2 blue, green, red
    int32_t dibPadBytes = 0;
    std::vector<uint8_t>* writeOutput = nullptr; // where Write puts the encoded bytes
    void* internal = nullptr;
};

enum : int32_t {
    kReadParametersFromBuffer = 1,
    kReadImageFromBuffer = 3,
    kWriteImageToBuffer = 8,
};
constexpr int32_t kColourBGR = 2;
constexpr int32_t kColourYCbCr = 3;
constexpr int32_t kColourGrey = 4;
constexpr int32_t kColourOther = 255;
constexpr int32_t kOk = 0;
constexpr int32_t kError = -1;

// The entry points as the bound table holds them.
int32_t ijlInit(CoreProperties* properties);
int32_t ijlFree(CoreProperties* properties);
int32_t ijlRead(CoreProperties* properties, int32_t mode);
int32_t ijlWrite(CoreProperties* properties, int32_t mode);
const char* ijlGetLibVersion();
const char* ijlErrorStr(int32_t code);

using InitFunction = int32_t (*)(CoreProperties*);
using FreeFunction = int32_t (*)(CoreProperties*);
using ReadFunction = int32_t (*)(CoreProperties*, int32_t);

// The stand-in's lookup by entry-point name.
void* FindEntryPoint(const char* name);

} // namespace plat::jpeg
