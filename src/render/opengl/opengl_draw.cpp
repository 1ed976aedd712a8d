#include "render/opengl/opengl_draw.h"

#include "render/opengl/gl_functions.h"
#include "render/primitive_rules.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/cursor_point.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

// Names handed out when the driver gives none; from 1 at every open.
GLuint g_nextTextureName = 1;

// Texturing and blending as the routines here last set them (-1: not known), so that a call asking for what is
// set already neither sends the waiting triangles nor talks to the driver. The battle's meshes bound the same
// texture again for each part: a bind drew the batch every few triangles, and those small draws cost the
// software renderer more than the triangles. Whatever changes these states otherwise forgets them.
struct KnownDrawState
{
    int32_t texturing = -1; // GL_TEXTURE_2D enabled
    int64_t texture = -1;   // the bound texture
    int32_t minify = -1, magnify = -1; // the bound texture's filters
    int32_t modulate = -1;  // the texture environment is GL_MODULATE
    int32_t blend = -1;     // GL_BLEND enabled
    int32_t source = -1, destination = -1; // the blend function
    int32_t depthWrite = -1, depthTest = -1; // the depth mask; the depth function is GL_LEQUAL (else GL_ALWAYS)
    int32_t fogOff = -1, dither = -1;
    bool fogColourKnown = false;
    float fogColour[4] = {};
};
KnownDrawState g_known;

// The wrap mode and filters belong to each texture object and outlive its binds, so they are known by texture
// name (-1: not known). A wrap mode asked for waits until a triangle is queued or another texture bound: markers
// clamp around each of their quads and repeat after it, and set at once those changes split every marker into a
// draw of its own, though the next marker clamps again before drawing.
struct TextureObjectState
{
    int8_t wrap = -1; // 1 repeat, 0 clamp
    int32_t minify = -1, magnify = -1;
    int32_t width = 0, height = 0; // of the largest level loaded, 0 when not known
    bool nearestForLinear = false; // nearest set where bilinear was asked for, for texel-exact quads
};
std::vector<TextureObjectState> g_textureStates;
int32_t g_wantedWrap = -1; // for the bound texture, not yet set
constexpr GLuint kMostTrackedNames = 1u << 20;

TextureObjectState* KnownTexture(int64_t name)
{
    if (name < 0 || name >= int64_t(kMostTrackedNames))
        return nullptr;
    if (size_t(name) >= g_textureStates.size())
        g_textureStates.resize(size_t(name) + 1);
    return &g_textureStates[size_t(name)];
}

void ApplyWantedWrap();
void ApplyAskedFilters(bool texelExact);

