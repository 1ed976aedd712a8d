// CWindow: the base of every interface element. A window is a rectangle on the screen with a scheme that says
// how it looks in each visual state; it keeps a small most-recently-used cache of built looks (lists of image
// pieces) and draws the first. Children are reached only through GetChild.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "ui/image_piece.h"

#include <cstdint>
#include <vector>

class CScheme;
class CSchemeState;
class CTexture;
struct CBitmapFont;
struct TextScanState;

// Window flags.
constexpr uint32_t kWindowCreated = 0x1;
constexpr uint32_t kWindowHidden = 0x80;

constexpr int32_t kLookCacheSize = 4;

// Layout flags of the piece makers: placement of the pattern in bits 0-1 (horizontal) and 4-5 (vertical); the
// modes: 1/0x10 one repeating piece, 2/0x20 tile pieces, 4/0x40 stretch, 8/0x80 crop.
constexpr uint32_t kLayoutRepeatX = 0x1, kLayoutTileX = 0x2, kLayoutStretchX = 0x4, kLayoutCropX = 0x8;
constexpr uint32_t kLayoutRepeatY = 0x10, kLayoutTileY = 0x20, kLayoutStretchY = 0x40, kLayoutCropY = 0x80;

class CWindowLook : public CRefObject
{
public:
    int32_t state = 0;
    ImagePieceList framePieces;
    uint32_t textFlags = 0;
    CString text;
    ImagePieceList glyphPieces;
    int32_t textTop = 0;
    std::vector<uint32_t> lineRecords;
    uint32_t caretWord = 0;
    ImagePieceList selectionPieces;
    std::unique_ptr<CImagePiece> caretPiece;
};

class CWindow : public CRefObject
{
public:
    CWindow() = default;
    ~CWindow() override;

    virtual int32_t Create(const UiRect& rect, CScheme* scheme);
    virtual int32_t Close() { return 1; }
    virtual int32_t IsOpen() { return 1; }
    virtual void UpdateLook();
    virtual void Draw(uint32_t drawFlags);
    virtual CWindow* GetParent() { return nullptr; }
    virtual CWindow* GetChild(int32_t /*index*/) { return nullptr; }
    // Non-zero while the window reaches over its neighbours (an open drop-down list): its parent draws it last.
    virtual int32_t IsDrawnOnTop() { return 0; }
    virtual uint32_t GetLayer() { return 0; }
    virtual int32_t IsExclusive() { return 0; }
    virtual int32_t GetVisualState() { return 0; }
    virtual const char* GetCaption() { return nullptr; }
    virtual uint32_t GetTextFlags() { return 0; }
    virtual uint32_t GetCaretInfo() { return 0; }
    virtual int32_t HitTest(int32_t x, int32_t y);
    virtual CWindow* ChildFromPoint(int32_t x, int32_t y) { return HitTest(x, y) ? this : nullptr; }
    virtual int32_t OnMouseMove(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnLButtonDown(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnLButtonUp(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnRButtonDown(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnRButtonUp(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnClick(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnLButtonDblClk(int32_t, int32_t, uint32_t) { return 0; }
    virtual int32_t OnKeyDown(int32_t /*key*/, uint32_t /*inputFlags*/) { return 0; }
    virtual int32_t OnKeyUp(int32_t /*key*/, uint32_t /*inputFlags*/) { return 0; }
    virtual int32_t OnMoved(int32_t /*dx*/, int32_t /*dy*/) { return 0; }
    virtual int32_t OnFocus(int32_t /*gained*/) { return 0; }
    virtual int32_t OnTimer(uint32_t /*frame*/) { return 0; }
    virtual CWindow* GetFocusChild(int32_t* capture)
    {
        if (capture != nullptr)
            *capture = 0;
        return nullptr;
    }
    virtual void SetFocusChild(CWindow* /*child*/, int32_t /*capture*/) {}
    virtual void GetClientRect(UiRect& out);
    virtual void GetContentRect(UiRect& out) { GetClientRect(out); }
    virtual int32_t IsDialog() { return 0; }

    int32_t MoveBy(int32_t dx, int32_t dy);
    CWindow* GetTopLevel();
    void GetLocalContentRect(UiRect& out);
    // The character under a point of an edit look, or -1.
    int32_t CharFromPoint(int32_t x, int32_t y);

    // Look building (schemes and frame looks).
    void BuildLook(CWindowLook& look, const CWindowLook* sameState);
    static int32_t AddImagePiece(ImagePieceList& list, const UiRect& dest, const UiRect& source, CTexture* texture,
                                 int32_t code, uint32_t layout);
    static void AddPieceRow(ImagePieceList& list, const UiRect& dest, const UiRect& source, CTexture* texture,
                            int32_t code, int32_t leading, int32_t trailing, uint32_t layout);
    static void AddPieceColumn(ImagePieceList& list, const UiRect& dest, const UiRect& source, CTexture* texture,
                               int32_t code, int32_t leading, int32_t trailing, uint32_t layout);
    void AddCornerPiece(ImagePieceList& list, const UiRect& dest, int32_t key, int32_t part);
    // A look for picture and video controls: tiles of a texture shown through a window of fractions.
    void BuildTextureLook(CTexture* texture, float x0, float x1, float y0, float y1, int32_t columns, int32_t rows,
                          int32_t count, int32_t filtered, int32_t alpha);

    // Text building (text layout).
    void BuildTextPart(CWindowLook& look, const CWindowLook* recolourable);
    void AddTextLine(CWindowLook& look, const char* text, int32_t length, int32_t textIndex, int32_t x, int32_t y,
                     const UiRect& area, const CBitmapFont& font, uint32_t flags, TextScanState& scan);
    void BuildCaretPart(CWindowLook& look, const CWindowLook* recolourable);

    const std::vector<CWindowLook*>& Looks() const { return looks; }
    CScheme* GetScheme() const { return scheme; }
    const UiRect& GetRect() const { return rect; }
    uint32_t GetWindowFlags() const { return windowFlags; }
    bool IsHidden() const { return (windowFlags & kWindowHidden) != 0; }

protected:
    void EmptyLookCache();

    std::vector<CWindowLook*> looks; // counted; most recently used first
    CScheme* scheme = nullptr;
    UiRect rect;
    uint32_t windowFlags = 0;
};

// Draws the first cached look: frame, selection, glyph pieces, then the caret.
void DrawLookElements(CWindow& window, uint32_t drawFlags);

// Places a box in a rectangle by alignment bits 1 top, 2 bottom, 4 left, 8 right (none: centred); answers 1 when
// the rectangle did not change. Non-positive size values keep the rectangle's own.
int32_t AlignRect(UiRect& rect, const int32_t* size, uint32_t alignment);
