/*
 * Lets the player pick one of several campaigns and starts it once the dialog has closed. Open
 * copies the lists, picks a template and runs the dialog; DialogProc fills the list and follows
 * the selection. Choose only records the name and ends the dialog, and OnClosed then removes the
 * background and starts the campaign. Names, display names and descriptions are matched by index,
 * so they must be passed in the same order.
 */
#include "dialogs/select_campaign_dialog.h"

#include "dialogs/results_window.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "shell/campaign_services.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"

#include <utility>

namespace {

constexpr int32_t kSelectCampaignDialogOk = 1;

} // namespace

CSelectCampaignDialog::~CSelectCampaignDialog()
{
    // Still set only if OnClosed has not taken it, as when the dialog could not be made.
    if (held)
        held->Release();
}

CSelectCampaignDialog* CSelectCampaignDialog::Open(const std::vector<CString>& names,
                                                   const std::vector<CString>& displayNames,
                                                   const std::vector<CString>& descriptions, int32_t campaignFlag,
                                                   CGameMenuWindow* background)
{
    auto* dialog = new CSelectCampaignDialog;
    dialog->names = names;
    dialog->displayNames = displayNames;
    dialog->descriptions = descriptions;
    dialog->campaignFlag = campaignFlag;
    if (background)
        background->AddRef();
    dialog->held = background;
    // One non-empty description is enough to choose the template with the description box.
    bool described = false;
    for (const CString& description : descriptions)
        described = described || !description.IsEmpty();
    const int32_t page = described ? kSelectCampaignTemplateWithDescriptions : kSelectCampaignTemplate;
    if (!dialog->CreateFromTemplate(page, GetInterfaceScheme(kLookDialog)) || dialog->Run(DialogProc, 0, 1, 0) != 1) {
        // Without the choice nothing would close the background: it goes now.
        if (background)
            background->EndDialog(-1);
        dialog->Release();
        return nullptr;
    }
    return dialog;
}

int32_t CSelectCampaignDialog::SelectedItem()
{
    const auto* list = dynamic_cast<CListBox*>(GetItem(kSelectCampaignList));
    const int32_t index = list ? list->GetCurSel() : -1;
    // The row was filled from displayNames but is checked against names, since Choose indexes
    // names with it.
    return index >= 0 && size_t(index) < names.size() ? index : -1;
}

void CSelectCampaignDialog::Choose()
{
    const int32_t index = SelectedItem();
    if (index < 0)
        return;
    chosen = names[size_t(index)];
    EndDialog(-1);
}

void CSelectCampaignDialog::OnClosed()
{
    // Emptying the member first keeps the destructor from releasing the same reference again.
    if (CGameMenuWindow* background = std::exchange(held, nullptr)) {
        background->EndDialog(-1);
        background->Release();
    }
    // An empty choice means the dialog ended without Choose; a campaign that fails to start leads
    // to the same front-end screen 0.
    if (chosen.IsEmpty() || !StartCampaign(chosen.c_str()))
        ShowFrontEndScreen(0);
}

int32_t CSelectCampaignDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    // The cast is unchecked, so this procedure may be run only for a CSelectCampaignDialog.
    auto* self = static_cast<CSelectCampaignDialog*>(dialog);
    switch (message) {
    case kMsgInit: {
        dialog->SetItemText(kSelectCampaignTitle,
                            Translate(self->campaignFlag ? "translateSelectCampaignTitleCampaign"
                                                         : "translateSelectCampaignTitleTutorial"));
        if (auto* list = dynamic_cast<CListBox*>(dialog->GetItem(kSelectCampaignList)))
            for (const CString& name : self->displayNames)
                list->InsertItem(list->GetCount(), name.c_str(), 0);
        return 1;
    }
    case kMsgSelectionChanged: {
        const int32_t index = self->SelectedItem();
        // Descriptions may be fewer than names; a row without one clears the box instead of
        // leaving the previous text.
        const bool described =
            index >= 0 && size_t(index) < self->descriptions.size() && !self->descriptions[size_t(index)].IsEmpty();
        // Only one of the two templates has this item.
        if (dialog->GetItem(kSelectCampaignDescription))
            dialog->SetItemText(kSelectCampaignDescription, described ? self->descriptions[size_t(index)].c_str() : "");
        return 1;
    }
    case kMsgCommand:
        if (wparam == kSelectCampaignDialogOk)
            self->Choose();
        return 1;
    case kMsgLButtonDblClk:
        if (wparam == kSelectCampaignList)
            self->Choose();
        return 1;
    case kMsgEnded:
        self->OnClosed();
        return 1;
    case kMsgTimer:
        // Shown as the front end's screen, it takes the scripted presses of runs without a person, as the
        // screens of the interface's window procedure do.
        if (dialog == InterfaceData().windows[kWinScreen])
            PressScriptedFrontEndCommand(dialog, lparam);
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    default:
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    }
}
