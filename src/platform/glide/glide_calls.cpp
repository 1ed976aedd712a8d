/*
 * Keeps the state that the gr calls set and turns draws into OpenGL batches and recorded vertices.
 * The state sits in one global, g_glide: grGlideInit gives the units their memory, grSstWinOpen
 * opens the context, and grGlideShutdown puts everything back to its defaults. State calls mainly
 * store numbers; GlideDraw works out their effect when it reads vertices through the declared
 * layout, finds the texture, combines colours and queues the result. Without an OpenGL window the
 * same calls still run, and reading pixels gives the last clear colour. Nothing here locks, so
 * calls have to come one at a time.
 */
#include "platform/glide/glide3.h"

#include "platform/glide/glide_gl.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace plat::glide {
namespace {

using detail::GlideGLState;
using detail::GlideGLVertex;

// What grTexSource last chose for a unit. Only address and shape count; the texels are read from
// the unit's memory when a draw needs them.
struct GlideTexSource
{
    bool set = false;
    uint32_t address = 0;
    GrTexInfo info{};
};

struct GlideUnitState
{
    // Empty until grGlideInit, and still empty afterwards for a unit the board does not have,
    // which makes downloads to that unit fail the size check.
    std::vector<uint8_t> memory;
    GlideTexSource source;
    uint32_t clampS = 0, clampT = 0;
    uint32_t filter = 0;
    uint32_t mipMode = 0;
};

// A GL texture made from texture memory: which bytes it came from, so that a download over them drops it.
struct GlideCachedTexture
{
    uint32_t name = 0;
    // A half-open byte range: end is the first byte after the texture.
    uint32_t begin = 0, end = 0;
};
using GlideCacheKey = std::tuple<int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t>;

// The defaults here are also the state after a shutdown, because GlideResetState assigns a fresh
// GlideMachine.
struct GlideMachine
{
    bool initialised = false;
    // 0 means no open context; the only one that can be open is 1.
    GrContext_t context = 0;
    int32_t width = 0, height = 0;
    bool toGL = false;
    std::array<GlideUnitState, 2> units;
    // Byte offsets of the declared vertex fields; -1 when off.
    int32_t xy = -1, colour = -1, depth = -1, w = -1, st0 = -1, fogCoordinate = -1;
    // Combine numbers are kept as the caller passed them and looked at only when a draw happens.
    uint32_t colourFunction = 1, colourFactor = 0, colourLocal = 0, colourOther = 0;
    uint32_t alphaFunction = 1, alphaFactor = 0, alphaLocal = 0, alphaOther = 0;
    // GlideDraw treats the pair 4 and 0 as no blending, so blending starts switched off.
    uint32_t blendSource = 4, blendDest = 0;
    uint32_t depthMode = 0, depthFunction = 1;
    bool depthWrite = false, colourWrite = true;
    uint32_t fogMode = 0;
    std::vector<uint8_t> fogTable;
    GrColor_t fogColour = 0, constantColour = 0;
    uint32_t pendingSwaps = 0;
    uint16_t clearedPixel = 0;
    std::map<GlideCacheKey, GlideCachedTexture> cache;
};

GlideMachine g_glide;

struct GlideSize
{
    int32_t width, height;
};

// The code is the place in the table: 7 gives 640 x 480 and 12 gives 1024 x 768. For a code
// outside 0 to 15 out is left as it was.
bool GlideResolutionSize(int32_t code, GlideSize& out)
{
    static const GlideSize sizes[16] = {{320, 200}, {320, 240},  {400, 256},   {512, 384},  {640, 200}, {640, 350},
                                        {640, 400}, {640, 480},  {800, 600},   {960, 720},  {856, 480}, {512, 256},
                                        {1024, 768}, {1280, 1024}, {1600, 1200}, {400, 300}};
    if (code < 0 || code > 15)
        return false;
    out = sizes[code];
    return true;
}

// Carries a float into the recorder's integer arguments bit for bit: 1.0f becomes 0x3F800000.
// BitsToFloat is the way back.
uint32_t GlideFloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Arguments and vertices are taken by value and moved in, so the log owns them and does not depend
// on the caller's buffers.
void GlideRecord(const char* call, std::vector<uint32_t> args, std::vector<RecordedVertex> vertices = {})
{
    Recorder& r = Recording();
    if (r.on)
        r.calls.push_back({call, std::move(args), std::move(vertices)});
}

// An undeclared field, offset -1, reads as 0. Copying through memcpy puts no alignment demand on
// the caller's vertex.
float GlideReadFloat(const void* vertex, int32_t offset)
{
    float f = 0.0f;
    if (offset >= 0)
        std::memcpy(&f, static_cast<const uint8_t*>(vertex) + offset, 4);
    return f;
}

// Uses the layout in force at the moment of the draw, so the layout has to be declared before the
// draw call.
RecordedVertex GlideReadVertex(const void* vertex)
{
    RecordedVertex v;
    v.x = GlideReadFloat(vertex, g_glide.xy);
    // The base offset is tested here because -1 + 4 would give 3, which looks like a declared
    // field.
    v.y = g_glide.xy >= 0 ? GlideReadFloat(vertex, g_glide.xy + 4) : 0.0f;
    if (g_glide.colour >= 0)
        std::memcpy(&v.colour, static_cast<const uint8_t*>(vertex) + g_glide.colour, 4);
    v.depth = GlideReadFloat(vertex, g_glide.depth);
    v.w = GlideReadFloat(vertex, g_glide.w);
    v.s = GlideReadFloat(vertex, g_glide.st0);
    v.t = g_glide.st0 >= 0 ? GlideReadFloat(vertex, g_glide.st0 + 4) : 0.0f;
    // hasFog tells a coordinate the vertex carries from the placeholder 1.0 that stays when none
    // is declared.
    v.hasFog = g_glide.fogCoordinate >= 0;
    if (v.hasFog)
        v.fog = GlideReadFloat(vertex, g_glide.fogCoordinate);
    return v;
}

// Texel size and level sizes of a texture description; false for a description the board cannot hold.
bool GlideTextureShape(const GrTexInfo& info, uint32_t& bytesPerTexel, int32_t& width, int32_t& height,
                       int32_t& levels)
{
    // The longer side runs from 1 to 256 texels and is at most eight times the shorter. These
    // bounds also keep the shifts below valid and the byte sum far from overflow.
    if (info.largeLodLog2 < 0 || info.largeLodLog2 > 8 || info.smallLodLog2 < 0 ||
        info.smallLodLog2 > info.largeLodLog2 || info.aspectRatioLog2 < -3 || info.aspectRatioLog2 > 3)
        return false;
    switch (info.format) {
    case GR_TEXFMT_INTENSITY_8: bytesPerTexel = 1; break;
    case GR_TEXFMT_RGB_565:
    case GR_TEXFMT_ARGB_1555:
    case GR_TEXFMT_ARGB_4444: bytesPerTexel = 2; break;
    default: return false;
    }
    // largeLodLog2 gives the longer side and the sign of the aspect says which side that is: 6
    // with aspect 1 gives 64 x 32, with aspect -1 it gives 32 x 64. The max keeps thin textures
    // one texel wide or high, as when 4 >> 3 would give 0.
    const int32_t large = 1 << info.largeLodLog2;
    width = info.aspectRatioLog2 >= 0 ? large : std::max(1, large >> -info.aspectRatioLog2);
    height = info.aspectRatioLog2 >= 0 ? std::max(1, large >> info.aspectRatioLog2) : large;
    levels = info.largeLodLog2 - info.smallLodLog2 + 1;
    return true;
}

// Adds up the levels from the largest down, halving each side but never below 1. A 4 x 4 texture
// of two-byte texels with levels 2 to 0 takes 32 + 8 + 2 = 42 bytes. A result of 0 means the
// description was refused.
uint32_t GlideTextureBytes(const GrTexInfo& info)
{
    uint32_t bpp = 0;
    int32_t w = 0, h = 0, n = 0;
    if (!GlideTextureShape(info, bpp, w, h, n))
        return 0;
    uint32_t total = 0;
    for (int32_t k = 0; k < n; ++k) {
        total += uint32_t(w) * uint32_t(h) * bpp;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return total;
}

uint32_t GlideTexelToARGB(uint32_t texel, int32_t format)
{
    // Repeating the high bits in the low ones brings full scale to 255: 31 gives 248 | 7, 63 gives
    // 252 | 3 and 15 gives 15 * 17. A plain shift would leave white slightly grey.
    auto widen = [](uint32_t v, int bits) { return bits == 4 ? v * 17 : bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); };
    switch (format) {
    case GR_TEXFMT_INTENSITY_8: return 0xFF000000u | texel * 0x010101u;
    case GR_TEXFMT_RGB_565:
        return 0xFF000000u | widen(texel >> 11, 5) << 16 | widen((texel >> 5) & 63, 6) << 8 | widen(texel & 31, 5);
    case GR_TEXFMT_ARGB_1555:
        return ((texel & 0x8000) ? 0xFF000000u : 0u) | widen((texel >> 10) & 31, 5) << 16 |
               widen((texel >> 5) & 31, 5) << 8 | widen(texel & 31, 5);
    // Only the 4-4-4-4 format arrives here, because GlideTextureShape has refused whatever is not
    // one of the four.
    default:
        return widen(texel >> 12, 4) << 24 | widen((texel >> 8) & 15, 4) << 16 | widen((texel >> 4) & 15, 4) << 8 |
               widen(texel & 15, 4);
    }
}

// Drops the cached textures of one unit that share at least one byte with the range, end excluded.
// A texture at 0x1000 to 0x1800 survives a download that starts at 0x1800, but not one that starts
// at 0x17FF.
void GlideDropCache(int32_t tmu, uint32_t begin, uint32_t end)
{
    for (auto it = g_glide.cache.begin(); it != g_glide.cache.end();) {
        if (std::get<0>(it->first) == tmu && it->second.begin < end && begin < it->second.end) {
            detail::GLDeleteTexture(it->second.name);
            it = g_glide.cache.erase(it);
        } else {
            ++it;
        }
    }
}

// The GL texture of unit 0's source, made from texture memory the first time it is drawn with.
uint32_t GlideSourceTexture(bool& mipmaps)
{
    const GlideUnitState& unit = g_glide.units[0];
    const GlideTexSource& src = unit.source;
    if (!src.set)
        return 0;
    const GrTexInfo& info = src.info;
    // The key holds address and shape but not the texels, so it stays right only because
    // grTexDownloadMipMap drops the entries it overwrites.
    const GlideCacheKey key{0, src.address, info.smallLodLog2, info.largeLodLog2, info.aspectRatioLog2, info.format};
    uint32_t bpp = 0;
    int32_t w = 0, h = 0, n = 0;
    if (!GlideTextureShape(info, bpp, w, h, n))
        return 0;
    // Set before the cache lookup, because it depends on the current mipmap mode, which is not
    // part of the key.
    mipmaps = n > 1 && unit.mipMode != 0;
    auto found = g_glide.cache.find(key);
    if (found != g_glide.cache.end())
        return found->second.name;
    const uint32_t bytes = GlideTextureBytes(info);
    // The sum is made in 64 bits so that an address near the top of the 32-bit range cannot wrap
    // round and pass.
    if (uint64_t(src.address) + bytes > unit.memory.size())
        return 0;
    std::vector<std::vector<uint32_t>> levels(static_cast<size_t>(n));
    const uint8_t* at = unit.memory.data() + src.address;
    for (int32_t k = 0; k < n; ++k) {
        auto& level = levels[size_t(k)];
        level.resize(size_t(w) * size_t(h));
        // Two-byte texels lie low byte first: the bytes 0x1F 0x00 make 0x001F, full blue in 5-6-5.
        // The pointer runs on from level to level, since the levels are packed without gaps.
        for (size_t i = 0; i < level.size(); ++i, at += bpp)
            level[i] = GlideTexelToARGB(bpp == 1 ? at[0] : uint32_t(at[0] | at[1] << 8), info.format);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // The loop has halved w and h, so the size of the top level is worked out afresh for the
    // upload.
    int32_t w0 = 0, h0 = 0;
    GlideTextureShape(info, bpp, w0, h0, n);
    const uint32_t name = detail::GLLoadTexture(w0, h0, levels);
    // A failed load is not remembered, so the next draw tries again.
    if (name != 0)
        g_glide.cache[key] = {name, src.address, src.address + bytes};
    return name;
}

// The vertex colour's share of the result after the colour and alpha combine (the texture's share is OpenGL's
// modulation).
void GlideCombine(const RecordedVertex& v, bool textured, uint8_t (&rgba)[4])
{
    // The two colours are packed differently: the vertex has alpha in its high byte, the constant
    // in its low byte.
    const uint32_t vertex = v.colour;
    const uint32_t constant = g_glide.constantColour; // red, green, blue, alpha from the high byte down
    const uint8_t vr = uint8_t(vertex >> 16), vg = uint8_t(vertex >> 8), vb = uint8_t(vertex), va = uint8_t(vertex >> 24);
    const uint8_t ca = uint8_t(constant);
    bool useConstant = g_glide.colourFunction == 1 ? g_glide.colourLocal == 1 : (!textured && g_glide.colourOther == 2);
    // White leaves the colour to the texture, as white times a texel is the texel. Without a
    // usable texture the vertex colour is taken instead.
    if (g_glide.colourFunction == 3 && g_glide.colourFactor == 8 && textured)
        rgba[0] = rgba[1] = rgba[2] = 255;
    else if (useConstant && g_glide.colourFunction == 1) {
        rgba[0] = uint8_t(constant >> 24);
        rgba[1] = uint8_t(constant >> 16);
        rgba[2] = uint8_t(constant >> 8);
    } else {
        rgba[0] = vr;
        rgba[1] = vg;
        rgba[2] = vb;
    }
    const uint8_t local = g_glide.alphaLocal == 1 ? ca : va;
    uint32_t alpha = local;
    // Function 3 multiplies two alphas; with other functions the local one passes unchanged. An
    // other alpha of 128 and a local one of 64 under factor 3 give 128 * 64 / 255 = 32. An
    // alphaOther that is neither 0 nor 2 counts as 255, and a factor that is not 1, 3 or 8 as 0.
    if (g_glide.alphaFunction == 3) {
        const uint32_t other = g_glide.alphaOther == 2 ? ca : g_glide.alphaOther == 0 ? va : 255u;
        const uint32_t factor = g_glide.alphaFactor == 8 ? 255u : (g_glide.alphaFactor == 1 || g_glide.alphaFactor == 3) ? local : 0u;
        alpha = other * factor / 255u;
    }
    rgba[3] = uint8_t(alpha);
}

// Gives the fog share from 0 to 1; smaller coordinates reach further into the table. Without a
// table there is no fog. The test is written as !(coordinate > 0) so that zero, negative values
// and NaN all take the last entry and never reach log2.
float GlideFogShare(float coordinate)
{
    if (g_glide.fogTable.empty() || !(coordinate > 0.0f))
        return g_glide.fogTable.empty() ? 0.0f : g_glide.fogTable.back() / 255.0f;
    // Four entries of a 64-entry table per halving of the coordinate; 1.0 is entry 0.
    const float index = std::clamp(-std::log2(coordinate) * float(g_glide.fogTable.size()) / 16.0f, 0.0f,
                                   float(g_glide.fogTable.size() - 1));
    // Values between entries are blended: index 8.5 with entries 100 and 120 gives 110 / 255. The
    // min keeps the neighbour inside the table when the index is already the last one.
    const size_t i = size_t(index);
    const float frac = index - float(i);
    const float a = g_glide.fogTable[i];
    const float b = g_glide.fogTable[std::min(i + 1, g_glide.fogTable.size() - 1)];
    return (a + (b - a) * frac) / 255.0f;
}

// Both draw calls end here, with vertex pointers they have already found to be non-null. The
// vertices are read once and serve OpenGL and the log alike.
void GlideDraw(const void* const* vertices, uint32_t count)
{
    std::vector<RecordedVertex> read(count);
    for (uint32_t i = 0; i < count; ++i)
        read[i] = GlideReadVertex(vertices[i]);
    if (g_glide.toGL) {
        GlideGLState s;
        bool mipmaps = false;
        const bool wantsTexture = g_glide.colourFunction == 3 && g_glide.colourOther == 1;
        // Name 0 also comes back when the source is unset, refused or outside the unit's memory;
        // the draw then goes on with untextured colours.
        s.texture = wantsTexture ? GlideSourceTexture(mipmaps) : 0;
        s.mipmaps = mipmaps;
        const GlideUnitState& unit = g_glide.units[0];
        s.wrap = unit.clampS == 0;
        s.linear = unit.filter != 0;
        s.blend = !(g_glide.blendSource == 4 && g_glide.blendDest == 0);
        s.source = g_glide.blendSource;
        s.dest = g_glide.blendDest;
        s.depthTest = g_glide.depthMode != 0;
        s.depthFunction = g_glide.depthFunction;
        s.depthWrite = g_glide.depthWrite;
        s.colourWrite = g_glide.colourWrite;
        // Fog needs a mode and a declared coordinate; without the coordinate the vertices hold
        // only the placeholder.
        s.fog = g_glide.fogMode != 0 && g_glide.fogCoordinate >= 0;
        s.fogColour = g_glide.fogColour;
        std::vector<GlideGLVertex> out(count);
        for (uint32_t i = 0; i < count; ++i) {
            const RecordedVertex& v = read[i];
            GlideGLVertex& o = out[i];
            o.x = v.x;
            o.y = v.y;
            // Depth arrives on a 16-bit scale, so 65535 becomes 1.0.
            o.z = v.depth / 65535.0f;
            GlideCombine(v, s.texture != 0, o.rgba);
            // Coordinates count 256 across the texture whatever its size in texels: 128 becomes
            // 0.5.
            o.s = v.s / 256.0f;
            o.t = v.t / 256.0f;
            o.fog = s.fog ? GlideFogShare(v.fog) : 0.0f;
        }
        // out ends with this block, so the queue must not hold on to the pointer.
        detail::GLQueue(out.data(), count, s);
    }
    // Logging comes last because the move empties read, which the block above still needs.
    if (Recording().on)
        GlideRecord(count == 3 ? "grDrawTriangle" : "grDrawVertexArray", {count}, std::move(read));
}

// The textures are deleted before the OpenGL side closes, and their names are forgotten only after
// that, when g_glide is overwritten.
void GlideResetState()
{
    for (const auto& [key, texture] : g_glide.cache)
        detail::GLDeleteTexture(texture.name);
    detail::GLClose();
    g_glide = GlideMachine{};
}

} // namespace

// The pointers lead into calls, so they hold only until the next recorded call or Clear.
std::vector<const RecordedCall*> Recorder::Find(const std::string& call) const
{
    std::vector<const RecordedCall*> found;
    for (const RecordedCall& c : calls) {
        if (c.call == call)
            found.push_back(&c);
    }
    return found;
}

Recorder& Recording()
{
    static Recorder recorder;
    return recorder;
}

// The reference shows the live memory, not a snapshot. A unit number other than 0 or 1 gets a
// shared empty vector.
const std::vector<uint8_t>& TextureMemoryOf(int32_t tmu)
{
    static const std::vector<uint8_t> none;
    return tmu >= 0 && tmu < 2 ? g_glide.units[size_t(tmu)].memory : none;
}

bool IsInitialised()
{
    return g_glide.initialised;
}

uint16_t ClearedPixel()
{
    return g_glide.clearedPixel;
}

bool DrawsToOpenGL()
{
    return g_glide.toGL;
}

float BitsToFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace plat::glide

using namespace plat::glide;

extern "C" {

// A second init without a shutdown changes nothing, so downloaded textures survive it.
void grGlideInit(void)
{
    GlideRecord("grGlideInit", {});
    if (g_glide.initialised)
        return;
    g_glide.initialised = true;
    const BoardDescription& board = Board();
    for (uint32_t u = 0; u < std::min<uint32_t>(board.textureUnits, 2); ++u)
        g_glide.units[u].memory.assign(board.textureMemory, 0);
}

// The board and the log live outside g_glide and are kept.
void grGlideShutdown(void)
{
    GlideRecord("grGlideShutdown", {});
    GlideResetState();
}

// Returns the bytes written, which is 4, or 0 with params untouched when the query is unknown,
// silenced by the board or given too little room.
uint32_t grGet(uint32_t pname, uint32_t plength, int32_t* params)
{
    GlideRecord("grGet", {pname, plength});
    const BoardDescription& board = Board();
    if (params == nullptr || plength < 4 ||
        std::find(board.silentQueries.begin(), board.silentQueries.end(), pname) != board.silentQueries.end())
        return 0;
    switch (pname) {
    case GR_FOG_TABLE_ENTRIES: *params = int32_t(board.fogTableSize); return 4;
    case GR_NUM_BOARDS: *params = int32_t(board.boards); return 4;
    case GR_NUM_TMU: *params = int32_t(board.textureUnits); return 4;
    case GR_SUPPORTS_PASSTHRU: *params = int32_t(board.passThrough); return 4;
    case GR_PENDING_BUFFERSWAPS:
        *params = int32_t(g_glide.pendingSwaps);
        // With a swap delay of 2, three queries after a swap answer 2, 1 and 0, so a caller that
        // waits for 0 gets there.
        if (g_glide.pendingSwaps > 0)
            --g_glide.pendingSwaps; // the board catches up while the caller asks
        return 4;
    default: return 0;
    }
}

// The pointer leads into the current board's own string, so fetch it again after SetBoard or
// ResetBoard. An unknown query gives an empty text, not null.
const char* grGetString(uint32_t pname)
{
    GlideRecord("grGetString", {pname});
    const BoardDescription& board = Board();
    switch (pname) {
    case GR_EXTENSION: return board.extensions.c_str();
    case GR_HARDWARE: return board.hardware.c_str();
    default: return "";
    }
}

// Call it first with a null output to learn the size, then with a buffer that has room for every
// match. Only the template's resolution filters, and -1 matches all: the built-in board's five
// entries of 16 bytes give 80.
int32_t grQueryResolutions(const GrResolution* resTemplate, GrResolution* output)
{
    GlideRecord("grQueryResolutions", {output != nullptr ? 1u : 0u});
    if (resTemplate == nullptr)
        return 0;
    std::vector<GrResolution> found;
    for (const GrResolution& r : Board().resolutions) {
        if (resTemplate->resolution == -1 || resTemplate->resolution == r.resolution)
            found.push_back(r);
    }
    if (output != nullptr)
        std::copy(found.begin(), found.end(), output);
    // The answer is in bytes, as the interface has it.
    return int32_t(found.size() * sizeof(GrResolution));
}

void grSstSelect(int32_t which)
{
    GlideRecord("grSstSelect", {uint32_t(which)});
}

GrContext_t grSstWinOpen(void* window, int32_t resolution, int32_t refresh, int32_t colourFormat, int32_t origin,
                         int32_t colourBuffers, int32_t auxBuffers)
{
    GlideRecord("grSstWinOpen", {uint32_t(resolution), uint32_t(refresh), uint32_t(colourFormat), uint32_t(origin),
                                 uint32_t(colourBuffers), uint32_t(auxBuffers)});
    // One context at a time: the open fails before grGlideInit, while another context is open, or
    // when the board count is 0.
    if (!g_glide.initialised || g_glide.context != 0 || Board().boards == 0)
        return 0;
    auto* w = static_cast<plat::Window*>(window);
    GlideSize size{640, 480};
    // GR_RESOLUTION_NONE takes the size from the window, or keeps 640 x 480 if there is none to
    // measure. A resolution code works the other way and resizes the window.
    if (resolution == int32_t(GR_RESOLUTION_NONE)) {
        if (w != nullptr && w->IsOpen())
            w->GetClientSize(size.width, size.height);
    } else if (!GlideResolutionSize(resolution, size)) {
        return 0;
    } else if (w != nullptr && w->IsOpen()) {
        w->SetClientSize(size.width, size.height);
    }
    if (w != nullptr && w->IsOpen()) {
        // A board that should show its picture and cannot fails the open rather than draw nothing.
        if (!plat::glide::detail::GLOpen(*w, size.width, size.height))
            return 0;
        g_glide.toGL = true;
    }
    // The context is set only after everything else has succeeded, so a failed open can be tried
    // again.
    g_glide.width = size.width;
    g_glide.height = size.height;
    g_glide.context = 1;
    return g_glide.context;
}

// Texture memory and the combine, blend and depth settings stay, since only a shutdown resets
// them. A context that is not the open one is refused with 0.
int32_t grSstWinClose(GrContext_t context)
{
    GlideRecord("grSstWinClose", {context});
    if (context == 0 || context != g_glide.context)
        return 0;
    plat::glide::detail::GLClose();
    g_glide.toGL = false;
    g_glide.context = 0;
    return 1;
}

// Changes nothing, as there is at most one context; the result only tells whether this is the open
// one.
int32_t grSelectContext(GrContext_t context)
{
    GlideRecord("grSelectContext", {context});
    return context != 0 && context == g_glide.context ? 1 : 0;
}

// The highest offset, 56, leaves room for the two floats of XY or ST0: 56 + 8 = 64. Mode 0 or an
// offset out of range switches the field off, and parameters without a case are only logged.
void grVertexLayout(uint32_t param, int32_t offset, uint32_t mode)
{
    GlideRecord("grVertexLayout", {param, uint32_t(offset), mode});
    // A field must lie inside a 64-byte record.
    const int32_t at = mode != 0 && offset >= 0 && offset <= 56 ? offset : -1;
    switch (param) {
    case GR_PARAM_XY: g_glide.xy = at; break;
    case GR_PARAM_PARGB: g_glide.colour = at; break;
    case GR_PARAM_Z: g_glide.depth = at; break;
    case GR_PARAM_W: g_glide.w = at; break;
    case GR_PARAM_ST0: g_glide.st0 = at; break;
    case GR_PARAM_FOG_EXT: g_glide.fogCoordinate = at; break;
    default: break;
    }
}

void grDrawTriangle(const void* a, const void* b, const void* c)
{
    if (a == nullptr || b == nullptr || c == nullptr)
        return;
    const void* v[3] = {a, b, c};
    GlideDraw(v, 3);
}

// Modes other than GR_TRIANGLES are logged but not drawn. One null pointer refuses the whole
// array, and vertices left over after the last full triangle are dropped: a count of 8 draws 6.
void grDrawVertexArray(uint32_t mode, uint32_t count, void* pointers)
{
    if (mode != GR_TRIANGLES || pointers == nullptr) {
        GlideRecord("grDrawVertexArray", {mode, count});
        return;
    }
    const auto* list = static_cast<const void* const*>(pointers);
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i] == nullptr)
            return;
    }
    GlideDraw(list, count - count % 3);
}

