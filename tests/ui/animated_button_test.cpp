// Animated model buttons: the styles they refuse, turn speeds and angles by the tick counter, keyed frames, and
// what a draw hands to the model view (recorded here in place of the mesh drawing).
#include "fixtures/control_fixture.h"
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "render/recording_back_end.h"
#include "scene/mesh.h"
#include "scene/model_view.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace animated_button_test {

// Checks animated model buttons without drawing a mesh: four recorders stand in for the model
// view's operations and note each light, model, placed frame and finish call. The records are
// globals, so the fixture installs the recorders and empties the records before a test, and puts
// the model view, game rate and tick counter back after it. Each test makes its buttons on the
// fixture's dialog, sets the tick counter by hand in place of running time, and then reads the
// button's values or calls Draw and compares the records.
struct ModelCall
{
    CMesh* model;
    float x, y, z;
};
std::vector<ModelCall> ModelCalls;
std::vector<CMesh*> PlacedCalls;
int LightCalls = 0, FinishCalls = 0;

void RecordLight(int32_t, int32_t, float, float, float)
{
    ++LightCalls;
}
void RecordModel(CMesh* model, const ModelViewRect&, const ModelViewValues&, float x, float y, float z)
{
    ModelCalls.push_back({model, x, y, z});
}
// The result carries the first value it was given, so GetFrameResult later shows which values a
// draw used: a first value of 7 comes back as 1007. The offset also keeps a drawn frame's result
// apart from the 0 of a frame not yet drawn.
int32_t RecordPlaced(CMesh* model, const float* values)
{
    PlacedCalls.push_back(model);
    return int32_t(values[0]) + 1000;
}
void RecordFinish(const ModelViewRect&)
{
    ++FinishCalls;
}

class AnimButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        RecordingBackEnd::Open({});
        ModelView = ModelViewOps{&RecordLight, &RecordModel, &RecordPlaced, &RecordFinish};
        ModelCalls.clear();
        PlacedCalls.clear();
        LightCalls = FinishCalls = 0;
        dialog = new CDialog;
        ASSERT_EQ(dialog->Create(0x10000001, UiRect{0, 0, 400, 300}, nullptr), 1);
        globe = new CMesh("globe");
        pin = new CMesh("pin");
    }
    void TearDown() override
    {
        globe->Release();
        pin->Release();
        dialog->CloseItems();
        dialog->Release();
        ResetModelView();
        RecordingBackEnd::Close();
        // The rate and the tick counter outlive the test; left changed, they would alter turn
        // speeds and angles in whatever runs next.
        SetGameRate(20);
        GetSessionTables().tickCounter = 0;
    }
    // Gives null when Create refuses the style. Otherwise the local reference is dropped before
    // the return, so the pointer is borrowed: the button lives on as an item of the dialog, and
    // callers must not release it.
    CAnimButton* Make(uint32_t style)
    {
        auto* button = new CAnimButton;
        if (!button->Create(style, UiRect{10, 10, 110, 110}, dialog, 9, nullptr)) {
            button->Release();
            return nullptr;
        }
        button->Release();
        return button;
    }

    InterfaceFixture fixture;
    CDialog* dialog = nullptr;
    CMesh* globe = nullptr;
    CMesh* pin = nullptr;
};

TEST_F(AnimButtonTest, GroupBoxesAndPlainChecksAndRadiosAreRefused)
{
    // Bit 0x1000 changes the answer for the same kind: check box 2 and automatic radio 9 are
    // refused without it and made with it. Group box 7 is refused either way.
    const std::pair<uint32_t, bool> cases[] = {
        {0x0, true},  {0x1, true},  {0x7, false},   {0x2, false},   {0x3, false},
        {0x4, false}, {0x9, false}, {0x1002, true}, {0x1009, true}, {0x1007, false},
    };
    for (const auto& [kind, made] : cases) {
        SCOPED_TRACE(kind);
        CAnimButton* button = Make(kStylePopup | kStyleVisible | kind);
        EXPECT_EQ(button != nullptr, made);
        if (button != nullptr) {
            EXPECT_EQ(button->GetScheme(), GetInterfaceScheme(kLookAnimButton));
            ASSERT_NE(button->Container(), nullptr);
            EXPECT_EQ(button->GetChild(0), button->Container());
            EXPECT_EQ(button->GetChild(1), nullptr);
            EXPECT_EQ(button->Container()->GetParent(), button);
            EXPECT_FLOAT_EQ(button->TurnValues()[0], 0.125f);
            EXPECT_TRUE(button->GetState() & kAnimTurning);
            // Each button leaves the dialog before the next case makes one with the same id and
            // rectangle.
            button->OnClose();
        }
    }
    CAnimButton* fixed = Make(kStylePopup | kStyleVisible | kAnimStyleFixedAngles | kAnimStyleNoDepthTest);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->GetState() & kAnimTurning);
    EXPECT_TRUE(fixed->GetState() & kAnimNoDepthTest);
}

