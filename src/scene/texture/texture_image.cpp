#include "scene/texture/texture_image.h"

#include "render/renderer_interface.h"

#include <algorithm>

int32_t TextureLoadCounter = 0;
uint32_t TextureBindFrame = 0;

namespace {

std::vector<CTextureImage*>& ResidentImages()
{
    // Never destroyed: images held by static buffers still evict themselves at exit.
    static auto* images = new std::vector<CTextureImage*>;
    return *images;
}

void Forget(CTextureImage* image)
{
    auto& list = ResidentImages();
    list.erase(std::remove(list.begin(), list.end(), image), list.end());
}

} // namespace

CTextureImage::~CTextureImage()
{
    Evict(*this);
}

void CTextureImage::Init(int32_t w, int32_t h, uint32_t imageFlags)
{
    Evict(*this);
    flags = imageFlags;
    width = w;
    height = h;
    levels = 1;
    pixelCount = w * h;
    pixels.assign(static_cast<size_t>(pixelCount) * 4, 0);
}

void CTextureImage::Bind(CTextureImage& image, int32_t detail)
{
    bool uploaded = false;
    if (image.residentDetail < detail) {
        if (image.residentDetail != 0)
            Evict(image);
        image.detailLoading = detail;
        if (!Renderer.UploadTexture)
            return;
        // While the card is full, the image bound longest ago makes room.
        while (!Renderer.UploadTexture(&image)) {
            auto& list = ResidentImages();
            if (list.empty())
                return;
            auto oldest = std::min_element(list.begin(), list.end(), [](CTextureImage* a, CTextureImage* b) {
                return a->lastBindFrame < b->lastBindFrame;
            });
            Evict(**oldest);
        }
        ResidentImages().push_back(&image);
        uploaded = true;
    }
    if (uploaded || image.lastBindFrame != TextureBindFrame) {
        if (uploaded)
            TextureLoadCounter += image.pixelCount;
        image.lastBindFrame = TextureBindFrame;
    }
    if (Renderer.BindTexture)
        Renderer.BindTexture(&image);
}

void CTextureImage::Evict(CTextureImage& image)
{
    auto& list = ResidentImages();
    if (std::find(list.begin(), list.end(), &image) == list.end())
        return;
    Forget(&image);
    if (Renderer.FreeTexture)
        Renderer.FreeTexture(&image);
    image.residentDetail = 0;
    image.cardHandle = 0;
}

int32_t CTextureImage::ResidentCount()
{
    return static_cast<int32_t>(ResidentImages().size());
}
