/*
 * Draws a button as a background fill with 3D models on top, then the child windows of a part
 * dialog over them. Create makes the button and that dialog; SetImages, SetRotation or SetAngles,
 * and AddFrame supply what Draw shows. Drawing does not step the angles: they are worked out from
 * the session's tick counter when asked for. Draw also stores the result of each placed model,
 * which GetFrameResult hands out afterwards. Meshes are reference counted, and every filled slot
 * or frame holds one reference until it is replaced, removed or destroyed with the button.
 */
#include "ui/animated_button.h"

#include "render/interface_depth_mode.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/mesh.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The dialog laid over an animated button: it draws only its children, answers the button as its parent and
// shows or hides by its hidden bit alone.
class CPartDialog : public CDialog
{
public:
    explicit CPartDialog(CWindow* owner) : owner_(owner) {}
    void Draw(uint32_t drawFlags) override
    {
        if (state & kDialogHidden)
            return;
        for (int32_t i = 0;; ++i) {
            CWindow* child = GetChild(i);
            if (child == nullptr)
                break;
            child->Draw(drawFlags);
        }
    }
    CWindow* GetParent() override { return owner_; }
    int32_t Show(int32_t command) override
    {
        // Taken before the bit changes, because the caller is told the earlier visibility: 1 for
        // shown, 0 for hidden.
        const int32_t wasVisible = (state & kDialogHidden) ? 0 : 1;
        SetState(kDialogHidden, command == 0);
        return wasVisible;
    }
    // The button's destructor calls this before giving up its reference: the dialog may live on if
    // something else holds it, and GetParent would then return a dead button.
    void Forget() { owner_ = nullptr; }

private:
    CWindow* owner_; // the button; not counted
};

void HoldMesh(CMesh* mesh)
{
    if (mesh != nullptr)
        mesh->AddRef();
}

void DropMesh(CMesh* mesh)
{
    if (mesh != nullptr)
        mesh->Release();
}

bool& AnimButtonTurnHeld()
{
    static bool held = false;
    return held;
}

uint32_t TickCounter()
{
    return AnimButtonTurnHeld() ? 0 : GetSessionTables().tickCounter;
}

} // namespace

void HoldModelButtonTurn(bool hold)
{
    AnimButtonTurnHeld() = hold;
}

CAnimButton::~CAnimButton()
{
    for (CMesh*& model : models)
        DropMesh(std::exchange(model, nullptr));
    for (auto& bucket : frames)
        for (Frame& frame : bucket)
            DropMesh(frame.model);
    frames.clear();
    if (container != nullptr) {
        static_cast<CPartDialog*>(container)->Forget();
        container->Release();
    }
}

int32_t CAnimButton::Create(uint32_t style, const UiRect& r, CDialog* owner, int32_t newId, CScheme* look)
{
    const uint32_t kind = style & 0xF;
    if (kind == 7)
        return 0;
    if ((kind == 2 || kind == 3 || kind == 4 || kind == 9) && !(style & kButtonStylePushLike))
        return 0;
    if (look == nullptr)
        look = GetInterfaceScheme(kLookAnimButton);
    if (!CButton::Create("", style, r, owner, newId, look))
        return 0;
    // The dialog is laid out with the button's own member rect, not the parameter r, so it is made
    // after the base Create.
    auto* part = new CPartDialog(this);
    if (!part->Create(style | 0x400001, rect, GetInterfaceScheme(kLookStatic))) {
        part->Release();
        return 0;
    }
    container = part;
    // Until other values are set, a turning model moves 0.125 radians a tick about the first axis;
    // one with fixed angles stands at that angle.
    turn[0] = 0.125f;
    turn[1] = turn[2] = 0.0f;
    if (!(style & kAnimStyleFixedAngles))
        state |= kAnimTurning;
    if (style & kAnimStyleNoDepthTest)
        state |= kAnimNoDepthTest;
    return 1;
}

void CAnimButton::SetImages(CMesh* const (&newModels)[kAnimModelCount], const ModelViewValues& values)
{
    for (int32_t i = 0; i < kAnimModelCount; ++i) {
        // The new mesh is held before the old one is dropped, so passing the mesh already in the
        // slot cannot free it in between.
        HoldMesh(newModels[i]);
        DropMesh(models[i]);
        models[i] = newModels[i];
    }
    view = values;
}

void CAnimButton::SetRotation(float x, float y, float z)
{
    // Turns a second become radians a tick. A rate of 0 counts as 20, which also avoids a division
    // by zero: one turn a second then gives 6.283 / 20 = 0.314 radians.
    const double rate = GameRate.load() != 0 ? double(GameRate.load()) : 20.0;
    turn[0] = float(double(x) * kTwoPi / rate);
    turn[1] = float(double(y) * kTwoPi / rate);
    turn[2] = float(double(z) * kTwoPi / rate);
}

void CAnimButton::SetAngles(float x, float y, float z)
{
    turn[0] = x;
    turn[1] = y;
    turn[2] = z;
}

void CAnimButton::GetRotation(float& x, float& y, float& z) const
{
    // With the factor 1 the turn values are the angles themselves. A turning model with 0.125
    // stands at 1.0 on tick 8.
    const float clock = (state & kAnimTurning) ? float(TickCounter()) : 1.0f;
    x = turn[0] * clock;
    y = turn[1] * clock;
    z = turn[2] * clock;
}

