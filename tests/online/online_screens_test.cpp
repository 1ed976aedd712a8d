// The login screen and the server choice as the front end runs them, over their dialog templates: the account
// kinds, the fields' checks and Tab order; the server list's first entry, adding, deleting, connecting and when
// the list goes back to the settings.
#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface_state.h"
#include "net/net_connection.h"
#include "online/online_services.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/temp_folder.h"
#include "foundation/platform_services.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

namespace online_screens_test {

// Results of the dialogs that have ended, in order, as ScreenProc records them. SetUp empties the
// list for each test; a test that ends several dialogs and checks one result has to clear it in
// between.
std::vector<int32_t>& Ended()
{
    static std::vector<int32_t> results;
    return results;
}

// The procedure of the screen under test. ScreenProc has no parameter that could bring it along,
// so it looks it up here, and Open has to set it before the dialog runs.
DialogProc& Procedure()
{
    static DialogProc procedure = nullptr;
    return procedure;
}

// Stands between the dialog and the screen: it notes the result, which comes in b, and then passes
// the message on unchanged, so the screen's own work at its end still runs.
int32_t ScreenProc(CDialog* dialog, uint32_t message, int32_t a, int32_t b)
{
    if (message == kMsgEnded)
        Ended().push_back(b);
    return Procedure()(dialog, message, a, b);
}

// Gives each test a registry in a temporary folder, a fresh player profile and one dialog at a
// time. Open starts a screen, Send drives it, and the small readers turn its controls into values
// to compare.
class OnlineScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        SetTranslateHook(&TranslateFromMapHook);
        TheTranslationMap().Set("translateSelectBNChooseFastest", "Fastest");
        TheTranslationMap().Set("translateM_F", "M;F");
        registry = std::make_unique<plat::Registry>(folder / "user.reg", folder / "machine.reg");
        NetSetSettingsRegistry(registry.get());
        PlayerProfile = PlayerProfileState{};
        Ended().clear();
        // Socket notices are dropped, since these tests look at the connection records and not at
        // what comes of them.
        plat::SetSocketNoticeSink([](uint32_t, int32_t, int32_t) {});
    }
    void TearDown() override
    {
        // The dialog goes first, while the registry and the profile are still in place. A test
        // that releases its dialog for good must set the pointer to null, or it would be released
        // twice.
        if (dialog) {
            dialog->Close();
            dialog->Release();
        }
        OnlineCloseAll();
        plat::SetSocketNoticeSink(nullptr);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        PlayerProfile = PlayerProfileState{};
        // The settings pointer is withdrawn because the registry it points to is destroyed with
        // the fixture.
        NetSetSettingsRegistry(nullptr);
        SetTranslateHook(&DefaultTranslateHook);
    }

    // Overwrites the pointer without releasing an earlier dialog, so a test that opens a second
    // screen releases the first beforehand.
    void Open(const char* name, DialogProc procedure)
    {
        Procedure() = procedure;
        dialog = new CDialog;
        ASSERT_TRUE(dialog->CreateFromTemplate(name, GetInterfaceScheme(kLookDialog)));
        dialog->Run(ScreenProc, 0, 0, 0);
    }
    // Calls the procedure directly, past ScreenProc, and returns its answer. A message sent this
    // way is not recorded; Ended fills only from what the dialog itself delivers.
    int32_t Send(uint32_t message, int32_t a, int32_t b = 0) { return Procedure()(dialog, message, a, b); }
    // The texts of a list box from top to bottom. A missing control, or one of another type, gives
    // the same empty result as a list without rows.
    std::vector<std::string> Rows(int32_t id)
    {
        std::vector<std::string> rows;
        if (auto* list = dynamic_cast<CListBox*>(dialog->GetItem(id)))
            for (int32_t i = 0; i < list->GetCount(); ++i) {
                CString text;
                list->GetItemText(i, text);
                rows.push_back(text.c_str());
            }
        return rows;
    }
    std::string Text(int32_t id)
    {
        CString text;
        dialog->GetItemText(id, text);
        return text.c_str();
    }
    // A negative visual state means hidden, and a control that does not exist counts as hidden
    // too.
    bool Shown(int32_t id) { return dialog->GetItem(id) && dialog->GetItem(id)->GetVisualState() >= 0; }
    bool Checked(int32_t id)
    {
        auto* button = dynamic_cast<CButton*>(dialog->GetItem(id));
        return button && button->IsChecked();
    }
    // The stored list as the user's settings hold it; "-" when the value is missing there.
    std::string StoredUserList()
    {
        plat::RegKey key;
        std::string text;
        if (!key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Network\\VantrelNet", plat::RegAccess::Read,
                      *registry) ||
            !key.QueryString("AddressIP", text))
            return "-";
        return text;
    }
    // Each entry is two quoted texts, name and then address, with nothing between one entry and
    // the next.
    void StoreMachineList(const std::string& text)
    {
        plat::RegKey key;
        ASSERT_TRUE(key.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\Network\\VantrelNet",
                               plat::RegAccess::All, *registry));
        key.SetString("AddressIP", text);
    }

    TempFolder folder;
    std::unique_ptr<plat::Registry> registry;
    // One reference, released by TearDown; null while no screen is open.
    CDialog* dialog = nullptr;
};

