/*
 * Builds bitmap fonts from the records in interface data files and cuts single glyphs out of them
 * as image pieces. CBitmapFont::Create scales a record's height to the screen, packs the glyphs
 * into texture pages at the end of InterfaceTables.glyphPages and draws shadow and face into them.
 * ReadInterfaceFonts runs it for each record of a file, then takes the new pages out of that table
 * and keeps fonts and pages in two caches under the lower-case file name. The caches own what they
 * hold: FindCachedFonts only lends it, and emptying the caches or reading the same file again
 * destroys it.
 */
#include "ui/bitmap_font.h"

#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "platform/font.h"
#include "platform/log.h"
#include "render/render_console.h"
#include "scene/texture/texture.h"
#include "shell/settings_keys.h"
#include "ui/interface_registry.h"
#include "ui/interface_tables.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

// -1 means the setting has not been read yet; after that it is 1 when fonts are loaded at the
// start and 0 when not.
int32_t AllFontsAtStart = -1;

namespace {

std::string CacheKey(const char* name)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may have.
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::map<std::string, std::vector<CBitmapFont*>>& FontCache()
{
    // Allocated once and never deleted, so the map is still valid while other static objects are
    // destroyed at exit.
    static auto* cache = new std::map<std::string, std::vector<CBitmapFont*>>;
    return *cache;
}

std::map<std::string, std::vector<CTexture*>>& PageCache()
{
    static auto* cache = new std::map<std::string, std::vector<CTexture*>>;
    return *cache;
}

void EmptyCaches()
{
    // Fonts are deleted outright, while pages only lose the cache's reference and live on if
    // something else holds them.
    for (auto& [name, fonts] : FontCache())
        for (CBitmapFont* font : fonts)
            delete font;
    FontCache().clear();
    for (auto& [name, pages] : PageCache())
        for (CTexture* page : pages)
            page->Release();
    PageCache().clear();
}

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

// The side of the next glyph page: the smallest of 256, 128, 64, 32 whose area is within nine tenths of what is
// left to place, but never below the line height; and never below the next glyph's cell, so that the page
// always takes at least one glyph.
int32_t ChoosePageSide(int64_t remaining, int32_t lineHeight, int32_t nextCell)
{
    int32_t side = 0;
    // Goes from the largest side down and stops at the first that fits. With 50000 pixels left and
    // lines of 20, 256 is too big (65536 over 45000) and 128 is taken (16384). With 1000 left and
    // lines of 40, nothing fits by area, so 32 falls below the line height and is doubled to 64.
    for (int32_t s = 256; s >= 32; s /= 2) {
        if (int64_t(s) * s <= (9 * remaining) / 10 || s < lineHeight) {
            side = s < lineHeight ? s * 2 : s;
            break;
        }
    }
    if (side == 0)
        side = 32;
    while (side < nextCell && side < kMaxGlyphPageSide)
        side *= 2;
    return std::min(side, kMaxGlyphPageSide);
}

} // namespace

bool ReadFontRecord(CStream& stream, int32_t nameLength, FontRecord& record)
{
    char face[256] = {};
    // A length of 255 never gets here as a name: it ends the font list in ReadInterfaceFonts. The
    // limit also keeps the read inside the buffer.
    if (nameLength < 0 || nameLength > 254)
        return false;
    stream.Read(face, nameLength);
    record.face.assign(face, size_t(nameLength));
    uint16_t height = 0, weight = 0;
    uint8_t italic = 0, sx = 0, sy = 0;
    stream.ReadU16(height).ReadU16(weight).ReadU8(italic).ReadU8(sx).ReadU8(sy);
    stream.ReadU32(record.faceColour).ReadU32(record.shadowColour);
    // The words are read unsigned, and the casts bring the sign back: a shadow byte of 0xFF
    // becomes -1.
    record.height = static_cast<int16_t>(height);
    record.weight = static_cast<int16_t>(weight);
    record.italic = italic;
    record.shadowX = static_cast<int8_t>(sx);
    record.shadowY = static_cast<int8_t>(sy);
    return stream.GetState() == kStreamOk;
}

