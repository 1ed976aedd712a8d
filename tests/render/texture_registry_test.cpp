/*
 * Tests the registry that shares textures by name, together with image selection, reloading and
 * the list of kept textures. CTexture::Get looks a name up or loads its file, CTexture::Create
 * makes a texture without one, and both hand the caller a reference that must be given back with
 * Release. The registry is process-wide, so the fixture notes its size before each test and
 * expects the same size afterwards. The files are mounted once for the suite, and a test that
 * removes one has to mount it again.
 */
#include "fixtures/mounted_file.h"
#include "foundation/console.h"
#include "foundation/file_system.h"
#include "render/recording_back_end.h"
#include "render/render_buffers.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_file_writer.h"

#include <gtest/gtest.h>

namespace texture_registry_test {

// Writes a file of frames * colours * damage images, each 2 by 2 and filled with value. The flags
// are added to those a TextureFileImage starts with, so the images stay readable.
std::vector<uint8_t> Frames(uint32_t frames, uint32_t colours, uint32_t damage, uint32_t flags, uint32_t value)
{
    std::vector<TextureFileImage> list(frames * colours * damage);
    for (auto& image : list) {
        image.flags |= flags;
        image.width = image.height = 2;
        image.texels.assign(4, value);
    }
    const uint32_t counts[3] = {frames, colours, damage};
    return WriteTextureFileBytes(list, counts);
}

class TextureRegistryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MountTestFile("Textures\\Default.tex", Frames(1, 1, 1, 0, 0xFFFFFFFF));
        MountTestFile("Textures\\Units.tex", Frames(8, 1, 4, 0, 0xFF0000FF));
        MountTestFile("Textures\\Sides.tex", Frames(4, 2, 1, 0x20, 0xFF00FF00));
        MountTestFile("Terens\\Grass.tex", Frames(1, 1, 1, 0, 0xFF00FF00));
    }
    void SetUp() override
    {
        // Deferred triangles of other suites hold their textures; the reload walks the whole registry.
        DeferredTriangles.info.SetSize(0);
        DeferredTriangles.count = 0;
        SizeRenderBuffers();
        RecordingBackEnd::Open(RecordingConfig{});
        // Taken as a baseline, not assumed to be zero, since other suites may still hold textures.
        before = TextureRegistry().size();
    }
    void TearDown() override
    {
        // The kept list holds references of its own, so it must be emptied before the sizes are
        // compared; a mismatch then means that the test itself missed a Release.
        ReleaseKeptTextures();
        EXPECT_EQ(TextureRegistry().size(), before);
        TextureSelectionLock = 0;
        RecordingBackEnd::Close();
    }
    size_t before = 0;
};

TEST_F(TextureRegistryTest, OneTexturePerNameIgnoringCase)
{
    CTexture* a = CTexture::Get("Textures\\Default.tex");
    CTexture* b = CTexture::Get("textures\\default.tex");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    ASSERT_GE(FindTextureIndex("TEXTURES\\DEFAULT.TEX"), 0);
    EXPECT_EQ(TextureRegistry()[size_t(FindTextureIndex("TEXTURES\\DEFAULT.TEX"))], a);
    // A file that cannot be read yields the default texture with a reference.
    CTexture* missing = CTexture::Get("Textures\\Missing.tex");
    EXPECT_EQ(missing, a);
    EXPECT_EQ(a->refCount, 3);
    EXPECT_EQ(CTexture::Get(nullptr), a);
    // One reference for each of the four Get calls: two by name, one for the missing file, one for
    // the null name. The last Release takes the texture out of the registry.
    for (int i = 0; i < 4; ++i)
        a->Release();
    EXPECT_EQ(FindTextureIndex("Textures\\Default.tex"), -1);
}

TEST_F(TextureRegistryTest, TheRegistryStaysSortedIgnoringCase)
{
    // Loaded in an order that is not the sorted one, so a registry that merely appended would
    // fail.
    CTexture* u = CTexture::Get("Textures\\Units.tex");
    CTexture* t = CTexture::Get("Terens\\Grass.tex");
    CTexture* s = CTexture::Get("Textures\\Sides.tex");
    const auto& r = TextureRegistry();
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_FALSE(TextureNameLess(r[i]->name, r[i - 1]->name));
    EXPECT_LT(FindTextureIndex("Terens\\Grass.tex"), FindTextureIndex("Textures\\Sides.tex"));
    EXPECT_LT(FindTextureIndex("textures\\sides.tex"), FindTextureIndex("Textures\\Units.tex"));
    EXPECT_TRUE(TextureNameLess("a_", "B")); // letters compare as lower case, '_' (0x5F) sorts before 'b'
    u->Release();
    t->Release();
    s->Release();
}

