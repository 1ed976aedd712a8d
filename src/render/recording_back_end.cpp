/*
 * Records drawing calls instead of sending them to a device, while behaving like the back end
 * named in the configuration. Open sets the scales, axis direction and depth mapping in
 * RenderState that suit the imitated renderer, then fills the table with routines that log their
 * call. Triangles that pass the same tests as in a real back end are kept with their final
 * positions, colours and coordinates. Everything is held in one Recorder, which Open resets and
 * callers read through Calls, Triangles and CountCalls. Mesh records use OpenGL's layout whichever
 * renderer is imitated.
 */
#include "render/recording_back_end.h"

#include "render/primitive_rules.h"
#include "render/render_buffers.h"
#include "render/terrain_recording_policy.h"
#include "render/transform/mesh_transform.h"
#include "scene/cursor_point.h"
#include "scene/texture/texture_image.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The two logs grow from frame to frame until ClearLog or Open empties them.
struct Recorder
{
    RecordingConfig config;
    std::vector<RecordedCall> calls;
    std::vector<RecordedTriangle> triangles;
    // Uploads less frees, compared with cardCapacity when an image is uploaded.
    int32_t resident = 0;
    // Starts at 1 because a cardHandle of 0 marks an image that is not on the card.
    uint32_t nextHandle = 1;
};

// Built on first use and never torn down by Close, so the logs can still be read after closing.
Recorder& State()
{
    static Recorder recorder;
    return recorder;
}

// Arguments are widened to double, which holds floats and 32-bit integers exactly. Switching
// logCalls off stops only this list; triangles are still kept.
void Log(int slot, std::initializer_list<double> args = {})
{
    Recorder& r = State();
    if (r.config.logCalls)
        r.calls.push_back(RecordedCall{slot, std::vector<double>(args)});
}

// The clip flag's place is fixed, because the transforms installed here write OpenGL records for
// any imitated renderer. Only the axis direction follows the imitation.
MeshFaceRules Rules()
{
    return MeshFaceRules{GLVertex::Clip, RenderState.YAxisDown != 0};
}

// One corner as the caller passed it. The pointers are borrowed for the length of the call, and
// channels tells whether colour holds three floats or four.
struct RecordingBackEndCorner
{
    const float* pos;
    const float* colour;
    int channels;
    float u, v;
};

// Guard band, then counted and logged; the winding test belongs to the culled callers.
void Keep(int slot, RecordingBackEndCorner a, RecordingBackEndCorner b, RecordingBackEndCorner c, float alpha, bool counted)
{
    // Tests the caller's own z, before the mapping below, so the 0..1 limits hold for Glide's
    // scales too. A triangle dropped here stays counted as submitted but not as drawn.
    if (!InsideGuardBand(a.pos, b.pos, c.pos, RenderState.GuardBandRight))
        return;
    if (counted)
        ++RenderState.TrianglesDrawn;
    RecordedTriangle t;
    t.slot = slot;
    const RecordingBackEndCorner* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const RecordingBackEndCorner& k = *corners[i];
        t.pos[i][0] = k.pos[0];
        t.pos[i][1] = k.pos[1];
        t.pos[i][2] = MapDepth(k.pos[2]);
        for (int ch = 0; ch < 3; ++ch)
            t.colour[i][ch] = k.colour[ch];
        // A three-channel colour has no fourth float to read, so the caller's alpha is used; with
        // four channels that argument is ignored.
        t.colour[i][3] = k.channels == 4 ? k.colour[3] : alpha;
        t.uv[i][0] = k.u;
        t.uv[i][1] = k.v;
    }
    State().triangles.push_back(t);
}

// Takes the axis direction from RenderState: (0,0), (10,0), (0,10) has a winding of 100, so it is
// kept when OpenGL is imitated and culled otherwise. Zero area is never culled.
bool Culled(const float* p0, const float* p1, const float* p2)
{
    return !IsFrontFacing(WindingValue(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1]), RenderState.YAxisDown != 0);
}

