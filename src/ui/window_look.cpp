// Frame looks: a scheme state's nine parts laid over a window's rectangle as image pieces, corners at their own
// size, edges and centre tiled, stretched or cropped, and parts that lie side by side in the texture joined into
// fewer pieces.
#include "render/render_console.h"
#include "scene/texture/texture.h"
#include "ui/scheme.h"
#include "ui/window.h"

#include <cstdlib>

namespace {

// The 1 by 1 default is what a null or empty texture gives, so the divisions in AddImagePiece
// never meet a zero.
struct ImageSize
{
    float width = 1.0f;
    float height = 1.0f;
};

// A negative code asks for image 0, and a negative answer from ImageIndex falls back to image 0 as
// well. Non-positive image sizes are raised to 1, again because callers divide by them.
ImageSize SelectedImageSize(const CTexture* texture, int32_t code)
{
    if (texture == nullptr || texture->images.empty())
        return {};
    const int32_t index = texture->ImageIndex(code < 0 ? 0u : uint32_t(code));
    const CTextureImage& image = *texture->images[size_t(index < 0 ? 0 : index)];
    return {float(image.width > 0 ? image.width : 1), float(image.height > 0 ? image.height : 1)};
}

// Moves the source start for a pattern placement when the source repeats (or is cut) over the destination.
int32_t PlacementShift(int32_t placement, int32_t sourceSize, int32_t destSize)
{
    // An empty source has no pattern to shift, and the remainders below would divide by zero.
    if (sourceSize <= 0)
        return 0;
    // What the last repetition lacks to be whole. With source 16 over destination 40, 40 % 16 is 8
    // and rest is 8. Placement 1 then starts at 4 and splits the cut between both ends; placement
    // 3 starts at 8, so 8 + 40 = 48 ends on a whole pattern at the far edge.
    const int32_t rest = (sourceSize - destSize % sourceSize) % sourceSize;
    switch (placement) {
    case 1:
        return rest / 2;
    case 2:
        // The product is taken in 64 bits because rand() times rest can pass the range of int32_t.
        // The start is drawn anew on each call, so a rebuilt look may show its pattern shifted.
        return static_cast<int32_t>(int64_t(std::rand()) * rest / 32767);
    case 3:
        return rest;
    default:
        return 0;
    }
}

} // namespace

// Adds one piece that maps the source rectangle, in texels, onto dest. Of the mode bits only the
// two stretch bits are read here; bits 0-1 and 4-5 are taken as placement, so a caller must not
// pass the repeat or tile modes in them.
int32_t CWindow::AddImagePiece(ImagePieceList& list, const UiRect& dest, const UiRect& sourceIn, CTexture* texture,
                               int32_t code, uint32_t layout)
{
    UiRect source = sourceIn;
    const int32_t dw = dest.Width(), dh = dest.Height();
    // Without stretch the source takes the size of the destination, one texel per pixel. A source
    // narrower than dest then runs past its own right edge, which shows a repeat only where the
    // texture itself wraps; a wider one is cut.
    if (!(layout & kLayoutStretchX)) {
        source.left += PlacementShift(int32_t(layout & 3), source.Width(), dw);
        source.right = source.left + dw;
    }
    if (!(layout & kLayoutStretchY)) {
        source.top += PlacementShift(int32_t((layout >> 4) & 3), source.Height(), dh);
        source.bottom = source.top + dh;
    }
    const ImageSize size = SelectedImageSize(texture, code);
    const float b1 = QuadCorrections.S1B * 32, b2 = QuadCorrections.S2B * 32;
    // Zero whenever source and destination are equally wide, so unstretched pieces are not
    // touched. A stretch from 1 texel to 100 pixels gives 99 / 99 = 1, one from 10 to 100 gives 90
    // / 99 = 0, and a shrink from 28 to 10 gives -18 / 9 = -2. A width of 1 is kept out because it
    // would divide by zero.
    const int32_t kx = dw >= 2 ? (dw - source.Width()) / (dw - 1) : 0;
    const int32_t ky = dh >= 2 ? (dh - source.Height()) / (dh - 1) : 0;
    auto piece = std::make_unique<CImagePiece>();
    piece->rect = dest;
    piece->tu0 = (b1 + float(source.left)) / size.width;
    piece->tu1 = (float(kx) + b2 + float(source.right)) / size.width;
    piece->tv0 = (b1 + float(source.top)) / size.height;
    piece->tv1 = (float(ky) + b2 + float(source.bottom)) / size.height;
    piece->colour = 0xFFFFFFFF;
    // A negative code leaves the piece with no image bits and, below, with no texture set, though
    // it still covers its rectangle.
    piece->flags = static_cast<uint16_t>(code < 0 ? 0 : code & kPieceCodeMask);
    if (code >= 0)
        piece->SetTexture(texture);
    list.push_back(std::move(piece));
    return 1;
}

