// A mesh's lamps: omni lights and spotlights as spots on the ground, and the spotlights' beams with a flare
// when a light faces the camera. Light n works only while its mesh point (slot 12 + n for spotlights, 16 + n
// for omni lights) is set.
#include "foundation/math_tables.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_lights.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSpotSlot = 12;
constexpr int kOmniSlot = 16;

// The record keeps raw words because one of them is an integer; copying the bytes reads a word as
// a float without breaking the aliasing rules.
float Word(const std::array<uint32_t, 12>& record, int i)
{
    float f;
    std::memcpy(&f, &record[size_t(i)], sizeof f);
    return f;
}

struct Spot
{
    float colour[3];
    float reach;    // cells
    int32_t angle;  // the beam's heading on the ground
    float spread;   // cells
    float slope;
    float intensity;
    int16_t offset[3];
};

// Bits 0 to 3 of lightMask switch the spotlights. When the result is false, out must not be used,
// as most of its fields have not been set.
bool SpotOf(const CMeshObject& mesh, int n, const MeshLightState& state, Spot& out)
{
    if (!(state.lightMask & (1u << n)) || !mesh.GetSlotTransformed(kSpotSlot + n, state.direction, out.offset))
        return false;
    const auto& r = mesh.block.spotLights[size_t(n)];
    for (int k = 0; k < 3; ++k)
        out.colour[k] = Word(r, 3 + k);
    out.reach = Word(r, 6);
    // Word 7 is the one integer in the record. The result may be negative, so users mask it with
    // 255: direction 0 and word 0 give -64, which becomes 192.
    out.angle = int32_t(state.direction) - int32_t(r[7]) - 64;
    out.spread = Word(r, 9);
    out.slope = Word(r, 10);
    out.intensity = Word(r, 11);
    return true;
}

} // namespace

void CMeshObject::LightTerrainOmni(const MeshLightState& state)
{
    for (int n = 0; n < 4; ++n) {
        int16_t offset[3];
        // Omni lights use bits 4 to 7 of the same mask, above the four spotlight bits.
        if (!(state.lightMask & (0x10u << n)) || !GetSlotTransformed(kOmniSlot + n, state.direction, offset))
            continue;
        const auto& r = block.omniLights[size_t(n)];
        const float colour[3] = {r[3], r[4], r[5]};
        // An omni light has no heading or reach, so its spot lies directly under the lamp; record
        // value 6 sets its strength.
        AddTerrainSpotLight(state.x + offset[0], state.y + offset[1], colour, MeshOmniMul * r[6]);
    }
}

void CMeshObject::LightTerrainSpots(const MeshLightState& state)
{
    const bool underground = IsUndergroundView();
    for (int n = 0; n < 4; ++n) {
        Spot spot;
        if (!SpotOf(*this, n, state, spot))
            continue;
        // Reach is in cells and positions are in 1/256 cell: a reach of 2 puts the spot 512 units
        // ahead of the lamp, or 256 in the underground view.
        float e = spot.reach * 256.0f;
        if (underground)
            e /= 2.0f;
        const size_t a = size_t(spot.angle & 255);
        const int32_t x = state.x + spot.offset[0] + int32_t(e * CosTable[a]);
        const int32_t y = state.y + spot.offset[1] + int32_t(e * SinTable[a]);
        const float scale = MeshLightMul * spot.intensity;
        if (underground)
            AddTerrainSmallSpotLight(x, y, spot.colour, scale);
        else
            AddTerrainSpotLight(x, y, spot.colour, scale);
    }
}

