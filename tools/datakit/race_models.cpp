// The races' own models: for each race its vehicles (builder, harvester, combat chassis, gunship) and its
// buildings (headquarters, factory, power plant, refinery, laboratory, defence tower and a plain hall), and the
// weapons' cannon and radar. A race builds in a style of its own: the first in straight-walled blocks of olive steel on
// tracks, the second in sloping rust-brown iron on broad tracks, the third in chamfered pale ceramic hovering on a
// skirt; their buildings in the same shapes of concrete, stone and white ceramic. Vehicles keep the cube's box and
// trail points and buildings the one-cell building's, so that only their look differs from the shapes they replace; a
// vehicle's mounts stand on its own body.
#include "datakit.h"
#include "model_builder.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

namespace {

const char* const kPrefix[3] = {"AUR", "KOR", "SEL"};

// Materials of the vehicles and of the buildings, by race.
enum VehicleMaterial { kHull, kDeck, kTread, kGun };
enum BuildingMaterial { kWall, kRoof, kMetal, kStone };

std::vector<std::string> VehicleMaterials(int race)
{
    const std::string n = std::to_string(race + 1);
    return {"Hull" + n + ".tex", "Deck" + n + ".tex", "Tread.tex", "Gun.tex"};
}

std::vector<std::string> BuildingMaterials(int race)
{
    const std::string n = std::to_string(race + 1);
    return {"Wall" + n + ".tex", "Roof" + n + ".tex", "Gun.tex", "Concrete.tex"};
}

// A block in the race's style between two corners: straight, sloping or chamfered.
Solid RaceModelBlock(int race, float x0, float y0, float x1, float y1, float z0, float z1)
{
    if (race == 0)
        return Cuboid(x0, y0, z0, x1, y1, z1);
    if (race == 1)
        return Prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1, 0.18f);
    const float c = 0.3f * std::min(x1 - x0, y1 - y0);
    return Prism({{x0 + c, y0},
                  {x1 - c, y0},
                  {x1, y0 + c},
                  {x1, y1 - c},
                  {x1 - c, y1},
                  {x0 + c, y1},
                  {x0, y1 - c},
                  {x0, y0 + c}},
                 z0, z1, 0.05f);
}

// A round thing (tower, tank, dome): octagonal, or square for the first race.
Solid Round(int race, float cx, float cy, float r0, float r1, float z0, float z1)
{
    return race == 0 ? Frustum(cx, cy, r0, r1, z0, z1, 4, 0.785398f) : Frustum(cx, cy, r0, r1, z0, z1, 8);
}

Piece Walled(Solid solid, int side = kWall, int top = kRoof)
{
    return {std::move(solid), side, top};
}

// The running gear and the hull, facing +x; `high` is the hull's top.
std::vector<Piece> Chassis(int race, float high)
{
    std::vector<Piece> p;
    if (race == 0) {
        p.push_back({Cuboid(0.06f, 0.1f, 0, 0.94f, 0.3f, 0.24f), kTread});
        p.push_back({Cuboid(0.06f, 0.7f, 0, 0.94f, 0.9f, 0.24f), kTread});
        p.push_back({RaceModelBlock(race, 0.1f, 0.24f, 0.92f, 0.76f, 0.1f, high), kHull, kDeck});
    } else if (race == 1) {
        p.push_back({Prism({{0.02f, 0.05f}, {0.98f, 0.05f}, {0.98f, 0.32f}, {0.02f, 0.32f}}, 0, 0.3f, 0.1f), kTread});
        p.push_back(
            {Prism({{0.02f, 0.68f}, {0.98f, 0.68f}, {0.98f, 0.95f}, {0.02f, 0.68f + 0.27f}}, 0, 0.3f, 0.1f), kTread});
        p.push_back({RaceModelBlock(race, 0.04f, 0.2f, 0.96f, 0.8f, 0.12f, high), kHull, kDeck});
    } else {
        p.push_back({Frustum(0.5f, 0.5f, 0.36f, 0.44f, 0.04f, 0.16f, 8), kGun});
        p.push_back({RaceModelBlock(race, 0.08f, 0.16f, 0.92f, 0.84f, 0.16f, high), kHull, kDeck});
    }
    return p;
}