bool SkipFontRecord(CStream& stream, int32_t nameLength)
{
    // The record has to be read in full to move the stream past it; the values are then thrown
    // away.
    FontRecord record;
    return ReadFontRecord(stream, nameLength, record);
}

void BlitGlyphBits(uint32_t* page, int32_t pageSide, const uint8_t* bits, int32_t x, int32_t y, int32_t width,
                   int32_t height, int32_t bitmapWidth, uint32_t pixel)
{
    // Rows are padded to whole 32-bit words: a width of 40 gives (71 / 32) * 4 = 8 bytes.
    const int32_t rowBytes = ((bitmapWidth + 31) / 32) * 4;
    for (int32_t row = 0; row < height; ++row) {
        // The bits hold the bottom row first, so row 0 goes to the lowest line of the glyph. Clear
        // bits leave the page untouched, which lets a face be laid over its shadow.
        const int32_t py = y + height - 1 - row;
        if (py < 0 || py >= pageSide)
            continue;
        const uint8_t* line = bits + size_t(row) * size_t(rowBytes);
        for (int32_t column = 0; column < width && column < bitmapWidth; ++column) {
            if (!(line[column >> 3] & (0x80 >> (column & 7))))
                continue;
            const int32_t px = x + column;
            if (px >= 0 && px < pageSide)
                page[size_t(py) * size_t(pageSide) + size_t(px)] = pixel;
        }
    }
}

