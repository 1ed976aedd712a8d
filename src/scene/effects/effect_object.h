// Effects: explosions, smoke, beams, bolts, wakes and the like, described by small "Dynamic" text files that the
// mesh loader finds under mesh names. A description becomes a CEffectObject, a mesh whose drawing is done by the
// effect code: one kind with its texture, frame grid, size, colour, alpha, light, scale and placement, and any
// number of child effects placed relative to it. The mesh cache shares one object among all owners that show it;
// each owner's own life or the tick counter drives the animation.
#pragma once
#include "scene/mesh.h"

#include <cstdint>
#include <string>
#include <vector>

class CStream;
class CTexture;

enum EffectKind : int32_t {
    kEffectNone = 0,
    kEffectExplosion = 1,
    kEffectTrack = 2,
    kEffectScaleableObject = 3,
    kEffectMappedExplosion = 4,
    kEffectFlatExplosion = 5,
    kEffectLaser = 6,
    kEffectLaserWall = 7,
    kEffectShockwave = 8,
    kEffectLine = 9,
    kEffectSphere = 10,
    kEffectElectricalCannon = 11,
    kEffectLighting = 12,
    kEffectSmoke = 13,
    kEffectKilwater = 14,
};

enum EffectLightType : int32_t {
    kEffectLightConst = 0,
    kEffectLightPyramid = 1,
    kEffectLightTrapezium = 2,
    kEffectLightRandom = 3,
};

// The kind's name as a "Type" line gives it; empty outside 1..14.
const char* EffectKindName(int32_t kind);

struct EffectRect
{
    float left, top, right, bottom;
};

class CEffectObject : public CMesh
{
public:
    // A cached binary form deeper or longer than these is refused: they are far beyond any description and keep
    // a damaged file from recursing or allocating without end.
    static constexpr int32_t kMaxNesting = 8;
    static constexpr uint32_t kMaxNameLength = 256;

    explicit CEffectObject(const char* name);

    // The loader's entry, with the first line ("Dynamic") current; 1 when the description was read.
    int32_t ReadEffectFile(CStream& stream);
    // One "Object" block, the current line being its first; 1 or 0. Children are read recursively.
    int32_t ReadEffectObject(CStream& stream, int32_t depth = 0);

    // The cached binary form after the "MESH" block; Load stops at the first short read with false.
    bool Load(CByteReader& in) override;
    void Save(CByteWriter& out) const override;
    bool LoadAtDepth(CByteReader& in, int32_t depth);

    // Draws the effect and its children for the owner at ModelMatrix (scene/effects/effect_rules.cpp). 0.
    int32_t Draw(CGameObject* owner) override;
    // Adds the effect's light (and its children's) to the visible terrain for the owner.
    void Light(CGameObject* owner) override;

    // Sets every field that an "Object" block starts from.
    void ResetDescription();
    // The held texture replaced by the one of that registry name (empty: none).
    void SetTexture(const std::string& registryName);
    // The mesh Sphere and ScaleableObject draw, fetched once; none when it cannot be had or is no model.
    CMesh* EffectMesh(const char* name);

    int32_t kind = 0;
    int32_t lightType = 0;
    int32_t firstFrame = 0;
    int32_t frameCount = 0;
    int32_t frameColumns = 0;
    int32_t frameRows = 0;
    int32_t framePeriod = 0;
    float columnStep = 0;
    float rowStep = 0;
    EffectRect startRect{};
    EffectRect endRect{};
    float depthOffset = 0;
    float halfWidth = 0;
    uint32_t reserved = 0;
    int32_t additive = 0;
    float lightColour[3] = {};
    float colour[3] = {};
    float shade = 0;
    int32_t alphaFollowsLife = 0;
    float alphaEnd = 0;
    float alphaStart = 0;
    float scaleEnd = 0;
    float scaleStart = 0;
    float startPosition[3] = {};
    float endPosition[3] = {};
    CMesh* effectMesh = nullptr;    // counted
    std::string meshName;
    CTexture* texture = nullptr;    // counted
    std::string textureName;        // the name the texture was asked for
    std::vector<CEffectObject*> children; // owned (one reference each)

protected:
    ~CEffectObject() override;

private:
    bool m_meshMissing = false; // the effect mesh was asked for once and could not be had
};