// Covers dest with one row of pieces in which only the middle of the source repeats. Source 20
// wide with borders of 4 and 4 has a tile of 12; over 0..50 that gives 0..16 (leading border and
// first tile), 16..28, 28..40, and a last piece 40..50 from the source's final 10 texels.
void CWindow::AddPieceRow(ImagePieceList& list, const UiRect& dest, const UiRect& source, CTexture* texture,
                          int32_t code, int32_t leading, int32_t trailing, uint32_t layout)
{
    const int32_t tileWidth = source.Width() - leading - trailing;
    int32_t x = dest.left;
    if (leading > 0) {
        const int32_t w = source.Width() - trailing;
        // A destination narrower than the border plus one tile cuts this piece; x then reaches
        // dest.right and nothing more is added.
        const int32_t right = std::min(dest.right, x + w);
        AddImagePiece(list, UiRect{x, dest.top, right, dest.bottom},
                      UiRect{source.left, source.top, source.right - trailing, source.bottom}, texture, code, layout);
        x = right;
    }
    // With a tile width of zero x would not advance and the loop would not end. The loop stops
    // short of the trailing border, so that the last piece can carry it.
    if (tileWidth > 0)
        while (x + tileWidth <= dest.right - trailing) {
            AddImagePiece(list, UiRect{x, dest.top, x + tileWidth, dest.bottom},
                          UiRect{source.left + leading, source.top, source.right - trailing, source.bottom}, texture,
                          code, layout);
            x += tileWidth;
        }
    if (x >= dest.right)
        return;
    // Without a trailing border the last piece starts at the tile's beginning, and AddImagePiece
    // cuts its source to the width that is left.
    UiRect last{source.left + leading, source.top, source.right, source.bottom};
    if (trailing > 0)
        last.left = std::max(source.left, source.right - (dest.right - x)); // the trailing border shows whole
    AddImagePiece(list, UiRect{x, dest.top, dest.right, dest.bottom}, last, texture, code, layout);
}

// The same scheme as AddPieceRow turned by a quarter. Source 24 high with a leading border of 6
// and no trailing one has a tile of 18; over 0..50 the pieces are 0..24, 24..42 and a cut tile at
// 42..50. Changes to one of the two belong in the other too.
void CWindow::AddPieceColumn(ImagePieceList& list, const UiRect& dest, const UiRect& source, CTexture* texture,
                             int32_t code, int32_t leading, int32_t trailing, uint32_t layout)
{
    const int32_t tileHeight = source.Height() - leading - trailing;
    int32_t y = dest.top;
    if (leading > 0) {
        const int32_t h = source.Height() - trailing;
        const int32_t bottom = std::min(dest.bottom, y + h);
        AddImagePiece(list, UiRect{dest.left, y, dest.right, bottom},
                      UiRect{source.left, source.top, source.right, source.bottom - trailing}, texture, code, layout);
        y = bottom;
    }
    if (tileHeight > 0)
        while (y + tileHeight <= dest.bottom - trailing) {
            AddImagePiece(list, UiRect{dest.left, y, dest.right, y + tileHeight},
                          UiRect{source.left, source.top + leading, source.right, source.bottom - trailing}, texture,
                          code, layout);
            y += tileHeight;
        }
    if (y >= dest.bottom)
        return;
    UiRect last{source.left, source.top + leading, source.right, source.bottom};
    // Measured back from the source's bottom edge, so the trailing border lies at the very end of
    // dest, with as much of the tile above it as fits.
    if (trailing > 0)
        last.top = std::max(source.top, source.bottom - (dest.bottom - y));
    AddImagePiece(list, UiRect{dest.left, y, dest.right, dest.bottom}, last, texture, code, layout);
}

// Draws a corner as a piece of its own, with neither stretch nor placement. Empty rectangles are
// dropped here, so BuildLook can ask for corners without testing whether the borders have any
// size.
void CWindow::AddCornerPiece(ImagePieceList& list, const UiRect& dest, int32_t key, int32_t part)
{
    const CSchemeState* state = scheme != nullptr ? scheme->GetState(key) : nullptr;
    if (state == nullptr || dest.Width() <= 0 || dest.Height() <= 0)
        return;
    AddImagePiece(list, dest, state->parts[part], state->PartTexture(part), state->PartFrameCode(part), 0);
}

