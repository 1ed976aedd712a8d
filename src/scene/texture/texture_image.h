// One image of a texture: its texels kept in memory and, while it is on the card, the detail the back end
// loaded. Images go on the card lazily when first bound; when the card is full the least recently used ones
// are evicted until the upload succeeds. Evicted images keep their texels and go back on their next bind.
#pragma once
#include "platform/shared_pages.h"

#include <cstdint>
#include <memory>
#include <vector>

// Image flags: the alpha kinds. An image with any of them is drawn blended by its alpha.
constexpr uint32_t kImageAlphaFlags = 0x10 | 0x20 | 0x40;
constexpr int32_t kFullDetail = 4096;

// Pixel formats: one byte a pixel; 32-bit 0xAARRGGBB values; a JPEG in the file, 32-bit values in memory.
constexpr uint32_t kFormatByte = 8;
constexpr uint32_t kFormatARGB = 0x8888;
constexpr uint32_t kFormatJpeg = 0x20000888;

class CTextureImage
{
public:
    CTextureImage() = default;
    ~CTextureImage();
    CTextureImage(const CTextureImage&) = delete;
    CTextureImage& operator=(const CTextureImage&) = delete;

    // Makes the image current for drawing at that detail (uploading it first when needed).
    static void Bind(CTextureImage& image, int32_t level);
    void Bind(int32_t level) { Bind(*this, level); }
    void EnsureResident(int32_t level);
    // Frees it on the card; the texels stay.
    static void Evict(CTextureImage& image);
    void Evict() { Evict(*this); }
    // Writes value into width x height pixels; the next bind uploads them.
    void Fill(uint32_t value);
    // Off the card and without texels.
    void Destroy();
    // Number of images on the card now.
    static int32_t ResidentCount();

    bool HasAlpha() const { return (flags & kImageAlphaFlags) != 0; }
    // The 32-bit pixels (formats other than kFormatByte), largest level first.
    uint32_t* Texels() { return pixels.data(); }
    const uint32_t* Texels() const { return pixels.data(); }

    uint32_t lastFrame = 0;
    uint32_t flags = 0;
    uint32_t format = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t mipCount = 1;
    uint32_t extra[4] = {};
    int32_t pixelCount = 0;
    // 32-bit pixels, or for kFormatByte the pixelCount bytes packed four to a word. Only drawing reads them, so
    // a process copy (an autosave's) shares them rather than taking them at its fork.
    std::vector<uint32_t, plat::SharedPageAllocator<uint32_t>> pixels;
    int32_t maxLevelThisFrame = 0;
    int32_t requestedLevel = 0;
    int32_t residentLevel = 0; // 0: not on the card
    uint32_t cardHandle = 0;   // the back end's name for it on the card
    int32_t useSecondUnit = 0;
};

using TextureImageArray = std::vector<std::unique_ptr<CTextureImage>>;

// Resizes an image array: new images are cleared, dropped ones destroyed.
void ResizeImageArray(TextureImageArray& images, size_t count);

// Texels bound for the first time in the current frame (the statistics line shows them).
extern int32_t TextureLoadCounter;
// The frame number Bind stamps on images (the frame loop advances it).
extern uint32_t TextureBindFrame;
// Console: "Graph.Textures" (0 draws everything untextured), "Graph.ShowReloading".
extern int32_t GraphTextures;
extern int32_t GraphShowReloading;
