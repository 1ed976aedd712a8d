// Effect descriptions: the keyword table and its order, the file frame around the object, children, and the
// cached binary form that the mesh loader reads back.
#include "fixtures/mounted_file.h"
#include "foundation/byte_reader.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh.h"
#include "scene/mesh/mesh_text.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace effect_text_test {

// Owns the effect that ReadFile creates and releases it at the end of the scope, also when an
// ASSERT leaves the test early. Copying is deleted because two copies would release the same
// reference twice.
struct Reading
{
    CEffectObject* effect = nullptr;
    // Starts at -1, which is neither the 0 of a failed read nor the 1 of a successful one, so a
    // read that never ran cannot pass for either.
    int32_t result = -1;
    Reading() = default;
    Reading(const Reading&) = delete;
    ~Reading()
    {
        if (effect)
            effect->Release();
    }
    CEffectObject* operator->() const { return effect; }
};

// Runs a description through the reader from memory. The first line is consumed here, before
// ReadEffectFile, yet that method still judges it: a text starting with "Dynamics" gives 0.
// Callers must therefore read exactly one line first.
void ReadFile(const std::string& text, Reading& out)
{
    std::vector<char> bytes(text.begin(), text.end());
    // The terminating zero lies behind the text but is not counted in the size, so the stream ends
    // at the last real character.
    bytes.push_back(0);
    void* block = bytes.data();
    int32_t size = int32_t(text.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    ReadMeshLine(stream);
    out.effect = new CEffectObject("Requested");
    out.result = out.effect->ReadEffectFile(stream);
}

// A description whose root object holds these lines.
std::string Described(const std::string& lines)
{
    // The lines are placed directly before the closing brace, so they must end with a line break;
    // otherwise the brace would become part of the last line and the object would never close.
    return "Dynamic\r\n{\r\n  Author tests\r\n}\r\nObject Root\r\n{\r\n" + lines + "}\r\n";
}

void ExpectRect(const EffectRect& r, float left, float top, float right, float bottom, const char* what)
{
    EXPECT_FLOAT_EQ(r.left, left) << what;
    EXPECT_FLOAT_EQ(r.top, top) << what;
    EXPECT_FLOAT_EQ(r.right, right) << what;
    EXPECT_FLOAT_EQ(r.bottom, bottom) << what;
}

// One row of the keyword table. Rows that expect result 0 leave check null, because a failed read
// promises nothing about the fields.
struct KeywordCase
{
    const char* name;
    const char* lines;
    int32_t result;
    std::function<void(const CEffectObject&)> check;
};

const KeywordCase kKeywordCases[] = {
    {"Width2 sets only the end rectangle", "  Width2 4\r\n", 1,
     [](const CEffectObject& e) {
         // Width2 is halved around the centre: 4 gives left -2, top 2, right 2, bottom -2. Top is
         // the larger value, so y points up in these rectangles.
         ExpectRect(e.endRect, -2, 2, 2, -2, "end");
         ExpectRect(e.startRect, -0.25f, 0.25f, 0.25f, -0.25f, "start keeps its default");
         EXPECT_FLOAT_EQ(e.depthOffset, 0.25f);
     }},
    {"Width after Width2 sets both and the offsets", "  Width2 4\r\n  Width 2\r\n", 1,
     [](const CEffectObject& e) {
         // The later line wins: Width 2 replaces the end rectangle that Width2 had set to 2 on
         // each side, so the order of the lines in a description matters.
         ExpectRect(e.startRect, -1, 1, 1, -1, "start");
         ExpectRect(e.endRect, -1, 1, 1, -1, "end");
         EXPECT_FLOAT_EQ(e.depthOffset, 1);
         EXPECT_FLOAT_EQ(e.halfWidth, 1);
     }},
    {"Size2 after Size changes only the end", "  Size -1,2,3,-4,0.5\r\n  Size2 -5,6,7,-8\r\n", 1,
     [](const CEffectObject& e) {
         // Size takes left, top, right, bottom and then the depth offset. The half width comes
         // from the start rectangle, (3 - -1) / 2 = 2, and Size2 leaves it and the offset alone.
         ExpectRect(e.startRect, -1, 2, 3, -4, "start");
         ExpectRect(e.endRect, -5, 6, 7, -8, "end");
         EXPECT_FLOAT_EQ(e.depthOffset, 0.5f);
         EXPECT_FLOAT_EQ(e.halfWidth, 2);
     }},
    {"any one character separates: Size=", "  Size=-1,1,1,-1,0.75\r\n", 1,
     [](const CEffectObject& e) {
         ExpectRect(e.startRect, -1, 1, 1, -1, "start");
         EXPECT_FLOAT_EQ(e.depthOffset, 0.75f);
     }},
    {"Size with four numbers fails", "  Size -1,1,1,-1\r\n", 0, nullptr},
    {"Alpha with three numbers sets the flag", "  Alpha 0.5,0.25,1\r\n", 1,
     [](const CEffectObject& e) {
         EXPECT_FLOAT_EQ(e.alphaStart, 0.5f);
         EXPECT_FLOAT_EQ(e.alphaEnd, 0.25f);
         EXPECT_EQ(e.alphaFollowsLife, 1);
     }},
    {"Alpha with two numbers keeps the flag", "  Alpha 0.5,0.25,1\r\n  Alpha 0.1,0.2\r\n", 1,
     [](const CEffectObject& e) {
         // The third number is optional, and leaving it out does not reset the flag: the 1 from
         // the earlier Alpha line survives the second one.
         EXPECT_FLOAT_EQ(e.alphaStart, 0.1f);
         EXPECT_FLOAT_EQ(e.alphaEnd, 0.2f);
         EXPECT_EQ(e.alphaFollowsLife, 1);
     }},
    {"Alpha with one number fails", "  Alpha 0.5\r\n", 0, nullptr},
    {"an unknown LightType is ignored", "  LightType Trapezium\r\n  LightType Sideways\r\n", 1,
     [](const CEffectObject& e) { EXPECT_EQ(e.lightType, kEffectLightTrapezium); }},
    {"LightType names ignore case", "  LightType random\r\n", 1,
     [](const CEffectObject& e) { EXPECT_EQ(e.lightType, kEffectLightRandom); }},
    {"Position negates y into both", "  Position 1,2,3\r\n", 1,
     [](const CEffectObject& e) {
         // A single Position fills start and end alike, so an effect without Position2 stays in
         // place; only y changes sign, 2 becoming -2.
         EXPECT_FLOAT_EQ(e.startPosition[1], -2);
         EXPECT_FLOAT_EQ(e.endPosition[0], 1);
         EXPECT_FLOAT_EQ(e.endPosition[1], -2);
         EXPECT_FLOAT_EQ(e.endPosition[2], 3);
     }},
    {"Position2 after Position changes only the end", "  Position 1,2,3\r\n  Position2 4,5,6\r\n", 1,
     [](const CEffectObject& e) {
         EXPECT_FLOAT_EQ(e.startPosition[1], -2);
         EXPECT_FLOAT_EQ(e.endPosition[0], 4);
         EXPECT_FLOAT_EQ(e.endPosition[1], -5);
         EXPECT_FLOAT_EQ(e.endPosition[2], 6);
     }},
    {"Frames sets the grid and its steps", "  Frames 4,11,2,4,2\r\n", 1,
     [](const CEffectObject& e) {
         // The numbers are first frame, last frame, period, columns and rows. The last frame is
         // included, so 4 to 11 makes 11 - 4 + 1 = 8 frames, and the steps are 1 / 4 and 1 / 2 of
         // the texture.
         EXPECT_EQ(e.firstFrame, 4);
         EXPECT_EQ(e.frameCount, 8);
         EXPECT_EQ(e.framePeriod, 2);
         EXPECT_EQ(e.frameColumns, 4);
         EXPECT_EQ(e.frameRows, 2);
         EXPECT_FLOAT_EQ(e.columnStep, 0.25f);
         EXPECT_FLOAT_EQ(e.rowStep, 0.5f);
     }},
    {"Frames with three numbers fails", "  Frames 0,3,1\r\n", 0, nullptr},
    {"a grid of no columns is kept without dividing", "  Frames 0,3,0,0,0\r\n", 1,
     [](const CEffectObject& e) {
         // Zero columns are accepted as written, and the step becomes 0 instead of the result of a
         // division by zero.
         EXPECT_EQ(e.frameColumns, 0);
         EXPECT_FLOAT_EQ(e.columnStep, 0);
     }},
    {"Light multiplies by the intensity", "  Light 1,0.5,0.25,2\r\n", 1,
     [](const CEffectObject& e) {
         // The fourth number scales the first three before they are stored: 1, 0.5 and 0.25 times
         // 2 give 2, 1 and 0.5. The intensity itself cannot be read back from the colour.
         EXPECT_FLOAT_EQ(e.lightColour[0], 2);
         EXPECT_FLOAT_EQ(e.lightColour[1], 1);
         EXPECT_FLOAT_EQ(e.lightColour[2], 0.5f);
     }},
    {"Color sets the colour and the shade", "  Color 0.1,0.2,0.3,2\r\n", 1,
     [](const CEffectObject& e) {
         // Unlike Light, Color stores its fourth number separately and leaves the channels
         // unscaled, so blue stays 0.3 with a shade of 2.
         EXPECT_FLOAT_EQ(e.colour[2], 0.3f);
         EXPECT_FLOAT_EQ(e.shade, 2);
     }},
    {"Colour with an extra letter matches nothing", "  Colour 1,1,1,1\r\n", 0, nullptr},
    {"Type names ignore case", "  Type electricalcannon\r\n", 1,
     [](const CEffectObject& e) { EXPECT_EQ(e.kind, kEffectElectricalCannon); }},
    {"a longer word after Type fails", "  Types Explosion\r\n", 0, nullptr},
    {"an unknown kind fails", "  Type Fountain\r\n", 0, nullptr},
    {"Scale needs two numbers", "  Scale 0.5\r\n", 0, nullptr},
    {"Scale and Mesh and Additive", "  Scale 0.5,2\r\n  Mesh NEXSPHERE\r\n  Additive 1\r\n", 1,
     [](const CEffectObject& e) {
         EXPECT_FLOAT_EQ(e.scaleStart, 0.5f);
         EXPECT_FLOAT_EQ(e.scaleEnd, 2);
         EXPECT_EQ(e.meshName, "NEXSPHERE");
         EXPECT_EQ(e.additive, 1);
     }},
    {"an empty line fails", "  Type Laser\r\n\r\n", 0, nullptr},
    {"a bare keyword has an empty value", "  Mesh\r\n", 1,
     [](const CEffectObject& e) { EXPECT_EQ(e.meshName, ""); }},
};

TEST(EffectText, KeywordLinesFollowTheTableInItsOrder)
{
    // Every row gets its own effect, so no keyword value carries over from one row to the next,
    // and the EXPECT checks let the remaining rows run after a mismatch.
    for (const KeywordCase& c : kKeywordCases) {
        SCOPED_TRACE(c.name);
        Reading r;
        ReadFile(Described(c.lines), r);
        EXPECT_EQ(r.result, c.result);
        if (c.check)
            c.check(*r.effect);
    }
}

TEST(EffectText, AnObjectStartsFromTheDefaults)
{
    Reading r;
    ReadFile(Described("  Type Laser\r\n"), r);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r->kind, kEffectLaser);
    // ReadFile constructs the effect as "Requested"; the name on the Object line replaces it.
    EXPECT_EQ(r->Name(), "Root") << "the root object's name";
    ExpectRect(r->startRect, -0.25f, 0.25f, 0.25f, -0.25f, "start");
    EXPECT_FLOAT_EQ(r->halfWidth, 0.25f);
    EXPECT_FLOAT_EQ(r->colour[0], 1);
    EXPECT_FLOAT_EQ(r->shade, 1);
    EXPECT_FLOAT_EQ(r->alphaStart, 1);
    EXPECT_FLOAT_EQ(r->alphaEnd, 1);
    EXPECT_EQ(r->block.zero, 1);
}

