// CAnimButton: a push button that shows turning 3D models in its client area instead of a flat face (main menu
// and panel buttons, the mission globe). Beside its main model it carries keyed frames: further models placed
// in its view whose drawing result the owner reads back. A part dialog laid over the button holds child windows.
#pragma once
#include "scene/model_view.h"
#include "ui/button.h"

#include <array>
#include <cstdint>
#include <vector>

class CMesh;

// Animated button state bits.
constexpr uint32_t kAnimTurning = 0x100000;
constexpr uint32_t kAnimNoDepthTest = 0x200000;
// Style bits it reads.
constexpr uint32_t kAnimStyleFixedAngles = 0x4000;
constexpr uint32_t kAnimStyleNoDepthTest = 0x2000;
// The look of animated buttons without one of their own.
constexpr int32_t kLookAnimButton = 20;
constexpr int32_t kAnimModelCount = 9;
constexpr int32_t kAnimFrameBuckets = 17;

// While held, turning models stand at their first angle (tick 0): a scripted run's pictures then show the same
// angles whatever tick the machine's load lets them be taken at.
void HoldModelButtonTurn(bool hold);

class CAnimButton : public CButton
{
public:
    ~CAnimButton() override;

    // Group boxes, and check and radio kinds that are not push-like, are refused (0).
    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);
    // Holds the nine models (model 0 is drawn) and the view values.
    void SetImages(CMesh* const (&models)[kAnimModelCount], const ModelViewValues& values);
    void SetView(const ModelViewValues& values) { view = values; }
    // Turns a second about each axis.
    void SetRotation(float x, float y, float z);
    void SetAngles(float x, float y, float z);
    // The angles now: the turn values, times the session's tick counter while the model turns (0 while held).
    void GetRotation(float& x, float& y, float& z) const;
    void AddFrame(uint32_t key, CMesh* model, const float (&values)[6]);
    void RemoveFrame(uint32_t key);
    int32_t GetFrameResult(uint32_t key) const;
    void SetFrameValues(uint32_t key, float a, float b, float c);

    CWindow* GetChild(int32_t index) override;
    void Draw(uint32_t drawFlags) override;

    CDialog* Container() const { return container; }
    CMesh* Model(int32_t index) const { return index >= 0 && index < kAnimModelCount ? models[index] : nullptr; }
    const ModelViewValues& View() const { return view; }
    const float* TurnValues() const { return turn; }
    size_t FrameCount() const;

private:
    struct Frame
    {
        uint32_t key = 0;
        CMesh* model = nullptr;
        float values[6] = {};
        int32_t result = 0;
    };
    static size_t Bucket(uint32_t key) { return (key / 16) % kAnimFrameBuckets; }
    Frame* FindFrame(uint32_t key);
    const Frame* FindFrame(uint32_t key) const;

    CDialog* container = nullptr;
    CMesh* models[kAnimModelCount] = {};
    ModelViewValues view;
    float turn[3] = {0.125f, 0.0f, 0.0f};
    // Each bucket newest first; empty when no frame is left.
    std::vector<std::vector<Frame>> frames;
};
