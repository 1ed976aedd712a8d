// Sample models built from simple solids: a box, a wedge, a tank with a turret, a tree, a two-by-two depot, a
// building carrier and the hall it carries, an animated gunship with every kind of special part, a dense sphere
// of about 10,000 drawn vertices, the fallback model every missing name resolves to and the three status models drawn
// over units. Each is written in the text form and, read back through the game's own
// reader, in the binary form the game loads first.
#include "datakit.h"
#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"
#include "model_builder.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"

#include <string>
#include <vector>

namespace {

using namespace datakit;

// A slot line from points in the frame of the model's solids (the text stores y negated). The reader moves the
// slots of a model with boxes by half a cell as it moves the model onto its cell's middle, so they are given from
// the cell's corner, as the solids are.
std::string SlotLine(const char* code, int number, const Point& at, const Point& toward)
{
    const auto text = [](const Point& p) { return Number(p[0]) + "," + Number(-p[1]) + "," + Number(p[2]); };
    return std::string("Slot ") + code + "," + std::to_string(number) + "," + text(at) + "," + text(toward);
}

struct MeshModel
{
    const char* name;
    std::string text;
};

std::vector<MeshModel> Models()
{
    std::vector<MeshModel> models;
    // Each model wears textures of its own (model_textures.cpp); only the fallback model and the dense sphere,
    // which no game object shows, keep the default texture.
    const std::vector<std::string> plain = {"Default.tex"};
    const std::vector<std::string> concrete = {"Concrete.tex"};
    const std::vector<std::string> signal = {"Signal.tex"};

    // A one-cell cube standing in cell (0, 0); its box makes it a footprint model, recentred on the cell.
    // Its dust (38, 39), engine (40, 41) and wake (42, 43) points sit at the rear, the model facing +x. Its four
    // equipment mounts stand on the top and turn all round: a mount at ground level would fire into the slope of
    // the ground, and one without a turning sector only straight ahead.
    ObjectText box{"Box", {}, {{Cuboid(0, 0, 0, 1, 1, 1), 0}}, {}};
    AddVehicleBlocks(box);
    models.push_back({"Box", ModelText({"Crate.tex"}, box)});

    // The computer player's one-cell building: docks in the cells south and north (mesh points 20, 21), units
    // made inside (46) leave to the cell east (47).
    ObjectText base{"Base", {}, {{Cuboid(0, 0, 0, 1, 1, 0.8f), 0}}, {}};
    AddBuildingBlocks(base);
    models.push_back({"Base", ModelText({"Site.tex"}, base)});

    // Without boxes: single-cell, its height computed from the vertices.
    models.push_back({"Wedge", ModelText(concrete, {"Wedge", {}, {{Wedge(0.5f, 0.5f), 0}}, {}})});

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
    models.push_back({"Turret", ModelText({"Hull1.tex", "logo1.tex"}, hull)});
    // The unit designer's new-design button shows the mesh that the database's special item 1 names; that item's
    // first word also names the first experience level, whose record links the levels' section. The tank at half
    // size: the button's view frames a unit of a cell whole.
    ObjectText smallBarrel{
        "Barrel", {"Position 0.1,0,0.06"}, {{Cuboid(0, -0.02f, -0.02f, 0.3f, 0.02f, 0.02f), 0}}, {}};
    ObjectText smallTurret{
        "Turret", {"Position 0,0,0.25"}, {{Cuboid(-0.125f, -0.125f, 0, 0.125f, 0.125f, 0.125f), 0}}, {smallBarrel}};
    ObjectText newDesign{
        "NewDesign",
        {},
        {{Cuboid(-0.3f, -0.2f, 0, 0.3f, 0.2f, 0.225f), 0}, {Cuboid(-0.15f, -0.15f, 0.225f, 0.15f, 0.15f, 0.25f), 1}},
        {smallTurret}};
    models.push_back({"Level0", ModelText({"Hull1.tex", "logo1.tex"}, newDesign)});

    // A tree whose crown sways on channel 0 (eight frames); written with CR LF line ends.
    ObjectText crown{"Crown",
                     {"Position 0,0,0.6", "Animation 0,8", "{", "  Translation 0,0,0,0", "  Translation 4,0.05,0,0",
                      "  Translation 7,0,0,0", "}"},
                     {{Pyramid(0.4f, 0, 1.0f), 1}},
                     {}};
    ObjectText tree{"Tree", {}, {{Cuboid(-0.05f, -0.05f, 0, 0.05f, 0.05f, 0.6f), 0}}, {crown}};
    models.push_back({"Tree", ModelText({"Bark.tex", "Leaves.tex"}, tree, "\r\n")});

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
    models.push_back({"Depot", ModelText({"Concrete.tex", "Gun.tex"}, depot)});

    // The building carrier: a flat body whose hook (mesh point 45) hangs below it, and the two-by-two hall it
    // carries, hooked at the middle of its roof.
    ObjectText crane{"Crane", {}, {{Cuboid(-0.35f, -0.2f, 0, 0.35f, 0.2f, 0.2f), 0}}, {}};
    AddBlock(crane, "Slots", {"Slot CE,0,0,0,-0.1,1,0,-0.1"});
    models.push_back({"Crane", ModelText({"Hull3.tex"}, crane)});
    ObjectText hall{"Hall", {}, {{Cuboid(0, 0, 0, 2, 2, 0.6f), 0}}, {}};
    AddBlock(hall, "Boxes",
             {"Box 0.5,-0.5,0.6,0,0,0,0", "Box 1.5,-0.5,0.6,0,0,0,0", "Box 0.5,-1.5,0.6,0,0,0,0",
              "Box 1.5,-1.5,0.6,0,0,0,0"});
    AddBlock(hall, "Slots", {"Slot CE,0,1,-1,0.6,2,-1,0.6"});
    models.push_back({"Hall", ModelText({"Wall3.tex"}, hall)});

    // Passive pieces, their 4 by 4 cell heights from their boxes: a wall piece, a thin bridge deck, and a
    // two-by-two ruin whose cells stand at four heights.
    ObjectText wall{"WallPiece", {}, {{Cuboid(0.3f, 0.3f, 0, 0.7f, 0.7f, 1.2f), 0}}, {}};
    AddBlock(wall, "Boxes", {"Box 0.5,-0.5,1.2,0,0,0,0"});
    models.push_back({"WallPiece", ModelText(concrete, wall)});
    ObjectText deck{"DeckPiece", {}, {{Cuboid(0, 0, 0, 1, 1, 0.1f), 0}}, {}};
    AddBlock(deck, "Boxes", {"Box 0.5,-0.5,0.1,0,0,0,0"});
    models.push_back({"DeckPiece", ModelText(concrete, deck)});
    ObjectText ruin{"Ruin", {}, {{Cuboid(0, 0, 0, 2, 2, 0.25f), 0}, {Cuboid(1, 1, 0, 2, 2, 1), 0}}, {}};
    AddBlock(ruin, "Boxes",
             {"Box 0.5,-0.5,0.25,0,0,0,0", "Box 1.5,-0.5,0.5,0,0,0,0", "Box 0.5,-1.5,0.75,0,0,0,0",
              "Box 1.5,-1.5,1,0,0,0,0"});
    models.push_back({"Ruin", ModelText(concrete, ruin)});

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
    models.push_back({"Gunship", ModelText({"Hull1.tex", "logo1.tex"}, gunship)});

    // Flat-shaded sphere: each face has its own normal (the two halves of a band quad share one), so its 3,990
    // faces bring 10,032 vertices.
    models.push_back({"Dense", ModelText(plain, {"Dense", {}, {{Sphere(0.5f, 57, 36), 0}}, {}, true})});

    models.push_back({"XXDEFAULT", ModelText(plain, {"XXDEFAULT", {}, {{Pyramid(0.3f, 0, 0.6f), 0}}, {}, true})});

    // Status models drawn over units.
    models.push_back({"Noise", ModelText(signal, {"Noise", {"ViewerFaced 1"}, {{Octahedron(0.12f, 1.1f), 0}}, {}})});
    models.push_back({"Scream", ModelText(signal, {"Scream", {}, {{Pyramid(0.1f, 1.3f, 1.0f), 0}}, {}})});
    models.push_back({"Disable", ModelText(signal, {"Disable",
                                                    {},
                                                    {{Cuboid(-0.2f, -0.03f, 1.1f, 0.2f, 0.03f, 1.16f), 0},
                                                     {Cuboid(-0.03f, -0.2f, 1.1f, 0.03f, 0.2f, 1.16f), 0}},
                                                    {}})});
    return models;
}

bool WriteMeshes(const datakit::Context& ctx, std::string& error)
{
    for (const MeshModel& model : Models())
        if (!datakit::WriteModelFiles(ctx, model.name, model.text, error))
            return false;
    return true;
}

} // namespace

