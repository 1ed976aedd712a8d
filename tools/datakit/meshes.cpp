// Sample models built from simple solids: a box, a wedge, a tank with a turret, a tree, a two-by-two depot, a
// building carrier and the hall it carries, an animated gunship with every kind of special part, a dense sphere
// of about 10,000 drawn vertices, the fallback model every missing name resolves to and the three status models drawn
// over units. Each is written in the text form and, read back through the game's own
// reader, in the binary form the game loads first.
#include "datakit.h"
#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Point = std::array<float, 3>; // x east, y south, z up: the game's frame (the text stores y negated)

struct Solid
{
    std::vector<Point> corners;
    std::vector<std::array<int, 3>> faces;
};

Solid Cuboid(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return {{{x0, y0, z0},
             {x1, y0, z0},
             {x1, y1, z0},
             {x0, y1, z0},
             {x0, y0, z1},
             {x1, y0, z1},
             {x1, y1, z1},
             {x0, y1, z1}},
            {{0, 1, 2},
             {0, 2, 3},
             {4, 5, 6},
             {4, 6, 7},
             {0, 1, 5},
             {0, 5, 4},
             {1, 2, 6},
             {1, 6, 5},
             {2, 3, 7},
             {2, 7, 6},
             {3, 0, 4},
             {3, 4, 7}}};
}

// A ramp rising toward +x.
Solid Wedge(float half, float height)
{
    return {{{-half, -half, 0},
             {half, -half, 0},
             {half, half, 0},
             {-half, half, 0},
             {half, -half, height},
             {half, half, height}},
            {{0, 1, 2}, {0, 2, 3}, {1, 2, 5}, {1, 5, 4}, {0, 1, 4}, {3, 2, 5}, {0, 4, 5}, {0, 5, 3}}};
}

Solid Pyramid(float half, float z0, float z1)
{
    return {{{-half, -half, z0}, {half, -half, z0}, {half, half, z0}, {-half, half, z0}, {0, 0, z1}},
            {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}};
}

Solid Octahedron(float r, float z)
{
    return {{{r, 0, z}, {0, r, z}, {-r, 0, z}, {0, -r, z}, {0, 0, z + r}, {0, 0, z - r}},
            {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 1, 5}, {1, 2, 5}, {2, 3, 5}, {3, 0, 5}}};
}

