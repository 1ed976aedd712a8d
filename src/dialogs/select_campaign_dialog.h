// The front end's choice among several campaign or tutorial scripts of a side: a list of their names, with a box
// for the chosen one's description when any has one. When it closes, its background goes and the chosen
// campaign starts, or the main menu comes back.
#pragma once
#include "foundation/string.h"
#include "ui/dialog.h"

#include <cstdint>
#include <vector>

class CGameMenuWindow;

// Ids of the dialog's templates (165 without, 15534 with the description box).
constexpr int32_t kSelectCampaignTemplate = 165;
constexpr int32_t kSelectCampaignTemplateWithDescriptions = 15534;
constexpr int32_t kSelectCampaignTitle = 1426;
constexpr int32_t kSelectCampaignList = 1427;
constexpr int32_t kSelectCampaignDescription = 1428;

class CSelectCampaignDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 24;
    ~CSelectCampaignDialog() override;
    int32_t GetKind() override { return kKind; }

    // Runs the choice over the background (held until the dialog closes); the caller holds the reference it
    // answers, none when the dialog could not be made.
    static CSelectCampaignDialog* Open(const std::vector<CString>& names, const std::vector<CString>& displayNames,
                                       const std::vector<CString>& descriptions, int32_t campaignFlag,
                                       CGameMenuWindow* background);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    const CString& ChosenName() const { return chosen; }
    bool HasDescriptionBox() { return GetItem(kSelectCampaignDescription) != nullptr; }

private:
    int32_t SelectedItem();
    void Choose();
    void OnClosed();

    CGameMenuWindow* held = nullptr; // counted
    int32_t campaignFlag = 0;
    std::vector<CString> names;
    std::vector<CString> displayNames;
    std::vector<CString> descriptions;
    CString chosen;
};