// Returns 0 when the record, the face or the glyph sizes cannot be used. Pages made before a
// failure stay at the end of InterfaceTables.glyphPages, where the caller has to collect and
// release them, as ReadInterfaceFonts does.
int32_t CBitmapFont::Create(CStream& stream, int32_t nameLength)
{
    FontRecord record;
    if (!ReadFontRecord(stream, nameLength, record))
        return 0;
    shadowX = record.shadowX;
    shadowY = record.shadowY;
    const int32_t sx = Abs(shadowX), sy = Abs(shadowY);

    // A file's height (negative, or far beyond any page) scaled may not fit an int: bound it as a float first.
    const float scaled = float(record.height) * InterfaceTables.scaleY;
    // Written as a negated comparison so that a scale that is not a number is refused along with
    // heights below one pixel.
    if (!(scaled >= 1.0f))
        return 0;
    int32_t pixelHeight = scaled < float(1 << 20) ? static_cast<int32_t>(scaled) : 1 << 20;
    // A line must fit a glyph page: larger fonts are drawn at the largest height that fits.
    if (pixelHeight + sy > kMaxGlyphPageSide) {
        plat::Log("font %s of %d pixels is drawn at %d", record.face.c_str(), pixelHeight, kMaxGlyphPageSide - sy);
        pixelHeight = kMaxGlyphPageSide - sy;
    }
    if (pixelHeight < 1)
        return 0;

    RegistryKeyPair keys;
    OpenSettingsPair(keys, "Interface", InterfaceRegistry());
    QuerySettingDword(keys, "Charset", 1); // glyphs come from the Western code page whatever it says

    plat::font::Spec spec;
    spec.face = record.face.c_str();
    spec.pixelHeight = pixelHeight;
    spec.weight = record.weight;
    spec.italic = record.italic != 0;
    spec.oneBit = true; // the pages hold one bit a pixel: smoothed coverage cut at half loses thin stems
    auto source = plat::font::Font::Create(spec);
    if (!source)
        return 0;
    // The face may draw taller than asked; the page bound holds for what it draws.
    height = std::min(source->GetMetrics().height, kMaxGlyphPageSide - sy);
    const int32_t lineHeight = height + sy;

    int32_t widths[224];
    for (int32_t c = 32; c <= 255; ++c)
        widths[c - 32] = source->CharWidth(static_cast<uint8_t>(c));
    // Character 127 is given the width of a space; it takes room on a page but is left blank when
    // the glyphs are drawn.
    widths[127 - 32] = widths[0];
    int32_t widest = 0;
    int64_t totalRun = 0;
    // Each glyph gets one extra column as a gap to the next, capped at 255 because the width is
    // kept in a byte. The space is left out: it needs no room on a page.
    for (int32_t c = 33; c <= 255; ++c) {
        widths[c - 32] = std::min(widths[c - 32] + 1, 255);
        widest = std::max(widest, widths[c - 32]);
        totalRun += widths[c - 32];
    }
    if (widest + sx > kMaxGlyphPageSide)
        return 0; // no page could take such a glyph
    // Adds the shadow's columns for the 223 characters from 33 to 255, so the area below matches
    // what the packing loop takes off glyph by glyph.
    totalRun += 223 * sx;

    int32_t firstPage = static_cast<int32_t>(InterfaceTables.glyphPages.size());
    int64_t remaining = int64_t(lineHeight) * totalRun;
    int32_t next = 33;
    while (remaining > 0 && next <= 255) {
        const int32_t side = ChoosePageSide(remaining, lineHeight, widths[next - 32] + sx);
        CTexture* page = CTexture::Create(side, side, 1, 128, nullptr);
        const int32_t pageIndex = static_cast<int32_t>(InterfaceTables.glyphPages.size());
        InterfaceTables.glyphPages.push_back(page);
        page->images[0]->Fill(0);
        int32_t x = 0, y = 0;
        const int32_t before = next;
        while (next <= 255) {
            const int32_t w = widths[next - 32] + sx;
            // Glyphs fill a page in lines from left to right. On a page of 64, a cell of 12 at x =
            // 60 would end at 72, so it starts a new line; when no full line is left below, the
            // same character opens the next page.
            if (x + w > side) {
                x = 0;
                y += lineHeight;
            }
            if (y + lineHeight > side)
                break;
            glyphs[next - 32] = Glyph{uint8_t(x), uint8_t(y), uint8_t(widths[next - 32]), uint8_t(pageIndex)};
            remaining -= int64_t(w) * lineHeight;
            x += w;
            ++next;
        }
        // Page number 255 is kept for "no page", which the space uses, so a real page must stay
        // below it.
        if (next == before || pageIndex >= 255)
            return 0; // cannot happen with the bounds above; never loop on a page that takes nothing
    }
    // The space has a width but no page, so its piece gets no texture.
    glyphs[0] = Glyph{0, 0, uint8_t(std::min(source->CharWidth(' '), 255)), 255};

    // Draw every glyph into a 1-bit image as the page copy expects (the face draws only full or empty pixels).
    const int32_t bitmapWidth = std::max(widest, 1);
    const int32_t rowBytes = ((bitmapWidth + 31) / 32) * 4;
    // The font draws one byte a pixel, top row first; bits is the same picture at one bit a pixel,
    // bottom row first, as BlitGlyphBits reads it.
    std::vector<uint8_t> coverage(size_t(bitmapWidth) * size_t(height));
    std::vector<uint8_t> bits(size_t(rowBytes) * size_t(height));
    for (int32_t c = 33; c <= 255; ++c) {
        const Glyph& g = glyphs[c - 32];
        std::fill(coverage.begin(), coverage.end(), 0);
        std::fill(bits.begin(), bits.end(), 0);
        if (c != 127)
            source->DrawChar(static_cast<uint8_t>(c), coverage.data(), g.width, height, bitmapWidth);
        for (int32_t row = 0; row < height; ++row) {
            uint8_t* line = bits.data() + size_t(height - 1 - row) * size_t(rowBytes); // bottom row first
            for (int32_t column = 0; column < g.width; ++column)
                if (coverage[size_t(row) * size_t(bitmapWidth) + size_t(column)] >= 128)
                    line[column >> 3] |= uint8_t(0x80 >> (column & 7));
        }
        CTexture* page = InterfaceTables.glyphPages[g.page];
        CTextureImage& image = *page->images[0];
        // The shadow goes down first so that the face covers it. Offsets inside a cell are never
        // negative: with shadowX 2 the shadow moves 2 to the right, with -2 the shadow stays at
        // the cell's edge and the face moves 2 instead.
        BlitGlyphBits(image.Texels(), image.width, bits.data(), g.x + std::max<int32_t>(shadowX, 0),
                      g.y + std::max<int32_t>(shadowY, 0), g.width, height, bitmapWidth, record.shadowColour);
        BlitGlyphBits(image.Texels(), image.width, bits.data(), g.x + std::max<int32_t>(-shadowX, 0),
                      g.y + std::max<int32_t>(-shadowY, 0), g.width, height, bitmapWidth, record.faceColour);
    }
    for (size_t i = size_t(firstPage); i < InterfaceTables.glyphPages.size(); ++i)
        InterfaceTables.glyphPages[i]->images[0]->Evict(); // the next draw uploads the new pixels
    return 1;
}

