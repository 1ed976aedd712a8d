// The races' models and the textures the sample models wear: a race's vehicle or building stands and trails
// exactly as the cube or the one-cell building it replaces (only its look differs), every vehicle carries its
// mounts on its own body and trails from its rear, no model a game shows falls back to the default texture, and
// the side-coloured textures hold an image for each of the sixteen colours that differ only where the owner's
// colour goes.
#include "fixtures/child_process.h"
#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"
#include "platform/file.h"
#include "scene/mesh/mesh_file.h"
#include "scene/texture/texture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_race_models_test {

class DatakitRaceModels : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder_ = testing::TempDir() + "vantrel_datakit_race_models_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(
            datakit.Start({VANTREL_DATAKIT, "--only", "meshes,race models,fliers,marker model,model textures", folder_},
                          {}, folder_ + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static bool ReadModel(const std::string& model, MeshFileData& data)
    {
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(folder_ + "/Meshes/" + model + ".msh", bytes))
            return false;
        CByteReader in(bytes.data(), bytes.size());
        return ReadMeshFile(in, 1.0f, data);
    }
    static bool ReadBlock(const std::string& model, MeshBlock& block)
    {
        MeshFileData data;
        if (!ReadModel(model, data))
            return false;
        block = data.block;
        return true;
    }

    // The heights of the model's up-facing faces over a point of the ground plan (all the sample vehicles' solids
    // lie on the model's own level).
    static std::vector<float> TopsOver(const MeshFileData& data, float x, float y)
    {
        std::vector<float> tops;
        for (const CMeshPart& part : data.parts)
            for (const MeshFace& face : part.faces) {
                if (!(face.flags & kFaceUp))
                    continue;
                float p[3][3];
                const uint16_t corners[3] = {face.first, face.second, face.third};
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < 3; ++c)
                        p[k][c] = part.Component(corners[k], c);
                const float d = (p[1][1] - p[2][1]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][1] - p[2][1]);
                if (std::fabs(d) < 1e-9f)
                    continue;
                const float a = ((p[1][1] - p[2][1]) * (x - p[2][0]) + (p[2][0] - p[1][0]) * (y - p[2][1])) / d;
                const float b = ((p[2][1] - p[0][1]) * (x - p[2][0]) + (p[0][0] - p[2][0]) * (y - p[2][1])) / d;
                const float e = 1e-4f;
                if (a >= -e && b >= -e && a + b <= 1 + e)
                    tops.push_back(a * p[0][2] + b * p[1][2] + (1 - a - b) * p[2][2]);
            }
        return tops;
    }

    // The texture's images and counts (frames, colours, damage variants).
    static bool ReadTexture(const std::string& name, TextureImageArray& images, int32_t counts[3])
    {
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(folder_ + "/Textures/" + name, bytes))
            return false;
        void* block = bytes.data();
        int32_t size = int32_t(bytes.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        return ReadTextureStream(images, stream, counts) != 0;
    }

    static std::string folder_;
};

std::string DatakitRaceModels::folder_;