// Consecutive triangles wait here and go to the driver in one draw: a begin/end pair per triangle costs more
// than the triangle itself on a software renderer. Every other routine that reaches the driver flushes first, so
// the order of drawing and state is the one the callers asked for.
struct BatchVertex
{
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// The waiting triangles are kept in runs by the texture they were queued under, drawn in order at the flush, each
// under its own texture: the battle's units bind several textures in turn, part after part, and each draw costs
// the software renderer a copy of its whole shader state. A triangle joins the last run of its texture unless a
// later run holds a triangle in the same screen cells: it then moves ahead only of triangles it shares no pixel
// with, whose order cannot show, whatever the blending and depth. All else a draw depends on is the same for all
// runs, since any other change sends them first.
struct Run
{
    int64_t texture; // -1: whatever was bound
    std::vector<BatchVertex> vertices;
};
constexpr size_t kBatchLimit = 3 * 16384;
constexpr size_t kMostRuns = 64;
std::vector<Run> g_runs; // the first g_runCount in use; storage kept from flush to flush
size_t g_runCount = 0;
int32_t g_currentRun = -1; // the last run of the bound texture
size_t g_waiting = 0;      // vertices in all runs
BatchVertex g_lastVertex{};
bool g_batchArrays = false; // client vertex arrays (1.1 and later); else one begin/end around the batch

// Vertices drawn since the driver was last told to get on with its work. A software renderer bins what it is sent
// and rasterises only at a flush: a frame sent whole at its end keeps its rasteriser threads idle while the frame
// is prepared, and this thread idle while they draw. Handed over in parts, the two overlap.
size_t g_sentVertices = 0;
constexpr size_t kHandOver = 3 * 500;

// Screen cells of 32 pixels, each with the highest run drawing in it plus one, valid in this flush's generation.
constexpr int kCellShift = 5, kGridColumns = 128, kGridRows = 128;
struct Cell
{
    uint32_t generation = 0;
    uint16_t run = 0;
};
Cell g_grid[kGridRows][kGridColumns];
uint32_t g_generation = 1;

int32_t CellIndex(float v, int limit)
{
    if (!(v > 0.0f))
        return 0; // also what is not a number
    if (v >= float(limit << kCellShift))
        return limit - 1; // far past the screen, where a conversion would overflow
    return int32_t(v) >> kCellShift;
}

int32_t LastRunOf(int64_t texture)
{
    for (size_t k = g_runCount; k-- > 0;)
        if (g_runs[k].texture == texture)
            return int32_t(k);
    return -1;
}

int32_t NewRun(int64_t texture)
{
    if (g_runs.size() == g_runCount)
        g_runs.push_back(Run{texture, {}});
    g_runs[g_runCount].texture = texture;
    g_runs[g_runCount].vertices.clear();
    return int32_t(g_runCount++);
}

// The run whose vertices `count` more vertices within the box (window coordinates) join; `texelExact`: every
// pixel they cover samples the centre of a texel.
std::vector<BatchVertex>& Reserve(float left, float bottom, float right, float top, size_t count,
                                  bool texelExact = false)
{
    if (g_wantedWrap >= 0)
        ApplyWantedWrap();
    ApplyAskedFilters(texelExact);
    if (g_waiting + count > kBatchLimit)
        FlushOpenGLTriangles();
    const int32_t c0 = CellIndex(left - 1.0f, kGridColumns), c1 = CellIndex(right + 1.0f, kGridColumns);
    const int32_t r0 = CellIndex(bottom - 1.0f, kGridRows), r1 = CellIndex(top + 1.0f, kGridRows);
    int32_t highest = 0;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (g_grid[r][c].generation == g_generation)
                highest = std::max<int32_t>(highest, g_grid[r][c].run);
    int32_t run = g_currentRun;
    if (run < 0 || highest > run + 1) {
        if (g_runCount == kMostRuns)
            FlushOpenGLTriangles();
        run = g_currentRun = NewRun(g_known.texture);
    }
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            Cell& cell = g_grid[r][c];
            if (cell.generation != g_generation)
                cell = Cell{g_generation, uint16_t(run + 1)};
            else
                cell.run = std::max<uint16_t>(cell.run, uint16_t(run + 1));
        }
    g_waiting += count;
    return g_runs[size_t(run)].vertices;
}

void Push(std::vector<BatchVertex>& run, const BatchVertex& v)
{
    run.push_back(v);
    g_lastVertex = v;
}

int8_t* KnownWrap(int64_t name)
{
    TextureObjectState* state = KnownTexture(name);
    return state ? &state->wrap : nullptr;
}

// A texture just loaded: it repeats and filters as LoadLevels left it.
void LoadedTexture(int64_t name, GLint filter, int32_t width, int32_t height)
{
    if (TextureObjectState* state = KnownTexture(name))
        *state = TextureObjectState{1, filter, filter, width, height};
}