// Stretches the model's ground plan to fill its cell exactly: the game stands a model on the ground by the corners
// of its outline (CMapObject's placement reads the mesh's extents), so each stands as the cube or the building it
// replaces. Its mounts stretch with it, so that they stay on its body.
void FillCell(ObjectText& model, VehicleMounts* mounts = nullptr)
{
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const Piece& piece : model.solids)
        for (const Point& p : piece.solid.corners)
            for (size_t i = 0; i < 2; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
    const auto stretch = [&](Point& p) {
        for (size_t i = 0; i < 2; ++i)
            p[i] = (p[i] - lo[i]) / (hi[i] - lo[i]);
    };
    for (Piece& piece : model.solids)
        for (Point& p : piece.solid.corners)
            stretch(p);
    if (mounts != nullptr)
        for (Point& p : *mounts)
            stretch(p);
}

ObjectText Vehicle(int race, const char* role)
{
    const std::string kind = role;
    ObjectText model{kPrefix[race] + kind, {}, {}, {}};
    // Mounts ahead, behind, left and right (the first two are those the designs fill), each on the top of what it
    // stands on.
    VehicleMounts mounts;
    if (kind == "Dozer") {
        model.solids = Chassis(race, 0.5f);
        model.solids.push_back({RaceModelBlock(race, 0.5f, 0.28f, 0.82f, 0.72f, 0.5f, 0.82f), kHull, kDeck}); // cab
        model.solids.push_back({Cuboid(0.12f, 0.45f, 0.5f, 0.22f, 0.55f, 1.0f), kGun});  // crane post
        model.solids.push_back({Cuboid(0.12f, 0.46f, 0.9f, 0.98f, 0.54f, 0.98f), kGun}); // jib
        model.solids.push_back({Cuboid(0.94f, 0.08f, 0.02f, 1.0f, 0.92f, 0.3f), kGun});  // blade
        // The tool on the deck under the jib, the second on the cab's roof.
        mounts = {{{0.36f, 0.5f, 0.5f}, {0.66f, 0.5f, 0.82f}, {0.36f, 0.32f, 0.5f}, {0.36f, 0.68f, 0.5f}}};
    } else if (kind == "Harvester") {
        model.solids = Chassis(race, 0.45f);
        model.solids.push_back({RaceModelBlock(race, 0.66f, 0.3f, 0.92f, 0.7f, 0.45f, 0.75f), kHull, kDeck}); // cab
        model.solids.push_back(
            {Prism({{0.08f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.8f}, {0.08f, 0.8f}}, 0.45f, 0.8f, -0.12f), kHull, kTread});
        model.solids.push_back({Cuboid(0.92f, 0.12f, 0, 1.02f, 0.88f, 0.18f), kGun}); // scoop
        // On the hopper, and on the cab's roof.
        mounts = {{{0.34f, 0.5f, 0.8f}, {0.79f, 0.5f, 0.75f}, {0.34f, 0.3f, 0.8f}, {0.34f, 0.7f, 0.8f}}};
    } else if (kind == "Gunship") {
        // A flier must not read as a tank: seen from above over water, a tracked hull looks like one driving
        // across it. A cabin on skids with a tail boom, and a rotor on a mast that spins on its own channel.
        model.solids.push_back({RaceModelBlock(race, 0.4f, 0.22f, 1.0f, 0.78f, 0.14f, 0.5f), kHull, kDeck}); // cabin
        model.solids.push_back({Cuboid(0, 0.44f, 0.3f, 0.42f, 0.56f, 0.42f), kHull}); // tail boom
        model.solids.push_back({Cuboid(0, 0.47f, 0.42f, 0.1f, 0.53f, 0.66f), kGun});  // tail fin
        for (float y : {0.0f, 0.92f})
            model.solids.push_back({Cuboid(0.34f, y, 0, 0.98f, y + 0.08f, 0.05f), kTread}); // skids
        for (float x : {0.5f, 0.84f})
            model.solids.push_back({Cuboid(x, 0.04f, 0.05f, x + 0.04f, 0.96f, 0.14f), kGun}); // their struts
        model.solids.push_back({Cuboid(0.47f, 0.47f, 0.5f, 0.53f, 0.53f, 0.62f), kGun});      // rotor mast
        // The blades reach nearly across the cell, whichever way they turn, and no further.
        ObjectText rotor{"Rotor",
                         {"Position 0.5,-0.5,0.62", "Rotor 1", "Animation 1,16", "{", "  TcbRotation 0,0,0,1,0",
                          "  TcbRotation 15,0,0,1,6", "}"},
                         {{Cuboid(-0.47f, -0.025f, 0, 0.47f, 0.025f, 0.03f), kGun},
                          {Cuboid(-0.025f, -0.47f, 0, 0.025f, 0.47f, 0.03f), kGun}},
                         {}};
        model.children.push_back(rotor);
        // Its guns: the first on the cabin's nose, the second on the tail boom, the others on the cabin's flanks.
        mounts = {{{0.9f, 0.5f, 0.5f}, {0.24f, 0.5f, 0.42f}, {0.8f, 0.3f, 0.5f}, {0.8f, 0.7f, 0.5f}}};
    } else {
        // The weapons it carries are its guns: the first on the turret ring, the second on the front deck below
        // the first one's line of fire.
        model.solids = Chassis(race, 0.55f);
        model.solids.push_back({Round(race, 0.42f, 0.5f, 0.26f, 0.2f, 0.55f, 0.82f), kHull, kDeck}); // turret ring
        mounts = {{{0.42f, 0.5f, 0.82f}, {0.8f, 0.5f, 0.55f}, {0.42f, 0.38f, 0.82f}, {0.42f, 0.62f, 0.82f}}};
    }
    FillCell(model, &mounts);
    AddVehicleBlocks(model, mounts);
    return model;
}

