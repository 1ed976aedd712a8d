/*
 * Runs the text model reader over small models built as strings. Triangle wraps extra lines into a
 * complete one-object model, TextStream serves the text as a stream, and Read takes it through the
 * loader's steps, while some tests call ReadText directly to see the values before the finishing
 * steps. The reader starts from a shared current line, so ReadMeshLine has to run once before
 * either call. The results are checked as parts, vertices, slots and keys, or as null for a broken
 * model.
 */
#include "foundation/memory_stream.h"
#include "render/renderer_state.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A stream over a text that lives as long as the stream.
class TextStream
{
public:
    explicit TextStream(std::string text) : text_(std::move(text)), block_(text_.data()), size_(int32_t(text_.size()))
    {
        // The stream is given the addresses of block_ and size_ rather than their values, so this
        // object must stay in place while the stream is in use.
        stream_.OpenBuffer(&block_, &size_, kStreamRead);
    }
    CStream& stream() { return stream_; }

private:
    // Members initialise in this order: the text has to be in place before block_ takes its
    // address, and stream_ comes last so that it is destroyed before the buffer it reads.
    std::string text_;
    void* block_;
    int32_t size_;
    CMemoryStream stream_;
};

// Reads a model the way the loader does, finishing steps included; null when the reader refuses it.
CMeshObject* Read(const std::string& text)
{
    TextStream in(text);
    ReadMeshLine(in.stream());
    return ReadTextMesh(in.stream(), "Requested");
}

// Takes over one reference and gives it back when the test ends, also when an ASSERT leaves early.
// Null is allowed. Do not copy it, since both copies would release the same reference.
struct HeldTextMesh
{
    CMeshObject* mesh;
    explicit HeldTextMesh(CMeshObject* m) : mesh(m) {}
    ~HeldTextMesh()
    {
        if (mesh)
            mesh->Release();
    }
    CMeshObject* operator->() const { return mesh; }
};

const char* kMaterials = "Materials 2\n{\n Texture a.tex\n Texture b.tex\n}\n";

// A triangle object with the given extra lines before its lists.
std::string Triangle(const std::string& extra, const std::string& face = "Face 0,1,2,0,1,2,0,0,0,0")
{
    // Normals 5 to 7 point along different axes so that a mixed-up index shows. A face of ten
    // values gives three positions, three texture coordinates, three normals and a material; the
    // default face uses normal 0 and material 0.
    return std::string(kMaterials) + "Object Root\n{\n" + extra +
           "VertexList 3\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 0,-1,0\n}\n"
           "UVVertexList 3\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 0,1\n}\n"
           "NormalList 8\n{\nNormal 0,0,1\nNormal 0,0,1\nNormal 0,0,1\nNormal 0,0,1\nNormal 0,0,1\n"
           "Normal 1,0,0\nNormal 0,1,0\nNormal 0,0,-1\n}\n"
           "FaceList 1\n{\n" +
           face + "\n}\n}\n";
}

} // namespace

TEST(MeshText, LineReaderTrimsAndSplitsLongLines)
{
    TextStream in("  Dynamic\r\n\tKeep trailing blanks  \r\n" + std::string(300, 'x') + "\nlast");
    ReadMeshLine(in.stream());
    EXPECT_STREQ(MeshLineStart, "Dynamic");
    ReadMeshLine(in.stream());
    EXPECT_STREQ(MeshLineStart, "Keep trailing blanks  ");
    ReadMeshLine(in.stream());
    // A line stops at 256 characters and the rest is handed out as the next line: 300 gives 256
    // and then 44.
    EXPECT_EQ(std::string(MeshLineStart), std::string(256, 'x'));
    ReadMeshLine(in.stream());
    EXPECT_EQ(std::string(MeshLineStart), std::string(44, 'x'));
    ReadMeshLine(in.stream());
    EXPECT_STREQ(MeshLineStart, "last");
    ReadMeshLine(in.stream());
    EXPECT_STREQ(MeshLineStart, "") << "the end of the stream gives empty lines";
}