TEST(EffectText, TheFileFrameDecidesWhetherTheDescriptionIsAcceptable)
{
    // The frame is the first line, a braced block and then an optional Object. Other text after
    // the block is accepted, but a Materials line there is refused. Leading spaces, letter case
    // and either line ending make no difference.
    struct Case
    {
        const char* name;
        const char* text;
        int32_t result;
    } cases[] = {
        {"no object: an effect of kind 0", "Dynamic\n{\n}\nSomething else\n", 1},
        {"nothing after the block", "  dynamic\r\n{\r\n}\r\n", 1},
        {"Materials after the block", "Dynamic\n{\n}\nMaterials 1\n", 0},
        {"not Dynamic", "Dynamics\n{\n}\n", 0},
        {"no opening brace", "Dynamic\nObject A\n{\n}\n", 0},
        {"the file ends inside the header block", "Dynamic\n{\n  Author\n", 0},
        {"the file ends inside the object", "Dynamic\n{\n}\nObject A\n{\n  Type Laser\n", 0},
        {"no brace after Object", "Dynamic\n{\n}\nObject A\n  Type Laser\n}\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading r;
        ReadFile(c.text, r);
        EXPECT_EQ(r.result, c.result);
        // No accepted row contains a Type line, so the kind must still be 0. For refused rows only
        // the result is checked.
        if (r.result == 1) {
            EXPECT_EQ(r->kind, 0);
        }
    }
}

TEST(EffectText, ChildrenAreReadInOrderAndAFailingChildLeavesItsRestToTheParent)
{
    Reading r;
    ReadFile(Described("  Type Shockwave\r\n"
                       "  Object First\r\n  {\r\n    Type Explosion\r\n    Position 1,2,3\r\n  }\r\n"
                       "  Object Second\r\n  {\r\n    Type Fountain\r\n    Width 3\r\n  }\r\n"
                       "  Additive 1\r\n"),
             r);
    // The second child stops at its "Type" line; its "Width" line is read by the parent, and its closing brace
    // closes the parent.
    ASSERT_EQ(r.result, 1);
    // The child that failed stays in the list, holding what it had read up to its bad line, and
    // the parent still succeeds.
    ASSERT_EQ(r->children.size(), 2u);
    EXPECT_EQ(r->children[0]->Name(), "First");
    EXPECT_EQ(r->children[0]->kind, kEffectExplosion);
    EXPECT_FLOAT_EQ(r->children[0]->startPosition[1], -2);
    EXPECT_EQ(r->children[1]->Name(), "Second");
    EXPECT_EQ(r->children[1]->kind, 0);
    // The 3 from the second child's Width line ends up here, halved to 1.5, because the parent was
    // the one reading by then.
    EXPECT_FLOAT_EQ(r->halfWidth, 1.5f);
    EXPECT_EQ(r->additive, 0) << "read after the parent was closed";
}

TEST(EffectText, NestingEndsAtItsLimit)
{
    std::string lines;
    // Twelve levels are opened, but Described adds just one closing brace, so the text runs out
    // with objects still open and the read fails.
    for (int i = 0; i < 12; ++i)
        lines += "Object Level" + std::to_string(i) + "\n{\n";
    Reading r;
    ReadFile(Described(lines), r);
    EXPECT_EQ(r.result, 0);
    int depth = 0;
    // Follows the first child downwards and counts the levels below the root. Even a failed read
    // leaves the tree built so far, and it must not go deeper than the limit.
    for (CEffectObject* e = r.effect; !e->children.empty(); e = e->children[0])
        ++depth;
    EXPECT_EQ(depth, CEffectObject::kMaxNesting);

    // A description that closes every level is read, and what it holds is what the cached form can hold.
    std::string closed;
    for (int i = 0; i < 10; ++i)
        closed += "Object Level" + std::to_string(i) + "\n{\n";
    for (int i = 0; i < 10; ++i)
        closed += "}\n";
    Reading whole;
    ReadFile(Described(closed), whole);
    EXPECT_EQ(whole.result, 1);
    // Load refuses trees deeper than kMaxNesting, so a text reader that built deeper ones would
    // produce caches that could not be read back. Saving and loading the accepted tree ties the
    // two limits together.
    CByteWriter out;
    whole->Save(out);
    auto* back = new CEffectObject("Back");
    CByteReader in(out.bytes().data(), out.bytes().size());
    EXPECT_TRUE(back->Load(in));
    back->Release();
}

// Every field set to something other than its default, two children and a texture.
const char* const kFullDescription =
    "Dynamic\n{\n}\nObject Full\n{\n  Type FlatExplosion\n  LightType Pyramid\n  Frames 2,9,3,4,2\n"
    "  Size -1,2,3,-4,0.5\n  Size2 -5,6,7,-8\n  Additive 1\n  Light 0.5,0.25,1,2\n  Color 0.1,0.2,0.3,1.5\n"
    "  Alpha 0.9,0.1,1\n  Scale 0.5,2\n  Position 1,2,3\n  Position2 4,5,6\n  Mesh Ball\n  Texture Fx\\Ring.tex\n"
    "  Object Inner\n  {\n    Type Smoke\n    Width 3\n  }\n  Object Second\n  {\n    Type Laser\n  }\n}\n";

TEST(EffectCache, SaveThenLoadReproducesFieldsAndBytes)
{
    Reading r;
    ReadFile(kFullDescription, r);
    ASSERT_EQ(r.result, 1);
    // Set by hand to a recognisable pattern, so that the round trip also proves this field is
    // carried through unchanged.
    r->reserved = 0xA5A5A5A5u;
    CByteWriter out;
    r->Save(out);
    EXPECT_EQ(out.bytes()[0], 'M');

    auto* back = new CEffectObject("Back");
    CByteReader in(out.bytes().data(), out.bytes().size());
    ASSERT_TRUE(back->Load(in));
    // Load must consume exactly what Save wrote. Children follow one another in the same data, so
    // a byte left over or taken too many would shift everything after it.
    EXPECT_EQ(in.remaining(), 0u);
    const CEffectObject& a = *r.effect;
    const CEffectObject& b = *back;
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.lightType, a.lightType);
    EXPECT_EQ(b.firstFrame, 2);
    // Derived values come back as well: frames 2 to 9 make 8, the half width is (3 - -1) / 2 = 2,
    // and blue light is 1 * 2 = 2.
    EXPECT_EQ(b.frameCount, 8);
    EXPECT_EQ(b.framePeriod, 3);
    EXPECT_EQ(b.frameColumns, 4);
    EXPECT_EQ(b.frameRows, 2);
    EXPECT_FLOAT_EQ(b.columnStep, 0.25f);
    ExpectRect(b.startRect, -1, 2, 3, -4, "start");
    ExpectRect(b.endRect, -5, 6, 7, -8, "end");
    EXPECT_FLOAT_EQ(b.depthOffset, 0.5f);
    EXPECT_FLOAT_EQ(b.halfWidth, 2);
    EXPECT_EQ(b.reserved, 0xA5A5A5A5u);
    EXPECT_EQ(b.additive, 1);
    EXPECT_FLOAT_EQ(b.lightColour[2], 2);
    EXPECT_FLOAT_EQ(b.colour[1], 0.2f);
    EXPECT_FLOAT_EQ(b.shade, 1.5f);
    EXPECT_EQ(b.alphaFollowsLife, 1);
    EXPECT_FLOAT_EQ(b.alphaStart, 0.9f);
    EXPECT_FLOAT_EQ(b.alphaEnd, 0.1f);
    EXPECT_FLOAT_EQ(b.scaleStart, 0.5f);
    EXPECT_FLOAT_EQ(b.scaleEnd, 2);
    EXPECT_FLOAT_EQ(b.startPosition[1], -2);
    EXPECT_FLOAT_EQ(b.endPosition[2], 6);
    EXPECT_EQ(b.meshName, "Ball");
    // The description says Fx\Ring.tex; the stored name has the Textures folder in front.
    EXPECT_EQ(b.textureName, "Textures\\Fx\\Ring.tex") << "the name the texture was asked for";
    ASSERT_NE(b.texture, nullptr);
    ASSERT_EQ(b.children.size(), 2u);
    EXPECT_EQ(b.children[0]->kind, kEffectSmoke);
    EXPECT_FLOAT_EQ(b.children[0]->halfWidth, 1.5f);
    EXPECT_EQ(b.children[1]->kind, kEffectLaser);

    // Saving the loaded copy and comparing all bytes also catches differences in fields that have
    // no check of their own above.
    CByteWriter again;
    back->Save(again);
    EXPECT_EQ(again.bytes(), out.bytes());
    back->Release();
}