void SetWrap(int32_t repeat)
{
    const GLint mode = repeat ? GL_REPEAT : GL_CLAMP;
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

// Sets the waiting wrap mode on the bound texture, after the triangles queued under the old one are sent.
void ApplyWantedWrap()
{
    if (g_wantedWrap < 0)
        return;
    const int32_t wanted = std::exchange(g_wantedWrap, -1);
    int8_t* known = KnownWrap(g_known.texture);
    if (known != nullptr && *known == wanted)
        return;
    FlushOpenGLTriangles();
    SetWrap(wanted);
    if (known != nullptr)
        *known = int8_t(wanted);
}

// The first change a call makes sends the triangles that wait under the old state.
class StateChange
{
public:
    void operator()()
    {
        if (!flushed_)
            FlushOpenGLTriangles();
        flushed_ = true;
    }

private:
    bool flushed_ = false;
};

void SetCapability(GLenum capability, int32_t& known, bool on, StateChange& change)
{
    if (known == (on ? 1 : 0))
        return;
    change();
    if (on)
        GL.glEnable(capability);
    else
        GL.glDisable(capability);
    known = on ? 1 : 0;
}

void SetTextureFilters(GLint minify, GLint magnify, StateChange& change)
{
    TextureObjectState* texture = KnownTexture(g_known.texture);
    if (g_known.minify != minify) {
        change();
        GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
        g_known.minify = minify;
    }
    if (g_known.magnify != magnify) {
        change();
        GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
        g_known.magnify = magnify;
    }
    if (texture != nullptr) {
        texture->minify = minify;
        texture->magnify = magnify;
        texture->nearestForLinear = false;
    }
}

// The filters last asked for (-1: none since the state was forgotten). Where every pixel of a screen quad samples
// a texel's centre, bilinear filtering gives the texel itself, so nearest is set for it instead: the same pixels,
// and the software renderer reads a quarter of the texels. A texture so set stays nearest while bilinear is asked
// for again and only texel-exact quads follow, so that the interface's binds, one a piece, do not split the batch.
int32_t g_askedMinify = -1, g_askedMagnify = -1;

bool Bilinear(int32_t minify, int32_t magnify)
{
    return minify == GL_LINEAR && magnify == GL_LINEAR;
}

void AskFilters(GLint minify, GLint magnify, StateChange& change)
{
    g_askedMinify = minify;
    g_askedMagnify = magnify;
    const TextureObjectState* texture = KnownTexture(g_known.texture);
    if (texture != nullptr && texture->nearestForLinear && Bilinear(minify, magnify) &&
        g_known.minify == GL_NEAREST && g_known.magnify == GL_NEAREST)
        return; // the next triangle that is not texel-exact sets bilinear
    SetTextureFilters(minify, magnify, change);
}

void ApplyAskedFilters(bool texelExact)
{
    if (g_askedMinify < 0 || g_askedMagnify < 0)
        return;
    const bool nearest = texelExact && Bilinear(g_askedMinify, g_askedMagnify);
    const GLint minify = nearest ? GL_NEAREST : g_askedMinify, magnify = nearest ? GL_NEAREST : g_askedMagnify;
    if (g_known.minify == minify && g_known.magnify == magnify)
        return;
    StateChange change;
    SetTextureFilters(minify, magnify, change);
    if (TextureObjectState* texture = KnownTexture(g_known.texture))
        texture->nearestForLinear = nearest;
}

// Whether each pixel centre of the screen quad (window coordinates, y up) samples the bound texture at a texel's
// centre: one texel a pixel, texel edges on pixel edges. Exact arithmetic: the corners are small binary fractions.
bool TexelExactQuad(float left, float right, float bottom, float top, float uLeft, float uRight, float vBottom,
                    float vTop)
{
    const TextureObjectState* texture = KnownTexture(g_known.texture);
    if (texture == nullptr || texture->width <= 0 || texture->height <= 0 || g_known.texturing != 1)
        return false;
    // Per axis: texels per pixel must be +-1, and at the pixel centre c + 0.5 the texel coordinate
    // u * size + (c + 0.5 - edge) * step must be a whole number plus one half.
    const auto exact = [](double edge0, double edge1, double t0, double t1, int32_t size) {
        const double span = edge1 - edge0, texels = (double(t1) - double(t0)) * size;
        if (span == 0.0 || (texels != span && texels != -span))
            return false;
        const double step = texels / span;
        const double atZero = double(t0) * size - edge0 * step + 0.5 * step - 0.5;
        return atZero == std::floor(atZero) && std::abs(atZero) < 1e9;
    };
    return exact(left, right, uLeft, uRight, texture->width) && exact(bottom, top, vBottom, vTop, texture->height);
}

void SetModulate(StateChange& change)
{
    if (g_known.modulate == 1)
        return;
    change();
    GL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    g_known.modulate = 1;
}

void SetBlendFunction(GLenum source, GLenum destination, StateChange& change)
{
    if (g_known.source == int32_t(source) && g_known.destination == int32_t(destination))
        return;
    change();
    GL.glBlendFunc(source, destination);
    g_known.source = int32_t(source);
    g_known.destination = int32_t(destination);
}

GLint SmoothFilter()
{
    return GraphSmoothTextures ? GL_LINEAR : GL_NEAREST;
}

// Loads the image's levels from the one the detail asks for: each missing step of detail below full drops the
// largest level while it is wider than 32 texels and more than one level is left.
void LoadLevels(const CTextureImage& image, GLint internalFormat, int32_t& loadedWidth, int32_t& loadedHeight)
{
    loadedWidth = loadedHeight = 0;
    int32_t w = image.width, h = image.height, n = std::max(1, image.mipCount);
    size_t offset = 0;
    const bool bytes = image.format == kFormatByte;
    for (int32_t k = kFullDetail - image.requestedLevel; k > 0 && w > 32 && n > 1; --k) {
        offset += static_cast<size_t>(w) * static_cast<size_t>(h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        --n;
    }
    const size_t available = bytes ? image.pixels.size() * 4 : image.pixels.size();
    GL.glPixelStorei(GL_UNPACK_ALIGNMENT, bytes ? 1 : 4);
    for (int32_t level = 0; level < n; ++level) {
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        if (offset + count > available)
            break; // never read past the texels the image holds
        if (level == 0) {
            loadedWidth = w;
            loadedHeight = h;
        }
        if (bytes) {
            const auto* base = reinterpret_cast<const uint8_t*>(image.pixels.data());
            GL.glTexImage2D(GL_TEXTURE_2D, level, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, base + offset);
        } else {
            GL.glTexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                            image.pixels.data() + offset);
        }
        offset += count;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, n - 1);
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, SmoothFilter());
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, SmoothFilter());
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