// The callback for both mesh faces and deferred triangles, so the latter are also filed under
// DrawMeshFaces. Depth is copied as the transform left it; passing it through MapDepth here would
// map it a second time.
void RecordingBackEndDrawRecord(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c)
{
    RecordedTriangle t;
    t.slot = RendererSlot::DrawMeshFaces;
    const TransformedVertex* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const TransformedVertex& v = *corners[i];
        t.pos[i][0] = v.d[GLVertex::X].f;
        t.pos[i][1] = v.d[GLVertex::Y].f;
        t.pos[i][2] = v.d[GLVertex::Depth].f;
        t.colour[i][0] = v.d[GLVertex::Red].f;
        t.colour[i][1] = v.d[GLVertex::Green].f;
        t.colour[i][2] = v.d[GLVertex::Blue].f;
        // No alpha is read from the record; the corner gets the full value of the colour scale.
        t.colour[i][3] = RenderState.ColourMaximum;
        t.uv[i][0] = v.d[GLVertex::U].f;
        t.uv[i][1] = v.d[GLVertex::V].f;
    }
    State().triangles.push_back(t);
}

// Reads the imitated renderer from the configuration, so that must be stored before this runs.
void ResetDepth()
{
    RenderState.DepthNear = 0.0f;
    RenderState.DepthFar = 1.0f;
    if (State().config.imitate == kRendererGlide) {
        // For Glide, z 0 maps to 49152 and z 1 to 49152 - 32768 = 16384, so nearer points get
        // larger values.
        RenderState.DepthScale = -32768.0f;
        RenderState.DepthBias = 49152.0f;
    } else {
        RenderState.DepthScale = 1.0f;
        RenderState.DepthBias = 0.0f;
    }
}

// The shared ground routine at the imitated back end's scales; its triangles join the log under the slot.
void KeepGround(int slot, const TerrainRecordingPolicy& ground)
{
    // Takes the triangles as the policy holds them, with no guard band or winding test, so each
    // counts as both submitted and drawn.
    for (const RecordedTerrainTriangle& g : ground.triangles) {
        RecordedTriangle t;
        t.slot = slot;
        for (int i = 0; i < 3; ++i) {
            const TerrainCorner& v = g.v[i];
            // The trailing zeros only pad the rows to four; the copies below take three, four and
            // two values.
            const float corner[3][4] = {{v.x, v.y, v.depth, 0}, {v.r, v.g, v.b, v.a}, {v.u, v.v, 0, 0}};
            std::copy(corner[0], corner[0] + 3, t.pos[i]);
            std::copy(corner[1], corner[1] + 4, t.colour[i]);
            std::copy(corner[2], corner[2] + 2, t.uv[i]);
        }
        State().triangles.push_back(t);
        ++RenderState.TrianglesSubmitted;
        ++RenderState.TrianglesDrawn;
    }
}

// Reads the scales at the time of the call, so Open must have set them: colours reach 1 for OpenGL
// and 255 otherwise, and coordinates are scaled by 256 for Glide.
TerrainRecordingPolicy GroundPolicy()
{
    TerrainRecordingPolicy policy(RenderState.ColourMaximum, RenderState.TextureCoordScale);
    policy.keepText = false;
    return policy;
}

// Shared by the three decal slots. The value extra is logged last: the alpha of the coloured form,
// the tint's fourth value for the tinted one, 0 for the shadow. Only the coloured form also draws
// with it. The fog flag is passed on but not logged.
void TerrainDecal(int slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                  float t, float r, float b, double extra, const float* tint = nullptr, int32_t fog = 0)
{
    Log(slot, {double(x0), double(y0), double(x1), double(y1), cx, cy, double(angle), l, t, r, b, extra});
    TerrainRecordingPolicy ground = GroundPolicy();
    const TerrainDecalArea area{x0, y0, x1, y1, cx, cy, angle, l, t, r, b};
    const SceneFrameContext context = CurrentSceneFrameContext();
    if (slot == RendererSlot::DrawTerrainShadow)
        DrawTerrainShadow(context, ground, area);
    else if (slot == RendererSlot::DrawTerrainDecalColor)
        DrawTerrainDecalColor(context, ground, area, float(extra), fog);
    else
        DrawTerrainDecalTinted(context, ground, area, tint, fog);
    KeepGround(slot, ground);
}

