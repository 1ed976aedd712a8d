/*
 * Builds solids as lists of corners and triangles, and turns a tree of objects made of them into
 * the text of a model. The shape functions settle only corners and faces; Emit works out winding,
 * normals and texture points as it writes, so a shape may list a triangle's corners in either
 * order. That relies on the average of a solid's corners lying behind each of its faces, as in a
 * convex solid. AddBlock puts keyword blocks on an object beforehand; ModelText then writes the
 * header and materials and passes the root to Emit, which calls itself for the children.
 */
#include "model_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datakit {

// Corners 0 to 3 go round the z0 end and 4 to 7 repeat them at z1, so corner i + 4 is over corner
// i.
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

// The top slopes from the ground at x = -half up to height at x = +half, so the low side has no
// wall and six corners are enough.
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

// z1 may be below z0, which points the tip down: with 0.1, 1.3, 1.0 the base is at 1.3 and the tip
// at 1.0.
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

// The centre is fixed at height 0.5, so a radius of 0.5 rests on z = 0. Needs at least 2 stacks
// and 3 slices. With 57 slices and 36 stacks there are 1 + 35 * 57 + 1 = 1997 corners and 57 * (2
// + 2 * 34) = 3990 faces.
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
    // Rings count from 1 because corner 0 is the north pole. The modulo takes j + 1 back to the
    // ring's first corner at the last slice, closing the seam without doubled corners.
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

Solid Frustum(float cx, float cy, float r0, float r1, float z0, float z1, int sides, float turn)
{
    Solid solid;
    // A top ring of radius 0 would put its corners on one point and give triangles without area,
    // which have no normal, so a single apex takes its place.
    const bool pointed = r1 <= 0.0f;
    for (int ring = 0; ring < (pointed ? 1 : 2); ++ring)
        for (int i = 0; i < sides; ++i) {
            // turn is in radians. With four sides and no turn the corners lie on the axes, a
            // diamond seen from above; a turn of pi / 4 sets the sides parallel to the axes, about
            // 0.707 * r from the centre.
            const double a = turn + 2 * 3.14159265358979 * double(i) / double(sides);
            const float r = ring == 0 ? r0 : r1;
            solid.corners.push_back({cx + float(r * std::cos(a)), cy + float(r * std::sin(a)), ring == 0 ? z0 : z1});
        }
    const int apex = int(solid.corners.size());
    if (pointed)
        solid.corners.push_back({cx, cy, z1});
    // Both ends are fans: the base from corner 0, the top from corner sides, where the second ring
    // starts.
    for (int i = 1; i + 1 < sides; ++i) {
        solid.faces.push_back({0, i, i + 1});
        if (!pointed)
            solid.faces.push_back({sides, sides + i, sides + i + 1});
    }
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        if (pointed) {
            solid.faces.push_back({i, j, apex});
        } else {
            solid.faces.push_back({i, j, sides + j});
            solid.faces.push_back({i, sides + j, sides + i});
        }
    }
    return solid;
}

// ridge is the y of the top edge when it runs along x, and its x otherwise; a value equal to one
// side's coordinate makes that side upright.
Solid Ridge(float x0, float y0, float x1, float y1, float z0, float z1, float ridge, bool alongX)
{
    const Point top0 = alongX ? Point{x0, ridge, z1} : Point{ridge, y0, z1};
    const Point top1 = alongX ? Point{x1, ridge, z1} : Point{ridge, y1, z1};
    // Corners 0-3 the base in turn; 4 and 5 the ridge, 4 above the side 0-3 (alongX) or 0-1.
    Solid solid{{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, top0, top1}, {{0, 1, 2}, {0, 2, 3}}};
    if (alongX)
        solid.faces.insert(solid.faces.end(), {{0, 1, 5}, {0, 5, 4}, {3, 2, 5}, {3, 5, 4}, {0, 3, 4}, {1, 2, 5}});
    else
        solid.faces.insert(solid.faces.end(), {{0, 3, 5}, {0, 5, 4}, {1, 2, 5}, {1, 5, 4}, {0, 1, 4}, {3, 2, 5}});
    return solid;
}