int32_t UploadTexture(CTextureImage* image)
{
    FlushOpenGLTriangles();
    if (image == nullptr)
        return 0;
    ForgetOpenGLDrawState();
    GL.glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    GL.glGenTextures(1, &name);
    if (name == 0)
        name = g_nextTextureName++;
    image->cardHandle = name;
    GL.glBindTexture(GL_TEXTURE_2D, name);
    int32_t width = 0, height = 0;
    LoadLevels(*image, image->HasAlpha() ? GL_RGBA : GL_RGB, width, height);
    LoadedTexture(name, SmoothFilter(), width, height);
    GL.glBindTexture(GL_TEXTURE_2D, 0);
    image->residentLevel = image->requestedLevel;
    return image->cardHandle != 0 ? 1 : 0;
}

// Without texture objects: into the default texture, and resident at no detail so that the next selection
// loads it again.
int32_t UploadTextureUnnamed(CTextureImage* image)
{
    FlushOpenGLTriangles();
    if (image == nullptr)
        return 0;
    ForgetOpenGLDrawState();
    GL.glEnable(GL_TEXTURE_2D);
    int32_t width = 0, height = 0;
    LoadLevels(*image, GL_RGBA, width, height);
    LoadedTexture(0, SmoothFilter(), width, height); // the default texture, the only one without texture objects
    image->residentLevel = 0;
    return 1;
}

void FreeTexture(CTextureImage* image)
{
    FlushOpenGLTriangles();
    if (image == nullptr)
        return;
    ForgetOpenGLDrawState();
    if (image->cardHandle != 0) {
        const GLuint name = image->cardHandle;
        GL.glDeleteTextures(1, &name);
        if (TextureObjectState* state = KnownTexture(name))
            *state = TextureObjectState{};
    }
    image->residentLevel = 0;
    image->cardHandle = 0;
}