// A hipped roof over the square of half-width `half` around (cx, cy): eight-sided for the third race.
Solid HipRoof(int race, float cx, float cy, float half, float z0, float z1)
{
    return race == 2 ? Frustum(cx, cy, half * 1.08f, half * 0.2f, z0, z1, 8)
                     : Frustum(cx, cy, half * 1.41421f, half * 0.25f, z0, z1, 4, 0.785398f);
}

// Buildings are seen from high above, so each is told by its roofline: pitched and sawtooth roofs, domes, stacks
// and towers standing well above the walls, where a flat roof would show only its outline. They stand on a concrete
// apron that fills their cell and rise well above any vehicle: of a vehicle's size and on its outline, a building
// read as one more vehicle parked among its units.
ObjectText RaceModelBuilding(int race, const char* kind)
{
    const std::string k = kind;
    ObjectText model{kPrefix[race] + k, {}, {}, {}};
    std::vector<Piece>& p = model.solids;
    VehicleMounts mounts{};
    bool armed = false;
    const float apron = 0.05f;
    if (k != "Tower")
        p.push_back({Cuboid(0, 0, 0, 1, 1, apron), kStone});
    // Heights stay within what the list window's pictures frame: taller, a building's roof and stacks left them.
    if (k == "HQ") {
        p.push_back(Walled(RaceModelBlock(race, 0.03f, 0.03f, 0.97f, 0.97f, apron, 0.72f)));
        p.push_back(Walled(RaceModelBlock(race, 0.17f, 0.17f, 0.83f, 0.83f, 0.72f, 1.1f)));
        p.push_back(Walled(HipRoof(race, 0.5f, 0.5f, 0.33f, 1.1f, 1.4f), kRoof));
        p.push_back(Walled(Round(race, 0.84f, 0.16f, 0.1f, 0.08f, 0.72f, 1.6f), kWall, kMetal)); // watch tower
        p.push_back({Cuboid(0.49f, 0.49f, 1.3f, 0.51f, 0.51f, 1.9f), kMetal});                   // antenna
        p.push_back({Cuboid(0.38f, 0.92f, apron, 0.62f, 1.0f, 0.36f), kMetal, kRoof});           // porch
    } else if (k == "Factory") {
        p.push_back(Walled(RaceModelBlock(race, 0.03f, 0.06f, 0.97f, 0.94f, apron, 0.7f)));
        // Three sawtooth bays over the whole hall, their glazed faces toward the gate.
        for (int bay = 0; bay < 3; ++bay) {
            const float x0 = 0.03f + 0.3133f * float(bay), x1 = x0 + 0.3133f;
            p.push_back(Walled(Ridge(x0, 0.06f, x1, 0.94f, 0.7f, 0.92f, x1, false)));
        }
        p.push_back({Round(race, 0.14f, 0.18f, 0.07f, 0.05f, 0.7f, 1.5f), kStone, kMetal}); // chimneys
        p.push_back({Round(race, 0.14f, 0.82f, 0.07f, 0.05f, 0.7f, 1.35f), kStone, kMetal});
        p.push_back({Cuboid(0.95f, 0.28f, apron, 1.0f, 0.72f, 0.55f), kMetal}); // gate
    } else if (k == "Plant") {
        p.push_back(Walled(RaceModelBlock(race, 0.03f, 0.05f, 0.5f, 0.95f, apron, 0.78f)));
        p.push_back(Walled(Ridge(0.03f, 0.05f, 0.5f, 0.95f, 0.78f, 1.02f, 0.265f, false), kWall));
        for (float y : {0.27f, 0.73f}) { // cooling towers, waisted
            p.push_back({Frustum(0.75f, y, 0.24f, 0.15f, apron, 1.05f, 8), kStone});
            p.push_back({Frustum(0.75f, y, 0.15f, 0.18f, 1.05f, 1.3f, 8), kStone, kMetal});
        }
    } else if (k == "Refinery") {
        p.push_back(Walled(RaceModelBlock(race, 0.03f, 0.05f, 0.5f, 0.95f, apron, 0.72f)));
        p.push_back(Walled(Ridge(0.03f, 0.05f, 0.5f, 0.95f, 0.72f, 0.96f, 0.265f, false), kWall));
        for (float y : {0.27f, 0.73f}) {
            p.push_back({Frustum(0.75f, y, 0.22f, 0.22f, apron, 0.9f, 8), kStone}); // tanks
            p.push_back({Frustum(0.75f, y, 0.22f, 0.07f, 0.9f, 1.1f, 8), kRoof});   // their domed caps
        }
        p.push_back({Round(race, 0.12f, 0.12f, 0.05f, 0.04f, 0.72f, 1.6f), kStone, kMetal}); // flare stack
        p.push_back({Cuboid(0.46f, 0.46f, 0.46f, 0.8f, 0.54f, 0.54f), kMetal});              // pipe
    } else if (k == "Lab") {
        p.push_back(Walled(RaceModelBlock(race, 0.03f, 0.03f, 0.97f, 0.97f, apron, 0.68f)));
        p.push_back(Walled(Frustum(0.5f, 0.5f, 0.37f, 0.36f, 0.68f, 0.9f, 8)));
        p.push_back({Frustum(0.5f, 0.5f, 0.36f, 0.26f, 0.9f, 1.13f, 8), kStone}); // observatory dome
        p.push_back({Frustum(0.5f, 0.5f, 0.26f, 0, 1.13f, 1.27f, 8), kStone});
        p.push_back({Cuboid(0.47f, 0.17f, 0.91f, 0.53f, 0.5f, 1.21f), kMetal}); // its slit
        p.push_back({Cuboid(0.84f, 0.12f, 0.68f, 0.88f, 0.16f, 1.5f), kMetal}); // mast
        p.push_back({Cuboid(0.77f, 0.05f, 1.4f, 0.95f, 0.23f, 1.44f), kMetal}); // its dish
    } else if (k == "Tower") {
        // A sloping bastion and a gun deck on it: the weapons it is given are its guns, the first on the deck and
        // the others on the bastion's slope, so that a bare tower shows no gun of its own.
        p.push_back(Walled(Round(race, 0.5f, 0.5f, 0.46f, 0.22f, 0, 0.55f), kWall, kRoof));
        p.push_back(Walled(RaceModelBlock(race, 0.36f, 0.36f, 0.64f, 0.64f, 0.55f, 0.95f), kWall, kMetal)); // deck
        mounts = {{{0.5f, 0.5f, 0.95f}, {0.5f, 0.2f, 0.37f}, {0.5f, 0.8f, 0.37f}, {0.2f, 0.5f, 0.37f}}};
        armed = true;
    } else {
        p.push_back(Walled(RaceModelBlock(race, 0.03f, 0.03f, 0.97f, 0.97f, apron, 0.72f)));
        p.push_back(Walled(Ridge(0.03f, 0.03f, 0.97f, 0.97f, 0.72f, 1.08f, 0.5f, true), kWall));
        p.push_back({Cuboid(0.95f, 0.32f, apron, 1.0f, 0.68f, 0.5f), kMetal}); // loading door
    }
    FillCell(model, armed ? &mounts : nullptr);
    AddBuildingBlocks(model, armed ? &mounts : nullptr);
    return model;
}