std::unique_ptr<CImagePiece> CBitmapFont::MakeGlyphPiece(int32_t c, int32_t x, int32_t y, const UiRect& clip,
                                                         uint32_t colour, int32_t blinkPeriod) const
{
    // No piece is made for a character outside the glyph table, nor for a cell the clip rectangle
    // hides completely, so callers must expect null.
    if (c < 32 || c > 255)
        return nullptr;
    const Glyph& g = glyphs[c - 32];
    UiRect cell{x, y, x + g.width + ShadowX(), y + height + ShadowY()};
    // With a negative shadow the face sits further inside its cell, so the cell moves back by as
    // much. For shadowX -2 it starts at x - 2 and the face still lands on x.
    if (shadowX <= 0)
        cell.Offset(shadowX, 0);
    if (shadowY <= 0)
        cell.Offset(0, shadowY);
    UiRect source{g.x, g.y, g.x + cell.Width(), g.y + cell.Height()};
    UiRect shown = cell;
    shown.left = std::max(cell.left, clip.left);
    shown.top = std::max(cell.top, clip.top);
    shown.right = std::min(cell.right, clip.right);
    shown.bottom = std::min(cell.bottom, clip.bottom);
    if (shown.left >= shown.right || shown.top >= shown.bottom)
        return nullptr;
    // What the clip takes from the cell is taken from the source too, so the glyph is cut and not
    // squeezed: a cell from 10 clipped at 13 starts 3 texels further into the page.
    source.left += shown.left - cell.left;
    source.top += shown.top - cell.top;
    source.right -= cell.right - shown.right;
    source.bottom -= cell.bottom - shown.bottom;

    auto piece = std::make_unique<CImagePiece>();
    piece->rect = shown;
    piece->colour = colour;
    // The low byte of the period goes into the high byte of the word: 5 becomes 0x0500, and 256
    // would become 0.
    piece->blink = static_cast<uint16_t>((blinkPeriod & 0xFF) << 8);
    CTexture* page = g.page == 255 ? nullptr : GetGlyphPage(g.page);
    if (page != nullptr && !page->images.empty()) {
        const float w = float(page->images[0]->width), h = float(page->images[0]->height);
        piece->SetTexture(page);
        // Texel positions, shifted by the correction for their edge, are divided by the page size
        // to give texture coordinates.
        piece->tu0 = (QuadCorrections.S1B * 32 + float(source.left)) / w;
        piece->tu1 = (QuadCorrections.S2B * 32 + float(source.right)) / w;
        piece->tv0 = (QuadCorrections.S1B * 32 + float(source.top)) / h;
        piece->tv1 = (QuadCorrections.S2B * 32 + float(source.bottom)) / h;
    }
    return piece;
}

void ReadAllFontsAtStart()
{
    // Only the first call reads the setting and loads. FreeFontCaches sets the value to 0, so a
    // call after it loads nothing either.
    if (AllFontsAtStart != -1)
        return;
    RegistryKeyPair keys;
    OpenSettingsPair(keys, "Interface", InterfaceRegistry());
    AllFontsAtStart = QuerySettingDword(keys, "AllFontsAtStart", 1) != 0 ? 1 : 0;
    if (AllFontsAtStart)
        PreloadInterfaceFonts();
}