TEST_F(DatakitRaceModels, EachStandsMountsAndTrailsAsTheShapeItReplaces)
{
    MeshBlock box, base;
    ASSERT_TRUE(ReadBlock("Box", box));
    ASSERT_TRUE(ReadBlock("Base", base));
    int checked = 0;
    for (const char* race : {"AUR", "KOR", "SEL"}) {
        for (const char* model :
             {"Dozer", "Harvester", "Tank", "Gunship", "HQ", "Factory", "Plant", "Refinery", "Lab", "Tower", "Hall"}) {
            const std::string name = std::string(race) + model;
            const bool vehicle = std::string(model) == "Dozer" || std::string(model) == "Harvester" ||
                                 std::string(model) == "Tank" || std::string(model) == "Gunship";
            // A defence tower carries its guns on mounts of its own body, as a vehicle does.
            const bool ownMounts = vehicle || std::string(model) == "Tower";
            const MeshBlock& shape = vehicle ? box : base;
            MeshBlock block;
            ASSERT_TRUE(ReadBlock(name, block)) << name;
            EXPECT_EQ(block.footprint, shape.footprint) << name;
            EXPECT_EQ(block.rotatedFootprint, shape.rotatedFootprint) << name;
            EXPECT_EQ(block.rotatedCellMasks, shape.rotatedCellMasks) << name;
            EXPECT_EQ(block.cellHeights, shape.cellHeights) << name;
            EXPECT_EQ(block.cellFlags, shape.cellFlags) << name;
            if (!ownMounts) {
                EXPECT_EQ(block.mountPoints, shape.mountPoints) << name;
            }
            EXPECT_EQ(block.shadowExtents, shape.shadowExtents) << name << ": it stands on the ground's corners";
            // A vehicle's or a tower's mounts (slots 0-3) are its own.
            for (size_t i = ownMounts ? 4 : 0; i < block.slots.size(); ++i) {
                const MeshSlot &a = block.slots[i], &b = shape.slots[i];
                EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.direction == b.direction && a.extra == b.extra)
                    << name << " slot " << i;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 33);
}

// The corners and faces of a model's text form, in the game's frame (the text stores y negated).
struct ModelShape
{
    std::vector<std::array<float, 3>> corners;
    std::vector<std::array<int, 3>> faces;
};

ModelShape ReadShape(const std::string& path)
{
    ModelShape shape;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos)
            continue;
        float x = 0, y = 0, z = 0;
        int a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str() + at, "Vertex %f,%f,%f", &x, &y, &z) == 3)
            shape.corners.push_back({x, -y, z});
        else if (std::sscanf(line.c_str() + at, "Face %d,%d,%d", &a, &b, &c) == 3)
            shape.faces.push_back({a, b, c});
    }
    return shape;
}

// Seen from the game's camera, high above, a building reads as one only when it stands tall and its roofline is
// not flat: every finished building reaches most of a cell high, the faces of every solid face out (the game's up
// test: the negated cross product of the edges from the first corner), and sloping roofs (pitched, sawtooth,
// domes, hips) cover at least a fifth of its cell. The building site stands tall too.
TEST_F(DatakitRaceModels, EachBuildingStandsTallWithAPitchedRoofAndItsFacesOut)
{
    std::vector<std::string> names = {"Site"};
    for (const char* race : {"AUR", "KOR", "SEL"})
        for (const char* kind : {"HQ", "Factory", "Plant", "Refinery", "Lab", "Tower", "Hall"})
            names.push_back(std::string(race) + kind);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ModelShape shape = ReadShape(folder_ + "/Meshes/" + name + ".aod");
        if (shape.faces.empty()) {
            ADD_FAILURE() << "no model";
            continue;
        }
        float low = 1e9f, high = -1e9f;
        for (const auto& p : shape.corners) {
            low = std::min(low, p[2]);
            high = std::max(high, p[2]);
        }
        EXPECT_GE(high - low, 0.9f) << "it stands too low to show its walls";
        // Solids are the groups of corners that faces join.
        std::vector<int> group(shape.corners.size());
        std::iota(group.begin(), group.end(), 0);
        const std::function<int(int)> root = [&](int i) { return group[size_t(i)] == i ? i : root(group[size_t(i)]); };
        for (const auto& f : shape.faces)
            for (int k : {1, 2})
                group[size_t(root(f[size_t(k)]))] = root(f[0]);
        std::map<int, std::array<float, 4>> centres;
        for (size_t i = 0; i < shape.corners.size(); ++i) {
            std::array<float, 4>& c = centres[root(int(i))];
            for (size_t k = 0; k < 3; ++k)
                c[k] += shape.corners[i][k];
            c[3] += 1;
        }
        float pitched = 0;
        int inward = 0;
        for (const auto& f : shape.faces) {
            ASSERT_TRUE(f[0] >= 0 && f[1] >= 0 && f[2] >= 0 &&
                        size_t(std::max({f[0], f[1], f[2]})) < shape.corners.size());
            const auto &a = shape.corners[size_t(f[0])], &b = shape.corners[size_t(f[1])],
                       &c = shape.corners[size_t(f[2])];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                        e2[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
            const float n[3] = {-(e1[1] * e2[2] - e1[2] * e2[1]), -(e1[2] * e2[0] - e1[0] * e2[2]),
                                -(e1[0] * e2[1] - e1[1] * e2[0])};
            const std::array<float, 4>& centre = centres[root(f[0])];
            float out = 0;
            for (size_t k = 0; k < 3; ++k)
                out += n[k] * ((a[k] + b[k] + c[k]) / 3 - centre[k] / centre[3]);
            inward += out <= 0;
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 0 && n[2] / length > 0.2f && n[2] / length < 0.95f)
                pitched += n[2] / 2; // the face's area seen from above
        }
        EXPECT_EQ(inward, 0) << "faces looking into their solid";
        if (name != "Site") {
            EXPECT_GE(pitched, 0.2f) << "its roof is flat";
        }
    }
}