TEST(EffectCache, DamagedCachesAreRefused)
{
    Reading r;
    ReadFile(kFullDescription, r);
    ASSERT_EQ(r.result, 1);
    CByteWriter out;
    r->Save(out);
    const std::vector<uint8_t>& whole = out.bytes();
    // Offset of the mesh name's length: the mesh block followed by 156 bytes of fixed fields. It
    // repeats the layout that Save writes, so a field added or removed there must be reflected in
    // this sum, or the patches below hit the wrong bytes.
    const size_t afterFields = kMeshBlockSize + 7 * 4 + 2 * 4 + 8 * 4 + 2 * 4 + 4 + 4 + 7 * 4 + 4 + 4 * 4 + 6 * 4;

    // Every cut short of the end stops the reader with false.
    for (size_t cut : {size_t(0), size_t(100), kMeshBlockSize, afterFields - 1, afterFields + 2, whole.size() - 1}) {
        auto* e = new CEffectObject("Cut");
        CByteReader in(whole.data(), cut);
        EXPECT_FALSE(e->Load(in)) << cut;
        e->Release();
    }

    // Returns a copy of the cache with the four bytes at the given offset replaced, lowest byte
    // first. The total size stays the same, so a refusal is due to the value and not to missing
    // data.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(at));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
        bytes.insert(bytes.end(), whole.begin() + std::ptrdiff_t(at) + 4, whole.end());
        return bytes;
    };
    struct Case
    {
        const char* name;
        // 257 is one above the longest accepted name. 0xFFFFFFF0 is so large that adding an offset
        // of 16 or more in 32 bits would wrap to a small number, so a bounds check done that way
        // would let it through.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a mesh name longer than 256", patched(afterFields, 257)},
        {"a mesh name past the end", patched(afterFields, 0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        auto* e = new CEffectObject("Bad");
        CByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(e->Load(in)) << c.name;
        // A refused length must leave the name empty, not partly filled.
        EXPECT_EQ(e->meshName, "") << c.name;
        e->Release();
    }

    // A child count that the rest of the data cannot hold allocates nothing.
    auto* lone = new CEffectObject("Lone");
    CByteWriter single;
    lone->Save(single);
    std::vector<uint8_t> bytes = single.bytes();
    // An effect without children ends with its child count, so overwriting the last four bytes
    // claims 0xFFFFFFFF children with no data behind them.
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + size_t(i)] = 0xFF;
    CByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(lone->Load(in));
    // The count has to be refused before any child is added; otherwise the list would already hold
    // entries when the data runs out.
    EXPECT_TRUE(lone->children.empty());
    lone->Release();
}