// Fills look.framePieces for the current visual state. It picks a mode for each axis, finds which
// borders can share pieces with the centre, lays the centre, then the edges that stayed apart,
// then the corners nobody has drawn. Without a scheme, a drawn state or state 0 the list gets no
// pieces.
void CWindow::BuildLook(CWindowLook& look, const CWindowLook* sameState)
{
    look.state = GetVisualState();
    // A look already built for the same state has the same frame, so its pieces are copied with no
    // offset instead of being laid out again.
    if (sameState != nullptr) {
        CopyPieces(sameState->framePieces, look.framePieces, 0, 0);
        return;
    }
    const CSchemeState* s = scheme != nullptr ? scheme->GetDrawnState(look.state) : nullptr;
    const CSchemeState* s0 = scheme != nullptr ? scheme->GetState(0) : nullptr;
    if (s == nullptr || s0 == nullptr)
        return;
    // Part numbers as used below: 0 centre, 1 top, 2 bottom, 3 left, 4 right, 5 top-left, 6
    // top-right, 7 bottom-left, 8 bottom-right.
    const UiRect* P = s->parts;
    const int32_t* codes = s->codes;
    auto& pieces = look.framePieces;
    auto texture = [&](int part) { return s->PartTexture(part); };
    auto code = [&](int part) { return s->PartFrameCode(part); };
    auto sameAs = [&](int a, int b) { return codes[a] == codes[b]; };

    const int32_t W0 = P[0].Width(), H0 = P[0].Height();
    const int32_t lw = s->BorderLeft(), rw = s->BorderRight(), th = s->BorderTop(), bh = s->BorderBottom();
    const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32_t x0 = L + lw, x1 = R - rw, y0 = T + th, y1 = B - bh;
    const uint32_t sf = scheme->flags;

    // Zero means that the centre fits exactly or is empty on that axis. The size compared is the
    // drawn state's, while the choice between repeat and tile looks at the centre of state 0.
    uint32_t hm = 0, vm = 0;
    const UiRect& c0 = s0->parts[0];
    CTexture* t00 = s0->PartTexture(0);
    const ImageSize image00 = SelectedImageSize(t00, s0->PartFrameCode(0));
    if (x1 - x0 != W0 && W0 != 0) {
        if (sf & kSchemeStretchX)
            hm = kLayoutStretchX;
        else if (W0 > x1 - x0)
            hm = kLayoutCropX;
        else if (c0.left != 0)
            hm = kLayoutTileX;
        else if (t00 != nullptr && float(c0.right) == image00.width)
            hm = kLayoutRepeatX;
        else
            hm = kLayoutTileX;
    }
    if (y1 - y0 != H0 && H0 != 0) {
        if (sf & kSchemeStretchY)
            vm = kLayoutStretchY;
        else if (H0 > y1 - y0)
            vm = kLayoutCropY;
        else if (c0.top != 0)
            vm = kLayoutTileY;
        else if (t00 != nullptr && float(c0.bottom) == image00.height)
            vm = kLayoutRepeatY;
        else
            vm = kLayoutTileY;
    }

    // An edge joins the centre when both use the same code and touch in the texture, so one source
    // rectangle covers both. Stretch rules this out because the border would be stretched too. A
    // border of zero width counts as joined.
    const bool leftJoin = lw == 0 || (!(hm & kLayoutStretchX) && sameAs(3, 0) && P[3].right == P[0].left);
    // Crop also rules out the right side: it cuts the centre's right end, so the right border no
    // longer follows directly on what is shown. The left border is unaffected by that cut.
    const bool rightJoin =
        rw == 0 || (!(hm & (kLayoutStretchX | kLayoutCropX)) && sameAs(4, 0) && P[4].left == P[0].right);
    // Tells whether a corner lets the top or bottom edge join. A corner beside a side that is not
    // joined, or that has no width, has no say, because the centre's source rectangle does not
    // reach it.
    auto cornerJoins = [&](int corner, bool horizontal, bool atLeft, bool atTop) {
        const int32_t size = atLeft ? lw : rw;
        if (!(size > 0 && horizontal))
            return true;
        const UiRect& c = P[corner];
        return sameAs(corner, 0) && (atLeft ? c.right == P[0].left : c.left == P[0].right) &&
               (atTop ? c.bottom == P[0].top : c.top == P[0].bottom);
    };
    const bool topJoin = th == 0 || (!(vm & kLayoutStretchY) && sameAs(1, 0) && P[1].bottom == P[0].top &&
                                     cornerJoins(5, leftJoin, true, true) && cornerJoins(6, rightJoin, false, true));
    const bool bottomJoin =
        bh == 0 || (!(vm & (kLayoutStretchY | kLayoutCropY)) && sameAs(2, 0) && P[2].top == P[0].bottom &&
                    cornerJoins(7, leftJoin, true, false) && cornerJoins(8, rightJoin, false, false));
    // One bit for each corner that some piece already covers. Centre, columns, rows and single
    // corners run in that order and each tests the bits first, so that no corner is drawn twice.
    uint32_t taken = 0; // 0x1000 top-left, 0x2000 bottom-left, 0x4000 top-right, 0x8000 bottom-right
    if (topJoin && leftJoin)
        taken |= 0x1000;
    if (topJoin && rightJoin)
        taken |= 0x4000;
    if (bottomJoin && leftJoin)
        taken |= 0x2000;
    if (bottomJoin && rightJoin)
        taken |= 0x8000;

    // Moves the scheme's placement bits 4-5 and 6-7 to where AddImagePiece reads them: flags 0x90
    // give 0x21. Only the stretch bits of hm and vm are added, because the repeat and tile values
    // share their bits with the placement.
    const uint32_t layout = (sf >> 4 & 3) | ((sf >> 6 & 3) << 4) | (hm & kLayoutStretchX) | (vm & kLayoutStretchY);

    if (W0 > 0 && H0 > 0) {
        // Joined is not enough here: a border of zero size counts as joined but has no part
        // rectangle to extend the source with.
        const bool jl = leftJoin && lw > 0, jr = rightJoin && rw > 0, jt = topJoin && th > 0, jb = bottomJoin && bh > 0;
        const UiRect area{jl ? L : x0, jt ? T : y0, jr ? R : x1, jb ? B : y1};
        const UiRect source{jl ? P[3].left : P[0].left, jt ? P[1].top : P[0].top, jr ? P[4].right : P[0].right,
                            jb ? P[2].bottom : P[0].bottom};
        const int32_t leading = jl ? lw : 0, trailing = jr ? rw : 0;
        if (hm == kLayoutTileX && vm == kLayoutTileY) {
            // rows: the first from the joined top edge (or the centre's top), whole centre rows, then the rest
            int32_t y = area.top;
            // Includes the top border when that is joined. Tile mode is chosen only when the
            // interior is higher than H0, so the centre's first pattern has room.
            const int32_t firstHeight = P[0].bottom - source.top;
            {
                const int32_t bottom = std::min(area.bottom, y + firstHeight);
                AddPieceRow(pieces, UiRect{area.left, y, area.right, bottom},
                            UiRect{source.left, source.top, source.right, source.top + (bottom - y)}, texture(0),
                            code(0), leading, trailing, layout);
                y += firstHeight;
            }
            // Stops at y1, not at area.bottom, to keep the bottom border for the last row. With
            // borders of 4, H0 of 16 and a height of 50, both joined, the rows are 0..20 and
            // 20..36, and the last one is 36..50.
            while (y + H0 <= y1) {
                AddPieceRow(pieces, UiRect{area.left, y, area.right, y + H0},
                            UiRect{source.left, P[0].top, source.right, P[0].bottom}, texture(0), code(0), leading,
                            trailing, layout);
                y += H0;
            }
            if (y < area.bottom) {
                const int32_t rowHeight = area.bottom - y;
                // With a joined bottom the source is measured up from the border's lower edge: in
                // the example its last 14 texel rows, 10 of centre and 4 of border.
                const UiRect last = jb ? UiRect{source.left, P[2].bottom - rowHeight, source.right, P[2].bottom}
                                       : UiRect{source.left, P[0].top, source.right, P[0].top + rowHeight};
                AddPieceRow(pieces, UiRect{area.left, y, area.right, area.bottom}, last, texture(0), code(0), leading,
                            trailing, layout);
            }
        } else if (hm == kLayoutTileX) {
            AddPieceRow(pieces, area, source, texture(0), code(0), leading, trailing, layout);
        } else if (vm == kLayoutTileY) {
            AddPieceColumn(pieces, area, source, texture(0), code(0), jt ? th : 0, jb ? bh : 0, layout);
        } else {
            AddImagePiece(pieces, area, source, texture(0), code(0), layout);
        }
    }

    // Edges keep their own thickness, so a column may stretch only in height and a row only in
    // width.
    const uint32_t columnLayout = layout & ~kLayoutStretchX;
    const uint32_t rowLayout = layout & ~kLayoutStretchY;
    const bool noStretchY = !(vm & kLayoutStretchY), noStretchX = !(hm & kLayoutStretchX);
    // Left and right columns.
    auto column = [&](int edge, int topCorner, int bottomCorner, uint32_t topBit, uint32_t bottomBit, int32_t left,
                      int32_t right) {
        const UiRect& E = P[edge];
        UiRect dest{left, y0, right, y1};
        UiRect source = E;
        int32_t lead = 0, trail = 0;
        // The column also takes in a corner that is still free and continues it in the texture,
        // but not when stretched, which would distort the corner. With no top border there is no
        // corner to draw, and the bit is simply set.
        if (!(taken & topBit) && (th == 0 || (sameAs(topCorner, edge) && noStretchY && P[topCorner].left == E.left &&
                                              P[topCorner].bottom == E.top))) {
            taken |= topBit;
            if (th > 0) {
                dest.top = T;
                source.top = P[topCorner].top;
                // Tells AddPieceColumn how much of the lengthened source is corner and must not
                // repeat.
                lead = th;
            }
        }
        if (!(taken & bottomBit) && (bh == 0 || (sameAs(bottomCorner, edge) && noStretchY &&
                                                 P[bottomCorner].left == E.left && P[bottomCorner].top == E.bottom))) {
            taken |= bottomBit;
            if (bh > 0) {
                dest.bottom = B;
                source.bottom = P[bottomCorner].bottom;
                trail = bh;
            }
        }
        if (vm == kLayoutTileY)
            AddPieceColumn(pieces, dest, source, texture(edge), code(edge), lead, trail, layout);
        else
            AddImagePiece(pieces, dest, source, texture(edge), code(edge), columnLayout);
    };
    auto row = [&](int edge, int leftCorner, int rightCorner, uint32_t leftBit, uint32_t rightBit, int32_t top,
                   int32_t bottom) {
        const UiRect& E = P[edge];
        UiRect dest{x0, top, x1, bottom};
        UiRect source = E;
        int32_t lead = 0, trail = 0;
        // Columns run before rows, so a corner that a column has taken is no longer offered here,
        // even if it would fit the row as well.
        if (!(taken & leftBit) && (lw == 0 || (sameAs(leftCorner, edge) && noStretchX && P[leftCorner].top == E.top &&
                                               P[leftCorner].right == E.left))) {
            taken |= leftBit;
            if (lw > 0) {
                dest.left = L;
                source.left = P[leftCorner].left;
                lead = lw;
            }
        }
        if (!(taken & rightBit) && (rw == 0 || (sameAs(rightCorner, edge) && noStretchX &&
                                                P[rightCorner].top == E.top && P[rightCorner].left == E.right))) {
            taken |= rightBit;
            if (rw > 0) {
                dest.right = R;
                source.right = P[rightCorner].right;
                trail = rw;
            }
        }
        if (hm == kLayoutTileX)
            AddPieceRow(pieces, dest, source, texture(edge), code(edge), lead, trail, layout);
        else
            AddImagePiece(pieces, dest, source, texture(edge), code(edge), rowLayout);
    };
    if (!leftJoin && lw > 0)
        column(kPartLeft, kPartTopLeft, kPartBottomLeft, 0x1000, 0x2000, L, L + lw);
    if (!rightJoin && rw > 0)
        column(kPartRight, kPartTopRight, kPartBottomRight, 0x4000, 0x8000, R - rw, R);
    if (!topJoin && th > 0)
        row(kPartTop, kPartTopLeft, kPartTopRight, 0x1000, 0x4000, T, T + th);
    if (!bottomJoin && bh > 0)
        row(kPartBottom, kPartBottomLeft, kPartBottomRight, 0x2000, 0x8000, B - bh, B);

    // What is left are corners that neither touch a neighbour in the texture nor share its code,
    // or whose edge is stretched.
    if (!(taken & 0x1000))
        AddCornerPiece(pieces, UiRect{L, T, L + lw, T + th}, look.state, kPartTopLeft);
    if (!(taken & 0x4000))
        AddCornerPiece(pieces, UiRect{R - rw, T, R, T + th}, look.state, kPartTopRight);
    if (!(taken & 0x2000))
        AddCornerPiece(pieces, UiRect{L, B - bh, L + lw, B}, look.state, kPartBottomLeft);
    if (!(taken & 0x8000))
        AddCornerPiece(pieces, UiRect{R - rw, B - bh, R, B}, look.state, kPartBottomRight);
}

