/*
 * Draws rows of textured bars over the selected objects and the hovered one. DrawSelectionMarkers
 * chooses the objects, and DrawObjectStatus projects each one's centre, scales the bars by its
 * distance and stacks the rows that the settings and the object's maxima allow. ProjectCentre has
 * to run before EyeDistance, because it places the object and both then read ModelMatrix. Bars end
 * up in Quad, which draws two triangles at one interface depth.
 */
#include "scene/status_marks.h"

#include "dialogs/game_options.h"
#include "gameview/game_view_services.h"
#include "objects/game_object.h"
#include "players/world_player.h"
#include "render/interface_depth_mode.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/mesh.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/object_draw_queries.h"
#include "scene/texture/texture.h"
#include "scene/visible_objects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTexel = 1.0f / 64.0f;
// Counted in 64ths, the empty part covers u 33 to 63 and v 57 to 63.
constexpr float kEmptyU0 = 0.515625f, kEmptyU1 = 0.984375f, kEmptyV0 = 0.890625f, kEmptyV1 = 63.0f / 64.0f;
constexpr int kStatusMarksCentreSlot = 45;

float BarDepth()
{
    return InterfaceDepthMode ? 0.0015f : 0.5005f;
}

void Quad(float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1, const float colour[4])
{
    if (Renderer.DrawTriangleRGBA == nullptr)
        return;
    // Callers give texture coordinates as parts of the whole sheet; the scale turns them into the
    // renderer's own range here, so it must not be applied earlier.
    const float s = RenderState.TextureCoordScale, z = BarDepth();
    const float a[3] = {x0, y0, z}, b[3] = {x1, y0, z}, c[3] = {x1, y1, z}, d[3] = {x0, y1, z};
    Renderer.DrawTriangleRGBA(a, colour, u0 * s, v0 * s, b, colour, u1 * s, v0 * s, c, colour, u1 * s, v1 * s);
    Renderer.DrawTriangleRGBA(a, colour, u0 * s, v0 * s, c, colour, u1 * s, v1 * s, d, colour, u0 * s, v1 * s);
}

// A bar of the first two rows: filled u from uMin to the fraction, then the empty part.
void FullBar(float x, float y, float w, float h, float fraction, float uMin, float uMax, float v0, float v1,
             const float colour[4])
{
    // x is the bar's middle and w half its width, so fraction 0 lands on x - w, 1 on x + w and
    // 0.25 on x - 0.5w. The empty part starts at this same edge, which leaves no gap.
    const float xf = x + (2.0f * fraction - 1.0f) * w;
    Quad(x - w, xf, y - h, y + h, uMin, uMax, v0, v1, colour);
    Quad(xf, x + w, y - h, y + h, kEmptyU0, kEmptyU1, kEmptyV0, kEmptyV1, colour);
}

// Where the object's centre point lands on the screen.
void ProjectCentre(CGameObject* object, float& sx, float& sy)
{
    PlaceObject(object, object->orientation[kDirection]);
    int16_t p[3] = {0, 0, 0};
    CMesh* mesh = object->GetMesh();
    // Without a mesh or without this slot the object's own origin serves as the centre.
    if (mesh == nullptr || !mesh->GetSlot(kStatusMarksCentreSlot, 64, p))
        p[0] = p[1] = p[2] = 0;
    // Slot coordinates count in 256ths and their axes are turned: x comes from minus the slot's y,
    // and y from its x. A slot of (256, 512, 128) becomes (-2, 1, 0.5).
    const float lx = -float(p[1]) / 256.0f, ly = float(p[0]) / 256.0f, lz = float(p[2]) / 256.0f;
    float w[3];
    for (int c = 0; c < 3; ++c)
        w[c] = lx * ModelMatrix[0][c] + ly * ModelMatrix[1][c] + lz * ModelMatrix[2][c] + ModelMatrix[3][c];
    const Matrix4& v = ViewMatrix;
    const float vx = w[0] * v[0][0] + w[1] * v[1][0] + w[2] * v[2][0] + v[3][0];
    const float vy = w[0] * v[0][1] + w[1] * v[1][1] + w[2] * v[2][1] + v[3][1];
    float vz = w[0] * v[0][2] + w[1] * v[1][2] + w[2] * v[2][2] + v[3][2];
    // A point level with the eye would divide by zero below, so a tiny depth becomes a small
    // positive one.
    if (std::fabs(vz) < 1e-6f)
        vz = 1e-6f;
    sx = CurrentCameraEntry.centreX + vx * ProjectionScale / vz;
    sy = CurrentCameraEntry.centreY + vy * ProjectionScale / vz;
}