void FreeNothing(CTextureImage*) {}

void BindTexture(CTextureImage* image)
{
    StateChange change;
    SetCapability(GL_TEXTURE_2D, g_known.texturing, true, change);
    const GLuint name = image ? image->cardHandle : 0;
    if (g_known.texture != int64_t(name)) {
        // What waits under a known texture may stay, in its run: the draws bind each run's own texture.
        if (!g_batchArrays || g_known.texture < 0)
            change();
        ApplyWantedWrap(); // it was asked for the texture bound until now
        GL.glBindTexture(GL_TEXTURE_2D, name);
        g_known.texture = name;
        g_currentRun = LastRunOf(name);
        const TextureObjectState* known = KnownTexture(name);
        g_known.minify = known ? known->minify : -1;
        g_known.magnify = known ? known->magnify : -1;
    }
    AskFilters(SmoothFilter(), SmoothFilter(), change);
    SetModulate(change);
    const bool alpha = image != nullptr && image->HasAlpha();
    SetCapability(GL_BLEND, g_known.blend, alpha, change);
    if (alpha)
        SetBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, change);
}

struct Corner
{
    const float* pos;
    const float* colour;
    float u, v;
};

// One triangle: colours of three or four channels (alpha from the argument when given as >= 0).
// The box around three window positions, as Reserve takes it.
template <class X, class Y>
std::vector<BatchVertex>& ReserveTriangle(X x, Y y)
{
    const float x0 = x(0), x1 = x(1), x2 = x(2), y0 = y(0), y1 = y(1), y2 = y(2);
    return Reserve(std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}), std::max({y0, y1, y2}), 3);
}

void EmitTriangle(const Corner (&c)[3], int channels, float alpha)
{
    std::vector<BatchVertex>& run =
        ReserveTriangle([&](int k) { return c[k].pos[0]; }, [&](int k) { return c[k].pos[1]; });
    for (const Corner& k : c) {
        const float a = channels == 4 ? k.colour[3] : alpha >= 0.0f ? alpha : 1.0f;
        Push(run, {k.pos[0], k.pos[1], MapDepth(k.pos[2]), k.colour[0], k.colour[1], k.colour[2], a, k.u, k.v});
    }
}

bool FrontFacing(const float* p0, const float* p1, const float* p2)
{
    return IsFrontFacing(WindingValue(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1]), false);
}

// The counted forms: submitted on entry, drawn when kept.
void Triangle(const Corner (&c)[3], int channels, float alpha, bool counted, bool culled)
{
    if (counted)
        ++RenderState.TrianglesSubmitted;
    if (culled && !FrontFacing(c[0].pos, c[1].pos, c[2].pos))
        return;
    if (!InsideGuardBand(c[0].pos, c[1].pos, c[2].pos, RenderState.GuardBandRight))
        return;
    EmitTriangle(c, channels, alpha);
    if (counted)
        ++RenderState.TrianglesDrawn;
}

void DrawRecord(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c)
{
    const TransformedVertex* corners[3] = {&a, &b, &c};
    std::vector<BatchVertex>& run = ReserveTriangle([&](int k) { return corners[k]->d[GLVertex::X].f; },
                                                    [&](int k) { return corners[k]->d[GLVertex::Y].f; });
    for (const TransformedVertex* v : corners)
        Push(run, {v->d[GLVertex::X].f, v->d[GLVertex::Y].f, v->d[GLVertex::Depth].f, v->d[GLVertex::Red].f,
                   v->d[GLVertex::Green].f, v->d[GLVertex::Blue].f, 1.0f, v->d[GLVertex::U].f, v->d[GLVertex::V].f});
}

