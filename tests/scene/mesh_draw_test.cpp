// Drawing a mesh object: the matrix each part is transformed with, the hierarchy through the matrix stack, the
// special parts and key frames, the snow copy and the equipment on the mounts. The table's transform and face
// slots are replaced by recorders of what Draw hands them.
#include "foundation/math_tables.h"
#include "objects/game_object.h"
#include "platform/log.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mesh_draw_test {

// One call made by Draw, with the renderer globals as they stood at that moment; Draw changes them
// from part to part, so they must be copied. The subject is the part for 'T' and 'M', the face
// array for 'H' and the texture for 'D'. The mask is filled for 'D' and stays 0 otherwise.
struct Event
{
    char kind; // 'T' transform, 'H' hit test, 'D' faces, 'M' planar mapping
    const void* subject;
    Matrix4 matrix;
    int32_t frame;
    uint32_t code;
    uint32_t overlay;
    int32_t mask;
    uint8_t pitch;
};

// At namespace level because the recorder lambdas capture nothing. Events pile up over several
// Draw calls until a test clears them.
std::vector<Event> events;
// What the transform recorder returns: 0 means the cursor is outside the part's box, 1 makes Draw
// go on to the hit test.
int32_t transformResult = 0;
std::vector<std::string> logLines;

void Record(char kind, const void* subject, int32_t mask = 0)
{
    Event e{kind, subject, {}, AnimationFrame, RenderState.MeshTextureCode, OverlayCode, mask, BarrelPitch};
    std::memcpy(e.matrix, ModelMatrix, sizeof(Matrix4));
    events.push_back(e);
}

// Returns copies in call order, so the result stays valid after a test clears the events.
std::vector<Event> Of(char kind)
{
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

// A stand-in owner: held objects (the mounts), equipment, hit points and side colour.
class Holder : public CGameObject
{
public:
    // Indices count from 0 while the mounts are numbered from 1: held[0] is what sits on mount 1.
    CGameObject* GetHeldObject(int32_t i) override { return i >= 0 && i < 4 ? held[i] : nullptr; }
    CGameObject* GetEquipment(int32_t i) override { return i >= 0 && i < 4 ? gear[i] : nullptr; }
    int16_t GetHP() override { return hp; }
    int16_t GetMaxHP() override { return maxHp; }
    int32_t GetPlayerColor() override { return colour; }

    CGameObject* held[4] = {};
    CGameObject* gear[4] = {};
    int16_t hp = 100, maxHp = 100;
    int32_t colour = 0;
};

// A lone part with no texture and no flags counts as unused and is filled instead of adding
// another, so a first part given neither would be overwritten by the next call. The returned
// reference lasts only while the vector does not grow past its reserved size, hence the reserve
// calls in the tests that hold one.
CMeshPart& AddPart(CMeshObject& mesh, uint32_t flags, CTexture* texture)
{
    CMeshPart& part = mesh.parts.size() == 1 && mesh.parts[0].texture == nullptr && mesh.parts[0].flags == 0
                          ? mesh.parts[0]
                          : mesh.parts.emplace_back();
    part.flags = flags;
    part.SetTexture(texture);
    // The face carries both flags, so the ordinary pass and the snow pass each have something to
    // draw.
    part.AddFace(MeshFace{0, 1, 2, kFaceAll | kFaceUp});
    return part;
}

void ExpectMatrix(const Matrix4 actual, const Matrix4 expected, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

class MeshDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingBackEnd::Open(RecordingConfig{});
        Renderer.TransformMesh = [](CMeshPart* part) {
            Record('T', part);
            return transformResult;
        };
        Renderer.MeshHitTest = [](const MeshFaceArray* faces) {
            Record('H', faces);
            return int32_t(1);
        };
        Renderer.DrawMeshFaces = [](CTexture* texture, const MeshFaceArray*, int32_t mask) { Record('D', texture, mask); };
        Renderer.MapMeshUV = [](CMeshPart* part, float a, float b, float c, float d) {
            Record('M', part);
            EXPECT_EQ(a, 0.0f);
            EXPECT_EQ(b, 1.0f);
            EXPECT_EQ(c, 0.0f);
            EXPECT_EQ(d, 1.0f);
        };
        events.clear();
        logLines.clear();
        plat::SetLogSink([](const char* line) { logLines.push_back(line); });
        transformResult = 0;
        ModelMatrixStack.depth = 0;
        // The expected matrices are built on this placement: no turn, origin at (10, 20, 0.5). A
        // part at (1, 2, 3) below the root therefore lands at (11, 22, 3.5).
        MatrixIdentity(placement);
        placement[3][0] = 10.0f;
        placement[3][1] = 20.0f;
        placement[3][2] = 0.5f;
        std::memcpy(ModelMatrix, placement, sizeof(Matrix4));
        // A value other than 0, so a test can tell whether Draw puts the code back after changing
        // it for the snow or the equipment.
        RenderState.MeshTextureCode = 0x1000;
        OverlayCode = 0;
        BarrelPitch = RotorAngle = PlacementHeading = 0;
        savedSnow = MeshSnow;
        first = CTexture::Create(4, 4, 1, 0, "draw first");
        second = CTexture::Create(4, 4, 1, 0, "draw second");
        mesh = new CMeshObject("drawn");
        mesh->parts.reserve(32); // the tests keep references to parts while they add more
    }
    void TearDown() override
    {
        mesh->Release();
        first->Release();
        second->Release();
        MeshSnow = savedSnow;
        plat::SetLogSink(nullptr);
        MatrixIdentity(ModelMatrix);
        RenderState.MeshTextureCode = 0;
        OverlayCode = 0;
        RecordingBackEnd::Close();
    }

    Matrix4 placement;
    CTexture* first = nullptr;
    CTexture* second = nullptr;
    CMeshObject* mesh = nullptr;
    int32_t savedSnow = 0;
};


