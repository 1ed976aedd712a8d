// The network game screen run by its procedure on a host and a client of one process: the templates hold what
// the procedure addresses, the host cannot take himself out, a kicked player moves to the first open slot or
// stays without one, and a client cannot change the random-positions box.
#include "fixtures/game_setup_fixture.h"
#include "fixtures/script_fixture.h"
#include "lockstep_machines.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "ui/scheme.h"

#include <cstring>

namespace net_game_screen_test {

using lockstep_machines::Machines;

CDialog* FromTemplate(const char* name)
{
    auto* dialog = new CDialog;
    if (!dialog->CreateFromTemplate(name, GetInterfaceScheme(kLookDialog))) {
        dialog->Release();
        return nullptr;
    }
    return dialog;
}

class NetGameScreen : public GameSetupTest
{
protected:
    void SetUp() override
    {
        GameSetupTest::SetUp();
        uint8_t bytes[16];
        const plat::Guid versus = SetupGuid('N', 2);
        versus.ToBytes(bytes);
        MountScriptFile("Scripts\\GameTypes\\Versus.eco", bytes, BuildGameTypeModule(0, 1), 14);
        m_ = std::make_unique<Machines>(2);
    }
    void TearDown() override
    {
        for (CDialog* d : {host_, client_})
            if (d) {
                d->CloseItems();
                d->Release();
            }
        TheGameSetupState().EmptyLists();
        TheGameSetupState().ReleaseGameType();
        m_.reset();
        GameSetupTest::TearDown();
    }
    Machines& m() { return *m_; }

    std::unique_ptr<Machines> m_;
    CDialog* host_ = nullptr;
    CDialog* client_ = nullptr;
};

TEST_F(NetGameScreen, TheTemplatesHoldEveryControlTheProcedureAddresses)
{
    std::vector<int32_t> both = {133, kSetupGameTypeCombo, kSetupLevelList, kSetupSurfaceText, kSetupSizeText,
                                 kSetupResourcesText, kSetupRandomPositionsBox, kSetupChatList, 1373};
    for (int32_t k = 0; k < kSetupOptionCount; ++k) {
        both.push_back(kSetupFirstOptionCombo + k);
        both.push_back(kSetupFirstOptionLabel + k);
    }
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        both.push_back(kSetupFirstSlotCombo + k);
        both.push_back(kSetupFirstRaceCombo + k);
    }
    host_ = FromTemplate("DIALOG86");
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(host_, nullptr);
    ASSERT_NE(client_, nullptr);
    for (int32_t id : both) {
        EXPECT_NE(host_->GetItem(id), nullptr) << id;
        EXPECT_NE(client_->GetItem(id), nullptr) << id;
    }
    EXPECT_NE(host_->GetItem(264), nullptr);
    EXPECT_EQ(client_->GetItem(264), nullptr);
    for (int32_t id : {kSetupMaxPlayersText, kSetupUpdateBox, kSetupRecvStatusText}) {
        EXPECT_EQ(host_->GetItem(id), nullptr) << id;
        EXPECT_NE(client_->GetItem(id), nullptr) << id;
    }
    EXPECT_NE(SetupCombo(host_, kSetupFirstSlotCombo), nullptr) << "the host picks from lists";
    EXPECT_EQ(SetupCombo(client_, kSetupFirstSlotCombo), nullptr) << "a client's slot fields are read-only";
}

TEST_F(NetGameScreen, TheHostKeepsHisSlotAndAKickedPlayerMovesToTheFirstOpenSlot)
{
    GameSetupState& state = TheGameSetupState();
    m().Activate(0);
    host_ = FromTemplate("DIALOG86");
    ASSERT_NE(host_, nullptr);
    ASSERT_EQ(host_->Run(NetGameScreenProc, 0, 0, 0), 1);
    ASSERT_EQ(state.SetupFlags, 0) << "the host's lists were filled";
    const auto level = std::find(state.levels.begin(), state.levels.end(), four);
    ASSERT_NE(level, state.levels.end());
    SetupList(host_, kSetupLevelList)->SetCurSel(int32_t(level - state.levels.begin()));
    host_->SendMessage(kMsgSelectionChanged, kSetupLevelList, 0);
    ASSERT_EQ(state.PublishSetup(host_, kSetupPublishSend, 0), 1); // seats both players
    const int32_t host = int32_t(m().Session(0).ownId), guest = int32_t(m().Session(1).ownId);
    ASSERT_EQ(state.slotPlayerIds[0], host);
    ASSERT_EQ(state.slotPlayerIds[1], guest);

    auto choose = [&](int32_t slot, int32_t item) {
        SetupCombo(host_, kSetupFirstSlotCombo + slot)->SetCurSel(item);
        host_->SendMessage(kMsgComboChanged, kSetupFirstSlotCombo + slot, 0);
    };
    // Another item in the host's own slot puts his name back.
    choose(0, 0);
    EXPECT_EQ(state.slotValues[0], 256);
    EXPECT_EQ(state.slotPlayerIds[0], host);
    EXPECT_EQ(ComboSelection(SetupCombo(host_, kSetupFirstSlotCombo)), 2);
    // A computer player in the guest's slot moves him to the first open slot.
    choose(1, 3);
    EXPECT_EQ(state.slotValues[1], 2);
    EXPECT_EQ(state.slotPlayerIds[1], 0);
    EXPECT_EQ(state.slotValues[2], 256);
    EXPECT_EQ(state.slotPlayerIds[2], guest);
    // With no open slot left he stays without one (the next publication drops him only while counting down).
    choose(3, 1);
    choose(2, 1);
    EXPECT_EQ(std::count(std::begin(state.slotPlayerIds), std::end(state.slotPlayerIds), guest), 0);
    // The host takes another slot: his old one opens.
    choose(3, 2);
    EXPECT_EQ(state.slotPlayerIds[3], host);
    EXPECT_EQ(state.slotValues[0], 0);
    m().Deactivate();
}

TEST_F(NetGameScreen, OnlyTheHostDecidesRandomPositions)
{
    client_ = FromTemplate("DIALOG87");
    ASSERT_NE(client_, nullptr);
    GameSetupState client;
    // A session that counts down already takes nobody in.
    for (const char* name : {"2Game", "1Game"}) {
        m().Activate(0);
        NetSetSessionName(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
        // The new name travels to the client first.
        auto seen = [&] {
            m().Activate(1);
            uint8_t bytes[260] = {};
            return NetGetSessionName(bytes, sizeof bytes) > 0 && bytes[0] == uint8_t(name[0]);
        };
        for (int i = 0; i < 2000 && !seen(); ++i)
            m().Step(1);
        ASSERT_TRUE(seen());
        client.InitClient(client_);
        if (name[0] == '2') {
            EXPECT_EQ(client.SetupFlags, kSetupFailed);
        }
    }
    ASSERT_EQ(client.SetupFlags, kSetupWaiting) << "an open session";
    auto* box = dynamic_cast<CButton*>(client_->GetItem(kSetupRandomPositionsBox));
    ASSERT_NE(box, nullptr);
    box->SetCheck(1); // the click checked it
    client.ToggleRandomPositions(client_);
    EXPECT_EQ(box->IsChecked(), 0);
    EXPECT_EQ(dynamic_cast<CButton*>(client_->GetItem(kSetupUpdateBox))->IsChecked(), 1);
    m().Deactivate();
}

} // namespace net_game_screen_test
