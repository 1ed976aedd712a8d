// The mission choice dialog over a campaign's mission table: which missions the list offers and how its lines map
// back to the table, the globe's tilt limit, and what OK, Cancel and Escape hand to the campaign.
#include "fixtures/control_fixture.h"
#include "gameview/mission_dialog.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mission_dialog_test {

// Drives the mission choice dialog with messages and checks what reaches the campaign state. The
// fixture fills the shared mission table, OpenMain creates the dialog and runs its procedure, and
// the tests then send selection, command or key messages and read the chosen mission, the start
// request, the pause and the dialog flags. All of that is global state, so SetUp gives it known
// values and TearDown clears it after the windows are gone. The globe test opens no dialog and
// calls DragGlobe directly.
constexpr float kQuarterPi = 3.14159265358979f / 4.0f;

class MissionChoice : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        CampaignState& campaign = GetCampaignState();
        saved = campaign.missions;
        // Listed: outcome 0 with the enabled and visible bits; the others only under the all-missions switch.
        const uint32_t states[] = {0x30, 0x10, 0x31, 0x30, 0x20, 0x32};
        campaign.missions.clear();
        // Only indexes 0 and 3 qualify. 0x10 and 0x20 each lack one of the two bits, while 0x31
        // and 0x32 have both but a nonzero outcome.
        for (uint32_t state : states) {
            MissionRecord m;
            m.state = state;
            m.levelName = "Level";
            m.description = "First line\nSecond line";
            m.longitude = 30;
            m.latitude = 10;
            campaign.missions.push_back(m);
        }
        campaign.allMissions = 0;
        // Mission 5 is not listed, so no choice from the normal list can produce this value;
        // finding it later proves that the request was left alone.
        campaign.startRequest = 5;
        campaign.missionChoiceOffered = 1;
        SetGamePaused(0);
        MissionDialogFlags = 0;
    }
    void TearDown() override
    {
        // Windows go first, while the table their lists were built from is still in place.
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        CampaignState& campaign = GetCampaignState();
        // Only the mission table returns to its earlier content; the other campaign fields get
        // fixed idle values, with -1 for no start request.
        campaign.missions = saved;
        campaign.allMissions = 0;
        campaign.startRequest = -1;
        campaign.missionChoiceOffered = 0;
        SetGamePaused(0);
        MissionDialogFlags = 0;
    }
    // Each caller must Release the returned dialog, even after the dialog has closed. The checks
    // are EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    CDialog* OpenMain()
    {
        auto* dialog = new CDialog;
        EXPECT_EQ(dialog->Create(0x10000001, UiRect{0, 0, 640, 480}, nullptr), 1);
        EXPECT_EQ(dialog->Run(MissionDialog::MainProc, 0, 1, 1), 1);
        return dialog; // the test's reference, beside the window list's
    }

    std::vector<MissionRecord> saved;
};

TEST_F(MissionChoice, ListLinesMapToTableIndexesSkippingUnlistedMissions)
{
    EXPECT_EQ(MissionDialog::ListedMissions(), (std::vector<int32_t>{0, 3}));
    // With the switch on, state no longer matters and line numbers equal table indexes.
    GetCampaignState().allMissions = 1;
    EXPECT_EQ(MissionDialog::ListedMissions(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MissionChoice, OkHandsTheSelectedMissionToTheCampaignAndResumesTheGame)
{
    CDialog* dialog = OpenMain();
    // SetUp left the game running, so the pause can only come from opening the dialog.
    EXPECT_NE(IsGamePaused(), 0u) << "the dialog pauses the game";
    EXPECT_TRUE(MissionDialogFlags & kMissionDialogPausedGame);
    auto* list = dynamic_cast<CListBox*>(dialog->GetItem(kMissionList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    list->SetCurSel(1);
    // The test sends the notification itself after setting the selection; the description is
    // checked only after it.
    dialog->SendMessage(kMsgSelectionChanged, kMissionList, 1);
    auto* description = dynamic_cast<CListBox*>(dialog->GetItem(kMissionDescription));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->GetCount(), 2) << "the description line by line";
    dialog->SendMessage(kMsgCommand, kMissionOk, 0);
    EXPECT_EQ(MissionDialog::ChosenMission(), 3) << "the second listed mission is the table's fourth";
    EXPECT_EQ(GetCampaignState().startRequest, 3);
    // Taking a mission also withdraws the offer, whereas cancelling leaves it at 1.
    EXPECT_EQ(GetCampaignState().missionChoiceOffered, 0);
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(MissionDialogFlags & (kMissionDialogOpened | kMissionDialogWanted | kMissionDialogPausedGame), 0u);
    dialog->Release();
}

TEST_F(MissionChoice, CancelAndEscapeKeepTheNextMission)
{
    // The second round opens a new dialog after the first was cancelled, so closing must also
    // leave the shared flags and pause fit for another opening.
    for (bool escape : {false, true}) {
        CDialog* dialog = OpenMain();
        auto* list = dynamic_cast<CListBox*>(dialog->GetItem(kMissionList));
        ASSERT_NE(list, nullptr);
        // A line is selected on purpose: cancelling has to report -1 even then.
        list->SetCurSel(0);
        if (escape)
            dialog->SendMessage(kMsgKeyDown, 0, 27);
        else
            dialog->SendMessage(kMsgCommand, kMissionCancel, 0);
        EXPECT_FALSE(dialog->IsOpen());
        EXPECT_EQ(MissionDialog::ChosenMission(), -1);
        EXPECT_EQ(GetCampaignState().startRequest, 5) << (escape ? "Escape" : "Cancel");
        EXPECT_EQ(GetCampaignState().missionChoiceOffered, 1);
        EXPECT_EQ(IsGamePaused(), 0u);
        dialog->Release();
    }
}

TEST_F(MissionChoice, AGamePausedBeforeStaysPaused)
{
    // The dialog resumes only a game it paused itself. The flag stays clear here, so closing must
    // not end a pause that was set elsewhere.
    SetGamePaused(1);
    CDialog* dialog = OpenMain();
    EXPECT_FALSE(MissionDialogFlags & kMissionDialogPausedGame);
    dialog->SendMessage(kMsgCommand, kMissionCancel, 0);
    EXPECT_NE(IsGamePaused(), 0u);
    dialog->Release();
}

TEST_F(MissionChoice, TheGlobesTiltStopsAtAQuarterTurnEitherWay)
{
    // Far past the limit from any starting tilt, so the next step begins at exactly a quarter of
    // pi.
    MissionDialog::DragGlobe(0, 100000);
    EXPECT_FLOAT_EQ(MissionDialog::GlobeTilt(), kQuarterPi);
    MissionDialog::DragGlobe(0, -300);
    // At pi per 600 pixels, 300 pixels back are half of pi, from +pi/4 to -pi/4. This also shows
    // that the overshoot was discarded: had the full 100000 been kept, the tilt would still be at
    // the upper limit.
    EXPECT_NEAR(MissionDialog::GlobeTilt(), kQuarterPi - 300 * 3.14159265f / 600.0f, 1e-4);
    MissionDialog::DragGlobe(0, -100000);
    EXPECT_FLOAT_EQ(MissionDialog::GlobeTilt(), -kQuarterPi);
    MissionDialog::DragGlobe(-1500, 0);
    // The range is half open: 0 is allowed, a full turn is not.
    EXPECT_GE(MissionDialog::GlobeYaw(), 0.0f);
    EXPECT_LT(MissionDialog::GlobeYaw(), 2.0f * 3.14159265f) << "the yaw is kept in one turn";
}

} // namespace mission_dialog_test