TEST(MeshText, SevenValueFacesHaveNoTextureCoordinates)
{
    // Seven values are three positions, three normals and the material, without the three texture
    // coordinates in between.
    HeldTextMesh mesh(Read(Triangle("", "Face 0,1,2,5,6,7,1")));
    ASSERT_NE(mesh.mesh, nullptr);
    EXPECT_EQ(mesh->Name(), "Root");
    ASSERT_EQ(mesh->parts.size(), 1u) << "material 0 has no faces, so material 1 is drawn by the object itself";
    const CMeshPart& part = mesh->parts[0];
    EXPECT_EQ(part.textureName, "Textures\\b.tex");
    ASSERT_EQ(part.vertexCount, 3u);
    EXPECT_EQ(part.Component(1, kMeshX), 1.0f);
    EXPECT_EQ(part.Component(2, kMeshY), 1.0f) << "y is negated";
    EXPECT_EQ(part.Component(0, kMeshNX), 1.0f) << "normal 5";
    EXPECT_EQ(part.Component(1, kMeshNY), -1.0f) << "normal 6, negated";
    EXPECT_EQ(part.Component(2, kMeshNZ), -1.0f) << "normal 7";
    // Without coordinates v is stored as 0; the 1 - v flip applied to listed coordinates would
    // have given 1.
    EXPECT_EQ(part.Component(2, kMeshU), 0.0f);
    EXPECT_EQ(part.Component(2, kMeshV), 0.0f);
}

TEST(MeshText, VerticesAreSharedByCombination)
{
    // Two faces over an edge with the same normals and texture coordinates share it; a third face on the same
    // positions with other coordinates makes new vertices that point back at the first of their position.
    const std::string text = std::string(kMaterials) +
                             "Object Root\n{\nVertexList 4\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 1,-1,0\nVertex "
                             "0,-1,0\n}\nUVVertexList 2\n{\nUVVertex 0,0.25\nUVVertex 1,1\n}\nNormalList 1\n{\n"
                             "Normal 0,0,1\n}\nFaceList 3\n{\nFace 0,1,2,0,0,0,0,0,0,0\nFace 0,2,3,0,0,0,0,0,0,0\n"
                             "Face 0,1,2,1,1,1,0,0,0,0\n}\n}\n";
    HeldTextMesh mesh(Read(text));
    ASSERT_NE(mesh.mesh, nullptr);
    const CMeshPart& part = mesh->parts[0];
    // A vertex is one combination of position, texture coordinate and normal. The first two faces
    // use positions 0 to 3 with coordinate 0, giving vertices 0 to 3; the third uses positions 0
    // to 2 with coordinate 1, giving 4 to 6.
    ASSERT_EQ(part.vertexCount, 7u) << "4 shared, then 3 new";
    ASSERT_EQ(part.faces.GetSize(), 3);
    EXPECT_EQ(part.faces[1].first, 0);
    EXPECT_EQ(part.faces[1].second, 2);
    EXPECT_EQ(part.faces[1].third, 3);
    EXPECT_EQ(part.Component(0, kMeshV), 0.75f) << "v becomes 1 - v";
    // Vertex v sits in lane v % 4 of group v / 4, so vertex 5 is lane 1 of group 1.
    auto samePosition = [&](uint32_t v) { return part.groups[v / 4].firstSamePosition[v % 4]; };
    auto sameNormal = [&](uint32_t v) { return part.groups[v / 4].firstSameNormal[v % 4]; };
    EXPECT_EQ(samePosition(0), -1);
    EXPECT_EQ(sameNormal(0), -1);
    EXPECT_EQ(sameNormal(3), 0);
    EXPECT_EQ(samePosition(4), 0);
    EXPECT_EQ(samePosition(5), 1);
    EXPECT_EQ(samePosition(6), 2);
    EXPECT_EQ(part.faces[2].first, 4);
    // Seen from above with y negated, these windings face down: no up flag.
    EXPECT_EQ(part.faces[0].flags, kFaceAll);
}

