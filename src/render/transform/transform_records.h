// Inside the mesh transforms: where each back end keeps the fields of its vertex record and how it encodes
// colour and fog, and the scene values a transform reads once per call.
#pragma once
#include "render/glide/glide_fog_table.h"
#include "render/render_buffers.h"
#include "scene/mesh/mesh_part.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace mesh_transform {

enum class Fog { None, SpecularByte, Coordinate };

// Dword indices; -1 where the layout has no such field.
struct Direct3DLayout
{
    static constexpr int X = 0, Y = 1, Depth = 2, Rhw = 3, Colour = 4, FogField = 5, U = 6, V = 7, Clip = 8;
    static constexpr int TerrainRed = 9, TerrainGreen = 10, TerrainBlue = 11, Level = 12, Sun = 13;
    static constexpr int W = -1, Red = -1, Green = -1, Blue = -1, Alpha = -1;
    static constexpr bool kPacked = true;
    static constexpr Fog kFog = Fog::SpecularByte;
};

template <bool FogCoordinate> struct GlideLayout
{
    static constexpr int X = 0, Y = 1, Colour = 2, Depth = 3, W = 4, U = 5, V = 6, FogField = 9, Clip = 10;
    static constexpr int TerrainRed = 11, TerrainGreen = 12, TerrainBlue = 13, Level = 14, Sun = 15;
    static constexpr int Rhw = -1, Red = -1, Green = -1, Blue = -1, Alpha = -1;
    static constexpr bool kPacked = true;
    static constexpr Fog kFog = FogCoordinate ? Fog::Coordinate : Fog::None;
};

struct OpenGLLayout
{
    static constexpr int X = 0, Y = 1, Depth = 2, Red = 3, Green = 4, Blue = 5, Alpha = 6, U = 8, V = 9, Clip = 10;
    static constexpr int TerrainRed = 11, TerrainGreen = 12, TerrainBlue = 13, Level = 14, Sun = 15;
    static constexpr int Rhw = -1, W = -1, Colour = -1, FogField = -1;
    static constexpr bool kPacked = false;
    static constexpr Fog kFog = Fog::None;
};

// What a transform reads besides the part, taken once a call.
struct Inputs
{
    float m[4][4];
    float v[4][4];
    float projection, centreX, centreY;
    float clipRight, clipBottom; // screen size + 200
    float depthScale, depthBias;
    float colourMax, uvScale;
    float sun[3], diffuse[3], ambient[3], bedDiffuse[3], bedAmbient[3];
    float lightScale, greyScale;
    float cursorX, cursorY;
    int32_t frame;
    uint32_t drawFlags; // low byte of the texture's
    bool tunnel;
};
Inputs GatherInputs(const CMeshPart& part);

// Vertices that can be transformed: the part's count, or 0 when its groups or the record buffer (whole groups
// of four) cannot hold it.
int32_t UsableVertexCount(const CMeshPart& part);

// The terrain height (cells) under the part's translation less its height, or -100 in a tunnel view.
float GroundLevel(const Inputs& in, bool honourTunnel);

// Nearest whole number (ties to even) in 0..255; not-a-number gives 0.
inline uint32_t ByteOf(float value)
{
    const float v = value > 0.0f ? std::min(value, 255.0f) : 0.0f;
#if defined(__SSE__)
    return uint32_t(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return uint32_t(std::lrintf(v));
#endif
}

template <class L> inline void StorePosition(TransformedVertex& r, float sx, float sy, float vz, const Inputs& in)
{
    r.d[L::X].f = sx;
    r.d[L::Y].f = sy;
    if constexpr (L::Rhw >= 0)
        r.d[L::Rhw].f = 1.0f / vz;
    if constexpr (L::W >= 0)
        r.d[L::W].f = 1.0f;
    r.d[L::Depth].f = vz * in.depthScale + in.depthBias;
}

template <class L> inline void StoreFog(TransformedVertex& r, float fog)
{
    if constexpr (L::kFog == Fog::SpecularByte)
        r.d[L::FogField].u = ByteOf(fog) << 24;
    else if constexpr (L::kFog == Fog::Coordinate)
        r.d[L::FogField].f = FogIndexTable()[size_t(fog >= 0.0f ? std::min(fog, 255.0f) : 0.0f)];
}

template <class L> inline void StoreUV(TransformedVertex& r, float u, float v)
{
    if constexpr (L::W >= 0) {
        const float w = r.d[L::W].f;
        u *= w;
        v *= w;
    }
    r.d[L::U].f = u;
    r.d[L::V].f = v;
}

template <class L> inline void StoreColour(TransformedVertex& r, float red, float green, float blue, float level)
{
    if constexpr (L::kPacked)
        r.d[L::Colour].u = 0xFF000000u | ByteOf(red * level) << 16 | ByteOf(green * level) << 8 | ByteOf(blue * level);
    else {
        r.d[L::Red].f = red * level;
        r.d[L::Green].f = green * level;
        r.d[L::Blue].f = blue * level;
    }
}

template <class L> inline void StoreGrey(TransformedVertex& r, float q)
{
    if constexpr (L::kPacked)
        r.d[L::Colour].u = 0xFF000000u | ByteOf(q) * 0x010101u;
    else
        r.d[L::Red].f = r.d[L::Green].f = r.d[L::Blue].f = q;
}

inline float AtlasOffset(const Inputs& in)
{
    return 0.25f * in.uvScale * float((in.frame >> 3) & 3);
}
inline float ScrollOffset(const Inputs& in)
{
    return in.uvScale * float(in.frame & 63) / 64.0f;
}

// The sun term of a normal turned by the model matrix (no renormalising), at least 0.
inline float SunTerm(const Inputs& in, float nx, float ny, float nz)
{
    const float tx = nx * in.m[0][0] + ny * in.m[1][0] + nz * in.m[2][0];
    const float ty = nx * in.m[0][1] + ny * in.m[1][1] + nz * in.m[2][1];
    const float tz = nx * in.m[0][2] + ny * in.m[1][2] + nz * in.m[2][2];
    const float s = tx * in.sun[0] + ty * in.sun[1] + tz * in.sun[2];
    return s < 0.0f ? 0.0f : s;
}

inline float Clamp01(float c)
{
    c = c > 1.0f ? 1.0f : c;
    return c < 0.0f ? 0.0f : c;
}

} // namespace mesh_transform