// A screen quad joins the triangle batch as the two triangles its fan would make, so runs of quads (the
// interface, the setup program's render test) reach the driver in one draw.
void DrawQuad2D(float left, float right, float top, float bottom, float uLeft, float uRight, float vTop, float vBottom,
                uint32_t colour, float z)
{
    RenderState.TrianglesSubmitted += 2;
    RenderState.TrianglesDrawn += 2;
    const float flip = 2.0f * RenderState.DisplayCentreY - 1.0f;
    const float t = flip - top, b = flip - bottom;
    const bool texelExact = TexelExactQuad(left, right, b, t, uLeft, uRight, vBottom, vTop);
    std::vector<BatchVertex>& run =
        Reserve(std::min(left, right), std::min(t, b), std::max(left, right), std::max(t, b), 6, texelExact);
    const float red = float(colour & 0xFF) / 256.0f, green = float(colour >> 8 & 0xFF) / 256.0f,
                blue = float(colour >> 16 & 0xFF) / 256.0f, alpha = float(colour >> 24) / 256.0f;
    const float corners[4][4] = {
        {right, t, uRight, vTop}, {left, t, uLeft, vTop}, {left, b, uLeft, vBottom}, {right, b, uRight, vBottom}};
    for (int k : {0, 1, 2, 0, 2, 3})
        Push(run, {corners[k][0], corners[k][1], z, red, green, blue, alpha, corners[k][2], corners[k][3]});
}

constexpr MeshFaceRules kRules{GLVertex::Clip, false};

int32_t UpdateTextureImage(CTextureImage* image, const uint32_t* pixels)
{
    FlushOpenGLTriangles();
    ApplyWantedWrap();
    if (image == nullptr || pixels == nullptr || image->width <= 0 || image->height <= 0)
        return 0;
    // A 256 x 192 video frame of 0xAARRGGBB pixels, the layout the images keep too.
    constexpr size_t kFramePixels = 256 * 192;
    std::vector<uint32_t> buffer(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), 0);
    std::copy_n(pixels, std::min(kFramePixels, buffer.size()), buffer.begin());
    GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    buffer.data());
    if (TextureObjectState* known = KnownTexture(g_known.texture)) {
        known->width = image->width;
        known->height = image->height;
    } else {
        // Some texture, not known which, has another size now.
        for (TextureObjectState& state : g_textureStates)
            state.width = state.height = 0;
    }
    return 1;
}

void ReadPixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t* pixels)
{
    FlushOpenGLTriangles();
    if (pixels == nullptr || x1 < x0 || y1 < y0)
        return;
    GL.glFinish();
    OpenGLWorkHandedOver();
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Rows as DrawQuad2D places them (window row ScreenHeight - 2 - y from the bottom), so that what is read back
    // lines up with the numbers it was drawn at; the texel calibration compares the two. The last screen row lies
    // below the window: rows outside it read as zero rather than as whatever the driver leaves there.
    std::fill_n(pixels, static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    const int32_t lowest = RenderState.ScreenHeight - 2 - y1, highest = RenderState.ScreenHeight - 2 - y0;
    const int32_t first = std::max(lowest, 0), last = std::min(highest, RenderState.ScreenHeight - 1);
    if (first <= last) {
        GL.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        GL.glReadPixels(x0, first, w, last - first + 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels + static_cast<size_t>(first - lowest) * w);
    }
    // OpenGL delivers the bottom row first.
    for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + static_cast<size_t>(top) * w, pixels + static_cast<size_t>(top + 1) * w,
                         pixels + static_cast<size_t>(bottom) * w);
}

} // namespace