// Every building stands on its one foundation cell (the one-cell building's footprint, checked above): its model
// covers the cell, from corner to corner, and no piece reaches past it, so that it stands in the middle of the
// ground its placement levels and flags.
TEST_F(DatakitRaceModels, EveryBuildingFillsItsFoundationCellAndStaysOnIt)
{
    for (const char* race : {"AUR", "KOR", "SEL"})
        for (const char* kind : {"HQ", "Factory", "Plant", "Refinery", "Lab", "Tower", "Hall"}) {
            const std::string name = std::string(race) + kind;
            SCOPED_TRACE(name);
            const ModelShape shape = ReadShape(folder_ + "/Meshes/" + name + ".aod");
            ASSERT_FALSE(shape.corners.empty());
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (const auto& p : shape.corners)
                for (size_t i = 0; i < 2; ++i) {
                    lo[i] = std::min(lo[i], p[i]);
                    hi[i] = std::max(hi[i], p[i]);
                }
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_NEAR(lo[i], 0.0f, 0.01f) << "axis " << i;
                EXPECT_NEAR(hi[i], 1.0f, 0.01f) << "axis " << i;
            }
        }
}

// A building stood no higher than the vehicles beside it: from the camera above, a finished factory read as one
// more vehicle among its units. Over its cell, on average, every building but the defence
// tower (a low bastion under its gun) stands higher than any vehicle does over its own.
TEST_F(DatakitRaceModels, EveryBuildingStandsAboveTheVehiclesOverItsCell)
{
    const auto meanHeight = [](const MeshFileData& data) {
        // The mesh is moved onto the cell's middle: its ground plan runs from -0.5 to 0.5.
        float sum = 0;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                const std::vector<float> tops =
                    TopsOver(data, (float(i) + 0.5f) / 8 - 0.5f, (float(j) + 0.5f) / 8 - 0.5f);
                sum += tops.empty() ? 0.0f : *std::max_element(tops.begin(), tops.end());
            }
        return sum / 64;
    };
    float vehicles = 0;
    for (const char* race : {"AUR", "KOR", "SEL"})
        for (const char* role : {"Dozer", "Harvester", "Tank"}) {
            MeshFileData data;
            ASSERT_TRUE(ReadModel(std::string(race) + role, data)) << race << role;
            vehicles = std::max(vehicles, meanHeight(data));
        }
    EXPECT_GT(vehicles, 0.3f) << "the vehicles' heights were not found";
    for (const char* race : {"AUR", "KOR", "SEL"})
        for (const char* kind : {"HQ", "Factory", "Plant", "Refinery", "Lab", "Hall"}) {
            MeshFileData data;
            ASSERT_TRUE(ReadModel(std::string(race) + kind, data)) << race << kind;
            EXPECT_GE(meanHeight(data), vehicles + 0.03f) << race << kind;
        }
}

