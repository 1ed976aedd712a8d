/*
 * Draws one textured quad of an interface look and manages the texture reference the piece holds.
 * SetTexture takes the reference, the destructor gives it back, and copying goes through
 * SetTexture so that a copy owns its own. Draw first advances the blink, then sets up texture,
 * blending and filter, and chooses corrections and depth before issuing the quad.
 */
#include "ui/image_piece.h"

#include "render/interface_depth_mode.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

CImagePiece::CImagePiece(const CImagePiece& other)
    : rect(other.rect), tu0(other.tu0), tu1(other.tu1), tv0(other.tv0), tv1(other.tv1), colour(other.colour),
      flags(other.flags), blink(other.blink)
{
    SetTexture(other.texture);
}

CImagePiece::~CImagePiece()
{
    CTexture::ReleaseRef(texture);
}

void CImagePiece::SetTexture(CTexture* newTexture)
{
    // The new reference is taken before the old is released, so setting the texture already held
    // cannot drop its last reference.
    if (newTexture != nullptr)
        newTexture->AddRef();
    CTexture::ReleaseRef(texture);
    texture = newTexture;
}

void CImagePiece::Draw(uint32_t drawFlags)
{
    if (blink != 0) {
        // With blink 0x0300 three draws count to 1, 2 and 3, and the fourth flips the hidden flag
        // and clears the counter, so a full phase lasts the period plus one draws. The count runs
        // even without a texture.
        const uint16_t counter = blink & 0xFF, period = blink >> 8;
        if (counter < period) {
            blink = static_cast<uint16_t>(blink + 1);
        } else {
            flags ^= kPieceHidden;
            blink &= 0xFF00;
        }
    }
    if (texture == nullptr || (flags & kPieceHidden))
        return;
    texture->Select(flags & kPieceCodeMask, 0x1000);
    if ((flags & kPieceAlpha) && Renderer.SetBlendAlpha)
        Renderer.SetBlendAlpha();
    const bool filtered = (flags & kPieceUnfiltered) == 0;
    if (Renderer.SetTextureFilter)
        Renderer.SetTextureFilter(filtered ? 1 : 0, 0);
    const float x1 = filtered ? QuadCorrections.X1B : QuadCorrections.X1;
    const float x2 = filtered ? QuadCorrections.X2B : QuadCorrections.X2;
    const float left = float(rect.left) + x1, top = float(rect.top) + x1;
    const float right = float(rect.right) + x2, bottom = float(rect.bottom) + x2;
    if (Renderer.DrawQuad2D == nullptr)
        return;
    if (drawFlags & kDrawFarPlane) {
        const float z = RenderState.DepthFar - 0.001f;
        if (InterfaceDepthMode) {
            if (Renderer.SetDepthTest)
                Renderer.SetDepthTest(0);
            Renderer.DrawQuad2D(left, right, top, bottom, tu0, tu1, tv0, tv1, colour, z);
            if (Renderer.SetDepthTest)
                Renderer.SetDepthTest(1);
        } else {
            if (Renderer.SetTexturing)
                Renderer.SetTexturing(0);
            Renderer.DrawQuad2D(left, right, top, bottom, tu0, tu1, tv0, tv1, colour, z);
        }
        return;
    }
    // The near depth of 0.0005 lies in front of both ordinary depths, 0.001 and 0.5.
    const float z = (drawFlags & kDrawNear) ? 0.0005f : (InterfaceDepthMode ? 0.001f : 0.5f);
    Renderer.DrawQuad2D(left, right, top, bottom, tu0, tu1, tv0, tv1, colour, z);
}

void CopyPieces(const ImagePieceList& from, ImagePieceList& to, int32_t dx, int32_t dy)
{
    // The two lists must differ, since push_back on the list being walked would invalidate the
    // loop's iterators.
    for (const auto& piece : from) {
        auto copy = std::make_unique<CImagePiece>(*piece);
        copy->rect.Offset(dx, dy);
        to.push_back(std::move(copy));
    }
}
