// Equipment and its shots where the carrier holds them: a one-cell chassis with two mounts, each carrying a gun,
// drawn at the four quarter headings. Each gun stands on its mount of the chassis as the chassis is drawn, and its
// shots leave from the tip of its barrel as the gun is drawn.
#include "fixtures/weapon_fixture.h"
#include "foundation/memory_stream.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "scene/frame_routine.h"
#include "scene/mesh.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"
#include "scene/visible_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace equipment_mount_test {

// A chassis given from its cell's corner, as model files give a model with boxes: a deck half a cell high,
// mount 1 ahead of the middle and mount 2 behind it and to its right (off the axis, so that a turned or swapped
// point shows). The reader moves both onto the cell's middle with the deck.
const char* const kChassis = R"(Materials 1
{
Texture Crate.tex
}
Object Chassis
{
VertexList 4
{
Vertex 0,0,0.5
Vertex 1,0,0.5
Vertex 1,-1,0.5
Vertex 0,-1,0.5
}
NormalList 1
{
Normal 0,0,1
}
FaceList 2
{
Face 0,1,2,0,0,0,0
Face 0,2,3,0,0,0,0
}
Boxes 1
{
Box 0.5,-0.5,0.5,0,0,0,0
}
Slots 2
{
Slot BC,1,0.8,-0.5,0.5,1.8,-0.5,0.5
Slot BC,2,0.3,-0.75,0.5,1.3,-0.75,0.5
}
}
)";
constexpr float kMounts[2][3] = {{0.3f, 0.0f, 0.5f}, {-0.2f, 0.25f, 0.5f}}; // from the chassis' middle

// A gun without boxes: a base and a barrel pivoting 0.1 ahead and 0.14 up, 0.45 long; both barrel points at
// its tip.
const char* const kGun = R"(Materials 1
{
Texture Gun.tex
}
Object Gun
{
VertexList 3
{
Vertex -0.1,0,0
Vertex 0.1,0.1,0
Vertex 0.1,-0.1,0
}
NormalList 1
{
Normal 0,0,1
}
FaceList 1
{
Face 0,1,2,0,0,0,0
}
Slots 2
{
Slot BC,1,0.55,0,0.14,1.55,0,0.14
Slot BC,2,0.55,0,0.14,1.55,0,0.14
}
Object Barrel
{
Position 0.1,0,0.14
Barrel 0.1
VertexList 3
{
Vertex 0,0.02,0
Vertex 0.45,0,0
Vertex 0,-0.02,0
}
NormalList 1
{
Normal 0,0,1
}
FaceList 1
{
Face 0,1,2,0,0,0,0
}
}
}
}
)";
constexpr float kTip[3] = {0.55f, 0.0f, 0.14f}; // in the gun's frame
constexpr float kBarrelLength = 0.45f;

struct Transformed
{
    const CMeshPart* part;
    Matrix4 matrix;
};
std::vector<Transformed> transformed;

CMeshObject* ReadModel(const char* text)
{
    std::string copy = text;
    void* block = copy.data();
    int32_t size = int32_t(copy.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    ReadMeshLine(stream);
    CMeshObject* mesh = ReadTextMesh(stream, "model");
    if (mesh != nullptr)
        mesh->SyncGameFields();
    return mesh;
}

// A point (x ahead, y to the right, z up) of a model standing at p with heading h, in cells: direction 0 looks
// toward decreasing y and 64 toward increasing x, so the model's own axes turn with the heading.
void World(const CPoint3& p, uint8_t h, const float local[3], float out[3])
{
    const double a = h * 2.0 * M_PI / 256.0;
    const double s = std::sin(a), c = std::cos(a);
    out[0] = float(p.x / 256.0 + local[0] * s + local[1] * c);
    out[1] = float(p.y / 256.0 - local[0] * c + local[1] * s);
    out[2] = float(p.GetHeight() / 256.0 + local[2]);
}

class WeaponMount : public WeaponTest
{
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        RecordingBackEnd::Open(RecordingConfig{});
        Renderer.TransformMesh = [](CMeshPart* part) {
            Transformed t{part, {}};
            std::memcpy(t.matrix, ModelMatrix, sizeof(Matrix4));
            transformed.push_back(t);
            return int32_t(0);
        };
        Renderer.DrawMeshFaces = [](CTexture*, const MeshFaceArray*, int32_t) {};
        chassis = ReadModel(kChassis);
        gun = ReadModel(kGun);
        ASSERT_NE(chassis, nullptr);
        ASSERT_NE(gun, nullptr);
        ASSERT_EQ(gun->parts.size(), 2u);
        own = PlaceArmed("Scout", firstPart, 10, 10);
        Give(own, chassis);
        for (int32_t slot = 0; slot < 2; ++slot) {
            guns[slot] = MountWeapon(own, "Mortar", slot);
            Give(guns[slot], gun);
            guns[slot]->UpdateMount();
        }
    }
    void TearDown() override
    {
        VisibleGroundObjects.SetSize(0);
        transformed.clear();
        RecordingBackEnd::Close();
        WeaponTest::TearDown();
        if (chassis)
            chassis->Release();
        if (gun)
            gun->Release();
    }
    static void Give(CGameObject* o, CMesh* m)
    {
        m->AddRef();
        if (CMesh* old = std::exchange(o->mesh, m))
            old->Release();
    }
    // The matrices the gun of each slot was drawn with, its base and its barrel.
    void Draw(Matrix4 base[2], Matrix4 barrel[2])
    {
        transformed.clear();
        VisibleGroundObjects.SetSize(0);
        VisibleGroundObjects.Add(own);
        DrawGroundObjects();
        int bases = 0, barrels = 0;
        for (const Transformed& t : transformed) {
            if (t.part == &gun->parts[0] && bases < 2)
                std::memcpy(base[bases++], t.matrix, sizeof(Matrix4));
            if (t.part == &gun->parts[1] && barrels < 2)
                std::memcpy(barrel[barrels++], t.matrix, sizeof(Matrix4));
        }
        ASSERT_EQ(bases, 2);
        ASSERT_EQ(barrels, 2);
    }

    CMeshObject* chassis = nullptr;
    CMeshObject* gun = nullptr;
    CArmedActive* own = nullptr;
    CWeapon* guns[2] = {};
};