TEST_F(TextureRegistryTest, SelectionCodesPickImages)
{
    CTexture* units = CTexture::Get("Textures\\Units.tex"); // 8 frames, 4 damage variants
    EXPECT_EQ(units->images.size(), 32u);
    // The index is damage + (frame << frameShift) + (colour << colourShift). Bits 24 and up give
    // damage 10, which damageDrop 2 cuts to 10 >> 2 = 2; frame 5 is shifted by 2 for the four
    // variants, so 20 + 2 = 22.
    EXPECT_EQ(units->ImageIndex((10u << 24) | 5u), 22);
    CTexture* sides = CTexture::Get("Textures\\Sides.tex"); // 4 frames, 2 colours
    EXPECT_EQ(sides->frameMask, 3u);
    EXPECT_EQ(sides->colourShift, 2);
    EXPECT_EQ(sides->colourMask, 1u);
    // Colour comes from bit 12 up. With a single damage variant frames are not shifted, so colour
    // 1 gives 1 << 2 = 4, and frame 2 makes it 6.
    EXPECT_EQ(sides->ImageIndex((1u << 12) | 2u), 6);
    EXPECT_EQ(sides->drawFlags, 0x80u);
    EXPECT_EQ(units->drawFlags, 1u);
    CTexture* one = CTexture::Get("Textures\\Default.tex");
    EXPECT_EQ(one->frameMask | one->colourMask, 0u);
    EXPECT_EQ(one->damageDrop, 4);
    // With one image both masks are 0 and damageDrop 4 turns the highest damage, 15, into 0, so no
    // code can point past the image.
    EXPECT_EQ(one->ImageIndex(0x0FFFFFFF), 0);
    units->Release();
    sides->Release();
    one->Release();
}

TEST_F(TextureRegistryTest, LayoutAndDrawFlagTables)
{
    CTexture* t = CTexture::Create(1, 1, 1, 0, "layout");
    struct Layout
    {
        int32_t frames, colours, damage;
        uint32_t frameMask, colourMask;
        int32_t frameShift, colourShift, damageDrop;
    };
    // Frames round up to a power of two, so 3 frames get mask 3 and 5 get mask 7, while 3 colours
    // get mask 1 and leave only two to pick. colourShift adds the frame and damage bits: for 5
    // frames and 2 variants, 3 + 1 = 4. damageDrop is 4 less the damage bits.
    for (const Layout& l : {Layout{3, 1, 1, 3, 0, 0, 2, 4}, Layout{5, 3, 2, 7, 1, 1, 4, 3},
                            Layout{1, 4, 16, 0, 3, 4, 4, 0}, Layout{2, 1, 4, 1, 0, 2, 3, 2}}) {
        t->SetLayout(l.frames, l.colours, l.damage);
        EXPECT_EQ(t->frameMask, l.frameMask) << l.frames;
        EXPECT_EQ(t->colourMask, l.colourMask) << l.colours;
        EXPECT_EQ(t->frameShift, l.frameShift);
        EXPECT_EQ(t->colourShift, l.colourShift);
        EXPECT_EQ(t->damageDrop, l.damageDrop);
    }
    struct Flags
    {
        uint32_t image, draw;
    };
    // Some image flags override others and do not add up: 0x10 alone gives 0x81, but with 0x400
    // the result is just 0x40. Likewise 0x200 with 0x20 gives 8, and with 0x100 it gives 0x20.
    for (const Flags& f : {Flags{0, 1}, Flags{0x10, 0x81}, Flags{0x40, 0x80}, Flags{0x10 | 0x400, 0x40},
                           Flags{0x200 | 0x20, 8}, Flags{0x100 | 0x200, 0x20}}) {
        t->images[0]->flags = f.image;
        t->UpdateDrawFlags();
        EXPECT_EQ(t->drawFlags, f.draw) << f.image;
    }
    t->images.clear();
    t->UpdateDrawFlags();
    EXPECT_EQ(t->drawFlags, 2u);
    t->Select(0, kFullDetail);
    // With no image to bind, Select makes just one call, to set the texturing state.
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetTexturing), 1);
    t->Release();
    MountTestFile("Textures\\Default.tex", Frames(1, 1, 1, 0, 0xFFFFFFFF));
}

TEST_F(TextureRegistryTest, MadeTexturesAreNamedByTheCounterAndNeverReloaded)
{
    // Unnamed textures take their names from this global counter, so it is reset to make #0# and
    // #1# predictable.
    CreatedTextureCounter = 0;
    CTexture* a = CTexture::Create(4, 4, 2, 128, nullptr);
    CTexture* b = CTexture::Create(4, 4, 1, 0, nullptr);
    EXPECT_EQ(a->name, "#0#");
    EXPECT_EQ(b->name, "#1#");
    EXPECT_EQ(a->drawFlags, 129u);
    EXPECT_EQ(a->images[0]->flags, 0x20u);
    // Both textures are changed by hand, so the reload shows its reach: the made one keeps its
    // fill, while the one from a file gets its stored texels back.
    a->images[0]->Fill(0xFF123456);
    CTexture* units = CTexture::Get("Textures\\Units.tex");
    units->images[0]->Fill(0);
    TextureSelectionLock = 1; // the lock stops only Select
    EXPECT_GE(TheConsole().FindEntry("Graph.Texture.Reload.All"), 0);
    EXPECT_GE(TheConsole().FindEntry("Graph.Texture.Reload.Objects"), 0);
    EXPECT_EQ(ReloadAllTextures(), 1);
    EXPECT_EQ(a->images[0]->Texels()[0], 0xFF123456u);
    EXPECT_EQ(units->images[0]->Texels()[0], 0xFF0000FFu);
    a->Release();
    b->Release();
    units->Release();
}

