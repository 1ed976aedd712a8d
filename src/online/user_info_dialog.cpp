// The user information dialog, opened by a "/whois" answer: a user's data and statistics, one kind and period
// at a time. The player's own data may be changed and sent back with "/update".
#include "online/online_services.h"

#include "dialogs/player_profile.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/setup_controls.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr int32_t kUserInfoName = 1380;
constexpr int32_t kUserInfoWhere = 1205;
constexpr int32_t kUserInfoEmail = 1405;
constexpr int32_t kUserInfoIcq = 1431;
constexpr int32_t kUserInfoLocation = 1406;
constexpr int32_t kUserInfoAge = 1407;
constexpr int32_t kUserInfoGender = 1408;
constexpr int32_t kUserInfoDescription = 1409;
constexpr int32_t kUserInfoKinds = 1017;
constexpr int32_t kUserInfoPeriods = 1016;
// Ordered as OnlineShowStatPeriod fills them: last played, victories, defeats, disconnects,
// position, rank.
constexpr int32_t kUserInfoStatFields[6] = {1402, 1400, 1401, 1403, 1399, 1404};
constexpr int32_t kUserInfoUpdate = 1418;
constexpr int32_t kUserInfoCloseOwn = 1417;
constexpr int32_t kUserInfoClose = 1419;
// Pairs of control and text limit. Nine digits keep the ICQ number within 32 bits, as 999999999 is
// below 4294967295.
constexpr std::pair<int32_t, int32_t> kUserInfoLimits[] = {{1405, 49}, {1431, 9}, {1406, 49}, {1407, 2}, {1409, 254}};
constexpr int32_t kUserInfoCursorKeys[] = {0x25, 0x27, 0x24, 0x23};

struct UserInfoState
{
    OnlineUserInfo shown;
    // True from kMsgInit to kMsgEnded. OnlineShowUserInfo ignores a new answer meanwhile, because
    // the open dialog still reads the shown data on each change of kind or period.
    bool open = false;
};

UserInfoState& UserInfo()
{
    static UserInfoState state;
    return state;
}

