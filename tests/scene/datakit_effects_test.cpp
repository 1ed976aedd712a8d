// The sample effects datakit writes: every description reads through the mesh loader as the kind its name says,
// the parent's children come in order, the frame-grid textures are real files, and the sphere is a model.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh/mesh_object.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_effects_test {

// Runs the sample-data writer as a child process, mounts copies of the files it wrote, then asks
// the mesh cache for each effect by name and checks the object that comes back. The table is
// indexed by effect kind, so slot 0 is null and a name's position is the kind its file must read
// as. Loading depends on the mounts, so they all come first. Each mesh obtained is released before
// the cache is cleared at the end.
const char* const kByKind[] = {nullptr,       "FxExplosion", "FxTrack",     "FxScaled", "FxMapped",
                               "FxFlat",      "FxLaser",     "FxLaserWall", "FxShockwave", "FxLine",
                               "FxSphere",    "FxBolt",      "FxLightning", "FxSmoke",  "FxWake"};

TEST(DatakitEffects, EveryKindReadsAndItsTexturesAndSphereAreReal)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_effects_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "effects", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    // The parent effect and the sphere model have no kind of their own in the table, so they are
    // listed by hand.
    std::vector<std::string> names = {"Meshes\\FxBurst.aod", "Meshes\\NEXSPHERE.aod", "Meshes\\NEXSPHERE.msh"};
    for (const char* name : kByKind)
        if (name)
            names.push_back(std::string("Meshes\\") + name + ".aod");
    for (const char* t : {"Blast", "Scorch", "Ring", "Puff", "Bolt", "Shield"})
        names.push_back(std::string("Textures\\Effects\\") + t + ".tex");
    // A fatal assertion inside the helper only leaves the helper, so this wrapper is what stops
    // the test at the first file that fails to mount.
    for (const std::string& name : names)
        ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, name));

    for (int32_t kind = 1; kind <= 14; ++kind) {
        SCOPED_TRACE(kByKind[kind]);
        CMesh* mesh = CMesh::Get(kByKind[kind]);
        auto* effect = dynamic_cast<CEffectObject*>(mesh);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->kind, kind);
        // An effect may have no texture. When it has one, comparing its name with the requested
        // name tells a real file from a substitute.
        if (effect->texture != nullptr) {
            EXPECT_EQ(effect->texture->name, effect->textureName) << "found, not the fallback";
            EXPECT_GT(effect->texture->images.size(), 0u);
        }
        // Only kinds that take their frames from a grid in one picture are held to its size. On a
        // 4 by 4 grid, first frame 0 with 16 frames ends at 16 and passes, while first frame 1
        // would end at 17 and fail.
        if (effect->frameCount > 0 && kind != kEffectSphere && kind != kEffectScaleableObject && kind != kEffectTrack &&
            kind != kEffectMappedExplosion && kind != kEffectShockwave) {
            EXPECT_GT(effect->frameColumns * effect->frameRows, 0);
            EXPECT_LE(effect->firstFrame + effect->frameCount, effect->frameColumns * effect->frameRows);
        }
        mesh->Release();
    }

    CMesh* burst = CMesh::Get("FxBurst");
    auto* parent = dynamic_cast<CEffectObject*>(burst);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->children.size(), 3u);
    EXPECT_EQ(parent->children[0]->Name(), "Core");
    EXPECT_EQ(parent->children[1]->kind, kEffectSmoke);
    EXPECT_FLOAT_EQ(parent->children[1]->endPosition[2], 2.0f);
    EXPECT_FLOAT_EQ(parent->children[2]->startPosition[1], -0.5f);
    burst->Release();

    CMesh* sphere = CMesh::Get("NEXSPHERE");
    auto* model = dynamic_cast<CMeshObject*>(sphere);
    ASSERT_NE(model, nullptr);
    EXPECT_GT(model->RootPart().faces.GetSize(), 100);
    ASSERT_NE(model->RootPart().texture, nullptr);
    EXPECT_EQ(model->RootPart().texture->images.size(), 16u) << "sixteen frames";
    sphere->Release();
    CMesh::ClearMeshCache();
}

} // namespace datakit_effects_test

#endif
