// The light of the visible terrain, one cell per terrain cell of a window around the view: the terrain renderer
// fills it every frame before objects are drawn; the mesh transforms and the effects read the cell under a point
// and blend it with its neighbours.
#pragma once
#include "foundation/array.h"
#include "render/renderer_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

struct TerrainLightCell
{
    float red, green, blue; // 0..1
    float level;            // on the ColourMaximum scale
    int32_t blendKind;      // 3 uniform, 1 toward the next row, 2 toward the next column, else bilinear
    float fog;              // 0..255, 255 clear
    float distance;
};
static_assert(sizeof(TerrainLightCell) == 28);

struct TerrainLightGridState
{
    CArray<PlainKind<TerrainLightCell>> cells;
    int32_t stride = 0;      // cells per grid row
    int32_t firstRow = 0;    // terrain row of the first cell
    int32_t firstColumn = 0; // terrain column of the first cell
};

extern TerrainLightGridState TerrainLightGrid;

struct TerrainLightSample
{
    float red, green, blue, level, fog;
};

// The light at a world point (cells): the cell at column round(x - 0.5), row round(y - 0.5) (ties to even)
// blended with its neighbours by the cell's kind. Every index read is kept inside the grid; an empty grid gives
// no colour, full level and no fog. A sampler takes the grid as it is when made: the transforms make one a call.
class TerrainLightSampler
{
public:
    TerrainLightSampler();
    TerrainLightSample At(float x, float y) const;

private:
    // Nearest whole number, ties to even; values far outside the map (or not numbers) come out far outside too,
    // never as undefined conversions.
    static int32_t RoundToCell(float value)
    {
#if defined(__SSE__)
        return _mm_cvtss_si32(_mm_set_ss(value));
#else
        if (!(value > -1.0e9f && value < 1.0e9f))
            return value > 0.0f ? 1000000000 : -1000000000;
        return int32_t(std::nearbyint(value));
#endif
    }

    const TerrainLightCell* cells_;
    int64_t last_; // index of the last cell, -1 for an empty grid
    int64_t stride_, firstRow_, firstColumn_;
    float emptyLevel_;
};

inline TerrainLightSample SampleTerrainLight(float x, float y)
{
    return TerrainLightSampler().At(x, y);
}

inline TerrainLightSampler::TerrainLightSampler()
    : cells_(TerrainLightGrid.cells.GetData()), last_(int64_t(TerrainLightGrid.cells.GetSize()) - 1),
      stride_(TerrainLightGrid.stride), firstRow_(TerrainLightGrid.firstRow),
      firstColumn_(TerrainLightGrid.firstColumn), emptyLevel_(RenderState.ColourMaximum)
{
}

inline TerrainLightSample TerrainLightSampler::At(float x, float y) const
{
    if (last_ < 0)
        return {0.0f, 0.0f, 0.0f, emptyLevel_, 255.0f};
    const int32_t column = RoundToCell(x - 0.5f);
    const int32_t row = RoundToCell(y - 0.5f);
    const float fx = x - float(column), fy = y - float(row);
    const int64_t k = std::clamp<int64_t>((int64_t(row) - firstRow_) * stride_ + (int64_t(column) - firstColumn_), 0, last_);
    auto cell = [&](int64_t index) -> const TerrainLightCell& { return cells_[std::clamp<int64_t>(index, 0, last_)]; };
    const TerrainLightCell& a = cells_[k];
    auto blend2 = [](const TerrainLightCell& p, const TerrainLightCell& q, float t) {
        const float s = 1.0f - t;
        return TerrainLightSample{s * p.red + t * q.red, s * p.green + t * q.green, s * p.blue + t * q.blue,
                                  s * p.level + t * q.level, s * p.fog + t * q.fog};
    };
    switch (a.blendKind) {
    case 3:
        return {a.red, a.green, a.blue, a.level, a.fog};
    case 1:
        return blend2(a, cell(k + stride_), fy);
    case 2:
        return blend2(a, cell(k + 1), fx);
    default: {
        const TerrainLightCell& b = cell(k + 1);
        const TerrainLightCell& c = cell(k + stride_);
        const TerrainLightCell& d = cell(k + stride_ + 1);
        const float w0 = (1.0f - fx) * (1.0f - fy), w1 = fx * (1.0f - fy), w2 = (1.0f - fx) * fy, w3 = fx * fy;
        return {w0 * a.red + w1 * b.red + w2 * c.red + w3 * d.red,
                w0 * a.green + w1 * b.green + w2 * c.green + w3 * d.green,
                w0 * a.blue + w1 * b.blue + w2 * c.blue + w3 * d.blue,
                w0 * a.level + w1 * b.level + w2 * c.level + w3 * d.level,
                w0 * a.fog + w1 * b.fog + w2 * c.fog + w3 * d.fog};
    }
    }
}