TEST_F(OnlineScreensTest, TheServerListGainsItsFirstEntryWithTheFirstServerAndIsWrittenOnlyWhenChanged)
{
    Open("DIALOG8E", OnlineChooseServer);
    EXPECT_TRUE(Rows(1051).empty()) << "an empty list shows an empty screen";
    dialog->SetItemText(1156, "Home");
    dialog->SetItemText(1157, "127.0.0.1:2000");
    EXPECT_EQ(Send(kMsgEditEnter, 1157, 1), 0) << "Enter in the address box adds the entry";
    // One entry was typed but two rows appear: the translated "Fastest" comes in at row 0 with an
    // empty address, so real entries start at row 1.
    EXPECT_EQ(Rows(1051), (std::vector<std::string>{"Fastest", "Home"}));
    EXPECT_EQ(Rows(1052), (std::vector<std::string>{"", "127.0.0.1:2000"}));
    EXPECT_EQ(Text(1156), "");
    dialog->SetItemText(1156, "Only a name");
    EXPECT_EQ(Send(kMsgCommand, 1018), 0);
    EXPECT_EQ(Rows(1051).size(), 2u) << "an entry needs both texts";
    dialog->EndDialog(4);
    // The "Fastest" row is not stored, only the typed pair.
    EXPECT_EQ(StoredUserList(), "\"Home\"\"127.0.0.1:2000\"");
    EXPECT_TRUE(OnlineServerNames().empty());

    // Deleting the last real server leaves an empty list, and closing writes it.
    dialog->Release();
    Open("DIALOG8E", OnlineChooseServer);
    ASSERT_EQ(Rows(1051), (std::vector<std::string>{"Fastest", "Home"}));
    auto* addresses = dynamic_cast<CListBox*>(dialog->GetItem(1052));
    // Command 133 deletes the row selected in the address list, but refuses row 0.
    addresses->SetCurSel(0);
    Send(kMsgCommand, 133);
    EXPECT_EQ(Rows(1051).size(), 2u) << "the first entry stays";
    addresses->SetCurSel(1);
    Send(kMsgCommand, 133);
    // With the last real entry gone the "Fastest" row goes too, so both lists end with 0 rows and
    // not 1.
    EXPECT_TRUE(Rows(1051).empty());
    EXPECT_TRUE(Rows(1052).empty());
    dialog->EndDialog(4);
    // An empty text and not "-": the value exists and was written without entries.
    EXPECT_EQ(StoredUserList(), "");

    // A list only the machine's settings hold is left as it is when nothing changed.
    plat::RegKey key;
    ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Network\\VantrelNet", plat::RegAccess::All,
                         *registry));
    // Removes the empty value written above, so that "-" at the end can only mean that closing
    // wrote nothing for the user.
    key.DeleteValue("AddressIP");
    StoreMachineList("\"Machine\"\"10.0.0.1\"");
    dialog->Release();
    Open("DIALOG8E", OnlineChooseServer);
    EXPECT_EQ(Rows(1051), (std::vector<std::string>{"Fastest", "Machine"}));
    dialog->EndDialog(4);
    EXPECT_EQ(StoredUserList(), "-");
}

