// Building blocks of the sample models: convex solids in the game's frame and the text form of a model made of
// them. Faces are mapped onto their textures by projection: a side face shows the texture once across its solid's
// width and once from the solid's top (v 0) to its bottom (v 1); a face that looks up or down shows it once over
// the solid's extent, so that a texture drawn as a wall or a roof reads as one on every solid.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

using Point = std::array<float, 3>; // x east, y south, z up: the game's frame (the text stores y negated)

struct Solid
{
    std::vector<Point> corners;
    std::vector<std::array<int, 3>> faces;
};

Solid Cuboid(float x0, float y0, float z0, float x1, float y1, float z1);
// A ramp rising toward +x.
Solid Wedge(float half, float height);
Solid Pyramid(float half, float z0, float z1);
Solid Octahedron(float r, float z);
// Latitude rings between two poles, centred 0.5 above the ground.
Solid Sphere(float r, int slices, int stacks);
// An upright prism of `sides` sides around (cx, cy), its corners r0 from the axis at z0 and r1 at z1 (r1 0: a
// pointed top); `turn` turns the first corner off the +x axis, in radians.
Solid Frustum(float cx, float cy, float r0, float r1, float z0, float z1, int sides, float turn = 0);
// A roof over the rectangle (x0, y0)-(x1, y1) rising from z0 to a ridge at z1: along x at row `ridge` (alongX), or
// along y at column `ridge`. A ridge in the middle makes a gable, one on an edge a sawtooth's tooth.
Solid Ridge(float x0, float y0, float x1, float y1, float z0, float z1, float ridge, bool alongX);
// An upright prism over a convex outline (corners in turn, x and y), its top shrunk toward the outline's middle
// by `taper` (0: straight walls).
Solid Prism(const std::vector<std::array<float, 2>>& outline, float z0, float z1, float taper = 0);

// A solid and its materials: `top` for the faces that look up or down, -1 for the same as the sides.
struct Piece
{
    Solid solid;
    int material = 0;
    int top = -1;
};

// One object of a model: solids, verbatim lines (position, flags, boxes, slots, lights, animation) and child
// objects. With `triangleUVs` every face takes the first three texture points as they are, as the earliest
// sample models did.
struct ObjectText
{
    std::string name;
    std::vector<std::string> lines;
    std::vector<Piece> solids;
    std::vector<ObjectText> children;
    bool triangleUVs = false;
};

// A number as the model text writes it (six significant digits, no negative zero).
std::string Number(float value);
// The text of a model: its materials (texture file names) and its root object.
std::string ModelText(const std::vector<std::string>& materials, const ObjectText& root, const char* eol = "\n");
// A counted block of entry lines.
void AddBlock(ObjectText& object, const char* keyword, const std::vector<std::string>& entries);

// Where a one-cell vehicle carries its four equipment mounts: points on its body, in the frame of its solids (the
// cell from (0, 0) to (1, 1), facing +x).
using VehicleMounts = std::array<Point, 4>;
// The cube's, on its top.
extern const VehicleMounts kCubeMounts;

// The box and slots of the one-cell vehicle ("Box") and of the one-cell building ("Base") (meshes.cpp); a vehicle
// gives the mounts of its own body, a building that carries weapons those of its own.
void AddVehicleBlocks(ObjectText& model, const VehicleMounts& mounts = kCubeMounts);
void AddBuildingBlocks(ObjectText& model, const VehicleMounts* mounts = nullptr);

} // namespace datakit
