// An output policy for the shared ground drawing that keeps what it is handed: texture selections, clamping and
// every triangle with its corners, so the routine can be checked without a device. One line of text per event
// makes a log small enough to compare with a stored one.
#pragma once
#include "render/terrain_overlay.h"

#include <string>
#include <vector>

struct RecordedTerrainTriangle
{
    TerrainQuadKind kind = TerrainQuadKind::Ground;
    CTexture* texture = nullptr;
    uint32_t frame = 0;
    int32_t detail = 0;
    int32_t corners[3] = {}; // corner numbers 0..3 of the quad; -1 for a debug triangle
    TerrainCorner v[3];
};

class TerrainRecordingPolicy final : public TerrainOutputPolicy
{
public:
    // The scales of the back end imitated: OpenGL 1 and 1, Direct3D 255 and 1, Glide 255 and 256.
    TerrainRecordingPolicy(float colourMaximum = 1.0f, float textureCoordScale = 1.0f);

    float ColourMaximum() const override { return m_colourMaximum; }
    float TextureCoordScale() const override { return m_coordScale; }
    void SetTextureClamp(int32_t repeat) override;
    void SelectTexture(CTexture* texture, uint32_t frame, int32_t detail) override;
    void Quad(TerrainQuadKind kind, const TerrainCorner (&corners)[4], bool diagonal) override;
    void DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3]) override;
    void Finish() override;

    std::vector<RecordedTerrainTriangle> triangles;
    std::vector<std::string> lines; // the log in order, while keepText
    bool keepText = true;
    int32_t clamp = 1;              // the last clamp state set

    std::string Log() const;
    // The recorded quads of a kind (two triangles each).
    std::vector<const RecordedTerrainTriangle*> Of(TerrainQuadKind kind) const;

private:
    float m_colourMaximum;
    float m_coordScale;
    CTexture* m_texture = nullptr;
    uint32_t m_frame = 0;
    int32_t m_detail = 0;
};

const char* TerrainQuadKindName(TerrainQuadKind kind);