TEST_F(OnlineScreensTest, ConnectingTriesEveryAddressOfTheEntryOrOfAllEntriesUnderTheirNames)
{
    // Entry A has two addresses parted by a semicolon and entry B has one, so a wrong split would
    // change the number of records.
    StoreMachineList("\"A\"\"127.0.0.1:1;127.0.0.2:1\"\"B\"\"127.0.0.3:1\"");
    struct Case
    {
        int32_t row;
        std::vector<std::string> names; // two records (two look-ups) per address
    };
    // Row 1 gives 2 addresses x 2 records = 4 for A, row 2 gives 1 x 2 = 2 for B, and row 0 takes
    // both entries in stored order, 4 + 2 = 6.
    const Case cases[] = {
        {1, {"A", "A", "A", "A"}},
        {2, {"B", "B"}},
        {0, {"A", "A", "A", "A", "B", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Open("DIALOG8E", OnlineChooseServer);
        auto* names = dynamic_cast<CListBox*>(dialog->GetItem(1051));
        // The test sends the selection message itself after setting the row; the screen answers it
        // by moving the address list to the same row.
        names->SetCurSel(c.row);
        Send(kMsgSelectionChanged, 1051);
        EXPECT_EQ(dynamic_cast<CListBox*>(dialog->GetItem(1052))->GetCurSel(), c.row) << "the rows go together";
        Ended().clear();
        EXPECT_EQ(Send(kMsgCommand, 1429), 0);
        std::vector<std::string> got;
        for (const OnlineConnectionRef& record : OnlineConnections())
            got.push_back(record->name);
        EXPECT_EQ(got, c.names);
        EXPECT_EQ(Ended(), std::vector<int32_t>{10}) << "on to the connecting screen";
        // Drops this case's records, so that the next case counts only its own.
        OnlineCloseAll();
        dialog->Release();
        dialog = nullptr;
    }
}

TEST_F(OnlineScreensTest, TheLoginScreenOffersTheStoredNameAndChecksItsFields)
{
    PlayerProfile.onlineUserName = "stored";
    Open("DIALOG8B", OnlineUserInfoScreen);
    // A stored name makes the existing account the first choice; it was set before Open so that
    // the screen finds it when it starts.
    EXPECT_TRUE(Checked(1382));
    EXPECT_FALSE(Checked(1381));
    EXPECT_EQ(Text(1380), "stored");
    EXPECT_FALSE(Shown(1405)) << "the new account's data are hidden";
    EXPECT_FALSE(Shown(1379));

    Send(kMsgCommand, 1381);
    EXPECT_EQ(Text(1380), "");
    EXPECT_TRUE(Shown(1405));
    dialog->SetItemText(1242, "typed");
    Send(kMsgCommand, 1382);
    EXPECT_EQ(Text(1380), "stored") << "the existing account restores the stored name";
    EXPECT_EQ(Text(1242), "") << "and clears the password";

    // A name never holds a double quote or "<".
    EXPECT_EQ(Send(kMsgChar, 1380, '"'), 0);
    // An answer of 0 swallows the character, 1 lets it through to the box.
    EXPECT_EQ(Send(kMsgChar, 1380, '<'), 0);
    EXPECT_EQ(Send(kMsgChar, 1380, 'a'), 1);
    // The password box accepts the quote that the name box refuses.
    EXPECT_EQ(Send(kMsgChar, 1242, '"'), 1);

    // Tab: the repeated password leads to the name for an existing account, to the e-mail for a new one.
    const std::tuple<int32_t, int32_t, int32_t> tabs[] = {
        {1382, 1380, 1242}, {1382, 1242, 1243}, {1382, 1243, 1380}, {1381, 1243, 1405},
        {1381, 1405, 1431}, {1381, 1407, 1408}, {1381, 1409, 1380},
    };
    for (const auto& [account, from, to] : tabs) {
        Send(kMsgCommand, account);
        // Send reaches the procedure without a click on the button, so the check marks are set by
        // hand. The pair has to agree with the account, because the way on from 1243 depends on
        // it: 1380 for the existing account, 1405 for the new one.
        dynamic_cast<CButton*>(dialog->GetItem(account))->SetCheck(1);
        dynamic_cast<CButton*>(dialog->GetItem(account == 1381 ? 1382 : 1381))->SetCheck(0);
        // Character 9 is Tab. The screen moves the focus itself and answers 0, so the box never
        // gets the character.
        EXPECT_EQ(Send(kMsgChar, from, 9), 0);
        EXPECT_EQ(dialog->GetFocusChild(nullptr), dialog->GetItem(to)) << from << " -> " << to;
    }

    // A new account with passwords that differ sends nothing and empties both.
    dialog->SetItemText(1380, "newbie");
    dialog->SetItemText(1242, "one");
    dialog->SetItemText(1243, "two");
    // The last Tab case left the new account checked, which is why the two password boxes are
    // compared here.
    Send(kMsgCommand, 12393);
    EXPECT_EQ(Text(1242), "");
    EXPECT_EQ(Text(1243), "");
    EXPECT_TRUE(Ended().empty());
    EXPECT_FALSE(dialog->GetItem(1380)->GetState() & kControlDisabled) << "nothing was sent";
    // Without a connection to take the block the screen goes back to the connection types.
    dialog->SetItemText(1242, "same");
    dialog->SetItemText(1243, "same");
    // The name is still there from the first try and the passwords now agree, so only the missing
    // connection stops the login, and the screen ends with 4.
    Send(kMsgCommand, 12393);
    EXPECT_EQ(Ended(), std::vector<int32_t>{4});
}

} // namespace online_screens_test