// The construction site a building rises under: a slab, the building's shell half up in scaffolding, corner poles
// joined at the top, and a tower crane whose jib reaches over the cell.
ObjectText BuildingSiteModel()
{
    enum { kBoards, kSlab, kSteel };
    ObjectText model{"Site", {}, {}, {}};
    std::vector<Piece>& p = model.solids;
    p.push_back({Cuboid(0, 0, 0, 1, 1, 0.06f), kSlab});
    p.push_back({Cuboid(0.16f, 0.16f, 0.06f, 0.84f, 0.84f, 0.42f), kBoards, kSlab});
    for (float x : {0.04f, 0.9f})
        for (float y : {0.04f, 0.9f})
            p.push_back({Cuboid(x, y, 0, x + 0.06f, y + 0.06f, 0.9f), kSteel});
    p.push_back({Cuboid(0.04f, 0.04f, 0.84f, 0.96f, 0.1f, 0.9f), kSteel});
    p.push_back({Cuboid(0.04f, 0.9f, 0.84f, 0.96f, 0.96f, 0.9f), kSteel});
    p.push_back({Cuboid(0.04f, 0.04f, 0.84f, 0.1f, 0.96f, 0.9f), kSteel});
    p.push_back({Cuboid(0.9f, 0.04f, 0.84f, 0.96f, 0.96f, 0.9f), kSteel});
    p.push_back({Cuboid(0.6f, 0.6f, 0.06f, 0.68f, 0.68f, 1.5f), kSteel});   // crane mast
    p.push_back({Cuboid(0.12f, 0.6f, 1.42f, 0.9f, 0.68f, 1.5f), kSteel});   // its jib
    p.push_back({Cuboid(0.76f, 0.56f, 1.3f, 0.9f, 0.72f, 1.42f), kBoards}); // counterweight
    FillCell(model);
    AddBuildingBlocks(model);
    return model;
}

