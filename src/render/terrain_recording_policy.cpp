/*
 * Records the drawing calls it receives as triangles and, while keepText is set, as lines of text.
 * SelectTexture only stores its state; Quad stamps that state on both triangles it makes, so a
 * selection lasts until the next one. Log joins the lines in call order, and Of filters the
 * triangles by kind.
 */
#include "render/terrain_recording_policy.h"

#include <cstdio>

namespace {

std::string Corner(const TerrainCorner& c)
{
    char text[160];
    // Fixed decimals keep the text stable for comparison, and snprintf cuts anything longer than
    // the buffer.
    std::snprintf(text, sizeof text, " (%.3f %.3f %.4f | %.3f %.3f %.3f %.3f | %.4f %.4f | %.0f)", c.x, c.y, c.depth,
                  c.r, c.g, c.b, c.a, c.u, c.v, c.fog);
    return text;
}

} // namespace

const char* TerrainQuadKindName(TerrainQuadKind kind)
{
    switch (kind) {
    case TerrainQuadKind::Ground: return "ground";
    case TerrainQuadKind::Arrow: return "arrow";
    case TerrainQuadKind::Mark: return "mark";
    case TerrainQuadKind::Resource: return "resource";
    case TerrainQuadKind::Shadow: return "shadow";
    case TerrainQuadKind::DecalColour: return "decal-colour";
    case TerrainQuadKind::DecalTinted: return "decal-tinted";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

TerrainRecordingPolicy::TerrainRecordingPolicy(float colourMaximum, float textureCoordScale)
    : m_colourMaximum(colourMaximum), m_coordScale(textureCoordScale)
{
}

void TerrainRecordingPolicy::SetTextureClamp(int32_t repeat)
{
    clamp = repeat;
    if (keepText)
        lines.push_back(repeat ? "repeat" : "clamp");
}

void TerrainRecordingPolicy::SelectTexture(CTexture* texture, uint32_t frame, int32_t detail)
{
    m_texture = texture;
    m_frame = frame;
    m_detail = detail;
    // The texture pointer is left out of the text, since addresses change from run to run.
    if (keepText)
        lines.push_back("select " + std::to_string(frame) + " at " + std::to_string(detail));
}

void TerrainRecordingPolicy::Quad(TerrainQuadKind kind, const TerrainCorner (&q)[4], bool diagonal)
{
    // With the diagonal set the triangles are 0-2-1 and 1-2-3, otherwise 0-2-3 and 1-0-3.
    const int* order = diagonal ? kTerrainSplitDiagonal : kTerrainSplitPlain;
    for (int t = 0; t < 2; ++t) {
        RecordedTerrainTriangle r;
        r.kind = kind;
        r.texture = m_texture;
        r.frame = m_frame;
        r.detail = m_detail;
        std::string line = std::string(TerrainQuadKindName(kind));
        for (int k = 0; k < 3; ++k) {
            r.corners[k] = order[t * 3 + k];
            // Corners are copied, so the caller may change and reuse its array for the next quad.
            r.v[k] = q[r.corners[k]];
            if (keepText)
                line += Corner(r.v[k]);
        }
        triangles.push_back(r);
        if (keepText)
            lines.push_back(line);
    }
}

void TerrainRecordingPolicy::DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3])
{
    for (const auto* tri : {&first, &second}) {
        RecordedTerrainTriangle r;
        r.texture = nullptr;
        std::string line = "debug";
        for (int k = 0; k < 3; ++k) {
            // The kind stays at its default, Ground, so -1 is what tells a debug triangle from a
            // real ground one; Of relies on it.
            r.corners[k] = -1;
            r.v[k] = (*tri)[k];
            if (keepText)
                line += Corner(r.v[k]);
        }
        triangles.push_back(r);
        if (keepText)
            lines.push_back(line);
    }
}

void TerrainRecordingPolicy::Finish()
{
    if (keepText)
        lines.push_back("finish");
}

std::string TerrainRecordingPolicy::Log() const
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<const RecordedTerrainTriangle*> TerrainRecordingPolicy::Of(TerrainQuadKind kind) const
{
    // The pointers lead into triangles and go stale once another triangle is recorded or the
    // vector is cleared.
    std::vector<const RecordedTerrainTriangle*> found;
    for (const RecordedTerrainTriangle& t : triangles)
        if (t.kind == kind && t.corners[0] >= 0)
            found.push_back(&t);
    return found;
}
