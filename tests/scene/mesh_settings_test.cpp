/*
 * Checks the mesh settings from two sides. The first test drives each float setting through the
 * console by name and watches the variable behind it, so registration and range are covered
 * together. The second loads the light textures from files mounted out of bytes and follows their
 * flags, fallbacks and reference counts through load, reload and release. Both change process-wide
 * state, so they put values back and unmount their files.
 */
#include "fixtures/mounted_file.h"
#include "foundation/console.h"
#include "foundation/file_system.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

TEST(MeshSettings, ConsoleVariablesHoldTheirRanges)
{
    struct Case
    {
        const char* name;
        float* value;
        float initial, accepted, refused;
    };
    const Case cases[] = {
        {"Graph.Mesh.Light.Distance", &MeshLightDistance, 0.1f, 0.5f, 1.5f},
        {"Graph.Mesh.Light.Mul", &MeshLightMul, 1.5f, 9.0f, 11.0f},
        {"Graph.Mesh.Spot.Mul", &MeshSpotMul, 0.5f, 1.0f, 2.0f},
        {"Graph.Mesh.Omni.Mul", &MeshOmniMul, 1.0f, 10.0f, -1.0f},
        {"Graph.Mesh.SpotFlare.Mul", &MeshSpotFlareMul, 1.0f, 0.0f, 1.5f},
    };
    for (const Case& c : cases) {
        ASSERT_GE(TheConsole().FindEntry(c.name), 0) << c.name;
        EXPECT_FLOAT_EQ(*c.value, c.initial) << c.name;
        // The refused value goes first, while the variable still holds its initial one, so an
        // unchanged value shows the refusal.
        TheConsole().Execute((std::string(c.name) + " " + std::to_string(c.refused)).c_str());
        EXPECT_FLOAT_EQ(*c.value, c.initial) << c.name << " out of range";
        TheConsole().Execute((std::string(c.name) + " " + std::to_string(c.accepted)).c_str());
        EXPECT_FLOAT_EQ(*c.value, c.accepted) << c.name;
        *c.value = c.initial;
    }
    for (const char* name : {"Graph.Mesh.Snow", "Graph.Mesh.Cache"})
        ASSERT_GE(TheConsole().FindEntry(name), 0) << name;
    EXPECT_EQ(MeshSnow, 1);
    // 2 is outside the accepted values, so the setting keeps its 1.
    TheConsole().Execute("Graph.Mesh.Cache 2");
    EXPECT_EQ(MeshCacheKeep, 1);
}

TEST(MeshSettings, LightTexturesMarkOnlyTheirOwnAlphaImages)
{
    TextureFileImage image;
    image.width = image.height = 2;
    image.texels.assign(4, 0xff808080u);
    MountTestFile("Textures\\HeadLightAlpha.tex", WriteTextureFileBytes(image));
    MountTestFile("Textures\\Light.tex", WriteTextureFileBytes(image));
    EXPECT_EQ(LoadLightTextures(), 1) << "missing files give the default texture";
    ASSERT_NE(MeshLightTextures.headLightAlpha, nullptr);
    ASSERT_FALSE(MeshLightTextures.headLightAlpha->images.empty());
    EXPECT_EQ(MeshLightTextures.headLightAlpha->images[0]->flags & 0x40, 0x40u);
    EXPECT_EQ(MeshLightTextures.snow->name, kDefaultTextureName);
    for (const auto& other : MeshLightTextures.snow->images)
        EXPECT_EQ(other->flags & 0x40, 0u) << "the default texture stays as it is";

    // A plain pointer without a reference of its own, so it must not be followed after the release
    // below.
    CTexture* light = MeshLightTextures.light;
    const int32_t held = light->refCount;
    EXPECT_EQ(LoadLightTextures(), 1);
    EXPECT_EQ(MeshLightTextures.light, light);
    EXPECT_EQ(light->refCount, held) << "a reload replaces its own reference";
    ReleaseLightTextures();
    EXPECT_EQ(MeshLightTextures.light, nullptr);
    // No other holder is left after the release, so the texture is gone from the table too.
    EXPECT_EQ(FindTextureIndex("Textures\\Light.tex"), -1);
    CFileSystem::Global().RemoveEntry("Textures\\HeadLightAlpha.tex");
    CFileSystem::Global().RemoveEntry("Textures\\Light.tex");
}