void grBufferClear(GrColor_t colour, uint8_t alpha, uint32_t depth)
{
    GlideRecord("grBufferClear", {colour, alpha, depth});
    if (g_glide.colourWrite) {
        const uint32_t r = colour >> 24, g = (colour >> 16) & 0xFF, b = (colour >> 8) & 0xFF;
        // The colour 0xFF804000 has red 255, green 128 and blue 64, which become 31, 32 and 8 and
        // pack to 0xFC08.
        g_glide.clearedPixel = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    }
    // Moves the three colour bytes down and puts the separate alpha on top: 0xFF804000 with alpha
    // 255 becomes 0xFFFF8040.
    const uint32_t argb = uint32_t(alpha) << 24 | (colour >> 8);
    plat::glide::detail::GLClear(g_glide.colourWrite, argb, g_glide.depthWrite, float(depth) / 65535.0f);
}

// Each swap sets the pending count afresh instead of adding to it; grGet then counts it down.
void grBufferSwap(uint32_t swapInterval)
{
    GlideRecord("grBufferSwap", {swapInterval});
    plat::glide::detail::GLSwap();
    g_glide.pendingSwaps = Board().swapDelay;
}

void grFinish(void)
{
    GlideRecord("grFinish", {});
    plat::glide::detail::GLFlush();
}