float EyeDistance()
{
    float eye[3];
    GetCameraEye(eye[0], eye[1], eye[2]);
    float d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = std::fabs(ModelMatrix[3][c] - eye[c]);
    // Sorting puts the largest difference last, for a length estimate without a square root:
    // largest + half the middle + a quarter of the smallest, over 7. Differences 10, 6 and 4 give
    // (10 + 3 + 1) / 7 = 2. The lower limit matters because the caller divides by the result.
    std::sort(d, d + 3);
    const float s = (d[2] + d[1] / 2.0f + d[0] / 4.0f) / 7.0f;
    return s > 1e-4f ? s : 1e-4f;
}

} // namespace

void DrawStatusBar(float x, float y, float halfWidth, float halfHeight, float uMin, float uMax, float vMin, float vMax,
                   float fraction, const float colour[4], int32_t showEmpty)
{
    const float x1 = x + (2.0f * fraction - 1.0f) * halfWidth;
    // The window is drawn in by one texel on each side, so filtering stays off the neighbouring
    // pictures. Callers pass the full window.
    Quad(x - halfWidth, x1, y - halfHeight, y + halfHeight, uMin + kTexel, uMax - kTexel, vMin + kTexel, vMax - kTexel,
         colour);
    if (showEmpty)
        Quad(x1, x + halfWidth, y - halfHeight, y + halfHeight, kEmptyU0, kEmptyU1, kEmptyV0, kEmptyV1, colour);
}