// The lambdas capture nothing; they find the configuration and logs through State() and the scales
// through RenderState at each call.
void Fill(RendererInterface& s)
{
    s.DrawTerrainDecalColor = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                 float l, float t, float r, float b, float alpha, int32_t fog) {
        TerrainDecal(RendererSlot::DrawTerrainDecalColor, x0, y0, x1, y1, cx, cy, angle, l, t, r, b, alpha, nullptr,
                     fog);
    };
    s.DrawTerrainDecalTinted = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                  float l, float t, float r, float b, const float* tint, int32_t fog) {
        // Without a tint the log shows 0, and the null pointer goes on to the shared routine.
        TerrainDecal(RendererSlot::DrawTerrainDecalTinted, x0, y0, x1, y1, cx, cy, angle, l, t, r, b,
                     tint ? tint[3] : 0.0, tint, fog);
    };
    s.DrawTerrainShadow = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                             float t, float r, float b) {
        TerrainDecal(RendererSlot::DrawTerrainShadow, x0, y0, x1, y1, cx, cy, angle, l, t, r, b, 0.0);
    };
    s.SetDepthRange = [](float nearZ, float farZ) {
        Log(RendererSlot::SetDepthRange, {nearZ, farZ});
        RenderState.DepthNear = nearZ;
        RenderState.DepthFar = farZ;
        // Glide's range is flipped and shifted: near 0.25 and far 0.75 give bias 0.75 * 32768 +
        // 16384 = 40960 and scale -16384, so z runs from 40960 down to 24576. The full range 0..1
        // gives the values of ResetDepth.
        if (State().config.imitate == kRendererGlide) {
            RenderState.DepthBias = (1.0f - nearZ) * 32768.0f + 16384.0f;
            RenderState.DepthScale = (farZ - nearZ) * -32768.0f;
        } else {
            RenderState.DepthScale = farZ - nearZ;
            RenderState.DepthBias = nearZ;
        }
    };
    s.DrawTerrainOverlay = [](int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources) {
        Log(RendererSlot::DrawTerrainOverlay, {double(shaded), double(arrows), double(kinds), double(resources)});
        TerrainRecordingPolicy ground = GroundPolicy();
        DrawTerrainOverlay(CurrentSceneFrameContext(), ground, shaded, arrows, kinds, resources, RenderState.YAxisDown);
        KeepGround(RendererSlot::DrawTerrainOverlay, ground);
    };
    s.ReservedHook = [](int32_t a, int32_t b) { Log(RendererSlot::ReservedHook, {double(a), double(b)}); };
    // Counts two triangles but adds none to the triangle list; a quad can be found only in the
    // call log.
    s.DrawQuad2D = [](float l, float r, float t, float b, float ul, float ur, float vt, float vb, uint32_t colour,
                      float z) {
        Log(RendererSlot::DrawQuad2D, {l, r, t, b, ul, ur, vt, vb, double(colour), z});
        RenderState.TrianglesSubmitted += 2;
        RenderState.TrianglesDrawn += 2;
    };
    // The pixels are ignored and the update is reported as done, even for a null image.
    s.UpdateTextureImage = [](CTextureImage* image, const uint32_t*) -> int32_t {
        Log(RendererSlot::UpdateTextureImage, {image ? double(image->cardHandle) : 0.0});
        return 1;
    };
    s.GetFogCapability = []() -> int32_t {
        Log(RendererSlot::GetFogCapability);
        // Matches the OpenGL back end, which reports no fog; callers see fog offered for the other
        // renderers.
        return State().config.imitate == kRendererOpenGL ? 0 : 1;
    };
    s.FlushDeferredTriangles = [](int32_t) {
        Log(RendererSlot::FlushDeferredTriangles);
        FlushDeferredByRules(Rules(), RecordingBackEndDrawRecord);
    };
    s.SetGamma = [](float r, float g, float b) { Log(RendererSlot::SetGamma, {r, g, b}); };
    s.ReadPixels = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t* pixels) {
        Log(RendererSlot::ReadPixels, {double(x0), double(y0), double(x1), double(y1)});
        // Both corners are inside the rectangle: (0,0) to (3,1) clears 4 * 2 = 8 pixels, and the
        // buffer must have room for them. A reversed rectangle leaves the buffer untouched.
        if (pixels && x1 >= x0 && y1 >= y0) {
            for (int64_t i = 0, n = int64_t(x1 - x0 + 1) * (y1 - y0 + 1); i < n; ++i)
                pixels[i] = 0;
        }
    };
    s.SetBlendAdditive = []() { Log(RendererSlot::SetBlendAdditive); };
    s.SetBlendOff = []() { Log(RendererSlot::SetBlendOff); };
    s.SetBlendAlpha = []() { Log(RendererSlot::SetBlendAlpha); };
    s.SetBlendGlideExtra = []() { Log(RendererSlot::SetBlendGlideExtra); };
    s.SetDepthWrite = [](int32_t on) { Log(RendererSlot::SetDepthWrite, {double(on)}); };
    s.SetDepthTest = [](int32_t on) { Log(RendererSlot::SetDepthTest, {double(on)}); };
    s.SetTextureClamp = [](int32_t repeat) { Log(RendererSlot::SetTextureClamp, {double(repeat)}); };
    s.SetFogEnable = [](int32_t on) { Log(RendererSlot::SetFogEnable, {double(on)}); };
    // Undoes a depth range left by the frame before and answers with the configured result, so a
    // failing start can be played through. The logs are not cleared, so they span frames.
    s.BeginFrame = [](const float* rgba, int32_t clear) -> int32_t {
        Log(RendererSlot::BeginFrame,
            {rgba ? rgba[0] : 0.0, rgba ? rgba[1] : 0.0, rgba ? rgba[2] : 0.0, rgba ? rgba[3] : 0.0, double(clear)});
        ResetDepth();
        return State().config.beginFrameResult;
    };
    s.EndFrame = [](int32_t present) -> int32_t {
        Log(RendererSlot::EndFrame, {double(present)});
        return 1;
    };
    // The faces index the shared vertex records, so the transform of the same mesh has to be
    // called just before.
    s.DrawMeshFaces = [](CTexture* texture, const MeshFaceArray* faces, int32_t mask) {
        Log(RendererSlot::DrawMeshFaces, {faces ? double(faces->GetSize()) : 0.0, double(mask)});
        DrawMeshFacesByRules(texture, faces, mask, Rules(), RecordingBackEndDrawRecord);
    };
    s.MeshHitTest = [](const MeshFaceArray* faces) -> int32_t {
        Log(RendererSlot::MeshHitTest, {faces ? double(faces->GetSize()) : 0.0});
        return MeshHitTestByRules(faces, Rules(), CursorScreenX, CursorScreenY);
    };
    s.SetTexturing = [](int32_t on) { Log(RendererSlot::SetTexturing, {double(on)}); };
    s.BindTexture = [](CTextureImage* image) {
        Log(RendererSlot::BindTexture, {image ? double(image->cardHandle) : 0.0});
    };
    s.UploadTexture = [](CTextureImage* image) -> int32_t {
        Recorder& r = State();
        Log(RendererSlot::UploadTexture, {image ? double(image->requestedLevel) : 0.0});
        // A capacity of 0 or below means no limit. With capacity 2 and two images resident, a
        // third upload returns 0 and leaves the image as it was.
        if (!image || (r.config.cardCapacity > 0 && r.resident >= r.config.cardCapacity))
            return 0;
        ++r.resident;
        image->residentLevel = image->requestedLevel;
        // Handles count upward and are not reused after a free, so one handle in the log means one
        // upload since Open.
        image->cardHandle = r.nextHandle++;
        return 1;
    };
    s.FreeTexture = [](CTextureImage* image) {
        Log(RendererSlot::FreeTexture, {image ? double(image->cardHandle) : 0.0});
        // Only an image with a handle gives its place back. The handle is zeroed below, so freeing
        // the same image twice lowers the count once.
        if (image && image->cardHandle != 0 && State().resident > 0)
            --State().resident;
        if (image) {
            image->residentLevel = 0;
            image->cardHandle = 0;
        }
    };
    // The second unit's calls are only logged; they touch neither the image nor the resident
    // count.
    s.BindTextureUnit2 = [](CTextureImage*) { Log(RendererSlot::BindTextureUnit2); };
    s.UploadTextureUnit2 = [](CTextureImage*) -> int32_t {
        Log(RendererSlot::UploadTextureUnit2);
        return 1;
    };
    s.FreeTextureUnit2 = [](CTextureImage*) { Log(RendererSlot::FreeTextureUnit2); };
    s.SetTextureFilter = [](int32_t bilinear, int32_t mipmap) {
        Log(RendererSlot::SetTextureFilter, {double(bilinear), double(mipmap)});
    };
    s.SetDither = [](int32_t on) { Log(RendererSlot::SetDither, {double(on)}); };
    s.SetFogColor = [](const float* rgb) {
        Log(RendererSlot::SetFogColor, {rgb ? rgb[0] : 0.0, rgb ? rgb[1] : 0.0, rgb ? rgb[2] : 0.0});
    };
    s.DrawTriangle = [](const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1,
                        float u1, float v1, const float* p2, const float* c2, float u2, float v2) {
        Log(RendererSlot::DrawTriangle);
        ++RenderState.TrianglesSubmitted;
        float a = RenderState.ColourMaximum;
        Keep(RendererSlot::DrawTriangle, {p0, c0, 3, u0, v0}, {p1, c1, 3, u1, v1}, {p2, c2, 3, u2, v2}, a, true);
    };
    // The fog value of each corner is left unnamed: it is neither logged nor kept with the
    // triangle.
    s.DrawTriangleFog = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                           const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                           float v2, float) {
        Log(RendererSlot::DrawTriangleFog);
        ++RenderState.TrianglesSubmitted;
        float a = RenderState.ColourMaximum;
        Keep(RendererSlot::DrawTriangleFog, {p0, c0, 3, u0, v0}, {p1, c1, 3, u1, v1}, {p2, c2, 3, u2, v2}, a, true);
    };
    s.DrawTriangleFogAlpha = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                                const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                                float v2, float, float alpha) {
        // The one alpha serves all three corners, since their colours have three channels.
        Log(RendererSlot::DrawTriangleFogAlpha, {alpha});
        ++RenderState.TrianglesSubmitted;
        Keep(RendererSlot::DrawTriangleFogAlpha, {p0, c0, 3, u0, v0}, {p1, c1, 3, u1, v1}, {p2, c2, 3, u2, v2}, alpha,
             true);
    };
    s.DrawTriangleFogCulled = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                                 const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                                 float v2, float) {
        Log(RendererSlot::DrawTriangleFogCulled);
        ++RenderState.TrianglesSubmitted;
        // Submitted is counted before this test, so a culled triangle shows as the gap between
        // submitted and drawn.
        if (Culled(p0, p1, p2))
            return;
        float a = RenderState.ColourMaximum;
        Keep(RendererSlot::DrawTriangleFogCulled, {p0, c0, 3, u0, v0}, {p1, c1, 3, u1, v1}, {p2, c2, 3, u2, v2}, a,
             true);
    };
    // The OpenGL back end counts none of its three RGBA forms.
    s.DrawTriangleRGBA = [](const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1,
                            float u1, float v1, const float* p2, const float* c2, float u2, float v2) {
        Log(RendererSlot::DrawTriangleRGBA);
        bool counted = State().config.imitate != kRendererOpenGL;
        // Adds 1 or 0, as the flag converts to a number.
        RenderState.TrianglesSubmitted += counted;
        Keep(RendererSlot::DrawTriangleRGBA, {p0, c0, 4, u0, v0}, {p1, c1, 4, u1, v1}, {p2, c2, 4, u2, v2}, 0, counted);
    };
    s.DrawTriangleRGBAFog = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                               const float* c1, float u1, float v1, float, const float* p2, const float* c2, float u2,
                               float v2, float) {
        Log(RendererSlot::DrawTriangleRGBAFog);
        bool counted = State().config.imitate != kRendererOpenGL;
        RenderState.TrianglesSubmitted += counted;
        Keep(RendererSlot::DrawTriangleRGBAFog, {p0, c0, 4, u0, v0}, {p1, c1, 4, u1, v1}, {p2, c2, 4, u2, v2}, 0,
             counted);
    };
    s.DrawTriangleRGBAFogCulled = [](const float* p0, const float* c0, float u0, float v0, float, const float* p1,
                                     const float* c1, float u1, float v1, float, const float* p2, const float* c2,
                                     float u2, float v2, float) {
        Log(RendererSlot::DrawTriangleRGBAFogCulled);
        bool counted = State().config.imitate != kRendererOpenGL;
        RenderState.TrianglesSubmitted += counted;
        // The winding test comes before the guard band in Keep; a triangle that fails either is
        // not recorded.
        if (Culled(p0, p1, p2))
            return;
        Keep(RendererSlot::DrawTriangleRGBAFogCulled, {p0, c0, 4, u0, v0}, {p1, c1, 4, u1, v1}, {p2, c2, 4, u2, v2}, 0,
             counted);
    };
    s.TransformMeshScrolledUV = [](CMeshPart* part, const float* rgba, float fog) -> int32_t {
        Log(RendererSlot::TransformMeshScrolledUV, {rgba ? rgba[3] : 0.0, fog});
        // DrawMeshFaces reads what this leaves in the shared records, in OpenGL's layout; without the transform
        // the faces would be drawn from whatever an earlier transform left there.
        return MeshTransforms(TransformRecord::OpenGL).scrolledUV(part, rgba, fog);
    };
    // The other transforms too write the records DrawMeshFaces reads; the configured answer can only add a cursor
    // hit.
    s.TransformMeshLit = [](CMeshPart* part) -> int32_t {
        Log(RendererSlot::TransformMeshLit);
        return MeshTransforms(TransformRecord::OpenGL).lit(part) | State().config.transformResult;
    };
    s.TransformMeshLitSSE = [](CMeshPart* part) -> int32_t {
        Log(RendererSlot::TransformMeshLitSSE);
        return MeshTransforms(TransformRecord::OpenGL).litSSE(part) | State().config.transformResult;
    };
    // Returns the transform's own answer; the configured result is added only in the lit forms.
    s.TransformMeshShort = [](CMeshPart* part) -> int32_t {
        Log(RendererSlot::TransformMeshShort);
        return MeshTransforms(TransformRecord::OpenGL).shortForm(part);
    };
    // Has to follow the assignment of TransformMeshLit, whose entry it copies. Calls through
    // either are logged as TransformMeshLit, so counting the TransformMesh slot finds none.
    s.TransformMesh = s.TransformMeshLit;
    s.MapMeshUV = [](CMeshPart* part, float uo, float us, float vo, float vs) {
        Log(RendererSlot::MapMeshUV, {uo, us, vo, vs});
        MeshTransforms(TransformRecord::OpenGL).mapUV(part, uo, us, vo, vs);
    };
    s.SetPassThrough = [](int32_t on) { Log(RendererSlot::SetPassThrough, {double(on)}); };
    s.PassThroughOn = []() { Log(RendererSlot::PassThroughOn); };
    s.PassThroughOff = []() { Log(RendererSlot::PassThroughOff); };
}

} // namespace