// The reader moves a boxed model's vertices and slots onto the cell's middle alike: mounts given from anywhere else
// float beside the unit, and its trails start a cell behind it.
TEST_F(DatakitRaceModels, EveryVehicleCarriesItsMountsOnItsBodyAndTrailsFromItsRear)
{
    std::vector<std::string> names = {"Box", "Kit"};
    for (const char* race : {"AUR", "KOR", "SEL"})
        for (const char* model : {"Dozer", "Harvester", "Tank", "Gunship"})
            names.push_back(std::string(race) + model);
    for (const std::string& name : names) {
        MeshFileData data;
        ASSERT_TRUE(ReadModel(name, data)) << name;
        for (size_t i = 0; i < 4; ++i) {
            const float* mount = data.block.mountPoints.data() + 3 * i;
            const MeshSlot& slot = data.block.slots[i];
            // The game's logic takes the slot, the drawing the float point: both the same place.
            EXPECT_NEAR(slot.x, mount[0] * 256.0f, 1.0f) << name << " mount " << i;
            EXPECT_NEAR(slot.y, mount[1] * 256.0f, 1.0f) << name << " mount " << i;
            EXPECT_NEAR(slot.z, mount[2] * 256.0f, 1.0f) << name << " mount " << i;
            const std::vector<float> tops = TopsOver(data, mount[0], mount[1]);
            const bool standsOnATop =
                std::any_of(tops.begin(), tops.end(), [&](float top) { return std::fabs(top - mount[2]) < 0.02f; });
            EXPECT_TRUE(standsOnATop) << name << " mount " << i << " at (" << mount[0] << ", " << mount[1] << ", "
                                      << mount[2] << ") stands on none of the " << tops.size() << " tops under it";
        }
        // Dust, engine and wake points (38-43): at the rear of the cell, within its width.
        for (size_t i = 38; i <= 43; ++i) {
            const MeshSlot& slot = data.block.slots[i];
            EXPECT_TRUE(slot.x >= -128 && slot.x <= -100 && std::abs(slot.y) <= 128)
                << name << " slot " << i << " at (" << slot.x << ", " << slot.y << ")";
        }
    }
}

TEST_F(DatakitRaceModels, NoModelAGameShowsWearsTheDefaultTexture)
{
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/Meshes")) {
        if (entry.path().extension() != ".aod")
            continue;
        const std::string name = entry.path().stem().string();
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        std::istringstream lines(text.str());
        std::string line;
        while (std::getline(lines, line)) {
            const size_t at = line.find("Texture ");
            if (at == std::string::npos)
                continue;
            std::string texture = line.substr(at + 8);
            while (!texture.empty() && (texture.back() == '\r' || texture.back() == ' '))
                texture.pop_back();
            // The missing model and the dense test sphere are no game object's look.
            if (name != "XXDEFAULT" && name != "Dense") {
                EXPECT_NE(texture, "Default.tex") << name;
            }
            if (texture != "logo1.tex" && texture != "Default.tex") {
                EXPECT_TRUE(std::filesystem::exists(folder_ + "/Textures/" + texture)) << name << ": " << texture;
            }
        }
        ++models;
    }
    EXPECT_GT(models, 40);
}

TEST_F(DatakitRaceModels, SideColouredTexturesDifferOnlyWhereTheOwnersColourGoes)
{
    for (const char* name : {"Hull1.tex", "Deck2.tex", "Wall3.tex", "Roof1.tex", "Crate.tex"}) {
        TextureImageArray images;
        int32_t counts[3] = {};
        ASSERT_TRUE(ReadTexture(name, images, counts)) << name;
        EXPECT_EQ(counts[0], 1) << name;
        EXPECT_EQ(counts[1], 16) << name;
        ASSERT_EQ(images.size(), 16u) << name;
        const size_t pixels = images[0]->pixels.size();
        size_t differing = 0;
        for (size_t i = 0; i < pixels; ++i)
            differing += images[0]->pixels[i] != images[1]->pixels[i];
        EXPECT_GT(differing, pixels / 20) << name << ": the owner's colour shows";
        EXPECT_LT(differing, pixels / 2) << name << ": the rest is the race's own";
    }
    TextureImageArray images;
    int32_t counts[3] = {};
    ASSERT_TRUE(ReadTexture("Tread.tex", images, counts));
    EXPECT_EQ(counts[1], 1) << "a neutral texture has one image";
}

} // namespace datakit_race_models_test

#endif
