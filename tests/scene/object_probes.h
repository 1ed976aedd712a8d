// Stand-ins for the object drawing suites: a mesh that records how it was asked to draw and answers a chosen
// cursor hit, and active objects and links whose drawing values the test sets.
#pragma once
#include "objectclasses/connector.h"
#include "objects/active.h"
#include "render/renderer_state.h"
#include "scene/matrix.h"
#include "scene/mesh.h"
#include "scene/mesh/mesh_draw.h"

#include <cstring>
#include <vector>

struct ProbeDraw
{
    CGameObject* owner;
    Matrix4 model;
    uint32_t textureCode;
    float red;
    uint8_t heading;
    uint8_t pitch;
    uint32_t frames;
};

class CProbeMesh : public CMesh
{
public:
    explicit CProbeMesh(const char* name) : CMesh(name) {}
    int32_t Draw(CGameObject* owner) override
    {
        ProbeDraw d{owner,
                    {},
                    RenderState.MeshTextureCode,
                    RenderState.DiffuseColour[0],
                    PlacementHeading,
                    BarrelPitch,
                    block.currentFrames};
        std::memcpy(d.model, ModelMatrix, sizeof(Matrix4));
        draws.push_back(d);
        return hit;
    }
    int32_t hit = 0;
    std::vector<ProbeDraw> draws;
};

// An active object with the values the marks read; GetEquipment answers the test's equipment.
class CProbeActive : public CActive
{
public:
    explicit CProbeActive(uint32_t classId = 0xC00101) : classId_(classId)
    {
        flags = kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        visibilityMask = 0xFFFF;
    }
    uint32_t GetClassId() const override { return classId_; }
    CGameObject* GetEquipment(int32_t slot) override { return slot >= 0 && slot < 4 ? equipped[slot] : nullptr; }
    int16_t GetAmmo() override { return ammo; }
    int16_t GetMaxAmmo() override { return maxAmmo; }
    // The test's last release; the object leaves without its Uninit.
    void Drop()
    {
        flags &= ~uint32_t(kGameObjectInitialized);
        Release();
    }
    CGameObject* equipped[4] = {};
    int16_t ammo = 0, maxAmmo = 0;

private:
    uint32_t classId_;
};

// A link between two points (class 0x1100401).
class CProbeLink : public CConnector
{
public:
    CProbeLink()
    {
        flags = kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        visibilityMask = 0xFFFF;
    }
    uint32_t GetClassId() const override { return 0x1100401; }
    int32_t GetEffectGrade() override { return shake; }
    void Drop()
    {
        flags &= ~uint32_t(kGameObjectInitialized);
        Release();
    }
    int32_t shake = 0;
};
