// A named, counted set of texture images, selected by a packed selection code (bits 0-11 frame, 12-23 side
// colour, 24-27 damage level). The least form the renderer needs: the registry by name, the file reading and
// the reload commands come with the texture code that completes it.
#pragma once
#include "scene/texture/texture_image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// drawFlags bits the renderer reads.
constexpr uint32_t kTextureTranslucent = 0x80;

class CTexture
{
public:
    // A texture of imageCount blank images of width x height, laid out as that many frames.
    static CTexture* Create(int32_t width, int32_t height, int32_t imageCount, uint32_t imageFlags, const char* name);

    CTexture() = default;
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    void AddRef() { ++refCount; }
    // The last release destroys the texture; returns the count left.
    int32_t Release();
    static int32_t ReleaseRef(CTexture* texture) { return texture ? texture->Release() : 0; }

    // Index of the image a selection code picks; -1 when it lies past the images.
    int32_t ImageIndex(uint32_t code) const;
    // Makes the selected image resident at that detail and current; without images switches texturing off.
    void Select(uint32_t code, int32_t detail);
    void EvictAll();

    int32_t refCount = 1;
    uint32_t drawFlags = 0;
    uint32_t frameMask = 0;
    int32_t frameShift = 0;
    uint32_t colourMask = 0;
    int32_t colourShift = 0;
    int32_t damageDrop = 0;
    std::vector<std::unique_ptr<CTextureImage>> images;
    std::string name;

private:
    ~CTexture() = default;
};

// While non-zero, CTexture::Select does nothing.
extern int32_t TextureSelectionLock;