// The ends are fans from the first corner, so the outline should be convex, with its points in
// order round it.
Solid Prism(const std::vector<std::array<float, 2>>& outline, float z0, float z1, float taper)
{
    Solid solid;
    const int n = int(outline.size());
    float mx = 0, my = 0;
    for (const auto& p : outline) {
        mx += p[0] / float(n);
        my += p[1] / float(n);
    }
    for (const auto& p : outline)
        solid.corners.push_back({p[0], p[1], z0});
    // taper draws each top corner toward the average of the outline's points: 0 keeps the sides
    // upright, and 0.25 leaves a corner 1.0 away at 0.75. It must stay below 1, where the top
    // would shrink to a point.
    for (const auto& p : outline)
        solid.corners.push_back({p[0] + (mx - p[0]) * taper, p[1] + (my - p[1]) * taper, z1});
    for (int i = 1; i + 1 < n; ++i) {
        solid.faces.push_back({0, i, i + 1});
        solid.faces.push_back({n, n + i, n + i + 1});
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        solid.faces.push_back({i, j, n + j});
        solid.faces.push_back({i, n + j, n + i});
    }
    return solid;
}

std::string Number(float value)
{
    char text[32];
    // Negating a y of 0 gives -0, which compares equal to 0.0 and is replaced here so that the
    // text never reads "-0" for it.
    std::snprintf(text, sizeof(text), "%.6g", double(value) == 0.0 ? 0.0 : double(value));
    return text;
}

namespace {

std::string Triple(float x, float y, float z)
{
    return Number(x) + "," + Number(y) + "," + Number(z);
}

// The corners must span an area, since the result is divided by its length. For (0,0,0), (1,0,0),
// (1,1,0) the cross product is (0,0,1), so the normal is (0,0,-1).
Point FaceNormal(const Point& a, const Point& b, const Point& c)
{
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    Point n = {-(e1[1] * e2[2] - e1[2] * e2[1]), -(e1[2] * e2[0] - e1[0] * e2[2]), -(e1[0] * e2[1] - e1[1] * e2[0])};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& v : n)
        v /= length;
    return n;
}

// Index of a value in a list, added when it is not there yet.
template <size_t N> int IndexOf(std::vector<std::array<float, N>>& list, const std::array<float, N>& value)
{
    for (size_t i = 0; i < list.size(); ++i) {
        float d = 0;
        for (size_t k = 0; k < N; ++k)
            d += std::fabs(list[i][k] - value[k]);
        // The tolerance lets values that differ only by rounding, such as the normals of a quad's
        // two triangles, share one entry.
        if (d < 1e-5f)
            return int(i);
    }
    list.push_back(value);
    return int(list.size() - 1);
}