TEST(EffectCache, ChildrenNestedDeeperThanEightAreRefused)
{
    // Builds a single chain of the given depth below the root and returns its saved bytes by
    // value, so they outlive the writer. Save writes any depth; the limit is enforced by Load.
    // Releasing the root is enough, since each parent holds its child.
    auto build = [](int depth) {
        auto* root = new CEffectObject("R");
        CEffectObject* at = root;
        for (int i = 0; i < depth; ++i) {
            auto* child = new CEffectObject("C");
            at->children.push_back(child);
            at = child;
        }
        CByteWriter out;
        root->Save(out);
        root->Release();
        return out.bytes();
    };
    // Tests both sides of the limit: a chain of exactly kMaxNesting children loads, and one more
    // level makes the whole load fail.
    for (int depth : {CEffectObject::kMaxNesting, CEffectObject::kMaxNesting + 1}) {
        const std::vector<uint8_t> bytes = build(depth);
        auto* e = new CEffectObject("Back");
        CByteReader in(bytes.data(), bytes.size());
        EXPECT_EQ(e->Load(in), depth <= CEffectObject::kMaxNesting) << depth;
        e->Release();
    }
}

TEST(EffectCache, TheMeshLoaderMakesEffectsFromTextAndTaggedCaches)
{
    MountTestFile("Meshes\\EffectByText.aod",
                  std::vector<uint8_t>(kFullDescription, kFullDescription + std::strlen(kFullDescription)));
    CMesh* text = CMesh::Get("EffectByText");
    auto* effect = dynamic_cast<CEffectObject*>(text);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->kind, kEffectFlatExplosion);
    // The second Get returns the same object and takes another reference. The Release below gives
    // that one back, while the first is kept until the end because effect points to the same
    // object and is still saved from.
    EXPECT_EQ(CMesh::Get("EffectByText"), text) << "cached under the requested name";
    text->Release();

    CByteWriter out;
    effect->Save(out);
    DataFileHeader header;
    // The tag in the header tells the loader that the data after it is an effect and not an
    // ordinary mesh. The flags are computed from the tag, so it has to be set first.
    header.tag = 1;
    header.flags = MakeHeaderFlags(false, false, "", header.tag, false);
    std::vector<uint8_t> file = EncodeDataFileHeader(header);
    file.insert(file.end(), out.bytes().begin(), out.bytes().end());
    MountTestFile("Meshes\\EffectByCache.msh", file);
    CMesh* cached = CMesh::Get("EffectByCache");
    // The cast succeeds only if the loader created an effect object; a plain mesh would give null
    // here.
    auto* back = dynamic_cast<CEffectObject*>(cached);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->children.size(), 2u);
    EXPECT_EQ(back->meshName, "Ball");
    cached->Release();
    text->Release();
    // Comes after both meshes are released, so that the cache does not carry these test names into
    // later tests.
    CMesh::ClearMeshCache();

    // The text ends inside the header block, the same failure as in the file frame test, and here
    // it must reach the caller as a null mesh.
    MountTestFile("Meshes\\BrokenEffect.aod", std::vector<uint8_t>{'D', 'y', 'n', 'a', 'm', 'i', 'c', '\n', '{', '\n'});
    EXPECT_EQ(CMesh::Get("BrokenEffect"), nullptr) << "a description that fails is no mesh";
}

} // namespace effect_text_test