void PreloadInterfaceFonts()
{
    // Comes first because every font is read anew; pointers lent by FindCachedFonts are dead from
    // here on.
    EmptyCaches();
    CFileSystem& fs = CFileSystem::Global();
    std::vector<std::string> selections;
    std::string found;
    const int handle = fs.FindFirst("Interface\\*.int", found);
    if (handle >= 0) {
        do
            selections.push_back(found);
        while (fs.FindNext(handle, found) == 0);
        fs.FindClose(handle);
    }
    for (const std::string& selection : selections) {
        std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(selection.c_str(), kStreamRead));
        if (!file)
            continue;
        // The first line of a selection file is the base name of its data file: "abc" leads to
        // "abc.dat". A file that is absent, has another tag or fails to read is passed over, and
        // the loop goes on.
        char line[261] = {};
        file->ReadLine(line, 260, 4, nullptr);
        // Selection files are written with Windows line ends.
        for (size_t n = std::strlen(line); n > 0 && (line[n - 1] == '\r' || line[n - 1] == ' '); --n)
            line[n - 1] = 0;
        const CString dataName = MakeFileName("Interface", "%s.dat", line);
        CFileEntry entry;
        if (fs.FindFile(dataName.c_str(), entry) != nullptr && entry.tag == kInterfaceDataTag)
            ReadInterfaceFonts(dataName.c_str());
    }
}

int32_t ReadInterfaceFonts(const char* name)
{
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(name, kStreamRead));
    if (!file)
        return 0;
    CStream& stream = *file;
    // The two name lists stand before the fonts and are read only to get past them.
    if (!ReadInterfaceHeader(stream) || !ReadNameList(stream, nullptr) || !ReadNameList(stream, nullptr))
        return 0;
    auto& pages = InterfaceTables.glyphPages;
    const size_t firstPage = pages.size();
    std::vector<CBitmapFont*> fonts;
    bool ok = true;
    for (;;) {
        uint8_t length = 0;
        stream.ReadU8(length);
        // Length 255 is the regular end of the list. A stream error leaves the loop the same way
        // and is caught by the state check further down.
        if (stream.GetState() != kStreamOk || length == 255)
            break;
        auto font = std::make_unique<CBitmapFont>();
        if (!font->Create(stream, length)) {
            ok = false;
            break;
        }
        fonts.push_back(font.release());
    }
    // Everything added behind firstPage belongs to this file's fonts. The table then shrinks to
    // its old size, while the glyphs keep the page numbers they were given during the read.
    std::vector<CTexture*> made(pages.begin() + std::ptrdiff_t(firstPage), pages.end());
    pages.resize(firstPage);
    if (!ok || stream.GetState() != kStreamOk) {
        for (CBitmapFont* font : fonts)
            delete font;
        for (CTexture* page : made)
            page->Release();
        return 0;
    }
    const std::string key = CacheKey(name);
    // The old set goes only after the whole file has been read, so a failed read leaves the cached
    // fonts as they were.
    for (CBitmapFont* font : FontCache()[key])
        delete font;
    for (CTexture* page : PageCache()[key])
        page->Release();
    FontCache()[key] = std::move(fonts);
    PageCache()[key] = std::move(made);
    return 1;
}

void FreeFontCaches()
{
    AllFontsAtStart = 0;
    EmptyCaches();
}

bool FindCachedFonts(const char* name, std::vector<CBitmapFont*>*& fonts, std::vector<CTexture*>*& pages)
{
    const std::string key = CacheKey(name);
    auto f = FontCache().find(key);
    auto p = PageCache().find(key);
    // An entry without fonts counts as not found. On false the two output pointers are left
    // unchanged.
    if (f == FontCache().end() || p == PageCache().end() || f->second.empty())
        return false;
    fonts = &f->second;
    pages = &p->second;
    return true;
}
