// A mesh read from a model text file or its binary cache: the base record plus the chain of drawable parts,
// the queries the ground and the shadows need (bounds, turned footprints, mesh points, the barrel's byte) and
// the shadow images it keeps.
#pragma once
#include "scene/mesh.h"
#include "scene/mesh/mesh_part.h"
#include "scene/mesh/mesh_shadow.h"

#include <cstdint>
#include <vector>

class CStream;
class CTexture;

class CMeshObject : public CMesh
{
public:
    // A mesh with one empty root part.
    explicit CMeshObject(const char* name);

    // The binary form: the block, the levels still open after the last part, then the part chain. u and v
    // are scaled by the renderer's texture-coordinate scale and each part's texture is looked up by name.
    bool Load(CByteReader& in) override;
    // Writes the same form; u and v are divided back so the file does not depend on the renderer.
    void Save(CByteWriter& out) const override;

    // Reads the rest of a model text file whose first line is current (scene/mesh/mesh_text.h).
    bool ReadText(CStream& stream);
    // Models with boxes: moves everything half a cell in x and y so cell (0, 0)'s centre is the origin.
    void Recentre();
    // Models without boxes: the highest vertex above the ground, at least 0.
    float ComputeHeight() const;
    // The extents of the top-level vertices into the block's shadowExtents: |max y|, |min y|, |max x|,
    // |min x|, times 256.
    void ComputeBounds();
    // The footprint and per-cell edge switches turned to each quarter turn, then ComputeBounds.
    void ComputeFootprint();
    // Mesh point k (equipment mount k + 1) turned by the direction and moved to where its part sits; all three
    // values 0x8000 when no part carries it. Returns whether one does.
    bool GetMeshPoint(int16_t out[3], int k, int direction) const;
    // The barrel part's elevation byte, 0 without a barrel.
    uint8_t GetPartByte() const;

    // Sun shadow k (quarter turn of the object) under the renderer's sun direction, rebuilt when its key
    // changes; a reference is added to the texture returned. Null when the slot stays empty.
    CTexture* GetSunShadow(int k, int32_t key, ShadowBounds& bounds);
    void BuildSunShadow(int k, int32_t key);
    void BuildFlatShadow();
    // The sun shadow of quarter turn k at a day step, as the object drawing lays it: the texture (a reference
    // added) and its rectangle in cells, local axes: smallest x, largest x, smallest y, largest y.
    CTexture* GetTreeShadow(int k, int32_t dayStep, float rect[4]);
    // The flat shadow image, made when the mesh has none yet.
    CTexture* MakeShadowImage();

    // The base record's fields, then the barrel's limit and pivot from the part chain.
    void SyncGameFields() override;

    void LightTerrainOmni(const MeshLightState& state) override;
    void LightTerrainSpots(const MeshLightState& state) override;
    void DrawLightBeams(const MeshLightState& state) override;

    CMeshPart& RootPart() { return parts[0]; }

    // The part chain at ModelMatrix (scene/mesh/mesh_draw.h): the hierarchy through the matrix stack, the
    // viewer-faced, barrel and rotor parts, the animation keys of the current frames, the snow copy of the
    // up-facing faces and, for an owner, the equipment on the "MI" mounts. 1 when the cursor point hits a
    // front-facing face. A part deeper than the stack's 15 levels is skipped with its children.
    int32_t Draw(CGameObject* owner) override;

    uint32_t pendingPops = 0;     // levels still open after the last part
    std::vector<CMeshPart> parts; // the chain, root first; never empty
    MeshShadows shadows;

protected:
    ~CMeshObject() override = default;

private:
    bool m_stackOverflowLogged = false;
};