TEST(MeshText, UpFacingFacesAndTextureScale)
{
    // The scale is applied while reading, so it is needed only around Read and is reset before an
    // assertion can leave the test.
    RenderState.TextureCoordScale = 256.0f;
    // Positions 0, 2, 1 reverse the default winding, which makes the face point up. The second
    // corner takes texture coordinate 2 with u 0, the third takes coordinate 1 with u 1.
    HeldTextMesh mesh(Read(Triangle("", "Face 0,2,1,1,2,1,0,0,0,0")));
    RenderState.TextureCoordScale = 1.0f;
    ASSERT_NE(mesh.mesh, nullptr);
    const CMeshPart& part = mesh->parts[0];
    EXPECT_EQ(part.faces[0].flags, kFaceAll | kFaceUp);
    EXPECT_EQ(part.Component(1, kMeshU), 0.0f);
    EXPECT_EQ(part.Component(2, kMeshU), 256.0f) << "u of texture coordinate 1 times the renderer's scale";
}

TEST(MeshText, SlotsBoxesLightsAndFlags)
{
    // A slot line gives its number, a point, a second point that sets the direction and, if
    // present, an angle. The last light line has no usable values after its number, and the reader
    // still accepts the model.
    const std::string extra =
        "Position 1,2,3\nBarrel 0.5\nViewerFaced 1\nRotor 0\n"
        "Slots 3\n{\nSlot MV,0,1,2,0,1,3,0\nSlot MI,2,1,0,0,2,0,0,1\nSlot BC,1,0.5,0.5,1,1,1,1\n}\n"
        "Boxes 1\n{\nBox 1,-2,0.5,1,0,0,1\n}\n"
        "Lights 3\n{\nLight 1,1,-1,2,1,-3,0,1,2,3,0.5,0.25,0.125\nOmni 2,0,0,1,9,8,7,6\n"
        "Light 2,bad\n}\n";
    // ReadText is called directly because the finishing steps would move a model with a box by
    // half a cell and change the numbers below.
    TextStream in(Triangle(extra));
    ReadMeshLine(in.stream());
    HeldTextMesh mesh(new CMeshObject("Requested"));
    ASSERT_TRUE(mesh->ReadText(in.stream()));
    const CMeshPart& part = mesh->parts[0];
    EXPECT_EQ(part.position[1], -2.0f);
    EXPECT_EQ(part.barrelAngle, 20) << "0.5 x 40.7437 truncated";
    EXPECT_EQ(part.flags & (kPartBarrel | kPartViewerFaced | kPartRotor), kPartBarrel | kPartViewerFaced);
    EXPECT_EQ(part.flags & (kPartMountFlag << 1), kPartMountFlag << 1) << "MI 2 marks the part";
    EXPECT_EQ(mesh->GetPartByte(), 20);

    const MeshSlot& mv = mesh->block.slots[47];
    EXPECT_EQ(mv.x, 256);
    EXPECT_EQ(mv.y, -512);
    EXPECT_EQ(mv.z, 0);
    EXPECT_EQ(mv.direction, 192) << "atan2(1, 0) x -40.7437 = -64";
    EXPECT_EQ(mv.extra, 128) << "no angle given";
    EXPECT_EQ(mesh->block.slots[5].x, 256);
    // Angle 1 x 40.7437 truncates to 40; the factor is 256 / (2 x pi), so a full turn is 256
    // steps.
    EXPECT_EQ(mesh->block.slots[5].extra, 40);
    EXPECT_EQ(mesh->block.mountPoints[1], -0.5f);

    // The box at x 1, y -2 is cell 2 x 4 + 1 = 9 of a 4 by 4 grid, and cell n is bit 15 - n, hence
    // bit 6. Its height 0.5 is kept as 128, and its last four values 1, 0, 0, 1 set flag bits 0
    // and 3, which is 9.
    EXPECT_EQ(mesh->block.footprint, 1u << 6);
    EXPECT_EQ(mesh->block.cellHeights[9], 128);
    EXPECT_EQ(mesh->block.cellFlags[9], 9);

    EXPECT_EQ(mesh->block.slots[12].z, 512) << "spot light 1's position";
    // A spot light is an array of 32-bit words. The words read through the cast hold floats, while
    // word 7 is an integer angle from 0 to 255.
    const auto& spot = mesh->block.spotLights[0];
    auto word = [&](size_t i) { return std::bit_cast<float>(spot[i]); };
    EXPECT_EQ(word(1), 1.0f);
    EXPECT_EQ(word(3), 0.5f);
    EXPECT_FLOAT_EQ(word(6), 2 + 2.0f / 2 + 0); // |d| = (0, 2, 2): 2 + 2/2 + 0/4
    EXPECT_EQ(spot[7], uint32_t(int(std::atan2(-2.0, 0.0) * 40.7437) & 0xff));
    EXPECT_FLOAT_EQ(word(8), std::tan(0.5f));
    EXPECT_FLOAT_EQ(word(9), 2 * 3.0f * 0.5f);
    EXPECT_FLOAT_EQ(word(10), -2.0f / 2.0f);
    EXPECT_EQ(word(11), 3.0f);
    EXPECT_EQ(mesh->block.slots[17].z, 256) << "omni light 2's position";
    EXPECT_EQ(mesh->block.omniLights[1][3], 8.0f);
    EXPECT_EQ(mesh->block.omniLights[1][6], 9.0f);
}