TEST_F(AnimButtonTest, TurnsASecondBecomeRadiansATickAndAnglesFollowTheTicks)
{
    CAnimButton* button = Make(kStylePopup | kStyleVisible);
    ASSERT_NE(button, nullptr);
    SetGameRate(20);
    button->SetRotation(1, 0, 0.5f);
    // One turn a second is 2π radians spread over 20 ticks, so π/10 a tick; half a turn gives
    // π/20.
    EXPECT_NEAR(button->TurnValues()[0], M_PI / 10, 1e-6);
    EXPECT_NEAR(button->TurnValues()[2], M_PI / 20, 1e-6);
    GetSessionTables().tickCounter = 30;
    float x = 0, y = 0, z = 0;
    button->GetRotation(x, y, z);
    // 30 ticks at π/10 make 3π: the angle keeps growing and is not brought back under a full turn.
    // The tolerance is wider than above because the float error is multiplied by the ticks.
    EXPECT_NEAR(x, 3 * M_PI, 1e-4);
    EXPECT_NEAR(z, 1.5 * M_PI, 1e-4);

    CAnimButton* fixed = Make(kStylePopup | kStyleVisible | kAnimStyleFixedAngles);
    fixed->SetAngles(0.5f, 1.0f, 1.5f);
    // The tick counter still stands at 30 here, so getting the set angles back unchanged shows
    // that ticks play no part for this style.
    fixed->GetRotation(x, y, z);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(z, 1.5f);
}

TEST_F(AnimButtonTest, FramesAreReplacedByKeyAndRemovedQuietly)
{
    CAnimButton* button = Make(kStylePopup | kStyleVisible);
    const float a[6] = {1, 2, 3, 4, 5, 6};
    const float b[6] = {7, 8, 9, 10, 11, 12};
    button->AddFrame(0x120, pin, a);
    button->AddFrame(0x120 + 16 * 17, pin, a); // the same bucket
    button->AddFrame(0x120, globe, b);
    EXPECT_EQ(button->FrameCount(), 2u);
    button->RemoveFrame(0x999);
    EXPECT_EQ(button->FrameCount(), 2u);
    // A frame that exists but has not been drawn answers 0, the same as an unknown key, so 0 does
    // not tell whether a frame is present.
    EXPECT_EQ(button->GetFrameResult(0x120), 0);
    EXPECT_EQ(button->GetFrameResult(0x999), 0);

    button->Draw(0);
    EXPECT_EQ(button->GetFrameResult(0x120), 1007) << "the replacing frame's values were drawn";
    EXPECT_EQ(button->GetFrameResult(0x120 + 16 * 17), 1001);
    button->SetFrameValues(0x120, 50, 0, 0);
    // Values for an unknown key are dropped and make no frame: removing the two real keys below
    // brings the count to 0.
    button->SetFrameValues(0x999, 60, 0, 0);
    // New values reach the result only through another draw; 50 then comes back as 1050.
    button->Draw(0);
    EXPECT_EQ(button->GetFrameResult(0x120), 1050);
    button->RemoveFrame(0x120);
    button->RemoveFrame(0x120 + 16 * 17);
    EXPECT_EQ(button->FrameCount(), 0u);
    EXPECT_EQ(button->GetFrameResult(0x120), 0);
}

TEST_F(AnimButtonTest, ADrawTurnsTheMainModelByTheTicksAndAHiddenButtonDrawsNothing)
{
    CAnimButton* button = Make(kStylePopup | kStyleVisible);
    CMesh* models[kAnimModelCount] = {globe, pin};
    button->SetImages(models, ModelViewValues{3, 1, 2, 0.5f, 0.25f, 8.0f});
    EXPECT_EQ(button->Model(1), pin);
    EXPECT_EQ(button->View(), (ModelViewValues{3, 1, 2, 0.5f, 0.25f, 8.0f}));
    // On a turning button these are radians a tick, not a fixed pose. At tick 6 they give x = 6 *
    // 0.1 = 0.6 and y = 6 * 0.2 = 1.2, while tick 0 gives no turn at all.
    button->SetAngles(0.1f, 0.2f, 0.0f);
    for (uint32_t tick : {0u, 5u, 6u}) {
        GetSessionTables().tickCounter = tick;
        button->Draw(0);
    }
    ASSERT_EQ(ModelCalls.size(), 3u);
    // The second model is stored, as Model(1) shows, but three draws record three calls, all for
    // the first one.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ModelCalls[i].model, globe);
    EXPECT_FLOAT_EQ(ModelCalls[0].x, 0.0f);
    EXPECT_FLOAT_EQ(ModelCalls[1].x, 0.5f);
    EXPECT_FLOAT_EQ(ModelCalls[2].x, 0.6f);
    EXPECT_FLOAT_EQ(ModelCalls[2].y, 1.2f);
    EXPECT_EQ(LightCalls, 3);
    EXPECT_EQ(FinishCalls, 3);

    button->ShowItem(0);
    button->Draw(0);
    EXPECT_EQ(ModelCalls.size(), 3u);
    EXPECT_EQ(FinishCalls, 3);

    // Without a main model only the view is set up and finished.
    CAnimButton* empty = Make(kStylePopup | kStyleVisible);
    empty->Draw(0);
    EXPECT_EQ(ModelCalls.size(), 3u);
    EXPECT_EQ(FinishCalls, 4);
}

} // namespace
