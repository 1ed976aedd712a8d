#include "scene/texture/texture.h"

#include "render/renderer_interface.h"

#include <bit>

int32_t TextureSelectionLock = 0;

CTexture* CTexture::Create(int32_t width, int32_t height, int32_t imageCount, uint32_t imageFlags, const char* name)
{
    auto* texture = new CTexture;
    if (imageCount < 1)
        imageCount = 1;
    for (int32_t i = 0; i < imageCount; ++i) {
        texture->images.push_back(std::make_unique<CTextureImage>());
        texture->images.back()->Init(width, height, imageFlags);
    }
    texture->frameMask = std::bit_ceil(static_cast<uint32_t>(imageCount)) - 1;
    texture->name = name ? name : "";
    return texture;
}

int32_t CTexture::Release()
{
    int32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

int32_t CTexture::ImageIndex(uint32_t code) const
{
    uint32_t damage = (code >> 24) & 0xF;
    uint32_t index =
        (damage >> damageDrop) + ((code & frameMask) << frameShift) + (((code >> 12) & colourMask) << colourShift);
    // Codes come from objects, cursors and effects; one past the images must not reach memory.
    return index < images.size() ? static_cast<int32_t>(index) : -1;
}

void CTexture::Select(uint32_t code, int32_t detail)
{
    if (TextureSelectionLock)
        return;
    if (images.empty()) {
        if (Renderer.SetTexturing)
            Renderer.SetTexturing(0);
        return;
    }
    int32_t index = ImageIndex(code);
    CTextureImage::Bind(*images[static_cast<size_t>(index < 0 ? 0 : index)], detail);
}

void CTexture::EvictAll()
{
    for (auto& image : images)
        CTextureImage::Evict(*image);
}