TEST_F(WeaponMount, EachGunIsDrawnOnItsMountAndShootsFromItsBarrelTip)
{
    for (int h = 0; h < 256; h += 64) {
        for (int e : {0, 64, 224}) {
            own->orientation[kDirection] = uint8_t(h);
            for (CWeapon* g : guns) {
                g->orientation[kDirection] = uint8_t(e);
                g->orientation[kPitch] = 0;
            }
            Matrix4 base[2], barrel[2];
            Draw(base, barrel);
            for (int slot = 0; slot < 2; ++slot) {
                const std::string at = "heading " + std::to_string(h) + ", gun turned " + std::to_string(e) +
                                       ", slot " + std::to_string(slot);
                float mount[3];
                World(own->position, uint8_t(h), kMounts[slot], mount);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(base[slot][3][c], mount[c], 1e-3f) << at << ": the gun's base on its mount, axis " << c;

                // The tip as drawn: the barrel's length along its own axis.
                float drawn[3];
                for (int c = 0; c < 3; ++c)
                    drawn[c] = barrel[slot][3][c] + kBarrelLength * barrel[slot][0][c];
                const double a = e * 2.0 * M_PI / 256.0;
                const float local[3] = {kMounts[slot][0] + float(kTip[0] * std::cos(a) - kTip[1] * std::sin(a)),
                                        kMounts[slot][1] + float(kTip[0] * std::sin(a) + kTip[1] * std::cos(a)),
                                        kMounts[slot][2] + kTip[2]};
                float tip[3];
                World(own->position, uint8_t(h), local, tip);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(drawn[c], tip[c], 1e-3f) << at << ": the drawn barrel tip, axis " << c;

                CPoint3 muzzle;
                uint8_t angles[3] = {};
                guns[slot]->GetMuzzle(slot, muzzle, angles, true);
                const float from[3] = {muzzle.x / 256.0f, muzzle.y / 256.0f, muzzle.GetHeight() / 256.0f};
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(from[c], tip[c], 2.5f / 256.0f) << at << ": the shot's start, axis " << c;
                EXPECT_EQ(angles[kDirection], uint8_t(h + e)) << at;
            }
        }
    }
}

TEST_F(WeaponMount, AShotLeavesFromTheTipOfThePitchedBarrel)
{
    own->orientation[kDirection] = 192;
    CWeapon* second = guns[1];
    second->orientation[kDirection] = 32;
    const int32_t limit = CMesh::GetPitchLimit(gun);
    ASSERT_GT(limit, 0) << "the barrel's elevation limit";
    second->orientation[kPitch] = uint8_t(limit);
    Matrix4 base[2], barrel[2];
    Draw(base, barrel);
    float drawn[3];
    for (int c = 0; c < 3; ++c)
        drawn[c] = barrel[1][3][c] + kBarrelLength * barrel[1][0][c];
    EXPECT_GT(drawn[2], base[1][3][2] + kTip[2]) << "the drawn barrel points up";

    second->barrelIndex = 1;
    second->targetIsPoint = 1;
    second->targetPoint = CPoint3{uint16_t(4 * 256), uint16_t(12 * 256), own->position.z};
    ASSERT_TRUE(Missiles().empty());
    EXPECT_EQ(second->Fire(), 1);
    const std::vector<CMissile*> shots = Missiles();
    ASSERT_EQ(shots.size(), 1u);
    const CPoint3& from = shots[0]->position;
    // The game pitches the barrel point about the barrel's pivot, the drawing turns the barrel's frame: within a
    // few 256ths of a cell at the elevation limit.
    EXPECT_NEAR(from.x / 256.0f, drawn[0], 4.0f / 256.0f);
    EXPECT_NEAR(from.y / 256.0f, drawn[1], 4.0f / 256.0f);
    EXPECT_NEAR(from.GetHeight() / 256.0f, drawn[2], 4.0f / 256.0f);
}

} // namespace equipment_mount_test
