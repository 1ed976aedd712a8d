/*
 * Shows a region of a texture, optionally split into tiles, as a dialog control. Create finds the
 * texture by name and passes it to Init, which unpacks region and tiling from the style words and
 * creates the control; SetTexture swaps the picture later. Both end in BuildLook, which reads the
 * stored texture, source and tiles, so a change to these shows only after it runs. The control
 * holds its own texture reference and gives it back on replacement or destruction.
 */
#include "ui/picture_control.h"

#include "platform/resource.h"
#include "scene/texture/texture.h"
#include "ui/dialog.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kInterfaceFolderString = 5632;
constexpr uint32_t kInterfaceTextureString = 5633;

} // namespace

CPicture::~CPicture()
{
    CTexture::ReleaseRef(texture);
}

// A name with a backslash or dot is used as a path; a bare one is put into the pattern and folder.
// With folder "ui" and pattern "%s.tex", "arrow" becomes "ui\arrow.tex". The caller must release
// the texture returned.
CTexture* CPicture::TextureByName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    std::string file = name;
    if (std::strpbrk(name, "\\.") == nullptr) {
        std::string pattern = plat::LoadString(kInterfaceTextureString);
        const size_t at = pattern.find("%s");
        // Without a placeholder the replace below would throw.
        if (at == std::string::npos)
            pattern = "%s.tex";
        file = plat::LoadString(kInterfaceFolderString) + "\\" + pattern.replace(pattern.find("%s"), 2, name);
    }
    CTexture* found = CTexture::Get(file.c_str());
    if (found != nullptr)
        KeepTexture(found);
    return found;
}

int32_t CPicture::Create(const char* name, uint32_t style, uint32_t extendedStyle, const UiRect& r, CDialog* owner,
                         int32_t newId)
{
    CTexture* found = TextureByName(name);
    const int32_t made = Init(found, style, extendedStyle, r, owner, newId);
    CTexture::ReleaseRef(found); // the picture holds its own
    return made;
}

// Turns four bytes, highest first, into fractions: 0x00FF00FF over 255 and 0x00100010 over 16 both
// give 0, 1, 0, 1.
PictureSource CPicture::SourceFromStyle(uint32_t style, uint32_t extendedStyle)
{
    const float unit = (style & kPictureStyleBy16) ? 16.0f : 255.0f;
    return PictureSource{float(extendedStyle >> 24 & 0xFF) / unit, float(extendedStyle >> 16 & 0xFF) / unit,
                         float(extendedStyle >> 8 & 0xFF) / unit, float(extendedStyle & 0xFF) / unit};
}

int32_t CPicture::Init(CTexture* newTexture, uint32_t style, uint32_t extendedStyle, const UiRect& r, CDialog* owner,
                       int32_t newId)
{
    // Adding the new reference before releasing the old keeps a texture alive when it replaces
    // itself.
    if (newTexture != nullptr)
        newTexture->AddRef();
    CTexture::ReleaseRef(texture);
    texture = newTexture;
    tiles = PictureTiles{};
    if (texture != nullptr && texture->images.size() > 1) {
        // A style ending in 0x234 means 3 across, 4 down and 2 layers; a zero layer digit counts
        // as one. Textures with a single image keep the default tiles.
        tiles.across = int32_t(style >> 4 & 0xF);
        tiles.down = int32_t(style & 0xF);
        tiles.layers = (style >> 8 & 0xF) != 0 ? int32_t(style >> 8 & 0xF) : 1;
    }
    source = SourceFromStyle(style, extendedStyle);
    uint32_t s = StateFromStyle(style);
    if (style & kPictureStyleNoBorder)
        s |= kPictureNoTileBorder;
    if (!CControl::Create(s, r, nullptr, owner, newId, (style & kStylePopup) ? kCreatePixels : 0))
        return 0;
    return texture != nullptr ? BuildLook() : 1;
}

// A null source or tiles keeps the current value, but a missing or single-image texture resets the
// tiles whatever was passed.
void CPicture::SetTexture(CTexture* newTexture, const PictureSource* newSource, const PictureTiles* newTiles)
{
    if (newTexture != nullptr)
        newTexture->AddRef();
    CTexture::ReleaseRef(texture);
    texture = newTexture;
    if (newSource != nullptr)
        source = *newSource;
    if (newTiles != nullptr)
        tiles = *newTiles;
    if (texture == nullptr || texture->images.size() <= 1)
        tiles = PictureTiles{};
    BuildLook();
}

int32_t CPicture::BuildLook()
{
    BuildTextureLook(texture, source.left, source.right, source.top, source.bottom, tiles.across, tiles.down,
                     tiles.layers, (state & kPictureNoTileBorder) ? 0 : 1, 1);
    return 1;
}