// The rgb flag governs clears as well as draws: while it is 0, grBufferClear leaves the cleared
// pixel as it was.
void grColorMask(int32_t rgb, int32_t alpha)
{
    GlideRecord("grColorMask", {uint32_t(rgb), uint32_t(alpha)});
    g_glide.colourWrite = rgb != 0;
}

void grDepthBufferMode(uint32_t mode)
{
    GlideRecord("grDepthBufferMode", {mode});
    g_glide.depthMode = mode;
}

void grDepthBufferFunction(uint32_t function)
{
    GlideRecord("grDepthBufferFunction", {function});
    g_glide.depthFunction = function;
}

// The mask is handed to grBufferClear's depth clear too, so set it before clearing.
void grDepthMask(int32_t mask)
{
    GlideRecord("grDepthMask", {uint32_t(mask)});
    g_glide.depthWrite = mask != 0;
}

void grCoordinateSpace(uint32_t mode)
{
    GlideRecord("grCoordinateSpace", {mode});
}

void grCullMode(uint32_t mode)
{
    GlideRecord("grCullMode", {mode});
}

// Only the colour pair takes part in drawing; the alpha pair is just logged.
void grAlphaBlendFunction(uint32_t rgbSource, uint32_t rgbDest, uint32_t alphaSource, uint32_t alphaDest)
{
    GlideRecord("grAlphaBlendFunction", {rgbSource, rgbDest, alphaSource, alphaDest});
    g_glide.blendSource = rgbSource;
    g_glide.blendDest = rgbDest;
}

