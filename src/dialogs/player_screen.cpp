// The front end's player screens: choose a profile from the list, make a new one from a typed name, or delete
// one after a question.
#include "dialogs/player_profile.h"

#include "foundation/translation.h"
#include "gameview/interface_mode.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

#include <cstring>

namespace {

constexpr int32_t kProfileList = 1240;
constexpr int32_t kNameEdit = 1241;
constexpr int32_t kDeleteButton = 1366;
constexpr int32_t kAnswerYes = 6;
constexpr uint32_t kYesNo = 4;

// Bits 13 to 15 of the interface flags say which front-end path opened the screen.
int32_t ScreenPath()
{
    return int32_t((InterfaceFlags >> 13) & 7);
}

int32_t ScreenKind()
{
    const int32_t v = ScreenPath();
    return v >= 1 && v <= 3 ? v - 1 : 3;
}

int32_t EnterCommand()
{
    const int32_t v = ScreenPath();
    return v == 4 ? 4 : v == 5 ? 3 : 2;
}

CListBox* ProfileList(CDialog* dialog)
{
    return dynamic_cast<CListBox*>(dialog->GetItem(kProfileList));
}

bool SelectedName(CDialog* dialog, CString& name)
{
    CListBox* list = ProfileList(dialog);
    const int32_t selected = list ? list->GetCurSel() : -1;
    return selected >= 0 && list->GetItemText(selected, name) > 0;
}

// Profile names are case-sensitive, so the list's own search, which ignores case, could pick another player.
void SelectExistingRow(CDialog* dialog, const CString& name)
{
    CListBox* list = ProfileList(dialog);
    if (!list)
        return;
    CString row;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetItemText(i, row) >= 0 && std::strcmp(row.c_str(), name.c_str()) == 0) {
            list->SetCurSel(i);
            list->EnsureVisible(i);
            dialog->SetItemText(kNameEdit, "");
            return;
        }
}

// Names that the interface's texts or the file system would take for something else.
bool IsRefusedName(const CString& name)
{
    const char* text = name.c_str();
    return name.IsEmpty() || text[0] == '#' || text[0] == '$' || text[0] == '%' || text[0] == '@' ||
           std::strchr(text, '<') != nullptr;
}

int32_t Enter(CDialog* dialog, int32_t source)
{
    const int32_t kind = ScreenKind();
    CString typed;
    if (source != kProfileList)
        dialog->GetItemText(kNameEdit, typed);
    if (source != kProfileList && !typed.IsEmpty()) {
        if (IsRefusedName(typed)) {
            ShowMessageBox(Translate("translateInvalidCharactersInName"), 0, nullptr, nullptr, nullptr, nullptr, 0);
            return 0;
        }
        if (CreateProfile(typed.c_str(), kind))
            return LoadProfile(typed.c_str(), kind) ? 1 : 0;
        // The player is already listed: show that row in place of the typed copy, so the next press enters
        // as that player.
        if (!FindProfileFile(typed.c_str(), kind).IsEmpty())
            SelectExistingRow(dialog, typed);
        return 0;
    }
    CString name;
    if (!SelectedName(dialog, name))
        return 0;
    return LoadProfile(name.c_str(), ScreenKind());
}

} // namespace

int32_t PlayerScreenProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    switch (message) {
    case kMsgInit: {
        PlayerProfile.deleteAnswer = -1;
        CListBox* list = ProfileList(dialog);
        FillProfileList(list, ScreenKind());
        if (list && list->GetCount() > 0)
            list->SetCurSel(0);
        return 1;
    }
    case kMsgTimer:
        if (PlayerProfile.deleteAnswer == kAnswerYes) {
            CString name;
            if (SelectedName(dialog, name)) {
                CListBox* list = ProfileList(dialog);
                list->DeleteString(list->GetCurSel());
                const CString path = FindProfileFile(name.c_str(), ScreenKind());
                if (!path.IsEmpty())
                    DeleteProfileFolder(path.c_str());
            }
            PlayerProfile.deleteAnswer = -1;
        }
        break;
    case kMsgLButtonDblClk:
        if (first == kProfileList) {
            CString name;
            if (SelectedName(dialog, name) && LoadProfile(name.c_str(), ScreenKind()))
                dialog->SendMessage(kMsgCommand, EnterCommand(), kProfileList);
            return 1;
        }
        break;
    case kMsgEditEnter:
        if (first == kNameEdit && second == 1) {
            dialog->SendMessage(kMsgCommand, EnterCommand(), kNameEdit);
            return 1;
        }
        break;
    case kMsgCommand:
        if (first == kDeleteButton) {
            CString name;
            if (SelectedName(dialog, name) && !FindProfileFile(name.c_str(), ScreenKind()).IsEmpty())
                ShowMessageBox(Translate("translatePlayerDeletionQuestion"), kYesNo, nullptr,
                               &PlayerProfile.deleteAnswer, nullptr, nullptr, 0);
            return 1;
        }
        if ((first & ~0xE0) == 0 || (first & ~0xE0) == 1)
            break;
        return Enter(dialog, second);
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}
