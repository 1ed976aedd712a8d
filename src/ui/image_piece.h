// One textured rectangle on the screen: what every interface look is made of. A piece without a texture keeps
// its place (a space glyph) but draws nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CTexture;

// Screen or texture rectangle: left and top inclusive, right and bottom exclusive.
struct UiRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const UiRect& other) const = default;
    void Offset(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

// Piece flags.
constexpr uint16_t kPieceCodeMask = 0x1FFF;
constexpr uint16_t kPieceAlpha = 0x2000;
constexpr uint16_t kPieceHidden = 0x4000; // the blink's off phase
constexpr uint16_t kPieceUnfiltered = 0x8000;

// Draw flags.
constexpr uint32_t kDrawNear = 1;     // a little nearer than the other interface quads
constexpr uint32_t kDrawFarPlane = 2; // behind the scene, without the depth test

class CImagePiece
{
public:
    CImagePiece() = default;
    CImagePiece(const CImagePiece& other);
    CImagePiece& operator=(const CImagePiece&) = delete;
    virtual ~CImagePiece();

    void SetTexture(CTexture* texture); // takes a new reference
    CTexture* GetTexture() const { return texture; }
    void Draw(uint32_t drawFlags);

    UiRect rect;
    float tu0 = 0, tu1 = 0, tv0 = 0, tv1 = 0;
    uint32_t colour = 0xFFFFFFFF;
    uint16_t flags = 0;
    uint16_t blink = 0; // low byte counter, high byte period; 0 steady

private:
    CTexture* texture = nullptr;
};

using ImagePieceList = std::vector<std::unique_ptr<CImagePiece>>;

// Copies each piece of `from` (offset by dx, dy) to the end of `to`; colour replaces the colour unless 0.
void CopyPieces(const ImagePieceList& from, ImagePieceList& to, int32_t dx, int32_t dy);
