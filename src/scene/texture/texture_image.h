// One image of a texture as the renderer's slots see it: the texels kept in memory and, while it is on the
// card, the card's handle and the detail it was loaded at. Bind makes an image resident and current, evicting
// the least recently bound images while the card is full.
//
// This is the least form the renderer needs; the texture-file code (reading ".tex" files) completes it.
#pragma once
#include <cstdint>
#include <vector>

// Image flags: the alpha kinds. An image with any of them is drawn blended by its alpha.
constexpr uint32_t kImageAlphaFlags = 0x10 | 0x20 | 0x40;
constexpr int32_t kFullDetail = 4096;

class CTextureImage
{
public:
    CTextureImage() = default;
    ~CTextureImage();
    CTextureImage(const CTextureImage&) = delete;
    CTextureImage& operator=(const CTextureImage&) = delete;

    // Sizes the image to one level of width x height zero texels.
    void Init(int32_t width, int32_t height, uint32_t imageFlags);

    static void Bind(CTextureImage& image, int32_t detail);
    static void Evict(CTextureImage& image);
    // Number of images on the card now.
    static int32_t ResidentCount();

    bool HasAlpha() const { return (flags & kImageAlphaFlags) != 0; }

    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 0;
    int32_t pixelCount = 0;      // texels of all levels
    std::vector<uint8_t> pixels; // red, green, blue, alpha bytes a texel, largest level first
    uint32_t lastBindFrame = 0;
    int32_t detailLoading = 0;
    int32_t residentDetail = 0; // 0: not on the card
    int32_t usesSecondUnit = 0;
    uint32_t cardHandle = 0; // the back end's name for it on the card
    uint32_t backEndArea[8] = {};
};

// Texels bound for the first time in the current frame.
extern int32_t TextureLoadCounter;
// The frame number Bind stamps on images (the frame loop advances it).
extern uint32_t TextureBindFrame;