void CMeshObject::DrawLightBeams(const MeshLightState& state)
{
    // Triangles are indispensable here, while the other renderer slots are tested one by one and
    // skipped when absent.
    if (!Renderer.DrawTriangle)
        return;
    const bool underground = IsUndergroundView();
    const bool additive = AdditiveBlendAvailable != 0 && Renderer.SetBlendAdditive != nullptr;
    const float colourMax = RenderState.ColourMaximum, uv = RenderState.TextureCoordScale;
    const MeshLightTextureSet& t = MeshLightTextures;
    for (int n = 0; n < 4; ++n) {
        Spot spot;
        if (!SpotOf(*this, n, state, spot))
            continue;
        const size_t a = size_t(spot.angle & 255);
        const float dx = CosTable[a], dy = SinTable[a];
        // Positions change from 1/256 cell to cells for ProjectPoint, so 128 becomes 0.5.
        const float sx = float(state.x + spot.offset[0]) / 256.0f, sy = float(state.y + spot.offset[1]) / 256.0f;
        const float sz = float(state.height + spot.offset[2]) / 256.0f;
        const float reach = underground ? spot.reach / 2.0f : spot.reach;
        // Underground the reach is halved but the spread quartered, so the beam also gets narrower
        // in proportion: reach 4 with spread 1 becomes 2 with 0.25.
        const float width = underground ? spot.spread / 4.0f : spot.spread;
        // This is the middle of the beam's far edge; slope is the change in height per cell of
        // reach.
        const float fx = sx + dx * reach, fy = sy + dy * reach, fz = sz + spot.slope * reach;
        float p0[3], p1[3], p2[3];
        ProjectPoint(p0, sx, sy, sz);
        // (-dy, dx) is at right angles to the heading, so p1 and p2 lie on either side of the far
        // middle and the far edge is twice width long.
        ProjectPoint(p1, fx - dy * width, fy + dx * width, fz);
        ProjectPoint(p2, fx + dy * width, fy - dx * width, fz);
        // The light is dropped, flare included, unless all three corners have a positive depth.
        // Written this way the test also rejects NaN, and it comes before any render state is
        // changed, so nothing needs restoring.
        if (!(p0[2] > 0.0f && p1[2] > 0.0f && p2[2] > 0.0f))
            continue;
        float rgb[3];
        // The light's colour reaches the beam only with additive blending; with alpha blending the
        // vertices stay white.
        for (int k = 0; k < 3; ++k)
            rgb[k] = spot.colour[k] * MeshSpotMul * colourMax;
        const float white[3] = {colourMax, colourMax, colourMax};
        CTexture* beam = additive ? t.headLight : t.headLightAlpha;
        if (beam)
            beam->Select(0, 4096);
        if (additive)
            Renderer.SetBlendAdditive();
        else if (Renderer.SetBlendAlpha)
            Renderer.SetBlendAlpha();
        if (Renderer.SetDepthWrite)
            Renderer.SetDepthWrite(0);
        // The beam's texture is clamped while it is drawn, so its edges do not pick up the opposite border.
        if (Renderer.SetTextureClamp)
            Renderer.SetTextureClamp(0);
        // The lamp end takes the middle of the texture's v = 0 edge, and the far corners take the
        // two ends of the opposite edge.
        Renderer.DrawTriangle(p0, additive ? rgb : white, 0.5f * uv, 0.0f, p1, additive ? rgb : white, 0.0f, uv, p2,
                              additive ? rgb : white, uv, uv);

        // The flare, when the light shines toward the camera.
        const int32_t facing = (CurrentCamera.headingByte - spot.angle - 128) & 255;
        // The value is 0 when the camera's heading is half a turn from the beam's, and a quarter
        // turn either way still counts. Camera 200 and beam 72 give 0 and draw the flare; camera
        // 72 and beam 72 give 128 and do not.
        if (facing <= 64 || facing >= 192) {
            float q[3];
            ProjectPoint(q, sx + 1.0f / 16.0f, sy, sz);
            float r[3];
            ProjectPoint(r, sx, sy + 1.0f / 16.0f, sz);
            // Steps of 1/16 cell along x and y are projected to size the flare, so it follows the
            // view's scale. If they move the point by (3, 1) and (-2, 2), half is 3 + 2 = 5.
            const float half = std::max(std::abs(q[0] - p0[0]), std::abs(r[0] - p0[0])) +
                               std::max(std::abs(q[1] - p0[1]), std::abs(r[1] - p0[1]));
            // The flare is given a smaller depth than the lamp itself, with a floor that keeps it
            // above zero.
            const float depth = std::max(p0[2] - MeshLightDistance * CurrentCamera.depthScale, 0.0001f);
            const float c00[3] = {p0[0] - half, p0[1] - half, depth}, c10[3] = {p0[0] + half, p0[1] - half, depth};
            const float c01[3] = {p0[0] - half, p0[1] + half, depth}, c11[3] = {p0[0] + half, p0[1] + half, depth};
            float flare[3];
            for (int k = 0; k < 3; ++k)
                flare[k] = spot.colour[k] * MeshSpotFlareMul * colourMax;
            CTexture* textures[2] = {t.light, t.light2};
            // The first pass is tinted with the light's colour and the second is white with the
            // other texture. Each square is two triangles that share the diagonal from c00 to c11.
            for (int pass = 0; pass < 2; ++pass) {
                if (textures[pass])
                    textures[pass]->Select(0, 4096);
                const float* c = pass == 0 ? flare : white;
                Renderer.DrawTriangle(c00, c, 0, 0, c10, c, uv, 0, c11, c, uv, uv);
                Renderer.DrawTriangle(c00, c, 0, 0, c11, c, uv, uv, c01, c, 0, uv);
            }
        }
        // Clamping, depth writes and blending are put back after each light, so neither the next
        // light nor later drawing inherits the beam's state.
        if (Renderer.SetTextureClamp)
            Renderer.SetTextureClamp(1);
        if (Renderer.SetDepthWrite)
            Renderer.SetDepthWrite(1);
        if (Renderer.SetBlendOff)
            Renderer.SetBlendOff();
    }
}