void DrawObjectStatus(CGameObject* object, int32_t selected, int32_t foreign, int32_t leader)
{
    const GraphSettingValues& g = GraphSettings;
    const float m = RenderState.ColourMaximum;
    const float colour[4] = {m, m, m, selected ? m : m / 2.0f};
    Renderer.SetTextureFilter(1, 0);

    float X = 0, Yp = 0;
    ProjectCentre(object, X, Yp);
    const float s = EyeDistance();
    const float Sx = RenderState.DisplayScaleX, Sy = RenderState.DisplayScaleY;
    // W is a half width and shrinks with distance, while H depends on the display alone. With Sx =
    // 1000, Sy = 900 and s = 2, W is 50, H is 4 (4.5 cut to whole units), F is 45 and Y0 is Yp +
    // 67.5.
    const float W = std::trunc(0.1f * Sx / s), H = std::trunc(0.005f * Sy), F = 0.1f * Sy / s;
    const float Y0 = Yp + 0.05f * Sy / s + F;
    if (CTexture* sheet = GlobalTextures.selection) {
        Renderer.SetTextureFilter(1, 1);
        sheet->Select(0, kFullDetail);
    }
    Renderer.SetBlendAlpha();

    const int32_t maxHp = object->GetMaxHP();
    // The test for a zero maximum also guards the division.
    if (g.showHitPoints && maxHp != 0) {
        const float f = float(object->GetHP()) / float(maxHp);
        // The right u follows the fraction, so a shorter bar cuts the picture off instead of
        // squeezing it: at half the hit points u runs from 1/64 to 31/64.
        FullBar(X, Y0, W, H, f, kTexel, f - kTexel, 0.515625f, 0.609375f, colour);
    }
    const int32_t maxShield = object->GetMaxShield();
    if (g.showShield && maxShield != 0) {
        const float f = float(object->GetShield()) / float(maxShield);
        FullBar(X, Y0 + 1.5f * H, W, H, f, kTexel, f - kTexel, 0.640625f, 0.734375f, colour);
    }

    const float D = std::trunc(1.5f * H);
    float row = Y0 - D;
    const int32_t maxElectronics = g.showElectronics ? object->GetMaxElectronics() : 0;
    const int32_t maxTemperature = g.showTemperature ? object->GetMaxTemperature() : 0;
    if (maxElectronics != 0) {
        // This bar grows with what is lost: 30 left of 100 gives 0.7. It takes the left half of
        // the row, from X - 0.95W to X - 0.05W, and temperature takes the right half.
        const float f = float(maxElectronics - object->GetElectronics()) / float(maxElectronics);
        const float cx = X - 0.5f * W, hw = 0.45f * W;
        FullBar(cx, row, hw, H, f, kEmptyU0, (f + 1.0f) / 2.0f - kTexel, 0.765625f, 0.859375f, colour);
    }
    if (maxTemperature != 0 && object->GetTemperature() != 0) {
        const float f = float(object->GetTemperature()) / float(maxTemperature);
        DrawStatusBar(X + 0.5f * W, row, std::trunc(0.5f * W), H, 0.0f, f / 2.0f, 0.75f, 0.875f, f, colour, 0);
    }
    // The row is used up whenever either maximum is set, even at temperature 0, so the rows after
    // it do not jump as the temperature changes.
    if (maxElectronics != 0 || maxTemperature != 0)
        row -= D;

    if (!foreign && g.showAmmo && object->GetMaxAmmo() != 0) {
        // The capacity counts as at least 24, so small magazines give short bars: 5 rounds of 10
        // fill 5/24 of the width. u advances by 1/8 per round.
        const int32_t maxAmmo = std::max<int32_t>(object->GetMaxAmmo(), 24), ammo = object->GetAmmo();
        if (ammo != 0) {
            DrawStatusBar(X, row, W, H, 0.0f, float(ammo) / 8.0f, 0.25f, 0.5f, float(ammo) / float(maxAmmo), colour, 0);
            row -= D;
        }
    }
    if (!foreign && g.showExperience && object->GetMaxExperienceLevel() != 0) {
        const int32_t level = object->GetExperienceLevel(), maxLevel = object->GetMaxExperienceLevel();
        if (level != 0)
            DrawStatusBar(X, row, W, H, 0.0f, float(level) / 8.0f, 0.0f, 0.25f, float(level) / float(maxLevel), colour,
                          0);
        // Unlike the ammunition row, this one keeps its place when the value is 0.
        row -= D;
    }
    if (leader && (!foreign || g.selectionLeader) && GlobalTextures.leader != nullptr) {
        GlobalTextures.leader->Select(0, kFullDetail);
        Renderer.DrawQuad2D(X - W, X - 0.5f * W, row, row - 0.5f * F, 0.3125f, 0.6875f, 0.25f, 0.75f, 0xFFFFFFFFu,
                            BarDepth());
    }
    Renderer.SetBlendOff();
}

void DrawSelectionMarkers(CGameObject* hovered)
{
    if (!RenderState.RendererOpen)
        return;
    CWorldPlayer* player = GetGameViewCurrentPlayer();
    // The player's own side is joined to the friends, so own objects are not foreign; with no
    // current player the mask is empty.
    const uint16_t allies = player != nullptr ? uint16_t(player->friends | player->sideMask) : 0;
    for (int32_t i = 0; i < VisibleGroundObjects.GetSize(); ++i) {
        CGameObject* object = VisibleGroundObjects[i];
        const int32_t foreign = ObjectIsForeign(object, allies) ? 1 : 0;
        const int32_t leader = ObjectLeadsPlatoon(object) ? 1 : 0;
        // Selection is tested first, so an object both selected and hovered is drawn once, at full
        // alpha. The dynamicSelection option affects the hovered case alone.
        if (ObjectIsSelected(object))
            DrawObjectStatus(object, 1, foreign, leader);
        else if (object == hovered && ObjectIsHoverable(object) && GameOptions.dynamicSelection)
            DrawObjectStatus(object, 0, foreign, leader);
    }
}
