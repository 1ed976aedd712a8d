// Sample models built from simple solids: a box, a wedge, a turret on a hull and a tree, plus the fallback model
// every missing mesh name resolves to. They are written in the binary mesh form the game loads first.
#include "datakit.h"
#include "scene/mesh/mesh_file.h"

#include <array>
#include <vector>

namespace {

using Point = std::array<float, 3>;

// A part of flat-shaded faces: every face gets its own three vertices so u and v can differ per face.
MeshPartRecord Solid(const std::vector<Point>& corners, const std::vector<std::array<int, 3>>& faces,
                     const char* texture)
{
    MeshPartRecord part;
    part.vertexCount = uint32_t(faces.size() * 3);
    part.groups.resize((part.vertexCount + 3) / 4);
    const float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    uint32_t v = 0;
    for (const auto& face : faces) {
        MeshFileFace out{uint16_t(v), uint16_t(v + 1), uint16_t(v + 2), 1};
        for (int i = 0; i < 3; ++i, ++v) {
            for (int c = 0; c < 3; ++c)
                part.Component(v, c) = corners[size_t(face[size_t(i)])][size_t(c)];
            part.Component(v, 6) = uv[i][0];
            part.Component(v, 7) = uv[i][1];
        }
        part.faces.push_back(out);
    }
    part.textureName = texture;
    return part;
}

MeshPartRecord Box(float x0, float y0, float z0, float x1, float y1, float z1, const char* texture)
{
    const std::vector<Point> c = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    return Solid(c,
                 {{0, 2, 1},
                  {0, 3, 2},
                  {4, 5, 6},
                  {4, 6, 7},
                  {0, 1, 5},
                  {0, 5, 4},
                  {1, 2, 6},
                  {1, 6, 5},
                  {2, 3, 7},
                  {2, 7, 6},
                  {3, 0, 4},
                  {3, 4, 7}},
                 texture);
}

MeshPartRecord Wedge(float size, const char* texture)
{
    const float h = size / 2;
    const std::vector<Point> c = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {-h, -h, size}, {-h, h, size}};
    return Solid(c, {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {3, 5, 2}, {1, 2, 5}, {1, 5, 4}, {0, 4, 5}, {0, 5, 3}}, texture);
}

MeshPartRecord Pyramid(float half, float z0, float z1, const char* texture)
{
    const std::vector<Point> c = {
        {-half, -half, z0}, {half, -half, z0}, {half, half, z0}, {-half, half, z0}, {0, 0, z1}};
    return Solid(c, {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}, texture);
}

MeshFileData Model(std::vector<MeshPartRecord> parts, uint32_t footprint, int16_t height)
{
    MeshFileData data;
    data.block.footprint = footprint;
    data.block.cellHeights[0] = height;
    data.block.frameCounts = 0x01000000;
    data.parts = std::move(parts);
    return data;
}

bool WriteModel(const datakit::Context& ctx, const char* name, const MeshFileData& data, std::string& error)
{
    CByteWriter out;
    WriteMeshFile(out, data);
    return datakit::WriteDataFile(ctx, std::string("Meshes\\") + name + ".msh", out.bytes(), error);
}

bool WriteMeshes(const datakit::Context& ctx, std::string& error)
{
    const char* skin = "Textures\\Default.tex";
    MeshFileData box = Model({Box(-0.5f, -0.5f, 0, 0.5f, 0.5f, 1, skin)}, 0x8000, 256);
    MeshFileData wedge = Model({Wedge(1, skin)}, 0x8000, 256);

    // The turret opens a level under the hull, so it turns with its own transform; slot 1 is its mount.
    MeshPartRecord turret = Box(-0.25f, -0.25f, 0, 0.25f, 0.25f, 0.25f, skin);
    turret.flags = 0x800 | 0x1000;
    turret.position[2] = 0.5f;
    MeshPartRecord barrel = Box(0.25f, -0.05f, 0.1f, 0.9f, 0.05f, 0.2f, skin);
    barrel.flags = 0;
    MeshFileData tank = Model({Box(-0.6f, -0.4f, 0, 0.6f, 0.4f, 0.5f, skin), turret, barrel}, 0x8000, 192);
    tank.pendingCloses = 1;
    tank.block.slots[1] = {0, 0, 128, 0, 128};

    MeshFileData tree =
        Model({Box(-0.05f, -0.05f, 0, 0.05f, 0.05f, 0.6f, skin), Pyramid(0.4f, 0.4f, 1.6f, skin)}, 0x8000, 410);
    MeshFileData fallback = Model({Pyramid(0.3f, 0, 0.6f, skin)}, 0x8000, 154);

    return WriteModel(ctx, "Box", box, error) && WriteModel(ctx, "Wedge", wedge, error) &&
           WriteModel(ctx, "Turret", tank, error) && WriteModel(ctx, "Tree", tree, error) &&
           WriteModel(ctx, "XXDEFAULT", fallback, error);
}

} // namespace

DATAKIT_STEP("meshes", 30, WriteMeshes);