// Returns at least one item: text without ";" comes back whole, and empty text gives one empty
// item.
std::vector<std::string> UserInfoSplit(const char* key)
{
    std::vector<std::string> items;
    const std::string text = Translate(key);
    for (size_t start = 0;;) {
        const size_t end = text.find(';', start);
        items.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

CComboBox* UserInfoCombo(CDialog* dialog, int32_t id)
{
    return dynamic_cast<CComboBox*>(dialog->GetItem(id));
}

int32_t UserInfoSelected(CDialog* dialog, int32_t id)
{
    CComboBox* combo = UserInfoCombo(dialog, id);
    CListBox* list = combo ? combo->List() : nullptr;
    return list ? list->GetCurSel() : -1;
}

std::string UserInfoText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

// Upper and lower case count as equal here. The answer decides which buttons appear and which
// boxes accept changes.
bool UserInfoIsOwn()
{
    return strcasecmp(UserInfo().shown.name.c_str(), PlayerProfile.onlineUserName.c_str()) == 0;
}

// The box lists only kinds with statistics, so its row is not the index into them; the shown text
// is looked up in the session's list instead. With kinds A, B and C and nothing played in B, C is
// row 1 but index 2. Without a match kind stays -1, and OnlineShowStatPeriod leaves the fields
// alone.
void UserInfoSelectionChanged(CDialog* dialog)
{
    const std::string shownKind = UserInfoText(dialog, kUserInfoKinds);
    int32_t kind = -1;
    const std::vector<std::string>& kinds = OnlineSession().lists[2];
    for (size_t i = 0; i < kinds.size() && kind < 0; ++i)
        if (!kinds[i].empty() && kinds[i] == shownKind)
            kind = int32_t(i);
    OnlineShowStatPeriod(dialog, UserInfo().shown, kind, UserInfoSelected(dialog, kUserInfoPeriods));
}

void UserInfoOpen(CDialog* dialog)
{
    UserInfo().open = true;
    const OnlineUserInfo& info = UserInfo().shown;
    SetComboItems(UserInfoCombo(dialog, kUserInfoGender), UserInfoSplit("translateM_F"));
    for (const auto& [id, limit] : kUserInfoLimits)
        if (auto* edit = dynamic_cast<CEdit*>(dialog->GetItem(id)))
            edit->SetLimit(limit);
    dialog->SetItemText(kUserInfoName, info.name.c_str());
    dialog->SetItemText(kUserInfoWhere, info.where.c_str());
    dialog->SetItemText(kUserInfoEmail, info.email.c_str());
    dialog->SetItemText(kUserInfoLocation, info.location.c_str());
    for (const int32_t id : {kUserInfoName, kUserInfoWhere, kUserInfoEmail, kUserInfoLocation, kUserInfoIcq})
        if (auto* edit = dynamic_cast<CEdit*>(dialog->GetItem(id)))
            edit->SetMode(1);
    char number[16];
    // 0xFFFFFFFF stands for no number, as 255 does for the age below; the box is then not written.
    if (info.icq != 0xFFFFFFFFu) {
        std::snprintf(number, sizeof number, "%u", info.icq);
        dialog->SetItemText(kUserInfoIcq, number);
    }
    if (info.age != 255) {
        std::snprintf(number, sizeof number, "%i", int32_t(int8_t(info.age)));
        dialog->SetItemText(kUserInfoAge, number);
    }
    if (info.gender <= 1)
        if (CComboBox* gender = UserInfoCombo(dialog, kUserInfoGender))
            gender->SetCurSel(info.gender);
    dialog->SetItemText(kUserInfoDescription, info.description.c_str());

    std::vector<std::string> kinds;
    // These are the tests OnlineShowStatPeriod makes on a kind, so each kind offered here can also
    // be shown.
    for (size_t k = 0; k < info.statistics.size(); ++k)
        if (!info.statistics[k].lastPlayed.empty() && !OnlineListItem(2, int64_t(k)).empty())
            kinds.push_back(OnlineListItem(2, int64_t(k)));
    if (kinds.empty()) {
        for (const int32_t id : kUserInfoStatFields)
            dialog->SetItemText(id, Translate("translateBNNoStatistic"));
    } else {
        CComboBox* kindBox = UserInfoCombo(dialog, kUserInfoKinds);
        SetComboItems(kindBox, kinds);
        if (kindBox)
            kindBox->SetCurSel(0);
        CComboBox* periods = UserInfoCombo(dialog, kUserInfoPeriods);
        // The selected row is used directly as the index into a record's periods, so the
        // translated items must keep the order of that array.
        SetComboItems(periods, UserInfoSplit("translateBNStatisticAllWeekMonthPrevWeekPrevMonth"));
        if (periods)
            periods->SetCurSel(0);
        // Comes after both rows are set, because it reads the kind's text and the period's row
        // back from the boxes.
        UserInfoSelectionChanged(dialog);
    }

    const bool own = UserInfoIsOwn();
    // The player's own data gets the update button with its own close button; another user's data
    // gets just the plain close button.
    for (const int32_t id : {kUserInfoUpdate, kUserInfoCloseOwn})
        if (CControl* button = dialog->GetItem(id))
            button->ShowItem(own ? 5 : 0);
    if (CControl* button = dialog->GetItem(kUserInfoClose))
        button->ShowItem(own ? 0 : 5);
    for (const int32_t id : {kUserInfoAge, kUserInfoGender})
        if (own)
            if (CControl* control = dialog->GetItem(id))
                control->Enable(1);
    if (CControl* description = dialog->GetItem(kUserInfoDescription))
        description->SetStateBits(kEditReadOnly, own ? 0 : 1);
    dialog->UpdateLook();
}

void UserInfoSendUpdate(CDialog* dialog)
{
    const auto escape = [](const std::string& text) { return NetEscapeText(text, kNetEscapeQuoted); };
    // Empty or non-numeric text converts to 0, which goes out as -1. In a signed byte that is the
    // 255 which UserInfoOpen takes as no age.
    int32_t age = int32_t(std::strtol(UserInfoText(dialog, kUserInfoAge).c_str(), nullptr, 10));
    if (age == 0)
        age = -1;
    uint32_t icq = uint32_t(std::strtoul(UserInfoText(dialog, kUserInfoIcq).c_str(), nullptr, 10));
    if (icq == 0)
        icq = 0xFFFFFFFFu;
    const int32_t gender = UserInfoSelected(dialog, kUserInfoGender);
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, "\"%u\" \"", icq);
    // The pieces interlock: numbers ends with the quote that opens the location here and the
    // description below. For Ann with no e-mail or ICQ number, location Rome, age 7, gender row 1
    // and description hi, the line is /update "Ann" "" "4294967295" "Rome" "07" "01" "hi".
    std::string line = "/update \"" + escape(PlayerProfile.onlineUserName.c_str()) + "\" \"" +
                       escape(UserInfoText(dialog, kUserInfoEmail)) + "\" " + numbers +
                       escape(UserInfoText(dialog, kUserInfoLocation)) + "\" ";
    // The buffer can be reused because line already holds a copy of the ICQ text. The gender is -1
    // when no row is selected.
    std::snprintf(numbers, sizeof numbers, "\"%02i\" \"%02i\" \"", age, gender);
    line += numbers + escape(UserInfoText(dialog, kUserInfoDescription)) + "\"";
    OnlineSendLine(line);
}

// A typed character or key in a box the player may not change: 0 consumes it.
int32_t UserInfoTyped(int32_t control)
{
    // These two stay closed even in the player's own data, while the next three open for the
    // owner. Age, gender and description are governed by UserInfoOpen instead, through the enabled
    // state and the read-only bit.
    if (control == kUserInfoName || control == kUserInfoWhere)
        return 0;
    if (!UserInfoIsOwn() && (control == kUserInfoEmail || control == kUserInfoLocation || control == kUserInfoIcq))
        return 0;
    return 1;
}

} // namespace