void FlushOpenGLTriangles()
{
    if (g_waiting == 0)
        return;
    g_sentVertices += g_waiting;
    if (g_batchArrays) {
        constexpr GLsizei stride = sizeof(BatchVertex);
        GL.glEnableClientState(GL_VERTEX_ARRAY);
        GL.glEnableClientState(GL_COLOR_ARRAY);
        GL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        int64_t bound = g_known.texture;
        for (size_t k = 0; k < g_runCount; ++k) {
            const std::vector<BatchVertex>& run = g_runs[k].vertices;
            if (run.empty())
                continue;
            if (g_runs[k].texture >= 0 && g_runs[k].texture != bound) {
                bound = g_runs[k].texture;
                GL.glBindTexture(GL_TEXTURE_2D, GLuint(bound));
            }
            GL.glVertexPointer(3, GL_FLOAT, stride, &run[0].x);
            GL.glColorPointer(4, GL_FLOAT, stride, &run[0].r);
            GL.glTexCoordPointer(2, GL_FLOAT, stride, &run[0].u);
            GL.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(run.size()));
        }
        if (bound != g_known.texture && g_known.texture >= 0)
            GL.glBindTexture(GL_TEXTURE_2D, GLuint(g_known.texture));
        GL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        GL.glDisableClientState(GL_COLOR_ARRAY);
        GL.glDisableClientState(GL_VERTEX_ARRAY);
        // Arrays leave the current colour and texture coordinate undefined; keep the last vertex's, as before.
        GL.glColor4f(g_lastVertex.r, g_lastVertex.g, g_lastVertex.b, g_lastVertex.a);
        GL.glTexCoord2f(g_lastVertex.u, g_lastVertex.v);
    } else {
        // Without texture objects every run is under the one texture, so there is only ever one.
        GL.glBegin(GL_TRIANGLES);
        for (size_t k = 0; k < g_runCount; ++k)
            for (const BatchVertex& v : g_runs[k].vertices) {
                GL.glColor4f(v.r, v.g, v.b, v.a);
                GL.glTexCoord2f(v.u, v.v);
                GL.glVertex3f(v.x, v.y, v.z);
            }
        GL.glEnd();
    }
    DiscardOpenGLTriangles();
    if (g_sentVertices >= kHandOver) {
        GL.glFlush();
        g_sentVertices = 0;
    }
}

void QueueOpenGLTriangles(const float* v, int32_t triangleCount)
{
    for (int32_t t = 0; t < triangleCount; ++t) {
        std::vector<BatchVertex>& run = ReserveTriangle([&](int k) { return v[9 * k]; }, [&](int k) { return v[9 * k + 1]; });
        for (int k = 0; k < 3; ++k, v += 9)
            Push(run, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    }
}

void DiscardOpenGLTriangles()
{
    g_runCount = 0;
    g_currentRun = -1;
    g_waiting = 0;
    if (++g_generation == 0) { // the cells' generations wrapped: none may seem current
        for (auto& row : g_grid)
            for (Cell& cell : row)
                cell = Cell{};
        g_generation = 1;
    }
}

void OpenGLWorkHandedOver()
{
    g_sentVertices = 0;
}

void ForgetOpenGLDrawState()
{
    ApplyWantedWrap(); // while the texture it was asked for is still known to be bound
    g_known = KnownDrawState{};
    g_askedMinify = g_askedMagnify = -1;
}

void SetOpenGLTextureWrap(bool repeat)
{
    if (KnownWrap(g_known.texture) == nullptr) {
        // Which texture is bound is not known: set at once, as asked.
        FlushOpenGLTriangles();
        g_wantedWrap = -1;
        SetWrap(repeat ? 1 : 0);
        return;
    }
    g_wantedWrap = repeat ? 1 : 0;
}

namespace {

// Sets one piece of state only when that changes what is set; the triangles waiting are drawn under the old state.
template <class Apply> void ChangeKnownState(int32_t& known, int32_t wanted, Apply apply)
{
    if (known == wanted)
        return;
    FlushOpenGLTriangles();
    apply();
    known = wanted;
}

} // namespace

void SetOpenGLDepthWrite(bool on)
{
    ChangeKnownState(g_known.depthWrite, on ? 1 : 0, [on] { GL.glDepthMask(on ? GL_TRUE : GL_FALSE); });
}

void SetOpenGLDepthTest(bool on)
{
    ChangeKnownState(g_known.depthTest, on ? 1 : 0, [on] { GL.glDepthFunc(on ? GL_LEQUAL : GL_ALWAYS); });
}

void SetOpenGLFogOff()
{
    ChangeKnownState(g_known.fogOff, 1, [] { GL.glDisable(GL_FOG); });
}

void SetOpenGLFogColour(const float (&rgba)[4])
{
    if (g_known.fogColourKnown && std::equal(rgba, rgba + 4, g_known.fogColour))
        return;
    FlushOpenGLTriangles();
    GL.glFogfv(GL_FOG_COLOR, rgba);
    std::copy(rgba, rgba + 4, g_known.fogColour);
    g_known.fogColourKnown = true;
}

void SetOpenGLDither(bool on)
{
    StateChange change;
    SetCapability(GL_DITHER, g_known.dither, on, change);
}

void SetOpenGLTexturing(bool on)
{
    StateChange change;
    SetCapability(GL_TEXTURE_2D, g_known.texturing, on, change);
}

void SetOpenGLBlend(OpenGLBlend blend)
{
    StateChange change;
    SetCapability(GL_BLEND, g_known.blend, blend != OpenGLBlend::Off, change);
    if (blend == OpenGLBlend::Additive) {
        SetBlendFunction(GL_ONE, GL_ONE, change);
    } else if (blend == OpenGLBlend::Alpha) {
        SetModulate(change);
        SetBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, change);
    }
}