// The weapons' models, drawn on their carriers' mounts: a turret whose barrel follows the elevation, and a mast
// with a dish. The carriers' mounts place them; the cannon's barrel points (one for each barrel a weapon may fire
// from) mark the barrel's tip, where its shots leave.
ObjectText Cannon()
{
    ObjectText barrel{
        "Barrel", {"Position 0.1,0,0.14", "Barrel 0.1"}, {{Cuboid(0, -0.04f, -0.04f, 0.45f, 0.04f, 0.04f), 0}}, {}};
    ObjectText cannon{"Cannon", {}, {{Frustum(0, 0, 0.18f, 0.14f, 0, 0.2f, 6), 0}}, {barrel}};
    std::vector<std::string> tips;
    for (int i = 1; i <= 4; ++i)
        tips.push_back("Slot BC," + std::to_string(i) + ",0.55,0,0.14,1.55,0,0.14");
    AddBlock(cannon, "Slots", tips);
    return cannon;
}

ObjectText Radar()
{
    return {
        "Radar",
        {},
        {{Cuboid(-0.03f, -0.03f, 0, 0.03f, 0.03f, 0.4f), 0}, {Cuboid(-0.05f, -0.25f, 0.35f, 0.02f, 0.25f, 0.55f), 0}},
        {}};
}