void grAlphaCombine(uint32_t function, uint32_t factor, uint32_t local, uint32_t other, int32_t invert)
{
    GlideRecord("grAlphaCombine", {function, factor, local, other, uint32_t(invert)});
    g_glide.alphaFunction = function;
    g_glide.alphaFactor = factor;
    g_glide.alphaLocal = local;
    g_glide.alphaOther = other;
}

// Takes effect at the next draw. Function 3 with other 1 is the combination for which GlideDraw
// looks up a texture.
void grColorCombine(uint32_t function, uint32_t factor, uint32_t local, uint32_t other, int32_t invert)
{
    GlideRecord("grColorCombine", {function, factor, local, other, uint32_t(invert)});
    g_glide.colourFunction = function;
    g_glide.colourFactor = factor;
    g_glide.colourLocal = local;
    g_glide.colourOther = other;
}

void grTexCombine(int32_t tmu, uint32_t rgbFunction, uint32_t rgbFactor, uint32_t alphaFunction, uint32_t alphaFactor,
                  int32_t rgbInvert, int32_t alphaInvert)
{
    GlideRecord("grTexCombine", {uint32_t(tmu), rgbFunction, rgbFactor, alphaFunction, alphaFactor,
                                 uint32_t(rgbInvert), uint32_t(alphaInvert)});
}