// Latitude rings between two poles, centred 0.5 above the ground.
Solid Sphere(float r, int slices, int stacks)
{
    Solid solid;
    solid.corners.push_back({0, 0, 0.5f + r});
    for (int i = 1; i < stacks; ++i) {
        const double lat = 3.14159265358979 * double(i) / double(stacks);
        for (int j = 0; j < slices; ++j) {
            const double lon = 2 * 3.14159265358979 * double(j) / double(slices);
            solid.corners.push_back({float(r * std::sin(lat) * std::cos(lon)), float(r * std::sin(lat) * std::sin(lon)),
                                     float(0.5 + r * std::cos(lat))});
        }
    }
    const int south = int(solid.corners.size());
    solid.corners.push_back({0, 0, 0.5f - r});
    auto ring = [&](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
    for (int j = 0; j < slices; ++j) {
        solid.faces.push_back({0, ring(1, j), ring(1, j + 1)});
        solid.faces.push_back({south, ring(stacks - 1, j + 1), ring(stacks - 1, j)});
        for (int i = 1; i < stacks - 1; ++i) {
            solid.faces.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            solid.faces.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    }
    return solid;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", double(value) == 0.0 ? 0.0 : double(value));
    return text;
}

std::string Triple(float x, float y, float z)
{
    return Number(x) + "," + Number(y) + "," + Number(z);
}

// One object of a model: solids with a material each, plus verbatim lines (position, flags, boxes, slots,
// lights, animation) and child objects.
struct ObjectText
{
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::pair<Solid, int>> solids;
    std::vector<ObjectText> children;
};

void Emit(const ObjectText& object, const std::string& indent, std::string& out, const char* eol)
{
    auto line = [&](const std::string& text, int depth = 0) {
        out += indent + std::string(size_t(depth) * 2, ' ') + text + eol;
    };
    line("Object " + object.name);
    line("{");
    for (const std::string& text : object.lines)
        line(text, 1);
    if (!object.solids.empty()) {
        // Faces are wound so that the game's up test (the negated cross product of the two edges from the
        // first corner) points out of the solid, and each distinct face normal is listed once.
        std::vector<Point> positions, normals;
        struct Face
        {
            int p[3];
            int n;
            int material;
        };
        std::vector<Face> faces;
        // Plain references, not a structured binding: the lambdas below capture the solid, and older compilers
        // refuse to capture a binding.
        for (const auto& entry : object.solids) {
            const auto& solid = entry.first;
            const auto material = entry.second;
            const int base = int(positions.size());
            Point centre{};
            for (const Point& c : solid.corners)
                for (size_t i = 0; i < 3; ++i)
                    centre[i] += c[i] / float(solid.corners.size());
            positions.insert(positions.end(), solid.corners.begin(), solid.corners.end());
            for (auto corners : solid.faces) {
                auto at = [&](int i) { return solid.corners[size_t(corners[size_t(i)])]; };
                auto normalOf = [&]() {
                    const Point a = at(0), b = at(1), c = at(2);
                    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                    const float e2[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
                    Point n = {-(e1[1] * e2[2] - e1[2] * e2[1]), -(e1[2] * e2[0] - e1[0] * e2[2]),
                               -(e1[0] * e2[1] - e1[1] * e2[0])};
                    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                    for (float& v : n)
                        v /= length;
                    return n;
                };
                Point n = normalOf();
                const Point a = at(0);
                if (n[0] * (a[0] - centre[0]) + n[1] * (a[1] - centre[1]) + n[2] * (a[2] - centre[2]) < 0) {
                    std::swap(corners[1], corners[2]);
                    n = normalOf();
                }
                int normal = -1;
                for (size_t i = 0; i < normals.size(); ++i)
                    if (std::fabs(normals[i][0] - n[0]) + std::fabs(normals[i][1] - n[1]) +
                            std::fabs(normals[i][2] - n[2]) <
                        1e-5f)
                        normal = int(i);
                if (normal < 0) {
                    normal = int(normals.size());
                    normals.push_back(n);
                }
                faces.push_back({{base + corners[0], base + corners[1], base + corners[2]}, normal, material});
            }
        }
        line("VertexList " + std::to_string(positions.size()), 1);
        line("{", 1);
        for (const Point& p : positions)
            line("Vertex " + Triple(p[0], -p[1], p[2]), 2);
        line("}", 1);
        line("UVVertexList 3", 1);
        line("{", 1);
        line("UVVertex 0,0", 2);
        line("UVVertex 1,0", 2);
        line("UVVertex 1,1", 2);
        line("}", 1);
        line("NormalList " + std::to_string(normals.size()), 1);
        line("{", 1);
        for (const Point& n : normals)
            line("Normal " + Triple(n[0], -n[1], n[2]), 2);
        line("}", 1);
        line("FaceList " + std::to_string(faces.size()), 1);
        line("{", 1);
        for (const Face& f : faces) {
            line("Face " + std::to_string(f.p[0]) + "," + std::to_string(f.p[1]) + "," + std::to_string(f.p[2]) +
                     ",0,1,2," + std::to_string(f.n) + "," + std::to_string(f.n) + "," + std::to_string(f.n) + "," +
                     std::to_string(f.material),
                 2);
        }
        line("}", 1);
    }
    for (const ObjectText& child : object.children)
        Emit(child, indent + "  ", out, eol);
    line("}");
}

std::string ModelText(const std::vector<std::string>& materials, const ObjectText& root, const char* eol = "\n")
{
    std::string out = std::string("Globals") + eol + "{" + eol + "  Author datakit" + eol + "}" + eol;
    out += "Materials " + std::to_string(materials.size()) + eol + "{" + eol;
    for (const std::string& material : materials)
        out += "  Texture " + material + eol;
    out += std::string("}") + eol;
    Emit(root, "", out, eol);
    return out;
}

// A counted block of entry lines.
void AddBlock(ObjectText& object, const char* keyword, const std::vector<std::string>& entries)
{
    object.lines.push_back(std::string(keyword) + " " + std::to_string(entries.size()));
    object.lines.push_back("{");
    for (const std::string& entry : entries)
        object.lines.push_back("  " + entry);
    object.lines.push_back("}");
}

struct Model
{
    const char* name;
    std::string text;
};

std::vector<Model> Models()
{
    std::vector<Model> models;
    const std::vector<std::string> plain = {"Default.tex"};
    const std::vector<std::string> two = {"Default.tex", "logo1.tex"};

    // A one-cell cube standing in cell (0, 0); its box makes it a footprint model, recentred on the cell.
    // Its dust (38, 39), engine (40, 41) and wake (42, 43) points sit at the rear, the model facing +x. Its four
    // equipment mounts stand on the top and turn all round: a mount at ground level would fire into the slope of
    // the ground, and one without a turning sector only straight ahead.
    ObjectText box{"Box", {}, {{Cuboid(0, 0, 0, 1, 1, 1), 0}}, {}};
    AddBlock(box, "Boxes", {"Box 0.5,-0.5,1,0,0,0,0"});
    AddBlock(box, "Slots",
             {"Slot ST,1,-0.45,0.3,0,-0.9,0.3,0", "Slot ST,2,-0.45,-0.3,0,-0.9,-0.3,0",
              "Slot SE,1,-0.5,0.2,0.6,-0.9,0.2,0.6", "Slot SE,2,-0.5,-0.2,0.6,-0.9,-0.2,0.6",
              "Slot SK,1,-0.5,0.35,0,-0.9,0.35,0", "Slot SK,2,-0.5,-0.35,0,-0.9,-0.35,0", "Slot BC,1,0.1,0,1,1,0,1",
              "Slot BC,2,-0.2,0,1,1,0,1", "Slot BC,3,0,0.25,1,1,0.25,1", "Slot BC,4,0,-0.25,1,1,-0.25,1"});
    models.push_back({"Box", ModelText(plain, box)});

    // The computer player's one-cell building: docks in the cells south and north (mesh points 20, 21), units
    // made inside (46) leave to the cell east (47).
    ObjectText base{"Base", {}, {{Cuboid(0, 0, 0, 1, 1, 0.8f), 0}}, {}};
    AddBlock(base, "Boxes", {"Box 0.5,-0.5,0.8,0,0,0,0"});
    AddBlock(base, "Slots",
             {"Slot TR,1,0.5,-1.5,0,0.5,-0.5,0", "Slot TR,2,0.5,0.5,0,0.5,-0.5,0", "Slot PR,0,0.5,-0.5,0,1.5,-0.5,0",
              "Slot MV,0,1.5,-0.5,0,2.5,-0.5,0"});
    models.push_back({"Base", ModelText(plain, base)});

    // Without boxes: single-cell, its height computed from the vertices.
    models.push_back({"Wedge", ModelText(plain, {"Wedge", {}, {{Wedge(0.5f, 0.5f), 0}}, {}})});

    // A tank: a hull with a second material on its deck, a turret opening a level and a barrel inside it.
    ObjectText barrel{
        "Barrel", {"Position 0.2,0,0.12", "Barrel 0.1"}, {{Cuboid(0, -0.04f, -0.04f, 0.6f, 0.04f, 0.04f), 0}}, {}};
    ObjectText turret{"Turret", {"Position 0,0,0.5"}, {{Cuboid(-0.25f, -0.25f, 0, 0.25f, 0.25f, 0.25f), 0}}, {barrel}};
    AddBlock(turret, "Slots", {"Slot MI,1,0,0,0.25,1,0,0.25"});
    ObjectText hull{
        "Tank",
        {},
        {{Cuboid(-0.6f, -0.4f, 0, 0.6f, 0.4f, 0.45f), 0}, {Cuboid(-0.3f, -0.3f, 0.45f, 0.3f, 0.3f, 0.5f), 1}},
        {turret}};
    AddBlock(hull, "Slots",
             {"Slot CE,0,0,0,0.5,1,0,0.5", "Slot LN,0,-0.7,0,0,-1.7,0,0", "Slot BC,1,0,0,0.5,1,0,0.5,0.5"});
    models.push_back({"Turret", ModelText(two, hull)});

    // A tree whose crown sways on channel 0 (eight frames); written with CR LF line ends.
    ObjectText crown{"Crown",
                     {"Position 0,0,0.6", "Animation 0,8", "{", "  Translation 0,0,0,0", "  Translation 4,0.05,0,0",
                      "  Translation 7,0,0,0", "}"},
                     {{Pyramid(0.4f, 0, 1.0f), 1}},
                     {}};
    ObjectText tree{"Tree", {}, {{Cuboid(-0.05f, -0.05f, 0, 0.05f, 0.05f, 0.6f), 0}}, {crown}};
    models.push_back({"Tree", ModelText(two, tree, "\r\n")});

    // A two-by-two depot: boxes with passage switches, entry and exit slots, a spot and an omni light, and a
    // fan spinning on channel 1.
    ObjectText fan{"Fan",
                   {"Position 1,-1,0.8", "Rotor 1", "Animation 1,16", "{", "  TcbRotation 0,0,0,1,0",
                    "  TcbRotation 15,0,0,1,6", "}"},
                   {{Cuboid(-0.4f, -0.05f, 0, 0.4f, 0.05f, 0.05f), 1}},
                   {}};
    ObjectText depot{"Depot", {}, {{Cuboid(0, 0, 0, 2, 2, 0.75f), 0}}, {fan}};
    AddBlock(depot, "Boxes",
             {"Box 0.5,-0.5,0.75,1,0,0,1", "Box 1.5,-0.5,0.75,0,0,0,0", "Box 0.5,-1.5,0.75,0,0,0,0",
              "Box 1.5,-1.5,0.75,0,1,1,0"});
    AddBlock(depot, "Slots",
             {"Slot TR,1,0.5,-2.2,0,0.5,-3,0", "Slot TR,2,1.5,-2.2,0,1.5,-3,0", "Slot LN,0,1,-2.5,0,1,-3.5,0"});
    AddBlock(depot, "Lights", {"Light 1,1,-2,0.7,1,-3,0,0.8,0.5,1,1,0.9,0.6", "Omni 1,1,-1,1,2,1,0.8,0.4"});
    models.push_back({"Depot", ModelText(two, depot)});

    // The building carrier: a flat body whose hook (mesh point 45) hangs below it, and the two-by-two hall it
    // carries, hooked at the middle of its roof.
    ObjectText crane{"Crane", {}, {{Cuboid(-0.35f, -0.2f, 0, 0.35f, 0.2f, 0.2f), 0}}, {}};
    AddBlock(crane, "Slots", {"Slot CE,0,0,0,-0.1,1,0,-0.1"});
    models.push_back({"Crane", ModelText(plain, crane)});
    ObjectText hall{"Hall", {}, {{Cuboid(0, 0, 0, 2, 2, 0.6f), 0}}, {}};
    AddBlock(hall, "Boxes",
             {"Box 0.5,-0.5,0.6,0,0,0,0", "Box 1.5,-0.5,0.6,0,0,0,0", "Box 0.5,-1.5,0.6,0,0,0,0",
              "Box 1.5,-1.5,0.6,0,0,0,0"});
    AddBlock(hall, "Slots", {"Slot CE,0,1,-1,0.6,2,-1,0.6"});
    models.push_back({"Hall", ModelText(plain, hall)});

    // Passive pieces, their 4 by 4 cell heights from their boxes: a wall piece, a thin bridge deck, and a
    // two-by-two ruin whose cells stand at four heights.
    ObjectText wall{"WallPiece", {}, {{Cuboid(0.3f, 0.3f, 0, 0.7f, 0.7f, 1.2f), 0}}, {}};
    AddBlock(wall, "Boxes", {"Box 0.5,-0.5,1.2,0,0,0,0"});
    models.push_back({"WallPiece", ModelText(plain, wall)});
    ObjectText deck{"DeckPiece", {}, {{Cuboid(0, 0, 0, 1, 1, 0.1f), 0}}, {}};
    AddBlock(deck, "Boxes", {"Box 0.5,-0.5,0.1,0,0,0,0"});
    models.push_back({"DeckPiece", ModelText(plain, deck)});
    ObjectText ruin{"Ruin", {}, {{Cuboid(0, 0, 0, 2, 2, 0.25f), 0}, {Cuboid(1, 1, 0, 2, 2, 1), 0}}, {}};
    AddBlock(ruin, "Boxes",
             {"Box 0.5,-0.5,0.25,0,0,0,0", "Box 1.5,-0.5,0.5,0,0,0,0", "Box 0.5,-1.5,0.75,0,0,0,0",
              "Box 1.5,-1.5,1,0,0,0,0"});
    models.push_back({"Ruin", ModelText(plain, ruin)});

    // A gunship: a hull of two materials carrying equipment on "MI" 1, a rotor spinning on channel 1, a cannon
    // that follows the elevation and recoils on channel 0, and a beacon that always faces the viewer.
    ObjectText rotor{"Rotor",
                     {"Position 0,0,0.45", "Rotor 1", "Animation 1,16", "{", "  TcbRotation 0,0,0,1,0",
                      "  TcbRotation 15,0,0,1,6", "}"},
                     {{Cuboid(-0.7f, -0.05f, 0, 0.7f, 0.05f, 0.03f), 1}},
                     {}};
    ObjectText cannon{"Cannon",
                      {"Position 0.5,0,0.15", "Barrel 0.1", "Animation 0,8", "{", "  Translation 0,0.5,0,0.15",
                       "  Translation 4,0.4,0,0.15", "  Translation 7,0.5,0,0.15", "}"},
                      {{Cuboid(0, -0.04f, -0.04f, 0.5f, 0.04f, 0.04f), 0}},
                      {}};
    ObjectText beacon{"Beacon", {"Position -0.5,0,0.4", "ViewerFaced 1"}, {{Octahedron(0.08f, 0), 1}}, {}};
    ObjectText gunship{
        "Gunship",
        {},
        {{Cuboid(-0.6f, -0.3f, 0, 0.6f, 0.3f, 0.3f), 0}, {Cuboid(-0.3f, -0.2f, 0.3f, 0.3f, 0.2f, 0.4f), 1}},
        {rotor, cannon, beacon}};
    AddBlock(gunship, "Slots", {"Slot MI,1,-0.3,0,0.4,0.7,0,0.4"});
    models.push_back({"Gunship", ModelText(two, gunship)});

    // Flat-shaded sphere: each face has its own normal (the two halves of a band quad share one), so its 3,990
    // faces bring 10,032 vertices.
    models.push_back({"Dense", ModelText(plain, {"Dense", {}, {{Sphere(0.5f, 57, 36), 0}}, {}})});

    models.push_back({"XXDEFAULT", ModelText(plain, {"XXDEFAULT", {}, {{Pyramid(0.3f, 0, 0.6f), 0}}, {}})});

    // Status models drawn over units.
    models.push_back({"Noise", ModelText(plain, {"Noise", {"ViewerFaced 1"}, {{Octahedron(0.12f, 1.1f), 0}}, {}})});
    models.push_back({"Scream", ModelText(plain, {"Scream", {}, {{Pyramid(0.1f, 1.3f, 1.0f), 0}}, {}})});
    models.push_back({"Disable", ModelText(plain, {"Disable",
                                                   {},
                                                   {{Cuboid(-0.2f, -0.03f, 1.1f, 0.2f, 0.03f, 1.16f), 0},
                                                    {Cuboid(-0.03f, -0.2f, 1.1f, 0.03f, 0.2f, 1.16f), 0}},
                                                   {}})});
    return models;
}

bool WriteMeshes(const datakit::Context& ctx, std::string& error)
{
    for (const Model& model : Models())
        if (!datakit::WriteModelFiles(ctx, model.name, model.text, error))
            return false;
    return true;
}

} // namespace

bool datakit::WriteModelFiles(const Context& ctx, const std::string& name, std::string text, std::string& error)
{
    if (!WriteDataFile(ctx, "Meshes\\" + name + ".aod", text.data(), text.size(), error))
        return false;
    // The binary form is what the game's reader makes of the text.
    void* block = text.data();
    int32_t size = int32_t(text.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    ReadMeshLine(stream);
    CMeshObject* mesh = ReadTextMesh(stream, name.c_str());
    if (!mesh) {
        error = "the sample model " + name + " does not read back";
        return false;
    }
    CByteWriter out;
    mesh->Save(out);
    mesh->Release();
    return WriteDataFile(ctx, "Meshes\\" + name + ".msh", out.bytes(), error);
}

DATAKIT_STEP("meshes", 30, WriteMeshes);
