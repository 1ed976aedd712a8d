// What the network game screen sets up when it opens: the host's lists and its first level, or a client's empty
// slots waiting for the host's first record.
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"

void GameSetupState::InitHost(CDialog* dialog)
{
    SetupFlags = 0;
    if (!FillLists(dialog, 1)) {
        SetupFlags = kSetupFailed;
        return;
    }
    SelectLevel(dialog, 0);
    // The start takes the list's row, not the state's level: without a row the host could never start.
    if (CListBox* list = SetupList(dialog, kSetupLevelList); list && !levels.empty())
        list->SetCurSel(0);
    BannerOffer offer;
    CNetSession* s = NetSession();
    offer.player = s ? int32_t(s->ownId) : 0;
    offer.guids = SetupOwnBanners();
    bannerOffers.clear();
    if (!offer.guids.empty())
        bannerOffers.push_back(offer);
    transfers.clear();
    lastExchange = NetFileTimeNow();
    SetupSerial = 0;
}

void GameSetupState::InitClient(CDialog* dialog)
{
    uint8_t name[260] = {};
    const size_t size = NetGetSessionName(name, sizeof name);
    if (size == 0 || size > sizeof name || (name[0] != '1' && name[0] != 'B' && name[0] != 'b')) {
        SetupFlags = kSetupFailed;
        return;
    }
    slotNames = {TranslateKey("translateInterfacePlayerNone").c_str(),
                 TranslateKey("translateMultiplayerSlotClosed").c_str(), SetupLocalPlayerName()};
    computerCount = 0;
    computerPlayers.clear();
    ownRace = 0;
    const std::vector<std::string> races = SetupRaceItems();
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        SetComboItems(SetupCombo(dialog, kSetupFirstRaceCombo + k), races);
        ShowSetupItem(dialog, kSetupFirstSlotCombo + k, false);
        ShowSetupItem(dialog, kSetupFirstRaceCombo + k, false);
        slotValues[k] = -1;
        slotPlayerIds[k] = 0;
    }
    transfers.clear();
    SetupFlags = kSetupWaiting;
    ReadOfficialGameTypes();
    if (CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupUpdateBox) : nullptr))
        box->SetCheck(1);
    ShowSetupItem(dialog, kSetupRecvStatusText, false);
    if (CNetSession* s = NetSession())
        s->serverDataTime = NetFileTimeNow();
}