CAnimButton::Frame* CAnimButton::FindFrame(uint32_t key)
{
    if (frames.empty())
        return nullptr;
    for (Frame& frame : frames[Bucket(key)])
        if (frame.key == key)
            return &frame;
    return nullptr;
}

const CAnimButton::Frame* CAnimButton::FindFrame(uint32_t key) const
{
    return const_cast<CAnimButton*>(this)->FindFrame(key);
}

size_t CAnimButton::FrameCount() const
{
    size_t n = 0;
    for (const auto& bucket : frames)
        n += bucket.size();
    return n;
}

void CAnimButton::AddFrame(uint32_t key, CMesh* model, const float (&values)[6])
{
    // Keeps keys unique, and must come before the resize: taking out the last frame clears the
    // whole bucket table.
    RemoveFrame(key);
    if (frames.empty())
        frames.resize(kAnimFrameBuckets);
    Frame frame;
    frame.key = key;
    HoldMesh(model);
    frame.model = model;
    std::copy(values, values + 6, frame.values);
    // Sixteen neighbouring keys share a bucket: 32 to 47 fall into bucket 2, and 272 wraps round
    // to bucket 0 (272 / 16 = 17).
    auto& bucket = frames[Bucket(key)];
    bucket.insert(bucket.begin(), frame);
}

void CAnimButton::RemoveFrame(uint32_t key)
{
    if (frames.empty())
        return;
    auto& bucket = frames[Bucket(key)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (it->key == key) {
            DropMesh(it->model);
            bucket.erase(it);
            break;
        }
    // Without frames the table goes back to having no buckets at all, the state the lookups test
    // for before they index it.
    if (FrameCount() == 0)
        frames.clear();
}

int32_t CAnimButton::GetFrameResult(uint32_t key) const
{
    // The answer 0 stands for an unknown key as well as for a frame not drawn since it was added.
    const Frame* frame = FindFrame(key);
    return frame != nullptr ? frame->result : 0;
}

void CAnimButton::SetFrameValues(uint32_t key, float a, float b, float c)
{
    if (Frame* frame = FindFrame(key)) {
        frame->values[0] = a;
        frame->values[1] = b;
        frame->values[2] = c;
    }
}

CWindow* CAnimButton::GetChild(int32_t index)
{
    return index == 0 ? container : nullptr;
}

void CAnimButton::Draw(uint32_t drawFlags)
{
    if ((windowFlags & kWindowHidden) || GetVisualState() < 0)
        return;
    DrawLookElements(*this, drawFlags);
    UiRect client;
    GetClientRect(client);
    const CSchemeState* element = scheme != nullptr ? scheme->GetState(GetVisualState()) : nullptr;
    uint32_t background = 0;
    if (client.Width() > 0 || client.Height() > 0) {
        // The first word of record 0 is the fill colour, with opaque black when the look has none.
        // A client area with neither width nor height keeps colour 0.
        int32_t length = 0;
        const uint32_t* record = element != nullptr ? element->FindRecord(0, &length) : nullptr;
        background = record != nullptr && length >= 1 ? record[0] : 0xFF000000;
    }
    // The fill stands at the far depth so the models come out in front of everything behind the button.
    if (Renderer.DrawQuad2D != nullptr) {
        const float z = RenderState.DepthFar - 0.001f;
        if (Renderer.SetTexturing)
            Renderer.SetTexturing(0);
        if (InterfaceDepthMode && Renderer.SetDepthTest)
            Renderer.SetDepthTest(0);
        Renderer.DrawQuad2D(float(client.left), float(client.right), float(client.top), float(client.bottom), 0, 0, 0,
                            0, background, z);
        if (InterfaceDepthMode && Renderer.SetDepthTest)
            Renderer.SetDepthTest(1);
    }
    int32_t length = 0;
    // All five words are read, so a shorter record counts as missing and zeros are used. The words
    // hold signed numbers, hence the casts through int32_t before float.
    const uint32_t* camera = element != nullptr ? element->FindRecord(4, &length) : nullptr;
    if (camera != nullptr && length >= 5)
        ModelView.SetLightAndCamera(int32_t(camera[0]), int32_t(camera[1]), float(int32_t(camera[2])),
                                    float(int32_t(camera[3])), float(int32_t(camera[4])));
    else
        ModelView.SetLightAndCamera(0, 0, 0.0f, 0.0f, 0.0f);
    const bool depthOff = (state & kAnimNoDepthTest) != 0;
    if (depthOff && Renderer.SetDepthTest)
        Renderer.SetDepthTest(0);
    const ModelViewRect area{client.left, client.top, client.right, client.bottom};
    if (models[0] != nullptr) {
        float x = 0, y = 0, z = 0;
        GetRotation(x, y, z);
        ModelView.DrawModel(models[0], area, view, x, y, z);
    }
    // Frames come bucket by bucket, newest first within one; a frame without a model is skipped
    // and keeps its result.
    for (auto& bucket : frames)
        for (Frame& frame : bucket)
            if (frame.model != nullptr)
                frame.result = ModelView.DrawPlacedModel(frame.model, frame.values);
    ModelView.Finish(area);
    // Switched on even if this button never turned it off, and only after Finish, so the child
    // windows start with the depth test on.
    if (Renderer.SetDepthTest)
        Renderer.SetDepthTest(1);
    if (container != nullptr)
        container->Draw(0);
}