void grConstantColorValue(GrColor_t value)
{
    GlideRecord("grConstantColorValue", {value});
    g_glide.constantColour = value;
}

void grTexClampMode(int32_t tmu, uint32_t s, uint32_t t)
{
    GlideRecord("grTexClampMode", {uint32_t(tmu), s, t});
    if (tmu >= 0 && tmu < 2) {
        g_glide.units[size_t(tmu)].clampS = s;
        g_glide.units[size_t(tmu)].clampT = t;
    }
}

void grTexFilterMode(int32_t tmu, uint32_t minify, uint32_t magnify)
{
    GlideRecord("grTexFilterMode", {uint32_t(tmu), minify, magnify});
    if (tmu >= 0 && tmu < 2)
        g_glide.units[size_t(tmu)].filter = minify;
}

void grTexMipMapMode(int32_t tmu, uint32_t mode, int32_t lodBlend)
{
    GlideRecord("grTexMipMapMode", {uint32_t(tmu), mode, uint32_t(lodBlend)});
    if (tmu >= 0 && tmu < 2)
        g_glide.units[size_t(tmu)].mipMode = mode;
}

uint32_t grTexMinAddress(int32_t tmu)
{
    GlideRecord("grTexMinAddress", {uint32_t(tmu)});
    return 0;
}

