// The players' banners: sixteen 32 x 32 images in the banner texture, one for each player number, filled from
// the side's picture or a picture the player brings, and cleared when the player goes.
#include "platform/log.h"
#include "players/player.h"
#include "scene/frame_routine.h"
#include "scene/session_scene_services.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kBannerSide = 32;
constexpr size_t kBannerTexels = size_t(kBannerSide) * kBannerSide;
const char* const kSideBanners[4] = {nullptr, "BannerAUR.tex", "BannerKOR.tex", "BannerSEL.tex"};

std::vector<std::pair<std::string, int32_t>>& ColouredBanners()
{
    static std::vector<std::pair<std::string, int32_t>> banners;
    return banners;
}

CTextureImage* BannerImage(int32_t colour)
{
    CTexture* banner = GlobalTextures.banner;
    if (banner == nullptr || colour < 0 || colour > 15)
        return nullptr;
    const int32_t index = banner->ImageIndex(uint32_t(colour) << 12);
    if (index < 0 || index >= int32_t(banner->images.size()) || !banner->images[size_t(index)])
        return nullptr;
    CTextureImage* image = banner->images[size_t(index)].get();
    return image->pixels.size() >= kBannerTexels ? image : nullptr;
}

// The hold rule: the last holder lets the card forget the image it wrote, so the next draw uploads it again.
void Unhold(CTexture* texture, CTextureImage* written)
{
    if (--texture->holdCount == 0 && written != nullptr)
        written->Evict();
}

} // namespace

void ColourBannerTexture(const char* fileName, int32_t slot)
{
    ColouredBanners().emplace_back(fileName ? fileName : "", slot);
    CTextureImage* target = BannerImage(slot);
    if (fileName == nullptr || target == nullptr)
        return;
    CTexture* source = CTexture::Get(fileName);
    if (source == nullptr)
        return;
    CTextureImage* first = source->images.empty() ? nullptr : source->images[0].get();
    // A banner may come from a peer: only a 32 x 32 picture of 32-bit texels fills the image.
    const bool fits = first != nullptr && first->width == kBannerSide && first->height == kBannerSide &&
                      first->format != kFormatByte && first->pixels.size() >= kBannerTexels;
    if (!fits) {
        plat::Log("banner \"%s\" is not a 32 x 32 picture of 32-bit texels; player %d keeps their banner", fileName,
                  slot);
        source->Release();
        return;
    }
    CTexture* banner = GlobalTextures.banner;
    ++banner->holdCount;
    ++source->holdCount;
    std::copy_n(first->pixels.begin(), kBannerTexels, target->pixels.begin());
    Unhold(source, first);
    Unhold(banner, target);
    source->Release();
}

void LoadPlayerBanner(CPlayer* player)
{
    if (player == nullptr || player->race < 1 || player->race > 3)
        return;
    const std::string name = std::string("Textures\\") + kSideBanners[player->race];
    ColourBannerTexture(name.c_str(), player->index);
}

void ClearPlayerBanner(CPlayer* player)
{
    CTextureImage* image = player != nullptr ? BannerImage(player->index) : nullptr;
    if (image == nullptr)
        return;
    CTexture* banner = GlobalTextures.banner;
    ++banner->holdCount;
    std::fill_n(image->pixels.begin(), kBannerTexels, 0u);
    Unhold(banner, image);
}

const std::vector<std::pair<std::string, int32_t>>& ColouredBannerTextures()
{
    return ColouredBanners();
}

void ForgetColouredBannerTextures()
{
    ColouredBanners().clear();
}