// The low flag bits say how many levels to close before a part is drawn. A's second material
// follows its child B in the list, so its 1 drops B's matrix and the part is drawn with A's again;
// without the pop it would land at B's place.
TEST_F(MeshDraw, AChildObjectPushesItsLevelAndTheParentsSecondMaterialPopsBack)
{
    CMeshPart& a1 = AddPart(*mesh, 0, first);
    CMeshPart& b = AddPart(*mesh, kPartOwnTransform, first);
    b.position[0] = 1.0f;
    b.position[1] = 2.0f;
    b.position[2] = 3.0f;
    CMeshPart& a2 = AddPart(*mesh, 1, second);
    mesh->pendingPops = 1;

    EXPECT_EQ(mesh->Draw(nullptr), 0);
    const std::vector<Event> t = Of('T');
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].subject, &a1);
    ExpectMatrix(t[0].matrix, placement, "A, first material");
    Matrix4 child;
    std::memcpy(child, placement, sizeof(Matrix4));
    child[3][0] += 1.0f, child[3][1] += 2.0f, child[3][2] += 3.0f;
    EXPECT_EQ(t[1].subject, &b);
    ExpectMatrix(t[1].matrix, child, "B");
    EXPECT_EQ(t[2].subject, &a2);
    ExpectMatrix(t[2].matrix, placement, "A, second material");
    EXPECT_TRUE(Of('H').empty()); // the transforms found no cursor in the box
    const std::vector<Event> d = Of('D');
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[2].subject, second);
    EXPECT_EQ(d[2].mask, 1);
    EXPECT_EQ(ModelMatrixStack.depth, 0);
    ExpectMatrix(ModelMatrix, placement, "after");

    // The events are not cleared, but the first pass recorded no hit test, so all three come from
    // this Draw, one for each part.
    transformResult = 1;
    EXPECT_EQ(mesh->Draw(nullptr), 1);
    EXPECT_EQ(Of('H').size(), 3u);
}

TEST_F(MeshDraw, TheSnowCopyDrawsTheUpFacingFacesWithTheOverlayFrameOnPlainTexturesOnly)
{
    CTexture* snow = CTexture::Create(4, 4, 16, 0, "draw snow");
    CTexture* savedSnowTexture = MeshLightTextures.snow;
    MeshLightTextures.snow = snow;
    MeshSnow = 1;
    OverlayCode = 3;
    AddPart(*mesh, 0, first);
    // The first case is a plain texture and gets snow. Each other case adds a single obstacle, one
    // more draw flag (0x80, 0x20 or 0x08) or a colour mask, so a condition that stops working
    // shows up by itself.
    const struct
    {
        uint32_t drawFlags, colourMask;
        bool snowed;
    } cases[] = {{1, 0, true}, {0x81, 0, false}, {0x21, 0, false}, {0x09, 0, false}, {1, 0xF000, false}};
    for (const auto& c : cases) {
        events.clear();
        first->drawFlags = c.drawFlags;
        first->colourMask = c.colourMask;
        mesh->Draw(nullptr);
        const std::vector<Event> d = Of('D');
        ASSERT_EQ(d.size(), c.snowed ? 2u : 1u) << c.drawFlags;
        EXPECT_EQ(d[0].subject, first);
        EXPECT_EQ(d[0].code, 0x1000u);
        if (c.snowed) {
            // The order is transform, plain faces, mapping, snow faces, which puts the mapping at
            // index 2. The snow faces then use OverlayCode, 3 here, as their texture code.
            EXPECT_EQ(events[2].kind, 'M');
            EXPECT_EQ(d[1].subject, snow);
            EXPECT_EQ(d[1].mask, 2);
            EXPECT_EQ(d[1].code, 3u);
        }
        EXPECT_EQ(RenderState.MeshTextureCode, 0x1000u);
    }
    // Snow switched off or no overlay: never.
    first->drawFlags = 1;
    first->colourMask = 0;
    for (auto [snowSetting, overlay] : {std::pair{0, 3u}, std::pair{1, 0u}}) {
        MeshSnow = snowSetting;
        OverlayCode = overlay;
        events.clear();
        mesh->Draw(nullptr);
        EXPECT_EQ(Of('D').size(), 1u);
    }
    // The global must stop pointing at the test's texture before that texture is released.
    MeshLightTextures.snow = savedSnowTexture;
    snow->Release();
}