TEST_F(TextureRegistryTest, ObjectReloadSkipsTerrainAndAFailureStops)
{
    CTexture* grass = CTexture::Get("Terens\\Grass.tex");
    grass->images[0]->Fill(0);
    // The zeroed texel surviving this call shows that the terrain texture was passed over; the
    // full reload after it restores the stored colour.
    EXPECT_EQ(ReloadObjectTextures(), 1);
    EXPECT_EQ(grass->images[0]->Texels()[0], 0u);
    EXPECT_EQ(ReloadAllTextures(), 1);
    EXPECT_EQ(grass->images[0]->Texels()[0], 0xFF00FF00u);
    // Being made by Create does not exempt a texture that has a file-like name. No such file is
    // mounted, so the reload fails and returns 0.
    CTexture* gone = CTexture::Create(1, 1, 1, 0, "Textures\\Gone.tex");
    EXPECT_EQ(ReloadAllTextures(), 0);
    gone->Release();
    grass->Release();
}

TEST_F(TextureRegistryTest, TwoTexturesOfOneNameEachLeaveByPointer)
{
    CTexture* first = CTexture::Create(1, 1, 1, 0, "Same");
    CTexture* second = CTexture::Create(1, 1, 1, 0, "same");
    // The names match when case is ignored, so removing by name could drop the wrong entry.
    // Releasing the second must leave the first registered.
    second->Release();
    ASSERT_EQ(TextureRegistry().size(), before + 1);
    EXPECT_EQ(TextureRegistry()[size_t(FindTextureIndex("SAME"))], first);
    first->Release();
}

TEST_F(TextureRegistryTest, PurgeReleasesKeptTexturesNobodyElseHolds)
{
    CTexture* a = CTexture::Create(1, 1, 1, 0, "A");
    CTexture* b = CTexture::Create(1, 1, 1, 0, "B");
    CTexture* c = CTexture::Create(1, 1, 1, 0, "C");
    for (CTexture* t : {a, b, c})
        KeepTexture(t);
    // If this repeat took another reference, A would stand at 2 after its Release and survive the
    // purge.
    KeepTexture(a); // entries are distinct
    a->Release();
    c->Release();
    b->AddRef(); // B: the list and two holders
    // At this point A and C have one reference each, the list's own, and are destroyed. B has
    // three and stays.
    PurgeKeptTextures();
    ASSERT_EQ(KeptTextures().size(), 1u);
    EXPECT_EQ(KeptTextures()[0], b);
    EXPECT_EQ(b->refCount, 3);
    EXPECT_EQ(TextureRegistry().size(), before + 1);
    // These two give back the references from Create and AddRef; the list's own goes in TearDown.
    b->Release();
    b->Release();
}

TEST_F(TextureRegistryTest, SelectClampsAndTheLockSuppresses)
{
    CTexture* t = CTexture::Create(2, 2, 3, 0, "frames");
    // The mask for 3 frames is 3, so 7 & 3 = 3, one past the last image, and the choice falls back
    // to image 0.
    t->Select(7, kFullDetail); // frame 3 of 3: image 0
    EXPECT_EQ(t->images[0]->residentLevel, kFullDetail);
    TextureSelectionLock = 1;
    t->Select(1, kFullDetail);
    EXPECT_EQ(t->images[1]->residentLevel, 0);
    t->Release();
}

TEST_F(TextureRegistryTest, AMissingDefaultEndsTheSearchWithAnImagelessTexture)
{
    // Works only while no one holds the default texture, since Get would otherwise find it in the
    // registry and not need the file.
    CFileSystem::Global().RemoveEntry("Textures\\Default.tex");
    CTexture* t = CTexture::Get("NoDefaultHere\\Missing.tex");
    ASSERT_NE(t, nullptr);
    // The search ends at the default name, so the texture bears that name and not the one asked
    // for.
    EXPECT_EQ(t->name, "Textures\\Default.tex");
    EXPECT_TRUE(t->images.empty());
    EXPECT_EQ(t->drawFlags, 2u);
    t->Select(0, kFullDetail);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetTexturing), 1);
    t->Release();
    // Later tests rely on this file, which SetUpTestSuite mounts only once.
    MountTestFile("Textures\\Default.tex", Frames(1, 1, 1, 0, 0xFFFFFFFF));
}

} // namespace