// The memory size, one past the unit's last byte; 0 before grGlideInit and for a unit that does
// not exist.
uint32_t grTexMaxAddress(int32_t tmu)
{
    GlideRecord("grTexMaxAddress", {uint32_t(tmu)});
    return tmu >= 0 && tmu < 2 ? uint32_t(g_glide.units[size_t(tmu)].memory.size()) : 0;
}

// Uses the same sum as the download, so textures placed this many bytes apart do not overlap. A
// null or refused description needs 0.
uint32_t grTexTextureMemRequired(uint32_t, const GrTexInfo* info)
{
    return info != nullptr ? GlideTextureBytes(*info) : 0;
}

// info->data must hold all levels back to back, largest first, as GlideTextureBytes counts them. A
// download that does not fit is dropped whole, leaving memory unchanged.
void grTexDownloadMipMap(int32_t tmu, uint32_t startAddress, uint32_t evenOdd, const GrTexInfo* info)
{
    GlideRecord("grTexDownloadMipMap", {uint32_t(tmu), startAddress, evenOdd,
                                        info ? uint32_t(info->smallLodLog2) : 0u,
                                        info ? uint32_t(info->largeLodLog2) : 0u,
                                        info ? uint32_t(info->aspectRatioLog2) : 0u, info ? uint32_t(info->format) : 0u});
    if (tmu < 0 || tmu > 1 || info == nullptr || info->data == nullptr)
        return;
    std::vector<uint8_t>& memory = g_glide.units[size_t(tmu)].memory;
    const uint32_t bytes = GlideTextureBytes(*info);
    // Nothing is written outside the board's memory.
    if (bytes == 0 || uint64_t(startAddress) + bytes > memory.size())
        return;
    std::memcpy(memory.data() + startAddress, info->data, bytes);
    // Without this, textures made from the overwritten bytes would go on showing the old picture.
    GlideDropCache(tmu, startAddress, startAddress + bytes);
}