// Replaces the whole look cache by a single look. The fractions select a window of the picture
// made up of columns by rows tiles, and that window is scaled to the control's rectangle.
void CWindow::BuildTextureLook(CTexture* texture, float fx0, float fx1, float fy0, float fy1, int32_t columns,
                               int32_t rows, int32_t count, int32_t filtered, int32_t alpha)
{
    EmptyLookCache();
    auto* look = new CWindowLook;
    look->state = -1;
    look->textFlags = 0xFFFFFFFF;
    // Stored before the arguments are checked, so bad input leaves an empty look in the cache
    // rather than no look.
    looks.push_back(look);
    if (texture == nullptr || texture->images.empty() || columns < 1 || rows < 1 || count < 1)
        return;
    // The width of image 0 serves as width and height of every tile, so the tiles are taken as
    // square and equally large.
    const int32_t v = texture->images[0]->width;
    // Filtered tiles that meet others give up 2 texels on each side, so a 256-texel tile
    // contributes A = 252 to the picture.
    const int32_t b = ((columns > 1 || rows >= 2) && filtered) ? 2 : 0;
    const int32_t A = v - 2 * b;
    if (A <= 0)
        return;
    // Two filtered 256-texel columns make a picture 504 wide; fractions 0.25 to 0.75 select
    // 126..378. Tile 0 then shows its texels 128..254 and tile 1 its texels 2..128, before the
    // corrections.
    const int32_t px0 = int32_t(float(columns * A) * fx0 + 0.5f), px1 = int32_t(float(columns * A) * fx1 + 0.5f);
    const int32_t py0 = int32_t(float(rows * A) * fy0 + 0.5f), py1 = int32_t(float(rows * A) * fy1 + 0.5f);
    if (px1 <= px0 || py1 <= py0)
        return;
    const float scaleX = float(rect.Width()) / float(px1 - px0), scaleY = float(rect.Height()) / float(py1 - py0);
    const float s1 = (filtered ? QuadCorrections.S1B : QuadCorrections.S1) * 32;
    const float s2 = (filtered ? QuadCorrections.S2B : QuadCorrections.S2) * 32;
    const int32_t j0 = std::min(columns - 1, px0 / A), k0 = std::min(rows - 1, py0 / A);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = k0; k < rows; ++k) {
            if (k * A >= py1)
                break;
            for (int32_t j = j0; j < columns; ++j) {
                if (j * A >= px1)
                    break;
                // Each pass of i draws a further set of images over the same area, later sets
                // after earlier ones. With 2 columns and 2 rows, i = 1, k = 0, j = 1 gives image
                // 5. Images the texture does not have are skipped.
                const int32_t image = j + columns * (k + i * rows);
                if (image >= int32_t(texture->images.size()))
                    continue;
                // The part of this tile inside the shown window, in virtual picture pixels.
                const int32_t sx0 = std::max(px0, j * A), sx1 = std::min(px1, (j + 1) * A);
                const int32_t sy0 = std::max(py0, k * A), sy1 = std::min(py1, (k + 1) * A);
                auto piece = std::make_unique<CImagePiece>();
                // Neighbouring tiles compute their shared edge from the same picture coordinate,
                // so rounding leaves neither gap nor overlap between them.
                piece->rect = UiRect{
                    rect.left + int32_t(float(sx0 - px0) * scaleX), rect.top + int32_t(float(sy0 - py0) * scaleY),
                    rect.left + int32_t(float(sx1 - px0) * scaleX), rect.top + int32_t(float(sy1 - py0) * scaleY)};
                const float side = float(v);
                piece->tu0 = (s1 + float(b + sx0 - j * A)) / side;
                piece->tu1 = (s2 + float(b + sx1 - j * A)) / side;
                piece->tv0 = (s1 + float(b + sy0 - k * A)) / side;
                piece->tv1 = (s2 + float(b + sy1 - k * A)) / side;
                piece->colour = 0xFFFFFFFF;
                piece->flags = static_cast<uint16_t>((image & kPieceCodeMask) | (alpha ? kPieceAlpha : 0) |
                                                     (filtered ? 0 : kPieceUnfiltered));
                piece->SetTexture(texture);
                look->framePieces.push_back(std::move(piece));
            }
        }
}
