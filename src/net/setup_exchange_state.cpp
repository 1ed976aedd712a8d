// The game-setup state's side of the exchange between host and clients: what a client asks with its player
// data, and how the host seats a player.
#include "foundation/file_system.h"
#include "gameview/banners.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"

namespace {

// The network screen's command that leaves it.
constexpr int32_t kSetupLeaveCommand = 133;

} // namespace

// Duplicates stay in, but zero GUIDs and GUIDs without a file name here are skipped, so what is
// offered can be found on this machine when the host asks for it.
std::vector<plat::Guid> SetupOwnBanners()
{
    std::vector<plat::Guid> guids;
    CGuidArray own;
    CollectBannerGuids(own);
    for (const GuidBytes& bytes : own) {
        const plat::Guid guid = plat::Guid::FromBytes(bytes.data());
        // The size is tested first, so a full list costs no more name lookups.
        if (guids.size() < size_t(kSetupMaxBannerGuids) && !guid.IsZero() &&
            !CFileSystem::Global().GetNameByGuid(guid).empty())
            guids.push_back(guid);
    }
    return guids;
}

void GameSetupState::LeaveScreen(CDialog* dialog)
{
    // A plain assignment: every other flag, a running countdown included, goes out with it.
    SetupFlags = kSetupFailed;
    exitAnswer = 6;
    if (dialog)
        dialog->SendMessage(kMsgCommand, kSetupLeaveCommand, 0);
    // The member is emptied before the box is ended, so code that runs during EndDialog finds no
    // box to end twice. The reference is released whether or not the box already had a result.
    if (CDialog* box = std::exchange(messageBox, nullptr)) {
        if (messageBoxResult == -1)
            box->EndDialog(-1);
        box->Release();
    }
}

// Returns 1 once the request stands as our player data. On 0 LeaveScreen has already run, so the
// caller must not carry on with the exchange. The kind and sender in the payload are overwritten.
int32_t GameSetupState::SendRequest(int32_t kind, CDialog* dialog, const SetupRequest& payload)
{
    CNetSession* s = NetSession();
    SetupRequest request = payload;
    request.kind = kind;
    request.sender = s ? int32_t(s->ownId) : 0;
    if (kind == kSetupRequestBanners)
        request.guids = SetupOwnBanners();
    const std::vector<uint8_t> block = WriteSetupRequest(request);
    // An empty block counts as a failure, just like a refused NetSetOwnData.
    if (!block.empty() && NetSetOwnData(block.data(), uint32_t(block.size())))
        return 1;
    LeaveScreen(dialog);
    return 0;
}

// The player's old slots are freed first, so asking for the slot he already holds gives it back to
// him, and a negative slot merely unseats him.
void GameSetupState::MovePlayerToSlot(CDialog* dialog, int32_t player, int32_t slot, int32_t race)
{
    if (player == 0)
        return;
    for (int32_t k = 0; k < kSetupSlots; ++k)
        if (slotPlayerIds[k] == player) {
            slotValues[k] = 0;
            slotPlayerIds[k] = 0;
        }
    if (slot < 0)
        return;
    // A slot from a peer may lie outside the 15; it is then as good as taken.
    if (slot >= kSetupSlots || slotValues[slot] != 0) {
        // The first open slot replaces a taken one: if he wants 4 while 0, 1 and 4 are taken, he
        // gets 2. With none open he stays unseated.
        slot = -1;
        for (int32_t k = 0; k < kSetupSlots && slot < 0; ++k)
            if (slotValues[k] == 0)
                slot = k;
        if (slot < 0)
            return;
    }
    if (NetFindPlayer(plat::NetId(player)) < 0 || slotPlayerIds[slot] != 0)
        return;
    slotValues[slot] = 256;
    slotPlayerIds[slot] = player;
    const int32_t raceBox = kSetupFirstRaceCombo + slot;
    if (!gameTypeScript || RacesSelectable()) {
        if (CComboBox* combo = SetupCombo(dialog, raceBox))
            combo->SetCurSel(race == kSetupNoRace ? -1 : race);
        ShowSetupItem(dialog, raceBox, true);
    } else {
        CButton* randomBox = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr);
        ShowSetupItem(dialog, raceBox, !(randomBox && randomBox->IsChecked()));
    }
}