TEST(MeshText, HierarchyAndMaterialsFormTheChain)
{
    // Root with faces of both materials and one child: root, child, then the root's second material.
    const std::string text = std::string(kMaterials) +
                             "Object Root\n{\nVertexList 3\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 0,1,0\n}\n"
                             "NormalList 1\n{\nNormal 0,0,1\n}\nFaceList 2\n{\nFace 0,1,2,0,0,0,1\n"
                             "Face 0,1,2,0,0,0,0\n}\nObject Child\n{\nPosition 0,0,0.5\nVertexList 3\n{\n"
                             "Vertex 0,0,0\nVertex 1,0,1\nVertex 0,1,0\n}\nNormalList 1\n{\nNormal 0,0,1\n}\n"
                             "FaceList 1\n{\nFace 0,1,2,0,0,0,0\n}\n}\n}\n";
    TextStream in(text);
    ReadMeshLine(in.stream());
    HeldTextMesh mesh(new CMeshObject("Requested"));
    ASSERT_TRUE(mesh->ReadText(in.stream()));
    ASSERT_EQ(mesh->parts.size(), 3u);
    // The face with material 1 comes first in the text, but the object's own part takes the lowest
    // material in use.
    EXPECT_EQ(mesh->parts[0].textureName, "Textures\\a.tex");
    EXPECT_EQ(mesh->parts[1].flags, kPartOwnTransform);
    EXPECT_EQ(mesh->parts[2].flags, 1u) << "the child closed before the root's second material";
    EXPECT_EQ(mesh->parts[2].textureName, "Textures\\b.tex");
    EXPECT_EQ(mesh->pendingPops, 1u) << "the root itself";
    // The child's pivot counts from the part before it, the root (z 0): height 1.
    EXPECT_FLOAT_EQ(mesh->ComputeHeight(), 1.0f);
}