// The texture point of a corner of a face with normal n on a solid whose bounds are lo and hi.
std::array<float, 2> Projected(const Point& p, const Point& n, const Point& lo, const Point& hi)
{
    auto along = [&](int axis) {
        // A solid with no extent along an axis gets 0 there instead of a division by zero.
        const float extent = hi[size_t(axis)] - lo[size_t(axis)];
        return extent > 1e-6f ? (p[size_t(axis)] - lo[size_t(axis)]) / extent : 0.0f;
    };
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (az >= ax && az >= ay)
        return {along(0), along(1)};
    // Mirrored on the far sides so that the texture reads left to right all round.
    const float u = ax > ay ? (n[0] > 0 ? along(1) : 1 - along(1)) : (n[1] > 0 ? 1 - along(0) : along(0));
    // The texture's v runs downward: a side's top edge gets 0 and its bottom edge 1.
    return {u, 1 - along(2)};
}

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
        std::vector<std::array<float, 2>> uvs;
        // Each triangle then shows the same half of the texture, and its corners take entries 0, 1
        // and 2 in their final order.
        if (object.triangleUVs)
            uvs = {{0, 0}, {1, 0}, {1, 1}};
        struct Face
        {
            int p[3];
            int uv[3];
            int n;
            int material;
        };
        std::vector<Face> faces;
        for (const Piece& piece : object.solids) {
            const Solid& solid = piece.solid;
            // Taken before this solid's corners are added, as faces count through the whole
            // object: after one Cuboid the base is 8, and corner 3 of the next solid is written as
            // 11.
            const int base = int(positions.size());
            Point centre{}, lo = solid.corners.front(), hi = solid.corners.front();
            for (const Point& c : solid.corners)
                for (size_t i = 0; i < 3; ++i) {
                    centre[i] += c[i] / float(solid.corners.size());
                    lo[i] = std::min(lo[i], c[i]);
                    hi[i] = std::max(hi[i], c[i]);
                }
            positions.insert(positions.end(), solid.corners.begin(), solid.corners.end());
            // A copy, so that the swap below leaves the solid unchanged; at() refers to this copy
            // and sees the new order afterwards.
            for (auto corners : solid.faces) {
                auto at = [&](int i) { return solid.corners[size_t(corners[size_t(i)])]; };
                Point n = FaceNormal(at(0), at(1), at(2));
                const Point a = at(0);
                // A negative product means that the normal points toward the centre. The top of a
                // unit Cuboid, 4, 5, 6, first gives (0,0,-1) and a product of -0.5, so it becomes
                // 4, 6, 5 with (0,0,1). This must come before the normal and texture points are
                // listed.
                if (n[0] * (a[0] - centre[0]) + n[1] * (a[1] - centre[1]) + n[2] * (a[2] - centre[2]) < 0) {
                    std::swap(corners[1], corners[2]);
                    n = FaceNormal(at(0), at(1), at(2));
                }
                Face face{{base + corners[0], base + corners[1], base + corners[2]},
                          {0, 1, 2},
                          IndexOf(normals, n),
                          piece.material};
                if (!object.triangleUVs)
                    for (int i = 0; i < 3; ++i)
                        face.uv[i] = IndexOf(uvs, Projected(at(i), n, lo, hi));
                // The absolute value takes in undersides as well as tops, and slopes that lean no
                // more than 45 degrees along either axis. A negative top keeps the piece's own
                // material.
                const bool flat = std::fabs(n[2]) >= std::max(std::fabs(n[0]), std::fabs(n[1]));
                if (flat && piece.top >= 0)
                    face.material = piece.top;
                faces.push_back(face);
            }
        }
        line("VertexList " + std::to_string(positions.size()), 1);
        line("{", 1);
        // The lists are written only after all pieces are gathered, because each starts with its
        // count. Vertices and normals both have y negated, so they stay in one frame.
        for (const Point& p : positions)
            line("Vertex " + Triple(p[0], -p[1], p[2]), 2);
        line("}", 1);
        line("UVVertexList " + std::to_string(uvs.size()), 1);
        line("{", 1);
        for (const auto& uv : uvs)
            line("UVVertex " + Number(uv[0]) + "," + Number(uv[1]), 2);
        line("}", 1);
        line("NormalList " + std::to_string(normals.size()), 1);
        line("{", 1);
        for (const Point& n : normals)
            line("Normal " + Triple(n[0], -n[1], n[2]), 2);
        line("}", 1);
        line("FaceList " + std::to_string(faces.size()), 1);
        line("{", 1);
        // Three positions, three texture points, the one normal three times for flat shading, then
        // the material. The first face of a unit Cuboid with material 0 reads "Face
        // 0,1,2,0,1,2,0,0,0,0".
        for (const Face& f : faces) {
            std::string text = "Face ";
            for (int i = 0; i < 3; ++i)
                text += std::to_string(f.p[i]) + ",";
            for (int i = 0; i < 3; ++i)
                text += std::to_string(f.uv[i]) + ",";
            for (int i = 0; i < 3; ++i)
                text += std::to_string(f.n) + ",";
            line(text + std::to_string(f.material), 2);
        }
        line("}", 1);
    }
    // Children go inside the parent's braces, which is what makes them its parts.
    for (const ObjectText& child : object.children)
        Emit(child, indent + "  ", out, eol);
    line("}");
}

} // namespace

// Faces refer to a material by its place in this list, counted from 0, so a piece's material and
// top must be below the list's size.
std::string ModelText(const std::vector<std::string>& materials, const ObjectText& root, const char* eol)
{
    std::string out = std::string("Globals") + eol + "{" + eol + "  Author datakit" + eol + "}" + eol;
    out += "Materials " + std::to_string(materials.size()) + eol + "{" + eol;
    for (const std::string& material : materials)
        out += "  Texture " + material + eol;
    out += std::string("}") + eol;
    Emit(root, "", out, eol);
    return out;
}

// Entries are copied as they stand, so their y must already be negated. A second call with the
// same keyword adds a second block and does not extend the first.
void AddBlock(ObjectText& object, const char* keyword, const std::vector<std::string>& entries)
{
    object.lines.push_back(std::string(keyword) + " " + std::to_string(entries.size()));
    object.lines.push_back("{");
    for (const std::string& entry : entries)
        object.lines.push_back("  " + entry);
    object.lines.push_back("}");
}

} // namespace datakit