void SetOpenGLTextureFilters(int32_t minify, int32_t magnify)
{
    StateChange change;
    AskFilters(minify, magnify, change);
}

void InstallOpenGLDrawSlots(RendererInterface& s, int32_t version)
{
    g_nextTextureName = 1;
    const bool textureObjects = version >= 65537;
    DiscardOpenGLTriangles();
    // A new context: no texture of the old one is bound or known.
    g_wantedWrap = -1;
    g_textureStates.clear();
    ForgetOpenGLDrawState();
    g_batchArrays = textureObjects;
    s.BindTexture = BindTexture;
    s.UploadTexture = textureObjects ? UploadTexture : UploadTextureUnnamed;
    s.FreeTexture = textureObjects ? FreeTexture : FreeNothing;
    s.DrawQuad2D = DrawQuad2D;
    s.UpdateTextureImage = UpdateTextureImage;
    s.ReadPixels = ReadPixels;
    s.DrawTriangle = [](const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1,
                        float u1, float v1, const float* p2, const float* c2, float u2, float v2) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 3, -1.0f, true, false);
    };
    s.DrawTriangleFog = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                           const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                           float v2, float) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 3, -1.0f, true, false);
    };
    s.DrawTriangleFogAlpha = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                                const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                                float v2, float, float alpha) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 3, std::max(alpha, 0.0f), true, false);
    };
    s.DrawTriangleFogCulled = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                                 const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                                 float v2, float) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 3, -1.0f, true, true);
    };
    s.DrawTriangleRGBA = [](const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1,
                            float u1, float v1, const float* p2, const float* c2, float u2, float v2) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 4, -1.0f, false, false);
    };
    s.DrawTriangleRGBAFog = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                               const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                               float v2, float) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 4, -1.0f, false, false);
    };
    s.DrawTriangleRGBAFogCulled = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                                     const float* c1, float u1, float v1, float, const float* p2, const float* c2,
                                     float u2, float v2, float) {
        Triangle({{p0, c0, u0, v0}, {p1, c1, u1, v1}, {p2, c2, u2, v2}}, 4, -1.0f, false, true);
    };
    s.DrawMeshFaces = [](CTexture* texture, const MeshFaceArray* faces, int32_t faceMask) {
        DrawMeshFacesByRules(texture, faces, faceMask, kRules, DrawRecord);
    };
    s.FlushDeferredTriangles = [](int32_t) { FlushDeferredByRules(kRules, DrawRecord); };
    s.MeshHitTest = [](const MeshFaceArray* faces) {
        return MeshHitTestByRules(faces, kRules, CursorScreenX, CursorScreenY);
    };
}