// Ahead of the middle, behind it, and to its left and right.
const datakit::VehicleMounts datakit::kCubeMounts = {
    {{0.6f, 0.5f, 1}, {0.3f, 0.5f, 1}, {0.5f, 0.25f, 1}, {0.5f, 0.75f, 1}}};

// The cube's box and trail points, which every one-cell vehicle model shares (race_models.cpp), so that a vehicle
// stands and trails as the cube does whatever it looks like; its mounts stand on its own body. Trail points look
// back (-x) from the rear; mounts face ahead (+x).
void datakit::AddVehicleBlocks(ObjectText& model, const VehicleMounts& mounts)
{
    AddBlock(model, "Boxes", {"Box 0.5,-0.5,1,0,0,0,0"});
    std::vector<std::string> slots;
    const struct
    {
        const char* code;
        int number;
        Point at;
    } trails[] = {{"ST", 1, {0.05f, 0.2f, 0}}, {"ST", 2, {0.05f, 0.8f, 0}}, {"SE", 1, {0, 0.3f, 0.6f}},
                  {"SE", 2, {0, 0.7f, 0.6f}},  {"SK", 1, {0, 0.15f, 0}},    {"SK", 2, {0, 0.85f, 0}}};
    for (const auto& t : trails)
        slots.push_back(SlotLine(t.code, t.number, t.at, {t.at[0] - 0.4f, t.at[1], t.at[2]}));
    for (size_t i = 0; i < mounts.size(); ++i) {
        const Point& at = mounts[i];
        slots.push_back(SlotLine("BC", int(i) + 1, at, {at[0] + 0.9f, at[1], at[2]}));
    }
    AddBlock(model, "Slots", slots);
}

// The one-cell building's box and slots, shared the same way by the races' building models.
void datakit::AddBuildingBlocks(ObjectText& model, const VehicleMounts* mounts)
{
    AddBlock(model, "Boxes", {"Box 0.5,-0.5,0.8,0,0,0,0"});
    std::vector<std::string> slots = {"Slot TR,1,0.5,-1.5,0,0.5,-0.5,0", "Slot TR,2,0.5,0.5,0,0.5,-0.5,0",
                                      "Slot PR,0,0.5,-0.5,0,1.5,-0.5,0", "Slot MV,0,1.5,-0.5,0,2.5,-0.5,0"};
    if (mounts != nullptr)
        for (size_t i = 0; i < mounts->size(); ++i) {
            const Point& at = (*mounts)[i];
            slots.push_back(SlotLine("BC", int(i) + 1, at, {at[0] + 0.9f, at[1], at[2]}));
        }
    AddBlock(model, "Slots", slots);
}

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