void OnlineShowStatPeriod(CDialog* dialog, const OnlineUserInfo& info, int32_t kind, int32_t period)
{
    // A failed test leaves the fields as they were. The tests must come before the record is
    // taken, since kind and period index its arrays directly.
    if (!dialog || kind < 0 || OnlineListItem(2, kind).empty() || size_t(kind) >= info.statistics.size() ||
        info.statistics[size_t(kind)].lastPlayed.empty() || period < 0 || period > 4)
        return;
    const OnlineStatRecord& record = info.statistics[size_t(kind)];
    const OnlineStatPeriod& p = record.periods[period];
    dialog->SetItemText(1402, record.lastPlayed.c_str());
    char number[16];
    const std::pair<int32_t, uint32_t> counts[] = {{1400, p.victories}, {1401, p.defeats}, {1403, p.disconnects}};
    for (const auto& [id, value] : counts) {
        std::snprintf(number, sizeof number, "%d", int32_t(value));
        dialog->SetItemText(id, number);
    }
    // Position -1 means no place and is shown as empty text.
    if (p.position == -1)
        number[0] = 0;
    else
        std::snprintf(number, sizeof number, "%d", p.position);
    dialog->SetItemText(1399, number);
    dialog->SetItemText(1404, p.rank.c_str());
}

int32_t OnlineShowStatistics(CDialog* dialog, uint32_t event, int32_t a, int32_t b)
{
    if (!dialog)
        return 1;
    switch (event) {
    case kMsgInit:
        UserInfoOpen(dialog);
        return 1;
    case kMsgComboChanged:
        if (a == kUserInfoKinds || a == kUserInfoPeriods)
            UserInfoSelectionChanged(dialog);
        return 1;
    case kMsgCommand:
        if (a == kUserInfoUpdate)
            UserInfoSendUpdate(dialog);
        else if (a == kUserInfoCloseOwn || a == kUserInfoClose)
            dialog->EndDialog(-1);
        return 1;
    case kMsgEnded:
        // Cleared before OnlineDialogEnded, so user information shown from within that call would
        // not be turned away by OnlineShowUserInfo.
        UserInfo().open = false;
        OnlineDialogEnded();
        return 1;
    case kMsgChar:
        if (UserInfoTyped(a) == 0)
            return 0;
        break;
    case kMsgEditKey:
        // These keys go to the default handling before UserInfoTyped is asked, so they work even
        // in boxes where typing is consumed.
        for (const int32_t key : kUserInfoCursorKeys)
            if (b == key)
                return CDialog::DefaultProc(dialog, event, a, b);
        if (UserInfoTyped(a) == 0)
            return 0;
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, event, a, b);
}

void OnlineShowUserInfo(const OnlineUserInfo& info)
{
    if (UserInfo().open)
        return;
    // Must be filled before the dialog runs, since UserInfoOpen reads it on kMsgInit; that handler
    // also sets open.
    UserInfo().shown = info;
    OnlineRunDialog(kOnlineUserInfoDialogId, OnlineShowStatistics);
}

// The data stays readable after the dialog has ended, until the next OnlineShowUserInfo that is
// not ignored replaces it.
const OnlineUserInfo& OnlineShownUserInfo()
{
    return UserInfo().shown;
}
