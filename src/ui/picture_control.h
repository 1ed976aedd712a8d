// CPicture: a dialog item that shows a texture, or a window of one, through the texture look; textures of
// several pages are spread as tiles across, down and in layers. The template class "Tex".
#pragma once
#include "ui/control.h"

#include <cstdint>

class CTexture;

// Picture state bit: tiles without their 2-pixel border.
constexpr uint32_t kPictureNoTileBorder = 0x10000;
// Style bits the picture reads.
constexpr uint32_t kPictureStyleNoBorder = 0x00080000;
constexpr uint32_t kPictureStyleBy16 = 0x08000000; // the source's parts count sixteenths, not 255ths

struct PictureSource
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct PictureTiles
{
    int32_t across = 1, down = 1, layers = 1;
};

class CPicture : public CControl
{
public:
    ~CPicture() override;

    // The texture by name: empty gives none, a name with "\" or "." is a file name, a bare name the interface
    // texture "Interface\<name>.tex". The texture is kept loaded for the interface.
    int32_t Create(const char* name, uint32_t style, uint32_t extendedStyle, const UiRect& rect, CDialog* parent,
                   int32_t id);
    // Holds the texture (a reference of its own); 1, or 0 when the control or its look could not be made.
    int32_t Init(CTexture* texture, uint32_t style, uint32_t extendedStyle, const UiRect& rect, CDialog* parent,
                 int32_t id);
    // Replaces the texture and, when given, the source and the tiles (a single-page texture has 1, 1, 1).
    void SetTexture(CTexture* texture, const PictureSource* source, const PictureTiles* tiles);
    virtual int32_t BuildLook();

    CTexture* GetTexture() const { return texture; }
    const PictureSource& Source() const { return source; }
    const PictureTiles& Tiles() const { return tiles; }

    // The source from an extended style: one byte each for left, top, right, bottom (high to low), over 255,
    // or over 16 with the style's bit 0x08000000.
    static PictureSource SourceFromStyle(uint32_t style, uint32_t extendedStyle);
    // The texture a picture of that name shows (one reference), or none.
    static CTexture* TextureByName(const char* name);

protected:
    PictureSource source;
    PictureTiles tiles;
    CTexture* texture = nullptr;
};
