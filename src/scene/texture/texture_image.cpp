/*
 * Puts texture images on the graphics card on demand and makes room by evicting others. Bind has
 * EnsureResident upload the image at the wanted level, then makes it current and stamps it with
 * TextureBindFrame; stamps and levels order the evictions. The list of resident images holds plain
 * pointers, so an image must leave it before it is destroyed, which Destroy sees to by evicting
 * first.
 */
#include "scene/texture/texture_image.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "render/renderer_interface.h"
#include "scene/text_console.h"

#include <algorithm>

int32_t TextureLoadCounter = 0;
uint32_t TextureBindFrame = 0;
int32_t GraphTextures = 1;
int32_t GraphShowReloading = 0;

namespace {

const bool s_textureImageRegistered =
    CConsoleEntry::InitIntVar("Graph.ShowReloading", &GraphShowReloading).SetRange(0, 1).Register() &&
    CConsoleEntry::InitIntVar("Graph.Textures", &GraphTextures).SetRange(0, 1).Register();

std::vector<CTextureImage*>& ResidentImages()
{
    // Never destroyed: images held by static buffers still evict themselves at exit.
    static auto* images = new std::vector<CTextureImage*>;
    return *images;
}

// From the end, the last entry moved into its place.
void RemoveResident(CTextureImage* image)
{
    auto& list = ResidentImages();
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == image) {
            list[i] = list.back();
            list.pop_back();
            if (list.empty())
                list.shrink_to_fit();
            return;
        }
    }
}

bool IsResident(const CTextureImage* image)
{
    const auto& list = ResidentImages();
    return std::find(list.begin(), list.end(), image) != list.end();
}

// useSecondUnit also chose the upload function, so it must not change while the image is on the
// card.
void FreeOnCard(CTextureImage& image)
{
    if (image.useSecondUnit) {
        if (Renderer.FreeTextureUnit2)
            Renderer.FreeTextureUnit2(&image);
    } else if (Renderer.FreeTexture) {
        Renderer.FreeTexture(&image);
    }
    RemoveResident(&image);
}

int32_t Upload(CTextureImage& image)
{
    auto upload = image.useSecondUnit ? Renderer.UploadTextureUnit2 : Renderer.UploadTexture;
    return upload ? upload(&image) : 0;
}

// Recently used first; among one frame's images, those holding the most detail beyond the request last.
int32_t CompareForEviction(const CTextureImage* a, const CTextureImage* b)
{
    uint32_t d = b->lastFrame - a->lastFrame;
    if (d > 1)
        return static_cast<int32_t>(d & ~1u);
    return (a->residentLevel - a->requestedLevel) - (b->residentLevel - b->requestedLevel);
}

} // namespace

CTextureImage::~CTextureImage()
{
    Destroy();
}

void CTextureImage::EnsureResident(int32_t level)
{
    if (residentLevel >= level)
        return;
    bool sorted = false;
    for (;;) {
        // A copy with less detail is replaced, not extended. This also takes the image off the
        // list, so it cannot become its own victim below.
        if (IsResident(this))
            FreeOnCard(*this);
        requestedLevel = level;
        maxLevelThisFrame = 0;
        if (Upload(*this)) {
            ResidentImages().push_back(this);
            return;
        }
        auto& list = ResidentImages();
        if (list.empty())
            return; // nothing left to evict: the image stays off the card
        // One sort is enough: victims leave from the end, which keeps the rest in order. Each
        // failed try removes one entry, so the loop ends.
        if (!sorted) {
            std::stable_sort(list.begin(), list.end(), [](const CTextureImage* a, const CTextureImage* b) {
                return CompareForEviction(a, b) < 0;
            });
            sorted = true;
        }
        CTextureImage* victim = list.back();
        // This victim was already bound in the current frame and must be uploaded again if the
        // frame still needs it.
        if (victim->lastFrame == TextureBindFrame && GraphShowReloading)
            DisplayPrintf("Reload %d\n", static_cast<int>(TextureBindFrame));
        FreeOnCard(*victim);
    }
}

void CTextureImage::Bind(CTextureImage& image, int32_t level)
{
    if (!GraphTextures) {
        if (Renderer.SetTexturing)
            Renderer.SetTexturing(0);
        return;
    }
    image.EnsureResident(level);
    if (image.useSecondUnit) {
        if (Renderer.BindTextureUnit2)
            Renderer.BindTextureUnit2(&image);
    } else if (Renderer.BindTexture) {
        Renderer.BindTexture(&image);
    }
    // Counted once per image and frame, at full size whatever the level: a 64 x 64 image adds
    // 4096.
    if (image.lastFrame != TextureBindFrame) {
        TextureLoadCounter += image.width * image.height;
        image.maxLevelThisFrame = level;
    } else if (level > image.maxLevelThisFrame) {
        image.maxLevelThisFrame = level;
    }
    // Stamped last, since the test above needs the frame of the previous bind.
    image.lastFrame = TextureBindFrame;
}

void CTextureImage::Evict(CTextureImage& image)
{
    if (IsResident(&image))
        FreeOnCard(image);
    // With the old level left in place, EnsureResident would take the image for present and skip
    // the upload.
    image.residentLevel = 0;
}

void CTextureImage::Fill(uint32_t value)
{
    const size_t count = std::min(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    // Covers the top level at most. Byte images pack four pixels to a word, so a 64 x 64 one has
    // 1024 words, fewer than width * height.
    std::fill_n(pixels.begin(), count, value);
    Evict();
}

void CTextureImage::Destroy()
{
    Evict();
    pixels.clear();
    pixels.shrink_to_fit();
}

int32_t CTextureImage::ResidentCount()
{
    return static_cast<int32_t>(ResidentImages().size());
}

void ResizeImageArray(TextureImageArray& images, size_t count)
{
    if (count < images.size()) {
        images.resize(count); // the dropped images destroy themselves
    } else {
        // Existing images stay as they are, and each is its own allocation, so the pointers in the
        // resident list survive growth.
        while (images.size() < count)
            images.push_back(std::make_unique<CTextureImage>());
    }
    if (count == 0)
        images.shrink_to_fit();
}