TEST(MeshText, AnimationKeys)
{
    const std::string extra = "Animation 1,20\n{\n"
                              "TcbScale 0,1,1,1\nTcbScale 10,2,1,1\n"
                              "Translation 0,0,0,0\nTranslation 4,4,-8,0\n"
                              "TcbRotation 0,0,0,1,0\nTcbRotation 4,0,0,1,1.5707963\n}\n";
    TextStream in(Triangle(extra));
    ReadMeshLine(in.stream());
    HeldTextMesh mesh(new CMeshObject("Requested"));
    ASSERT_TRUE(mesh->ReadText(in.stream()));
    EXPECT_EQ((mesh->block.frameCounts >> 16) & 0xff, 20u);
    const CMeshPart& part = mesh->parts[0];
    EXPECT_EQ(part.channel, 1);
    // Scale and translation arrays end at the last key, with 10 + 1 and 4 + 1 entries, while the
    // rotation array has one entry for each of the 20 frames.
    ASSERT_EQ(part.scaleKeys.size(), 11u);
    // Scale grows by a constant factor, not a constant step: frame 5 is 2 to the power 0.5, about
    // 1.414 rather than 1.5.
    for (int t = 0; t <= 10; ++t)
        EXPECT_FLOAT_EQ(part.scaleKeys[size_t(t)][0], std::pow(2.0f, float(t) / 10)) << t;
    ASSERT_EQ(part.translationKeys.size(), 5u);
    EXPECT_FLOAT_EQ(part.translationKeys[1][0], 1.0f);
    EXPECT_FLOAT_EQ(part.translationKeys[4][1], 8.0f) << "y negated";
    ASSERT_EQ(part.rotationKeys.size(), 20u);
    EXPECT_FLOAT_EQ(part.rotationKeys[0][0], 1.0f);
    // A quarter turn about z in four steps, seen with y mirrored: entry 4 maps x onto the mirrored y axis.
    const MeshKeyMatrix& last = part.rotationKeys[4];
    EXPECT_NEAR(last[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(last[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(last[10], 1.0f, 1e-5f);
    const MeshKeyMatrix& half = part.rotationKeys[2];
    EXPECT_NEAR(half[0], std::cos(0.785398f), 1e-5f);
    EXPECT_EQ(part.rotationKeys[5][0], 0.0f) << "frames past the last key stay empty";
}

TEST(MeshText, GlobalsAreSkippedAndFinishingStepsRun)
{
    // With a box: recentred half a cell. Slots outside 4-7 move by 128 with it.
    const std::string boxed =
        "Static\n{\nanything\n}\n" +
        Triangle("Boxes 1\n{\nBox 0.5,-0.5,1,1,0,0,0\n}\nSlots 1\n{\nSlot CE,0,1,-1,0,2,-1,0\n}\n");
    HeldTextMesh box(Read(boxed));
    ASSERT_NE(box.mesh, nullptr);
    EXPECT_EQ(box->block.footprint, 0x8000u);
    EXPECT_EQ(box->parts[0].Component(1, kMeshX), 0.5f);
    EXPECT_EQ(box->parts[0].Component(2, kMeshY), 0.5f);
    // The slot's point (1, -1) is stored as (256, 256) and then moves by -128 on both axes with
    // the vertices.
    EXPECT_EQ(box->block.slots[45].x, 128);
    EXPECT_EQ(box->block.slots[45].y, 128);
    EXPECT_EQ(box->block.cellHeights[0], 256);
    EXPECT_EQ(box->block.rotatedFootprint[1] & 0xffff, 0x8000u);

    // Without boxes: one cell, the height from the vertices.
    HeldTextMesh flat(Read(Triangle("", "Face 0,1,2,0,1,2,0,0,0,0")));
    ASSERT_NE(flat.mesh, nullptr);
    EXPECT_EQ(flat->block.footprint, 0x8000u);
    EXPECT_EQ(flat->block.cellHeights[0], 0);
    EXPECT_EQ(flat->block.shadowExtents[0], 256) << "|max y| x 256";
}

TEST(MeshText, MalformedModelsAreRefused)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    const std::string face = "Face 0,1,2,0,1,2,0,0,0,0";
    // Several entries probe a limit from outside: light 5, channel 4, 256 frames, a box at x 4,
    // and a key at frame 4 of 4, which is refused because frames count from 0.
    const Case cases[] = {
        {"no materials", "Object Root\n{\n}\n"},
        {"no brace after materials", "Materials 0\nObject Root\n"},
        {"negative count", "Materials -1\n{\n}\n"},
        {"object without brace", std::string(kMaterials) + "Object Root\nVertexList 0\n"},
        {"unknown object line", Triangle("Colour 1\n")},
        {"unknown slot code", Triangle("Slots 1\n{\nSlot XY,1,0,0,0,0,0,0\n}\n")},
        {"slot number past its kind", Triangle("Slots 1\n{\nSlot TR,5,0,0,0,0,0,0\n}\n")},
        {"box outside the grid", Triangle("Boxes 1\n{\nBox 4,0,1,0,0,0,0\n}\n")},
        {"box north of the grid", Triangle("Boxes 1\n{\nBox 0,1,1,0,0,0,0\n}\n")},
        {"light number 5", Triangle("Lights 1\n{\nOmni 5,0,0,0,0,0,0,0\n}\n")},
        {"light number 0", Triangle("Lights 1\n{\nLight 0,0,0,0,0,0,0,0,0,0,0,0,0\n}\n")},
        {"not a light line", Triangle("Lights 1\n{\nLamp 1\n}\n")},
        {"channel 4", Triangle("Animation 4,10\n{\n}\n")},
        {"256 frames", Triangle("Animation 0,256\n{\n}\n")},
        {"key at the frame count", Triangle("Animation 0,4\n{\nTranslation 4,0,0,0\n}\n")},
        {"rotation key past the frames", Triangle("Animation 0,4\n{\nTcbRotation 9,0,0,1,1\n}\n")},
        {"more keys than frames",
         Triangle("Animation 0,2\n{\nTranslation 0,0,0,0\nTranslation 0,0,0,0\nTranslation 0,0,0,0\n}\n")},
        {"unknown key", Triangle("Animation 0,2\n{\nTcbBend 0,1\n}\n")},
        {"position index past the list", Triangle("", "Face 0,1,3,0,1,2,0,0,0,0")},
        {"negative position index", Triangle("", "Face -1,1,2,0,1,2,0,0,0,0")},
        {"texture index past the list", Triangle("", "Face 0,1,2,0,1,3,0,0,0,0")},
        {"normal index past the list", Triangle("", "Face 0,1,2,0,1,2,0,0,8,0")},
        {"file ends inside globals", "Globals\n{\nnever closed\n"},
        {"file ends inside a list",
         std::string(kMaterials) + "Object Root\n{\nVertexList 100000000\n{\nVertex 0,0,0\n"},
        {"file ends inside an object", std::string(kMaterials) + "Object Root\n{\nPosition 0,0,0\n"},
        {"file ends inside an animation", Triangle("Animation 0,4\n{\nTranslation 0,0,0,0\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), nullptr) << c.what;

    // A material index is treated differently from the position, texture and normal indices above:
    // 7 of 2 materials drops the face and keeps the model.
    HeldTextMesh kept(Read(Triangle("", "Face 0,1,2,0,1,2,0,0,0,7")));
    ASSERT_NE(kept.mesh, nullptr) << "a face of a material the model lacks is only not drawn";
    EXPECT_EQ(kept->parts[0].faces.GetSize(), 0);
}

TEST(MeshText, NestingAndPartSizeAreBounded)
{
    // Writes levels + 1 objects, the outermost at depth 0, each inside the one before.
    auto nested = [](int levels) {
        std::string text = "Materials 0\n{\n}\n";
        for (int i = 0; i <= levels; ++i)
            text += "Object O\n{\n";
        for (int i = 0; i <= levels; ++i)
            text += "}\n";
        return text;
    };
    HeldTextMesh deep(Read(nested(kMeshMaxNesting)));
    ASSERT_NE(deep.mesh, nullptr);
    EXPECT_EQ(deep->parts.size(), size_t(kMeshMaxNesting) + 1);
    EXPECT_EQ(deep->pendingPops, uint32_t(kMeshMaxNesting) + 1);
    EXPECT_EQ(Read(nested(kMeshMaxNesting + 1)), nullptr);

    // A part that would expand past the transformed-vertex buffer is refused.
    auto strip = [](int faces) {
        // Face f joins vertices f, f + 1 and f + 2, and all share one normal, so a strip makes
        // exactly faces + 2 vertices. With limit - 2 faces that is the limit itself; one face more
        // is one vertex too many.
        std::string text =
            "Materials 1\n{\nTexture a.tex\n}\nObject Big\n{\nVertexList " + std::to_string(faces + 2) + "\n{\n";
        for (int v = 0; v < faces + 2; ++v)
            text += "Vertex " + std::to_string(v) + ",0,0\n";
        text += "}\nNormalList 1\n{\nNormal 0,0,1\n}\nFaceList " + std::to_string(faces) + "\n{\n";
        for (int f = 0; f < faces; ++f)
            text +=
                "Face " + std::to_string(f) + "," + std::to_string(f + 1) + "," + std::to_string(f + 2) + ",0,0,0,0\n";
        return text + "}\n}\n";
    };
    HeldTextMesh fits(Read(strip(kMeshPartVertexLimit - 2)));
    ASSERT_NE(fits.mesh, nullptr);
    EXPECT_EQ(fits->parts[0].vertexCount, uint32_t(kMeshPartVertexLimit));
    EXPECT_EQ(Read(strip(kMeshPartVertexLimit - 1)), nullptr);
}