// Only remembers the choice. The range is checked when drawing, so a source may be named before
// its texels are downloaded.
void grTexSource(int32_t tmu, uint32_t startAddress, uint32_t evenOdd, const GrTexInfo* info)
{
    GlideRecord("grTexSource", {uint32_t(tmu), startAddress, evenOdd, info ? uint32_t(info->largeLodLog2) : 0u,
                                info ? uint32_t(info->format) : 0u});
    if (tmu < 0 || tmu > 1 || info == nullptr)
        return;
    GlideTexSource& source = g_glide.units[size_t(tmu)].source;
    source.set = true;
    source.address = startAddress;
    source.info = *info;
    // The caller's buffer may be gone by the next draw, and texels come from the unit's memory
    // anyway.
    source.info.data = nullptr;
}

void grFogMode(uint32_t mode)
{
    GlideRecord("grFogMode", {mode});
    g_glide.fogMode = mode;
}

// The table must hold as many entries as grGet reports for GR_FOG_TABLE_ENTRIES. A null table
// keeps the old one.
void grFogTable(const GrFog_t* table)
{
    GlideRecord("grFogTable", {});
    if (table != nullptr)
        g_glide.fogTable.assign(table, table + Board().fogTableSize);
}

void grFogColorValue(GrColor_t colour)
{
    GlideRecord("grFogColorValue", {colour});
    g_glide.fogColour = colour;
}