TEST_F(MeshDraw, RotorsTurnByTheirAngleLessAQuarterTurn)
{
    AddPart(*mesh, 0, first);
    AddPart(*mesh, kPartOwnTransform | kPartRotor, first);
    // The parent is already turned by 0.3, so the checks show that the rotor turns relative to its
    // parent and not from a bare identity.
    MatrixRotateZ(ModelMatrix, 0.3f);
    Matrix4 base;
    std::memcpy(base, ModelMatrix, sizeof(Matrix4));
    // Angles count 256 to the full turn. The rotor turns by RotorAngle - 64, so 64 gives no turn
    // and 0 gives a quarter turn back.
    RotorAngle = 64;
    mesh->Draw(nullptr);
    ExpectMatrix(Of('T')[1].matrix, base, "rotor at a quarter turn");

    events.clear();
    RotorAngle = 0; // a quarter turn back: row 0 becomes -row 1, row 1 becomes row 0
    mesh->Draw(nullptr);
    const Event turned = Of('T')[1];
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(turned.matrix[0][c], -base[1][c], 1e-6f);
        EXPECT_NEAR(turned.matrix[1][c], base[0][c], 1e-6f);
    }
}

// The frames are packed from the top byte down, one byte for each channel. The second part uses
// channel 2, frame 3, so its keys at index 3 apply: x is 10 + 0.5 from the root + 4 = 14.5, with
// scale 2, 3, 4.
TEST_F(MeshDraw, KeyFramesFollowTheFrameOfEachPartsChannel)
{
    CMeshPart& root = AddPart(*mesh, 0, first);
    root.translationKeys = {{0, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}};
    CMeshPart& part = AddPart(*mesh, kPartOwnTransform, first);
    part.channel = 2;
    part.translationKeys = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    part.scaleKeys = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 3, 4}};
    mesh->block.currentFrames = 0x07020300; // channel 0 frame 7, channel 1 frame 2, channel 2 frame 3

    mesh->Draw(nullptr);
    const std::vector<Event> t = Of('T');
    EXPECT_EQ(t[0].frame, 7);
    EXPECT_NEAR(t[0].matrix[3][0], 10.5f, 1e-6f); // the root's key of channel 1's frame, added directly
    EXPECT_EQ(t[1].frame, 3);
    EXPECT_NEAR(t[1].matrix[3][0], 14.5f, 1e-6f);
    EXPECT_NEAR(t[1].matrix[0][0], 2.0f, 1e-6f);
    EXPECT_NEAR(t[1].matrix[1][1], 3.0f, 1e-6f);
    EXPECT_NEAR(t[1].matrix[2][2], 4.0f, 1e-6f);
    ExpectMatrix(ModelMatrix, t[0].matrix, "the root level stays");

    // A frame past the last key holds the last key.
    events.clear();
    // The root's key was added to ModelMatrix itself and stays there after Draw, so without this
    // reset the 0.5 of the first pass would count again.
    std::memcpy(ModelMatrix, placement, sizeof(Matrix4));
    // Channel 2 now asks for frame 9 of four keys and gets the last, 4. Channel 1 is at frame 0,
    // where the root's key is 0, so x is 10 + 4 = 14.
    mesh->block.currentFrames = 0x00000900;
    mesh->Draw(nullptr);
    EXPECT_NEAR(Of('T')[1].matrix[3][0], 14.0f, 1e-6f);
}

TEST_F(MeshDraw, AViewerFacedPartTurnsWithTheCameraAgainstThePlacement)
{
    AddPart(*mesh, 0, first);
    CMeshPart& faced = AddPart(*mesh, kPartOwnTransform | kPartViewerFaced, first);
    faced.position[2] = 1.0f;
    // The fixture does not restore the camera, so the test does it itself.
    const int32_t savedTilt = CurrentCamera.tiltByte, savedHeading = CurrentCamera.headingByte;
    // Tilt 64 gives a1 = 0; heading 64 against placement 0 gives a2 = 0: rows (0, -1, 0), (1, 0, 0), (0, 0, 1).
    CurrentCamera.tiltByte = 64;
    CurrentCamera.headingByte = 64;
    mesh->Draw(nullptr);
    // The last row is the placement's origin plus the part's own position: z is 0.5 + 1 = 1.5.
    // Facing the viewer changes the rotation rows and leaves the position alone.
    const Matrix4 expected = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 1.5f, 1}};
    ExpectMatrix(Of('T')[1].matrix, expected, "viewer-faced");
    CurrentCamera.tiltByte = savedTilt;
    CurrentCamera.headingByte = savedHeading;
}