// Starts a fresh recording: logs, resident count and handles begin anew. The triangle counters in
// RenderState are not reset here.
void RecordingBackEnd::Open(const RecordingConfig& config)
{
    Recorder& r = State();
    // Stored first, because ResetDepth further down chooses its scales by it.
    r.config = config;
    r.calls.clear();
    r.triangles.clear();
    r.resident = 0;
    r.nextHandle = 1;
    SetScreenMetrics(config.width, config.height);
    const bool openGL = config.imitate == kRendererOpenGL;
    // Half the width scales both axes, so shapes keep their proportions: 800 by 600 gives scales
    // of 400 and a centre at (400, 300). The shift drops an odd pixel, so 801 also gives 400.
    const float half = static_cast<float>(config.width >> 1);
    RenderState.DisplayScaleX = half;
    RenderState.DisplayCentreX = half;
    RenderState.DisplayCentreY = static_cast<float>(config.height >> 1);
    // The sign goes with YAxisDown below: y grows up for OpenGL and down for the others. Changing
    // one without the other would turn front faces into back faces.
    RenderState.DisplayScaleY = openGL ? half : -half;
    RenderState.YAxisDown = openGL ? 0 : 1;
    RenderState.ColourMaximum = openGL ? 1.0f : 255.0f;
    RenderState.TextureCoordScale = config.imitate == kRendererGlide ? 256.0f : 1.0f;
    // The right edge of the guard band: fixed for OpenGL, otherwise 200 past the screen, so 1000
    // for a width of 800.
    RenderState.GuardBandRight = openGL ? 2000.0f : static_cast<float>(config.width) + 200.0f;
    RenderState.GammaAvailable = config.imitate == kRendererGlide ? 1 : 0;
    ResetDepth();
    Fill(Renderer);
    // Set last, once the table and the scales are ready for callers; Close clears it before
    // emptying the table.
    RenderState.RendererOpen = 1;
}

// Leaves the configuration and both logs in place for reading until the next Open.
void RecordingBackEnd::Close()
{
    RenderState.RendererOpen = 0;
    ClearRendererSlots(Renderer);
}

const RecordingConfig& RecordingBackEnd::Config()
{
    return State().config;
}

// The live list, not a copy: callers may edit it, but a reference to an element can go stale when
// another call is logged.
std::vector<RecordedCall>& RecordingBackEnd::Calls()
{
    return State().calls;
}

std::vector<RecordedTriangle>& RecordingBackEnd::Triangles()
{
    return State().triangles;
}

// Keeps the resident count and the next handle, since images uploaded earlier are still held.
void RecordingBackEnd::ClearLog()
{
    State().calls.clear();
    State().triangles.clear();
}

// Counts since the last clearing or Open, and finds 0 for any slot while logCalls is off.
int RecordingBackEnd::CountCalls(int slot)
{
    int n = 0;
    for (const RecordedCall& call : State().calls)
        n += call.slot == slot;
    return n;
}

int32_t RecordingBackEnd::ResidentImages()
{
    return State().resident;
}