void grChromakeyMode(uint32_t mode)
{
    GlideRecord("grChromakeyMode", {mode});
}

int32_t grLfbReadRegion(uint32_t sourceBuffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        uint32_t stride, void* destination)
{
    GlideRecord("grLfbReadRegion", {sourceBuffer, x, y, width, height, stride});
    // stride is in bytes and a pixel takes two, so a row of 640 pixels needs at least 1280. The
    // limit of 4096 also refuses widths for which width * 2 would wrap.
    if (destination == nullptr || width == 0 || height == 0 || stride < width * 2 || width > 4096 || height > 4096)
        return 0;
    auto* out = static_cast<uint8_t*>(destination);
    std::vector<uint32_t> argb;
    if (g_glide.toGL) {
        argb.assign(size_t(width) * height, 0);
        plat::glide::detail::GLReadPixels(int32_t(x), int32_t(y), int32_t(width), int32_t(height), argb.data());
    }
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t col = 0; col < width; ++col) {
            uint16_t p = g_glide.clearedPixel;
            if (g_glide.toGL) {
                const uint32_t c = argb[size_t(row) * width + col];
                // Keeps the top 5, 6 and 5 bits of each channel, so 0xFFFF8040 becomes 0xFC08, the
                // same value grBufferClear would store for that colour.
                p = uint16_t(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
            }
            std::memcpy(out + size_t(row) * stride + size_t(col) * 2, &p, 2);
        }
    }
    return 1;
}

void grEnable(uint32_t mode)
{
    GlideRecord("grEnable", {mode});
}

void grDisable(uint32_t mode)
{
    GlideRecord("grDisable", {mode});
}

// The correction is logged, each float by its bits, and does not alter drawing or reading back.
void guGammaCorrectionRGB(float red, float green, float blue)
{
    GlideRecord("guGammaCorrectionRGB", {GlideFloatBits(red), GlideFloatBits(green), GlideFloatBits(blue)});
}

} // extern "C"