// The equipment's model (cranes, drills, grabs, medical and repair kits): a small box with an arm; it keeps the
// cube's box and trail points, and its first mount, at the arm's tip, places what the equipment holds.
ObjectText Kit()
{
    ObjectText kit{
        "Kit",
        {},
        {{Cuboid(0.32f, 0.32f, 0, 0.68f, 0.68f, 0.16f), 0, 1}, {Cuboid(0.45f, 0.46f, 0.16f, 0.9f, 0.54f, 0.24f), 1}},
        {}};
    AddVehicleBlocks(kit, {{{0.9f, 0.5f, 0.24f}, {0.4f, 0.5f, 0.16f}, {0.5f, 0.38f, 0.16f}, {0.5f, 0.62f, 0.16f}}});
    return kit;
}

bool WriteRaceModels(const Context& ctx, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> models;
    for (int race = 0; race < 3; ++race) {
        for (const char* role : {"Dozer", "Harvester", "Tank", "Gunship"}) {
            const ObjectText model = Vehicle(race, role);
            models.push_back({model.name, ModelText(VehicleMaterials(race), model)});
        }
        for (const char* kind : {"HQ", "Factory", "Plant", "Refinery", "Lab", "Tower", "Hall"}) {
            const ObjectText model = RaceModelBuilding(race, kind);
            models.push_back({model.name, ModelText(BuildingMaterials(race), model)});
        }
    }
    models.push_back({"Site", ModelText({"Site.tex", "Concrete.tex", "Gun.tex"}, BuildingSiteModel())});
    models.push_back({"Cannon", ModelText({"Gun.tex"}, Cannon())});
    models.push_back({"Radar", ModelText({"Gun.tex"}, Radar())});
    models.push_back({"Kit", ModelText({"Crate.tex", "Gun.tex"}, Kit())});
    for (const auto& [name, text] : models)
        if (!WriteModelFiles(ctx, name, text, error))
            return false;
    return true;
}

} // namespace

std::string RaceBuildingModel(int race, int buildingType)
{
    const char* kind = "Hall";
    switch (buildingType) {
    case 13:
        kind = "HQ";
        break;
    case 5:
    case 6:
    case 7:
    case 32:
        kind = "Factory";
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        kind = "Plant";
        break;
    case 9:
    case 10:
    case 11:
    case 30:
        kind = "Refinery";
        break;
    case 12:
        kind = "Lab";
        break;
    case 0:
    case 14:
        kind = "Tower";
        break;
    default:
        break;
    }
    return std::string(kPrefix[(race - 1) % 3]) + kind;
}

std::string RaceVehicleModel(int race, const char* role)
{
    return std::string(kPrefix[(race - 1) % 3]) + role;
}

} // namespace datakit

DATAKIT_STEP("race models", 30, datakit::WriteRaceModels);