TEST_F(MeshDraw, EquipmentOnAMountIsDrawnOnlyWhereTheMeshHasThatMount)
{
    AddPart(*mesh, kPartMountFlag, first); // "MI" 1 only
    mesh->block.slots[4] = MeshSlot{256, 512, 128, 0, 0};
    // Mount 2 has a valid point but no part carries its flag. The first Draw below shows that the
    // point alone does not make a mount.
    mesh->block.slots[5] = MeshSlot{-256, 0, 0, 0, 0};

    CMeshObject* gunMesh = new CMeshObject("gun");
    gunMesh->parts.reserve(4);
    CMeshPart& gunPart = AddPart(*gunMesh, 0, second);
    Holder owner, gun;
    owner.hp = 40;
    owner.maxHp = 100;
    owner.colour = 5;
    gun.mesh = gunMesh; // the object's reference
    gun.orientation[kDirection] = 64;
    gun.orientation[kPitch] = 9;
    gun.animation[0] = 4;
    owner.held[1] = &gun; // "MI" 2, which the mesh does not have
    OverlayCode = 2;

    mesh->Draw(&owner);
    EXPECT_EQ(Of('T').size(), 1u);

    owner.held[0] = &gun;
    events.clear();
    mesh->Draw(&owner);
    const std::vector<Event> t = Of('T');
    ASSERT_EQ(t.size(), 2u); // the mesh, then the gun on mount 1
    EXPECT_EQ(t[1].subject, &gunPart);
    EXPECT_EQ(t[1].frame, 4);
    EXPECT_EQ(t[1].overlay, 0u);
    EXPECT_EQ(t[1].pitch, 9);
    // Damage (100 - 40) x 16 / 101 = 9, side colour 5.
    EXPECT_EQ(t[1].code, (5u | 9u << 12) << 12);
    // Heading 64 (a quarter turn) at the slot's point / 256, in the placement's frame.
    const Matrix4 expected = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {11, 22, 1.0f, 1}};
    ExpectMatrix(t[1].matrix, expected, "mount 1");
    EXPECT_EQ(PlacementHeading, 128);
    // The gun was drawn with its own texture code and with overlay 0. Both globals must be back,
    // or whatever is drawn next would take on the gun's colour and lose its overlay.
    EXPECT_EQ(RenderState.MeshTextureCode, 0x1000u);
    EXPECT_EQ(OverlayCode, 2u);
    EXPECT_EQ(ModelMatrixStack.depth, 0);
    // Locals are destroyed in reverse order, gun before owner, so the pointers are cleared while
    // the gun still exists.
    owner.held[0] = owner.held[1] = nullptr;
}

// Nineteen parts go in and seventeen are transformed: levels 16 and 17 find no room on the stack.
// Their closes must still be counted. The last part closes three levels from 17, which gives level
// 14 and x = 10 + 14 = 24; taking the three from level 15 would give 22.
TEST_F(MeshDraw, APartDeeperThanTheStackIsSkippedWithItsChildrenAndLoggedOnce)
{
    AddPart(*mesh, 0, first);
    std::vector<const CMeshPart*> chain;
    for (int level = 1; level <= 17; ++level) {
        CMeshPart& p = AddPart(*mesh, kPartOwnTransform, first);
        p.position[0] = 1.0f;
        chain.push_back(&p);
    }
    CMeshPart& back = AddPart(*mesh, 3, second); // closes levels 17, 16 and 15: a child of level 14
    mesh->pendingPops = 15;
    ModelMatrixStack.depth = 0;

    for (int pass = 0; pass < 2; ++pass) {
        events.clear();
        mesh->Draw(nullptr);
        const std::vector<Event> t = Of('T');
        ASSERT_EQ(t.size(), 17u); // the root, levels 1-15 and the part after them
        EXPECT_EQ(t[15].subject, chain[14]);
        EXPECT_NEAR(t[15].matrix[3][0], 25.0f, 1e-5f);
        EXPECT_EQ(t[16].subject, &back);
        EXPECT_NEAR(t[16].matrix[3][0], 24.0f, 1e-5f);
        EXPECT_EQ(ModelMatrixStack.depth, 0);
    }
    // The log lines are not cleared between the two passes, so a single line proves that the
    // second pass stayed silent.
    EXPECT_EQ(logLines.size(), 1u);
}

} // namespace mesh_draw_test
