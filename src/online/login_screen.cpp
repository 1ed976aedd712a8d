// The login screen (front-end screen 11): the online name and password of an existing account, or a new account
// with the player's further data. The login block goes to the connection that waits for it; the controls stay
// disabled until the reply opens the main screen or gives them back.
#include "online/online_services.h"

#include "dialogs/player_profile.h"
#include "foundation/translation.h"
#include "net/setup_controls.h"
#include "sound/play_requests.h"
#include "sound/sound_sample.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"

#include <cstdlib>

namespace {

// Collects an account name and password, plus further data for a new account, into one
// OnlineLoginBlock. Two buttons choose the account kind, and ShowNewAccountGroup shows or hides
// the extra fields to match. SendLogin checks the input, disables the controls, hides the
// proposals and hands the block over. OnlineEnableLoginControls, defined with the reply handling,
// turns the same controls on again. Typed characters pass through LoginTyped, which moves the
// focus on Tab and keeps some characters out of the name.
constexpr int32_t kNewAccount = 1381;
constexpr int32_t kExistingAccount = 1382;
constexpr int32_t kRetypedPassword = 1243;
constexpr int32_t kEmail = 1405;
constexpr int32_t kIcq = 1431;
constexpr int32_t kLocation = 1406;
constexpr int32_t kAge = 1407;
constexpr int32_t kGender = 1408;
constexpr int32_t kDescription = 1409;
constexpr int32_t kLoginButton = 12393;
constexpr int32_t kLoginBackScreen = 4;
constexpr int32_t kLoginTab = 9;

// The fields and labels that only a new account uses, with the repeated password as the last one.
constexpr int32_t kNewAccountGroup[] = {1411, 1412, 1405, 1417, 1431, 1413, 1406,
                                        1414, 1407, 1415, 1408, 1416, 1409, 1418, 1243};
// The same fourteen ids as the list that OnlineEnableLoginControls works through. A control added
// only here would stay disabled after a refusal.
constexpr int32_t kDisabledWhileSending[] = {1380, 1242, 1243, 12393, 1381, 1382, 1411,
                                             1379, 1405, 1431, 1406, 1407, 1408, 1409};
// Control id and greatest text length. The limits also keep the numbers in range: an age of two
// digits fits a byte and cannot collide with 255, and nine digits fit a signed 32-bit integer.
constexpr std::pair<int32_t, int32_t> kLoginLimits[] = {{1380, 19}, {1242, 19}, {1243, 19}, {1405, 49},
                                                   {1431, 9},  {1406, 49}, {1407, 2},  {1409, 255}};
// Where Tab goes from each field; from the repeated password it depends on the account kind.
constexpr std::pair<int32_t, int32_t> kLoginTabOrder[] = {{1380, 1242}, {1242, 1243}, {1405, 1431}, {1431, 1406},
                                                     {1406, 1407}, {1407, 1408}, {1408, 1409}, {1409, 1380}};

std::string LoginFieldText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

// A missing button counts as not checked.
bool AccountChecked(CDialog* dialog, int32_t id)
{
    const auto* button = dynamic_cast<CButton*>(dialog->GetItem(id));
    return button && button->IsChecked();
}

// Both buttons are set explicitly, so exactly one of the pair ends up checked whatever the state
// was before.
void CheckAccount(CDialog* dialog, int32_t on, int32_t off)
{
    if (auto* button = dynamic_cast<CButton*>(dialog->GetItem(on)))
        button->SetCheck(1);
    if (auto* button = dynamic_cast<CButton*>(dialog->GetItem(off)))
        button->SetCheck(0);
}

void ShowNewAccountGroup(CDialog* dialog, bool show)
{
    for (const int32_t id : kNewAccountGroup)
        if (CControl* control = dialog->GetItem(id))
            control->ShowItem(show ? 5 : 0);
}

void OpenLoginScreen(CDialog* dialog)
{
    std::vector<std::string> genders;
    const std::string items = Translate("translateM_F");
    // Splits the translated text at semicolons: "M;F" gives two entries. A text without a
    // semicolon gives one entry, and the loop ends after the last piece.
    for (size_t start = 0;;) {
        const size_t end = items.find(';', start);
        genders.push_back(items.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    SetComboItems(dynamic_cast<CComboBox*>(dialog->GetItem(kGender)), genders);
    for (const auto& [id, limit] : kLoginLimits)
        if (auto* edit = dynamic_cast<CEdit*>(dialog->GetItem(id))) {
            edit->SetLimit(limit);
            edit->SetMode(1);
        }
    // A null reply hides the proposal list and its label.
    OnlineShowProposals(dialog, nullptr);
    // A name remembered in the profile means that an account exists, so the screen opens for it;
    // otherwise it opens with the fields of a new account.
    if (PlayerProfile.onlineUserName.GetLength() != 0) {
        CheckAccount(dialog, kExistingAccount, kNewAccount);
        dialog->SetItemText(kOnlineLoginName, PlayerProfile.onlineUserName.c_str());
        ShowNewAccountGroup(dialog, false);
    } else {
        CheckAccount(dialog, kNewAccount, kExistingAccount);
        ShowNewAccountGroup(dialog, true);
    }
}

// Gives the index of the chosen entry, or 255 when the combo box is missing, nothing is selected
// or the index would not fit below 255. The result can therefore be stored in a byte.
int32_t SelectedGender(CDialog* dialog)
{
    auto* combo = dynamic_cast<CComboBox*>(dialog->GetItem(kGender));
    CListBox* list = combo ? combo->List() : nullptr;
    const int32_t selected = list ? list->GetCurSel() : -1;
    return selected >= 0 && selected < 255 ? selected : 255;
}

void SendLogin(CDialog* dialog)
{
    const bool newAccount = AccountChecked(dialog, kNewAccount);
    const std::string password = LoginFieldText(dialog, kOnlineLoginPassword);
    // The repeated password counts only for a new account. With an existing one its field is
    // hidden and may still hold text from before the switch, so it must not block the login. On a
    // mismatch both fields are cleared and nothing is sent.
    if (password != LoginFieldText(dialog, kRetypedPassword) && !AccountChecked(dialog, kExistingAccount)) {
        dialog->SetItemText(kOnlineLoginPassword, "");
        dialog->SetItemText(kRetypedPassword, "");
        return;
    }
    const std::string name = LoginFieldText(dialog, kOnlineLoginName);
    // This return has to come before the controls are disabled, because no reply would follow to
    // enable them again.
    if (name.empty())
        return;
    // Disabling the button and the fields prevents a second block while the first one is waiting
    // for its reply.
    for (const int32_t id : kDisabledWhileSending)
        if (CControl* control = dialog->GetItem(id))
            control->Enable(0);
    OnlineShowProposals(dialog, nullptr);

    OnlineLoginBlock block;
    block.name = name;
    block.password = password;
    block.newAccount = newAccount ? 1 : 0;
    // For an existing account the further fields keep the defaults of the block.
    if (newAccount) {
        block.email = LoginFieldText(dialog, kEmail);
        const std::string icq = LoginFieldText(dialog, kIcq);
        // An empty field is sent as -1, which no typed number can give: the longest one,
        // 999999999, stays positive.
        block.icq = icq.empty() ? -1 : int32_t(std::strtoul(icq.c_str(), nullptr, 10));
        block.location = LoginFieldText(dialog, kLocation);
        const std::string age = LoginFieldText(dialog, kAge);
        // 255 stands for an age left empty.
        block.age = age.empty() ? 255 : uint8_t(std::strtol(age.c_str(), nullptr, 10));
        block.gender = uint8_t(SelectedGender(dialog));
        block.description = LoginFieldText(dialog, kDescription);
    }
    // If the block cannot be handed over, no reply will come to release the controls, so the
    // screen ends and goes back instead.
    if (!OnlineSendLoginBlock(block))
        dialog->EndDialog(kLoginBackScreen);
}

// A typed character: 0 when the screen consumed it.
int32_t LoginTyped(CDialog* dialog, int32_t control, int32_t character)
{
    if (character == kLoginTab) {
        int32_t next = 0;
        // The repeated password has no entry in the tab table, so the loop below leaves this
        // choice alone. A new account goes on to the further data, an existing one back to the
        // name.
        if (control == kRetypedPassword)
            next = AccountChecked(dialog, kExistingAccount) ? kOnlineLoginName : kEmail;
        for (const auto& [from, to] : kLoginTabOrder)
            if (from == control)
                next = to;
        // A control without a successor keeps next at 0: the focus stays where it is, yet the Tab
        // is still consumed.
        if (CControl* target = next ? dialog->GetItem(next) : nullptr)
            dialog->SetFocusChild(target, 0);
        return 0;
    }
    // These two characters are refused in a name, with a click as the only sign. Command lines put
    // names between double quotes, and the ladder's colour prefix begins with "<". A missing sound
    // just makes the refusal silent.
    if (control == kOnlineLoginName && (character == '"' || character == '<')) {
        if (CSoundSample* click = CSoundSample::Get("Interface\\ButtonSEL.wav"))
            PlayInterfaceSound(click);
        return 0;
    }
    return 1;
}

} // namespace

int32_t OnlineUserInfoScreen(CDialog* dialog, uint32_t event, int32_t a, int32_t b)
{
    if (!dialog)
        return 1;
    switch (event) {
    case kMsgInit:
        OpenLoginScreen(dialog);
        return 1;
    case kMsgCommand:
        // A change to a new account empties the name and both passwords. A change to the existing
        // one brings back the name from the profile and empties the password.
        if (a == kNewAccount) {
            for (const int32_t id : {kOnlineLoginName, kOnlineLoginPassword, kRetypedPassword})
                dialog->SetItemText(id, "");
            ShowNewAccountGroup(dialog, true);
        } else if (a == kExistingAccount) {
            dialog->SetItemText(kOnlineLoginName, PlayerProfile.onlineUserName.c_str());
            dialog->SetItemText(kOnlineLoginPassword, "");
            ShowNewAccountGroup(dialog, false);
        } else if (a == kLoginButton) {
            SendLogin(dialog);
        }
        return 1;
    case kMsgChar:
        // The result is passed on as it is: 0 stops the character from reaching the field.
        return LoginTyped(dialog, a, b);
    default:
        return 1;
    }
}
