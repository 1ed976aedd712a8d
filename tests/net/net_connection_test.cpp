// The ways into a network session: the connection settings and the connection screen, the lobby providers and
// their sites, and the session screen's list, creating and joining against session-layer nodes of this process
// on 127.0.0.1.
#include "dialogs/player_profile.h"
#include "fixtures/child_process.h"
#include "fixtures/control_fixture.h"
#include "foundation/platform_services.h"
#include "foundation/string.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/netplay_fixture.h"
#include "net/setup_controls.h"
#include "online/online_services.h"
#include "platform/library.h"
#include "platform/socket.h"
#include "platform/temp_folder.h"
#include "shell/game_timing.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace net_connection_test {

using plat::NetResult;

// Holds the procedure of the screen under test. FrontEndLikeProc is passed as a plain function
// pointer and can capture nothing, so it finds the procedure through this static. Open has to set
// it before the dialog runs.
DialogProc& CurrentProc()
{
    static DialogProc proc = nullptr;
    return proc;
}

// The result the screen ended with, or -100 while it has not ended. The value outlives a test, so
// SetUp resets it. A test that opens another screen after one has ended must reset it itself, or
// it would read the earlier result.
int32_t& EndedWith()
{
    static int32_t result = -100;
    return result;
}

// The screen's procedure as the front end runs it: a command of 511 or less that the procedure leaves to the
// default handling ends the screen with it.
int32_t FrontEndLikeProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    // The result is taken from lparam before the screen's own procedure sees the message, so it is
    // recorded whatever that procedure does with it.
    if (message == kMsgEnded)
        EndedWith() = lparam;
    // A zero answer means the procedure has dealt with the message, and then no default ending
    // follows. The procedure may still have ended the dialog itself, with a result other than the
    // command's number.
    const int32_t answer = CurrentProc()(dialog, message, wparam, lparam);
    if (answer != 0 && message == kMsgCommand && wparam >= 0 && wparam <= 511)
        dialog->EndDialog(wparam);
    // The answer is the procedure's own, taken before EndDialog. A test can therefore tell a
    // command left to the default handling (nonzero) from one the procedure handled (zero).
    return answer;
}

// Gives each test a registry in a temporary folder, a session object and cleared network globals,
// and holds at most one dialog for it. The registry, the flags, the profile and the focus are
// state of the whole process, so whatever a test changes in them has to be put back in TearDown or
// by the test itself.
class NetScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadControlLookSet());
        SetTranslateHook(&TranslateFromMapHook);
        TheTranslationMap().Set("translateListenForConnection", "(host a game)");
        TheTranslationMap().Set("translateBattleNet", "Online");
        registry = std::make_unique<plat::Registry>(folder / "user.reg", folder / "machine.reg");
        // Only the raw pointer is handed over and the fixture stays the owner. TearDown takes it
        // back before the registry is destroyed.
        NetSetSettingsRegistry(registry.get());
        session = std::make_unique<CNetSession>();
        session->settings.closeLingerMs = 0;
        NetSessionFlags = 0;
        PlayerProfile = PlayerProfileState{};
        // Some screens set bits in these flags, such as kIfQuitAfterScreen when a lobby provider
        // is chosen. TearDown restores the saved word, so the next test does not start with them.
        savedInterfaceFlags = InterfaceFlags;
        savedStamp = ProgramStamp;
        // Sessions of this program are those of a program without a stamp, like the peer processes'.
        ProgramStamp = plat::Guid{};
        EndedWith() = -100;
    }

    void TearDown() override
    {
        // The dialog goes before the interface data and the session. A test that closes its dialog
        // itself must set the pointer to null, otherwise it would be closed and released a second
        // time here.
        if (dialog) {
            dialog->Close();
            dialog->Release();
        }
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        session.reset();
        NetSessionFlags = 0;
        NetSetSettingsRegistry(nullptr);
        SetTranslateHook(&DefaultTranslateHook);
        NetLobbyProviders().clear();
        NetChosenProvider() = -1;
        SetShellEntryPointsMissing(false);
        PlayerProfile = PlayerProfileState{};
        InterfaceFlags = savedInterfaceFlags;
        ProgramStamp = savedStamp;
    }

    // Makes a dialog from the template, runs it with the given procedure and keeps it in the
    // fixture, which releases it in TearDown. The pointer is overwritten without a check, so an
    // earlier dialog has to be closed and released before the next call.
    CDialog* Open(const char* name, DialogProc proc)
    {
        // Set before the dialog runs because a screen can end before Open returns. The connection
        // screen does so when TCP/IP is switched off.
        CurrentProc() = proc;
        dialog = new CDialog;
        EXPECT_TRUE(dialog->CreateFromTemplate(name, GetInterfaceScheme(kLookDialog)));
        EXPECT_EQ(dialog->Run(FrontEndLikeProc, 0, 0, 0), 1);
        // While another window holds the focus, the session screen does not repeat its pending
        // calls on timer messages, so the new dialog gets the focus at once.
        SetFocusWindow(dialog, 0);
        return dialog;
    }

    // Writes below the edition's base key in the test registry, creating the subkey if needed. A
    // failed ASSERT leaves only this helper; the test itself goes on.
    void SetUserDword(const char* subkey, const char* name, uint32_t value)
    {
        plat::RegKey key;
        ASSERT_TRUE(
            key.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\" + subkey, plat::RegAccess::All, *registry));
        key.SetDword(name, value);
    }
    void SetString(plat::Hive hive, const std::string& subkey, const char* name, const std::string& value)
    {
        plat::RegKey key;
        ASSERT_TRUE(key.Create(hive, EditionBaseKey() + "\\" + subkey, plat::RegAccess::All, *registry));
        // Without a name only the key is made and no value is written. The provider test uses this
        // for a subkey that has no site.
        if (name)
            key.SetString(name, value);
    }
    // Reads the user's key directly, not through the settings code, so a test can see what that
    // code has stored. The result is false when either the key or the value is missing.
    bool UserDword(const char* subkey, const char* name, uint32_t& value)
    {
        plat::RegKey key;
        return key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\" + subkey, plat::RegAccess::Read, *registry) &&
               key.QueryDword(name, value);
    }

    // Returns the row texts in order, for a list box or for the list inside a combo box. An id
    // that is neither gives an empty vector.
    std::vector<std::string> ListTexts(int32_t id)
    {
        std::vector<std::string> out;
        CListBox* list = SetupList(dialog, id);
        if (CComboBox* combo = SetupCombo(dialog, id))
            list = combo->List();
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            CString text;
            list->GetItemText(i, text);
            out.push_back(text.c_str());
        }
        return out;
    }
    bool Shown(int32_t id)
    {
        // A control the dialog does not have counts as not shown. Only the item's own hidden bit
        // is looked at.
        CControl* item = dialog->GetItem(id);
        return item && !(item->GetState() & kControlHidden);
    }
    // Sends the command as a press of that button would and returns the procedure's answer. Zero
    // does not prove that the screen stayed: the online line answers 0 and still ends the screen,
    // so tests look at EndedWith as well.
    int32_t Command(int32_t id) { return dialog->SendMessage(kMsgCommand, id, 0); }

    // Declared before the registry whose files lie in it. Members are destroyed in reverse order,
    // so the folder goes last.
    TempFolder folder;
    std::unique_ptr<plat::Registry> registry;
    std::unique_ptr<CNetSession> session;
    CDialog* dialog = nullptr;
    uint32_t savedInterfaceFlags = 0;
    plat::Guid savedStamp{};
};

// --- settings -------------------------------------------------------------------------------------------------

TEST_F(NetScreensTest, EnumerationValuesComeFromTheUserThenTheMachineAndMissingOnesAreWritten)
{
    // The values cover three cases. IPX is 0 for the user and 1 for the machine, so the user's 0
    // must win. Modem is 0 for the machine alone, so it is used but not copied. The others are set
    // nowhere, so they must read as 1.
    SetUserDword("Network\\Enumeration", "IPX", 0);
    plat::RegKey machine;
    ASSERT_TRUE(machine.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\Network\\Enumeration",
                               plat::RegAccess::All, *registry));
    machine.SetDword("Modem", 0);
    machine.SetDword("IPX", 1);

    const NetEnumerationSettings s = NetReadEnumerationSettings();
    EXPECT_EQ(s.ipx, 0u) << "the user's value wins";
    EXPECT_EQ(s.modem, 0u) << "the machine's value when the user has none";
    EXPECT_EQ(s.tcpip, 1u);
    EXPECT_EQ(s.online, 1u);
    EXPECT_EQ(s.lobby, 1u);
    EXPECT_EQ(s.serial, 1u);
    // Starts at 7, which is neither of the expected values, so a query that wrote nothing could
    // not pass the comparison.
    uint32_t value = 7;
    EXPECT_TRUE(UserDword("Network\\Enumeration", "TCP/IP", value) && value == 1) << "a missing default is written";
    EXPECT_TRUE(UserDword("Network\\Enumeration", "IPX", value) && value == 0) << "and a set value stays";
    EXPECT_FALSE(UserDword("Network\\Enumeration", "Modem", value)) << "the machine's value is not copied";
    EXPECT_EQ(NetReadEnumerationSettings().ipx, 0u);
}

TEST_F(NetScreensTest, BaudRatesListOnlyWholeNumbersAndTheDefaultFillsAMissingOrEmptyValue)
{
    // A bad piece is dropped whole and the rest is kept: "12x" does not become 12, and blank or
    // empty pieces and a trailing semicolon add nothing. 99999999999 is above the int32_t maximum
    // of 2147483647, so only 56000 is left of the last text.
    const std::pair<const char*, std::vector<int32_t>> cases[] = {
        {"14400;19200", {14400, 19200}}, {"9600;fast;19200", {9600, 19200}}, {"12x;;  ;38400;", {38400}}, {"", {}},
        {"99999999999;56000", {56000}},
    };
    for (const auto& [text, rates] : cases)
        EXPECT_EQ(NetParseBaudRates(text), rates) << text;

    // No value exists yet, so this is the missing case. The next lines store an empty value over
    // whatever is there and expect the default again.
    EXPECT_EQ(NetReadBaudRates(), kNetDefaultBaudRates);
    SetString(plat::Hive::CurrentUser, "Network\\Serial", "BaudRate", "");
    EXPECT_EQ(NetReadBaudRates(), kNetDefaultBaudRates) << "an empty value is replaced";
    plat::RegKey key;
    std::string stored;
    // The key is read directly to show that the default was stored and not just returned. Reading
    // the baud rates has also written a Parity of 1, which the test never set.
    ASSERT_TRUE(
        key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Network\\Serial", plat::RegAccess::Read, *registry));
    EXPECT_TRUE(key.QueryString("BaudRate", stored));
    EXPECT_EQ(stored, kNetDefaultBaudRates);
    uint32_t parity = 0;
    EXPECT_TRUE(key.QueryDword("Parity", parity));
    EXPECT_EQ(parity, 1u);
    // A value that holds something is not replaced by the default, even with a bad piece in it.
    // The x drops out only when the text is parsed.
    SetString(plat::Hive::CurrentUser, "Network\\Serial", "BaudRate", "300;x;1200");
    EXPECT_EQ(NetParseBaudRates(NetReadBaudRates()), (std::vector<int32_t>{300, 1200}));
}

TEST_F(NetScreensTest, AddressTextsSplitIntoHostAndPort)
{
    // The address and port are compared only where ok is true. For a refused text the fields are
    // placeholders.
    struct Case
    {
        std::string text;
        bool ok;
        std::string address;
        uint16_t port;
    };
    // An empty text is accepted and gives an empty address. Port 0 in the result means that no
    // port was given, which is why an explicit ":0" is refused. 65535 is the highest port and
    // 65536 the first one too large. Two colons, a letter after the digits, or an empty side of
    // the colon are refused too.
    const Case cases[] = {
        {"", true, "", 0},
        {"10.0.0.5", true, "10.0.0.5", 0},
        {"10.0.0.5:2300", true, "10.0.0.5", 2300},
        {"host.example:65535", true, "host.example", 65535},
        {":2300", false, "", 0},
        {"10.0.0.5:", false, "", 0},
        {"10.0.0.5:0", false, "", 0},
        {"10.0.0.5:65536", false, "", 0},
        {"10.0.0.5:23a", false, "", 0},
        {"a:b:2300", false, "", 0},
        {std::string(300, 'a'), false, "", 0},
    };
    for (const Case& c : cases) {
        // Both start with values no case expects. For the empty text the function must therefore
        // really write "" and 0 to pass.
        std::string address = "x";
        uint16_t port = 9;
        EXPECT_EQ(NetParseInetAddress(c.text, address, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// --- lobby providers ------------------------------------------------------------------------------------------

TEST_F(NetScreensTest, LobbyProvidersComeFromTheUsersSubkeysWithTheirSitesAndGuids)
{
    // Alpha has all its values under the user's key. Beta has its subkey there but takes its site
    // from the machine's key. Gamma exists only for the machine and Delta has no site at all, so
    // neither of them becomes a provider and the count is 2.
    const std::string lobby = "Network\\DPLobby\\";
    SetString(plat::Hive::CurrentUser, lobby + "Alpha", "ProviderSite", "https://alpha.example/lobby");
    SetString(plat::Hive::CurrentUser, lobby + "Alpha", "ProviderGuid", "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // The site from the machine's key, a GUID of the wrong length.
    SetString(plat::Hive::CurrentUser, lobby + "Beta", "ProviderGuid", "{01234567-89AB-CDEF-0123-456789ABCDE}");
    SetString(plat::Hive::LocalMachine, lobby + "Beta", "ProviderSite", "http://beta.example/");
    SetString(plat::Hive::LocalMachine, lobby + "Gamma", "ProviderSite", "http://gamma.example/");
    SetString(plat::Hive::CurrentUser, lobby + "Delta", nullptr, "");

    ASSERT_EQ(NetReadLobbyProviders(), 2);
    std::vector<std::string> names;
    for (const NetLobbyProvider& p : NetLobbyProviders())
        names.push_back(p.name);
    ASSERT_EQ(names.size(), 2u);
    // The order in which the subkeys are enumerated is not relied on: Alpha is looked up by name
    // and Beta takes the other place. The ASSERT on the size above keeps both indexes in range.
    const NetLobbyProvider& alpha = NetLobbyProviders()[names[0] == "Alpha" ? 0 : 1];
    const NetLobbyProvider& beta = NetLobbyProviders()[names[0] == "Alpha" ? 1 : 0];
    EXPECT_EQ(alpha.name, "Alpha");
    EXPECT_EQ(alpha.site, "https://alpha.example/lobby");
    // The stored text has braces around the GUID, while ToString gives it without them.
    EXPECT_EQ(alpha.lobby.ToString(), "01234567-89AB-CDEF-0123-456789ABCDEF");
    EXPECT_EQ(beta.name, "Beta");
    EXPECT_EQ(beta.site, "http://beta.example/");
    EXPECT_TRUE(beta.lobby.IsZero()) << "a GUID of another length is not read, and the provider stays";
}

TEST_F(NetScreensTest, OnlyWebAddressesAreSites)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://lobby.example/x?a=1", true},
        {"HTTP://lobby.example", true},
        {"http://", false},
        {"ftp://lobby.example", false},
        {"file:///etc/passwd", false},
        {"lobby.example", false},
        {"http://lobby.example/ ; rm -rf ~", false},
        {"http://lobby.example/\nx", false},
        {"-http://x", false},
    };
    for (const auto& [site, ok] : cases)
        EXPECT_EQ(NetIsWebAddress(site), ok) << site;
    // The characters are all plain letters here, so it is the length of 3007 that is refused.
    EXPECT_FALSE(NetIsWebAddress("http://" + std::string(3000, 'a')));
}

TEST_F(NetScreensTest, TheChosenProvidersSiteOpensAtTheEndAsOneArgumentAndNothingElseDoes)
{
    // The opener is a small script that writes its argument count and its first argument to a
    // file. "1|" in front of the address therefore shows that the whole site arrived as one
    // argument. Each run overwrites the file, so it holds the last call only.
    const std::string out = folder / "opened.txt";
    const std::string opener = folder / "opener.sh";
    // The stream is a temporary and is closed at the end of this statement, so the script is
    // completely written before it is made executable and run.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << out << "'\n";
    ::chmod(opener.c_str(), 0755);
    ::setenv("VANTREL_OPENER", opener.c_str(), 1);
    // Gives an empty string while the file is missing or still empty, so a test can wait for a
    // nonempty result.
    auto opened = [&] {
        std::string line;
        std::ifstream in(out);
        std::getline(in, line);
        return line;
    };

    // In this test 0 comes back only for a site that is no web address. The answer is 1 even when
    // nothing was opened, so the answer alone proves little and the test also reads the opener's
    // file.
    EXPECT_EQ(NetOpenProviderSite(), 1) << "no provider chosen";
    // The second site is full of shell syntax but contains no space, because a space would already
    // fail the address check as in the first site. In a shell ${IFS} would act as the separator
    // instead.
    NetLobbyProviders() = {NetLobbyProvider{{}, "Alpha", "https://alpha.example/a b", {}},
                           NetLobbyProvider{{}, "Shell", "http://x.example/?q=$(touch${IFS}pwned);id|`id`", {}},
                           NetLobbyProvider{{}, "Web", "https://web.example/lobby?x=1&y=2", {}}};
    NetChosenProvider() = 0;
    EXPECT_EQ(NetOpenProviderSite(), 0) << "a site with a space is not a web address";
    NetChosenProvider() = 2;
    NetSessionFlags = kNetLobbyConnection;
    EXPECT_EQ(NetOpenProviderSite(), 1) << "a program started by a lobby opens nothing";
    NetSessionFlags = 0;
    SetShellEntryPointsMissing(true);
    EXPECT_EQ(NetOpenProviderSite(), 1) << "nothing to open it with";
    SetShellEntryPointsMissing(false);
    // An opener runs as a process of its own and could write a little later, so the test waits
    // before it concludes that nothing was opened.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(opened(), "") << "nothing was opened so far";

    NetChosenProvider() = 1;
    EXPECT_EQ(NetOpenProviderSite(), 1) << "the text goes as it stands, no shell reads it";
    ASSERT_TRUE(nettest::WaitUntil([&] { return !opened().empty(); }));
    EXPECT_EQ(opened(), "1|http://x.example/?q=$(touch${IFS}pwned);id|`id`");
    // Had a shell evaluated the text, its touch command would have made this file in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // The old line is removed first, or the next wait would be met at once by the previous call's
    // output.
    std::remove(out.c_str());
    NetChosenProvider() = 2;
    EXPECT_EQ(NetOpenProviderSite(), 1);
    ASSERT_TRUE(nettest::WaitUntil([&] { return !opened().empty(); }));
    EXPECT_EQ(opened(), "1|https://web.example/lobby?x=1&y=2");
    ::unsetenv("VANTREL_OPENER");
}

// --- the connection screen ------------------------------------------------------------------------------------

TEST_F(NetScreensTest, TheConnectionScreenListsTcpIpThenTheProvidersAndShowsTheAddressHistory)
{
    // One provider, two remembered addresses and a saved rate fill the screen's lists. The second
    // address has 400 characters, to show where the text is cut.
    SetString(plat::Hive::CurrentUser, "Network\\DPLobby\\Alpha", "ProviderSite", "https://alpha.example/");
    PlayerProfile.recentAddresses = {CString("10.0.0.5"), CString(std::string(400, 'x').c_str())};
    PlayerProfile.serialSettings[1] = 57600;
    Open("DIALOG84", NetConnectionScreenProc);
    EXPECT_EQ(EndedWith(), -100);
    EXPECT_EQ(ListTexts(kNetConnectionList), (std::vector<std::string>{"TCP/IP", "Online", "Alpha"}));
    // The records run parallel to the list lines: record n belongs to line n.
    ASSERT_EQ(NetConnectionRecords().size(), 3u);
    EXPECT_EQ(NetConnectionRecords()[0], kNetProviderTcpIp);
    EXPECT_EQ(NetConnectionRecords()[1], ProgramStamp) << "the online service's line";
    // The first provider gets a made-up connection GUID, all zero except for a 1 in the last byte.
    // The same value is stored in the provider's entry, which ties the list line to its provider.
    plat::Guid made{};
    made.data4[7] = 1;
    EXPECT_EQ(NetConnectionRecords()[2], made);
    EXPECT_EQ(NetLobbyProviders().at(0).connection, made);
    const std::vector<std::string> addresses = ListTexts(kNetAddressBox);
    ASSERT_EQ(addresses.size(), 3u);
    EXPECT_EQ(addresses[0], "10.0.0.5");
    EXPECT_EQ(addresses[1].size(), kNetMaxAddressText) << "a history entry is shown bounded";
    EXPECT_EQ(addresses[2], "(host a game)") << "the listening entry comes last when the history has none";
    EXPECT_EQ(SetupList(dialog, kNetConnectionList)->GetCurSel(), 0);
    EXPECT_TRUE(Shown(kNetAddressBox));
    for (int32_t id : {kNetModemList, kNetPhoneBox, kNetPortList, kNetBaudList})
        EXPECT_FALSE(Shown(id)) << id;
    // The serial controls are hidden while TCP/IP is selected, yet their lists are already filled.
    // 57600 is entry 4 of the eight rates, counted from 0.
    EXPECT_EQ(ListTexts(kNetBaudList).size(), 8u);
    EXPECT_EQ(ComboSelection(SetupCombo(dialog, kNetBaudList)), 4) << "the saved rate";

    // The provider's line hides the address; TCP/IP shows it again.
    SetupList(dialog, kNetConnectionList)->SetCurSel(2);
    dialog->SendMessage(kMsgSelectionChanged, kNetConnectionList, 2);
    EXPECT_FALSE(Shown(kNetAddressBox));
    SetupList(dialog, kNetConnectionList)->SetCurSel(0);
    dialog->SendMessage(kMsgSelectionChanged, kNetConnectionList, 0);
    EXPECT_TRUE(Shown(kNetAddressBox));
    // The online line leads to the server choice.
    SetupList(dialog, kNetConnectionList)->SetCurSel(1);
    dialog->SendMessage(kMsgSelectionChanged, kNetConnectionList, 1);
    // The procedure answers 0 because it ends the screen itself with kNetResultOnline. The default
    // handling would have ended it with the button's number.
    EXPECT_EQ(Command(kNetConnectButton), 0);
    EXPECT_EQ(EndedWith(), kNetResultOnline);
}

TEST_F(NetScreensTest, TheConnectionScreenHidesWhatItsSettingsAndTheMachineDoNotOffer)
{
    SetString(plat::Hive::CurrentUser, "Network\\DPLobby\\Alpha", "ProviderSite", "https://alpha.example/");
    // Without the shell's entry points a provider's site could not be opened, so Alpha is not
    // listed although its registry entry is complete.
    SetShellEntryPointsMissing(true);
    // A socket library that lacks its last entry point hides the online service.
    plat::RegisterLibraryStandIn(plat::LibraryStandIn{
        "ws2_32.dll", nullptr,
        [](const char* name) -> void* {
            // Only this one name is reported as missing; every other name still gets its real
            // entry point.
            return std::strcmp(name, "WSAAsyncSelect") == 0 ? nullptr : plat::SocketEntryPoint(name);
        },
        nullptr});
    Open("DIALOG84", NetConnectionScreenProc);
    plat::ResetLibraryStandIns();
    EXPECT_EQ(ListTexts(kNetConnectionList), (std::vector<std::string>{"TCP/IP"}));
    dialog->Close();
    dialog->Release();
    dialog = nullptr;

    SetShellEntryPointsMissing(false);
    SetUserDword("Network\\Enumeration", "TCP/IP", 0);
    Open("DIALOG84", NetConnectionScreenProc);
    EXPECT_EQ(EndedWith(), 0) << "without a line the screen ends at once";
}

TEST_F(NetScreensTest, ConnectingWithTheListeningEntryHostsOnEveryAddressAndIsRemembered)
{
    const plat::Guid savedProvider = kNetProviderTcpIp;
    // The profile names TCP/IP as the last connection and holds no addresses, so the address box
    // starts with the listening entry.
    savedProvider.ToBytes(PlayerProfile.connectionProvider);
    Open("DIALOG84", NetConnectionScreenProc);
    EXPECT_EQ(dialog->GetItem(kNetAddressBox)->GetText(), std::string("(host a game)"));
    // Typing into the listening entry starts from an empty box.
    dialog->SendMessage(kMsgChar, kNetAddressBox, 'x');
    EXPECT_EQ(dialog->GetItem(kNetAddressBox)->GetText(), std::string(""));
    EXPECT_EQ(Command(kNetConnectButton), 0) << "no address: refused";
    EXPECT_EQ(EndedWith(), -100);

    // An empty box was refused just above, while the listening entry is accepted and turns into an
    // empty address in the session. The two cases are told apart by the text in the box.
    dialog->SetItemText(kNetAddressBox, "(host a game)");
    EXPECT_NE(Command(kNetConnectButton), 0);
    EXPECT_EQ(EndedWith(), kNetConnectButton) << "on to the session screen";
    EXPECT_EQ(session->connectionAddress, "");
    EXPECT_EQ(session->connectionProvider, kNetProviderTcpIp);
    EXPECT_NE(NetSessionFlags.load() & kNetConnected, 0u);

    EXPECT_EQ(NetRememberConnection(), 1);
    EXPECT_EQ(plat::Guid::FromBytes(PlayerProfile.connectionProvider), kNetProviderTcpIp);
    ASSERT_EQ(PlayerProfile.recentAddresses.size(), 1u);
    EXPECT_EQ(PlayerProfile.recentAddresses[0], "") << "the listening entry is kept as an empty address";
}

TEST_F(NetScreensTest, ConnectingToAnAddressKeepsItsPortAndABadOneGoesBack)
{
    Open("DIALOG84", NetConnectionScreenProc);
    dialog->SetItemText(kNetAddressBox, "127.0.0.1:2300");
    EXPECT_NE(Command(kNetConnectButton), 0);
    EXPECT_EQ(session->connectionAddress, "127.0.0.1");
    EXPECT_EQ(session->connectionPort, 2300);
    for (int i = 0; i < 20; ++i) {
        session->connectionAddress = "10.1.0." + std::to_string(i);
        EXPECT_EQ(NetRememberConnection(), 1);
    }
    EXPECT_EQ(PlayerProfile.recentAddresses.size(), kNetAddressHistory) << "the history is bounded";
    EXPECT_EQ(PlayerProfile.recentAddresses[0], "10.1.0.19:2300");
    // The address alone reaches the limit, and ":2300" would add five more characters. The call
    // still answers 1, because a connection was made; only the history entry is left out.
    session->connectionAddress = std::string(kNetMaxAddressText, 'a');
    EXPECT_EQ(NetRememberConnection(), 1);
    EXPECT_EQ(PlayerProfile.recentAddresses[0], "10.1.0.19:2300") << "an over-long address is not kept";
    dialog->Close();
    dialog->Release();
    dialog = nullptr;

    // The first screen ended with the connect button, so the value has to be cleared before the
    // second one can be judged.
    EndedWith() = -100;
    Open("DIALOG84", NetConnectionScreenProc);
    dialog->SetItemText(kNetAddressBox, "127.0.0.1:port");
    EXPECT_EQ(Command(kNetConnectButton), 0);
    EXPECT_EQ(EndedWith(), kNetResultConnections);
    session->connectionProvider = plat::Guid{};
    EXPECT_EQ(NetRememberConnection(), 0) << "no connection made";
}

TEST_F(NetScreensTest, ChoosingALobbyProviderEndsTheProgramWithItsSiteChosen)
{
    SetString(plat::Hive::CurrentUser, "Network\\DPLobby\\Alpha", "ProviderSite", "https://alpha.example/");
    Open("DIALOG84", NetConnectionScreenProc);
    SetupList(dialog, kNetConnectionList)->SetCurSel(2);
    dialog->SendMessage(kMsgSelectionChanged, kNetConnectionList, 2);
    // A double click on the line acts as the button.
    dialog->SendMessage(kMsgLButtonDblClk, kNetConnectionList, 0);
    EXPECT_EQ(NetChosenProvider(), 0);
    EXPECT_NE(InterfaceFlags & kIfQuitAfterScreen, 0u);
    EXPECT_EQ(EndedWith(), kNetConnectButton);
}

TEST_F(NetScreensTest, WithoutALobbyTheLobbyScreenQuitsAtItsFirstTimerAndItsExitIsAskedFirst)
{
    Open("DIALOG8F", NetLobbyConnectScreenProc);
    // The exit command answers 0 and leaves the screen open. The exitAnswer of -1 means that the
    // question has not been answered yet.
    EXPECT_EQ(Command(kFrontEndResultExit), 0) << "asked first";
    EXPECT_EQ(NetSessionScreen().exitAnswer, -1);
    EXPECT_EQ(EndedWith(), -100);
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(EndedWith(), 0) << "no lobby connection to wait for";
    EXPECT_NE(InterfaceFlags & kIfQuitAfterScreen, 0u);
    EXPECT_EQ(NetSessionScreen().question, nullptr) << "the question went with the screen";
    NetSessionScreen().exitAnswer = 7;
}

// --- the session screen ---------------------------------------------------------------------------------------

std::string Encoded(char letter, const std::string& name)
{
    // The state letter goes in front of the name and both are encoded together, so '1' and "Alpha"
    // are encoded as the bytes "1Alpha".
    const std::string bytes = letter + name;
    return NetEncodeName(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Builds a descriptor without any network, to be given to the enumeration callback directly. The
// instance differs only by id, so two calls with the same id describe the same session, whatever
// their letter or name.
plat::NetSessionDesc Seen(uint8_t id, char letter, const std::string& name, uint32_t players = 1)
{
    plat::NetSessionDesc d;
    d.instance.data1 = id;
    d.name = Encoded(letter, name);
    d.currentPlayers = players;
    d.maxPlayers = 15;
    return d;
}

class NetSessionScreenTest : public NetScreensTest
{
protected:
    // A session of a node of this process, as the session screen makes them.
    void HostNode(nettest::Node& node, char letter, const std::string& name, const std::string& password = {})
    {
        // The application is set to ProgramStamp, which SetUp has cleared, so the node's session
        // belongs to the same program as the screen's. The server player is created last because
        // it needs the open session.
        plat::NetSessionDesc d = nettest::Desc(password);
        d.application = ProgramStamp;
        d.name = Encoded(letter, name);
        ASSERT_EQ(node.play.InitializeConnection("127.0.0.1", plat::NetPlay::kNetAnyPort), NetResult::Ok);
        ASSERT_EQ(node.play.Open(d, plat::kNetOpenCreate), NetResult::Ok);
        ASSERT_EQ(node.play.CreatePlayer(node.id, "Host", "Host", &node.event, nullptr, 0, plat::kNetPlayerServer),
                  NetResult::Ok);
    }
    void Rename(nettest::Node& node, char letter, const std::string& name)
    {
        // The current descriptor is fetched first and only its name replaced, so the other fields
        // stay as the session has them.
        plat::NetSessionDesc d;
        ASSERT_EQ(node.play.GetSessionDesc(d), NetResult::Ok);
        d.name = Encoded(letter, name);
        ASSERT_EQ(node.play.SetSessionDesc(d), NetResult::Ok);
    }
    // The connection has to be set before the screen opens, since the screen looks for sessions
    // through it.
    void OpenOn(uint16_t port)
    {
        NetSetConnection("127.0.0.1", port);
        Open("DIALOG85", NetSessionScreenProc);
    }
    // Timer messages until the list shows these rows.
    bool ListShows(const std::vector<std::string>& rows)
    {
        return nettest::WaitUntil([&] {
            // No timer runs in the test, so each pass sends the message that makes the screen look
            // again. The rows must match in number and in order.
            dialog->SendMessage(kMsgTimer, 0, 0);
            return ListTexts(kNetSessionList) == rows;
        });
    }
    bool TimerUntilEnded()
    {
        return nettest::WaitUntil([&] {
            dialog->SendMessage(kMsgTimer, 0, 0);
            return EndedWith() != -100;
        });
    }
};

TEST_F(NetSessionScreenTest, TheListFollowsTheStateLettersOfRealSessions)
{
    nettest::Node host;
    HostNode(host, '0', "Alpha");
    OpenOn(host.play.Port());
    // An empty list alone would prove nothing before the host has answered. The test therefore
    // waits until the session is known and only then checks that it has no row.
    EXPECT_TRUE(nettest::WaitUntil([&] {
        dialog->SendMessage(kMsgTimer, 0, 0);
        return NetSessionScreen().sessions.size() == 1;
    }));
    EXPECT_TRUE(ListTexts(kNetSessionList).empty()) << "a session not yet open is not listed";
    Rename(host, '1', "Alpha");
    EXPECT_TRUE(ListShows({"Alpha"}));
    Rename(host, '2', "Alpha");
    // The row reads the same before and after this change, so there is no new text to wait for.
    // The pause gives the new letter time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(ListTexts(kNetSessionList), (std::vector<std::string>{"Alpha"})) << "a started game stays listed";
    Rename(host, '3', "Alpha");
    EXPECT_TRUE(ListShows({})) << "a cancelled one leaves";
    // Losing the row does not mean the session is forgotten: it stays among the known sessions as
    // long as it is still heard.
    EXPECT_EQ(NetSessionScreen().sessions.size(), 1u);
}

TEST_F(NetSessionScreenTest, SessionsUnheardForMoreThanAHundredFramesLeaveTheList)
{
    OpenOn(1); // nobody answers there
    CListBox* list = SetupList(dialog, kNetSessionList);
    const plat::NetSessionDesc old = Seen(1, '1', "Old"), fresh = Seen(2, '1', "New");
    // The frame counter is set by hand. "Old" is heard at frame 1000 and "New" at 1050. At frame
    // 1100 "Old" is 100 frames silent and stays; at 1101 it is 101 and goes, while "New" is only
    // at 51.
    FrameCount = 1000;
    NetEnumSessionsCallback(&old, list);
    FrameCount = 1050;
    NetEnumSessionsCallback(&fresh, list);
    FrameCount = 1100;
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(ListTexts(kNetSessionList), (std::vector<std::string>{"Old", "New"})) << "100 frames are allowed";
    FrameCount = 1101;
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(ListTexts(kNetSessionList), (std::vector<std::string>{"New"}));
    EXPECT_EQ(NetSessionScreen().sessions.size(), 1u);
    EXPECT_EQ(NetSessionScreen().rows.size(), 1u);
    // TearDown does not restore the frame counter, so the test sets it back itself.
    FrameCount = 0;
}

TEST_F(NetSessionScreenTest, EnumeratedNamesUpdateTheListAndBadNamesAreNotListed)
{
    OpenOn(1);
    CListBox* list = SetupList(dialog, kNetSessionList);
    // Calls the callback as an enumeration would: it answers 1 to go on and 0 for the null that
    // marks the end.
    auto seen = [&](const plat::NetSessionDesc& d) { return NetEnumSessionsCallback(&d, list); };
    EXPECT_EQ(NetEnumSessionsCallback(nullptr, list), 0) << "the end of the list";
    EXPECT_EQ(seen(Seen(1, '1', "One")), 1);
    EXPECT_EQ(seen(Seen(1, '1', "One", 3)), 1);
    EXPECT_EQ(NetSessionScreen().sessions[0].desc.currentPlayers, 3u) << "new counts replace the descriptor";
    seen(Seen(1, '1', "Uno"));
    EXPECT_EQ(ListTexts(kNetSessionList), (std::vector<std::string>{"Uno"})) << "a new name shows in its own row";

    plat::NetSessionDesc bad = Seen(2, '1', "Bad");
    // The first two texts are not what the encoder makes. The third decodes to a name with a line
    // break, the fourth to one of 80 characters, and the last is empty. None of them may add a
    // row.
    for (const std::string& name : {std::string("ABC"), std::string("AZ") + Encoded('1', "x").substr(2),
                                    Encoded('1', "a\nb"), Encoded('1', std::string(80, 'n')), std::string()}) {
        bad.name = name;
        seen(bad);
    }
    EXPECT_EQ(ListTexts(kNetSessionList), (std::vector<std::string>{"Uno"}));
    // An open session whose name goes bad leaves the list.
    plat::NetSessionDesc gone = Seen(1, '1', "Uno");
    gone.name = "ABC";
    seen(gone);
    EXPECT_TRUE(ListTexts(kNetSessionList).empty());
}

TEST_F(NetSessionScreenTest, ARowJoinsTheSessionItShowsWhateverOrderTheyOpenedIn)
{
    OpenOn(1);
    CListBox* list = SetupList(dialog, kNetSessionList);
    // "First" is known first but not open yet, so "Second" gets row 0. When "First" opens it is
    // added below. Rows and known sessions are then in opposite order, and a join that used the
    // row number as session index would pick the wrong one.
    const plat::NetSessionDesc first = Seen(1, '0', "First"), second = Seen(2, '1', "Second");
    NetEnumSessionsCallback(&first, list);
    NetEnumSessionsCallback(&second, list);
    const plat::NetSessionDesc firstOpen = Seen(1, '1', "First");
    NetEnumSessionsCallback(&firstOpen, list);
    ASSERT_EQ(ListTexts(kNetSessionList), (std::vector<std::string>{"Second", "First"}));
    list->SetCurSel(0);
    // The forced wait holds the join in its connecting state, so the flags can be checked and the
    // button pressed a second time.
    session->play->SetTestHooks(plat::NetTestHooks{0, 0, 0, 1, 1, 0});
    EXPECT_EQ(Command(kNetJoinButton), 0);
    EXPECT_EQ(NetSessionScreen().desc.instance, second.instance) << "row 0 shows the second session";
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 2u) << "connecting";
    EXPECT_EQ(Command(kNetJoinButton), 0) << "ignored while connecting";
}

TEST_F(NetSessionScreenTest, CreatingNeedsANameAndLeadsToTheHostSetupEvenAfterForcedWaits)
{
    NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
    Open("DIALOG85", NetSessionScreenProc);
    EXPECT_EQ(Command(kNetCreateButton), 0) << "an empty name does nothing";
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 0u);
    EXPECT_EQ(Command(kNetJoinButton), 0) << "join without a selection does nothing";
    dialog->SetItemText(kNetSessionNameBox, "Mine");
    dialog->SetItemText(kNetPasswordBox, "secret");
    EXPECT_STREQ(dialog->GetItem(kNetPasswordBox)->GetCaption(), "******") << "a password is not shown";
    EXPECT_STREQ(dialog->GetItem(kNetPasswordBox)->GetText(), "secret");
    // Two waits are forced. The command itself uses up the first and leaves the state at 2; the
    // timer message after the focus is cleared uses up the second. The message after that
    // completes the open and ends the screen.
    session->play->SetTestHooks(plat::NetTestHooks{0, 0, 0, 1, 2, 0});
    EXPECT_EQ(Command(kNetCreateButton), 0);
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 2u);
    // Another window holding the focus (a message box) makes the screen inactive; no focus at all does not.
    auto* other = new CDialog;
    ASSERT_TRUE(other->CreateFromTemplate("DIALOG85", GetInterfaceScheme(kLookDialog)));
    SetFocusWindow(other, 1);
    // Two messages would be enough to use up the remaining wait and finish the open. As the screen
    // has still not ended, neither of them repeated the call.
    dialog->SendMessage(kMsgTimer, 0, 0);
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(EndedWith(), -100) << "an inactive screen does not repeat the call";
    ClearFocusWindow();
    other->Close();
    other->Release();
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(EndedWith(), -100) << "the second forced answer";
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(EndedWith(), 6) << "the host's setup screen";
    // The host's state has kNetGameOpen without kNetClient, which is what tells it from a joined
    // game.
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, kNetGameOpen);
    EXPECT_EQ(session->sessionName, "Mine");
    plat::NetSessionDesc d;
    ASSERT_EQ(session->play->GetSessionDesc(d), NetResult::Ok);
    // A session made on this screen starts with the letter '0', so other machines do not list it
    // yet.
    EXPECT_EQ(d.name, Encoded('0', "Mine"));
    EXPECT_EQ(d.maxPlayers, 15u);
    EXPECT_NE(d.flags & plat::kNetSessionPasswordRequired, 0u);
    EXPECT_TRUE(NetSessionScreen().desc.password.empty()) << "the password is not kept once the open is done";
}

TEST_F(NetSessionScreenTest, JoiningByTheListWithAWrongThenTheRightPasswordAndByDoubleClick)
{
    nettest::Node host;
    HostNode(host, '1', "Guarded", "pw");
    OpenOn(host.play.Port());
    ASSERT_TRUE(ListShows({"Guarded"}));
    SetupList(dialog, kNetSessionList)->SetCurSel(0);
    dialog->SetItemText(kNetPasswordBox, "nope");
    // Counted before the attempt, so the message box shows up as exactly one more top-level
    // window.
    const size_t windows = TopLevelWindows().size();
    Command(kNetJoinButton);
    ASSERT_TRUE(nettest::WaitUntil([&] {
        dialog->SendMessage(kMsgTimer, 0, 0);
        // The state bits going back to 0 mark the end of the refused attempt, after which the
        // buttons work again.
        return (NetSessionFlags.load() & kNetStateBits) == 0;
    }));
    EXPECT_EQ(EndedWith(), -100) << "the screen stays";
    EXPECT_EQ(TopLevelWindows().size(), windows + 1) << "the wrong-password message";
    // The loop goes over a copy, because ending a dialog can change the list of windows. Besides
    // the screen only the message box is open, so the cast to CDialog holds.
    for (CWindow* w : std::vector<CWindow*>(TopLevelWindows()))
        if (w != dialog)
            static_cast<CDialog*>(w)->EndDialog(1);
    // The message box may have taken the focus, and without it the screen would not repeat its
    // call on timer messages.
    SetFocusWindow(dialog, 0);

    dialog->SetItemText(kNetPasswordBox, "pw");
    dialog->SendMessage(kMsgLButtonDblClk, kNetSessionList, 0);
    ASSERT_TRUE(TimerUntilEnded());
    EXPECT_EQ(EndedWith(), 7) << "the client's setup screen";
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, kNetGameOpen | kNetClient);
    // The session name is set on the creating side; a client that joins leaves it empty.
    EXPECT_TRUE(session->sessionName.empty());
    // Exactly one player was created on the host, so the attempt with the wrong password left none
    // behind.
    EXPECT_TRUE(nettest::WaitUntil([&] { return host.System(plat::kNetSysCreatePlayer).size() == 1; }));
}

TEST_F(NetSessionScreenTest, BackGoesToTheConnectionsAndJoiningByAddressNeedsTheOnlineScreen)
{
    OpenOn(1);
    EXPECT_NE(Command(kNetSessionBackButton), 0);
    EXPECT_EQ(EndedWith(), kNetSessionBackButton);
    EXPECT_EQ(NetJoinByAddress("Game", "", 0x0100007F, plat::Guid{}), 0);
}

// --- against machines of their own --------------------------------------------------------------------------

#ifdef VANTREL_NET_PEER

bool Has(const ChildProcess& p, const std::string& line)
{
    // Matches whole lines only. With line breaks around both texts, "JOINED 2" is not found in
    // "JOINED 20", and a last line counts only once its line break has been written.
    return ("\n" + p.Output()).find("\n" + line + "\n") != std::string::npos;
}

// Runs the other side as child processes. Files in the temporary folder steer them: a host's
// letter file sets the state of its session, and a file named stop tells the guest to finish.
class NetScreenProcessesTest : public NetSessionScreenTest
{
protected:
    void TearDown() override
    {
        std::ofstream(folder / "stop") << "stop\n";
        // Only children not yet waited for: their ids are still ours.
        for (ChildProcess* p : {&host, &other})
            if (p->pid > 0) {
                ::kill(p->pid, SIGKILL);
                // Waiting collects the ended child, and its number is then cleared. The system may
                // reuse that number, so it must not be signalled again.
                p->Wait(5000);
                p->pid = 0;
            }
        // The guest is not killed: it has been given the path of the stop file and gets time to
        // end by itself. This happens before the base class destroys the session it joined.
        if (guest.pid > 0)
            guest.Wait(15000);
        guest.pid = 0;
        NetSessionScreenTest::TearDown();
    }
    // A host process whose session letter follows the file <name>.letter.
    uint16_t StartHost(ChildProcess& p, const std::string& name, const std::string& password)
    {
        // The host chooses its own port and reports it in this file. If no port arrives in time
        // the text stays empty and the function returns 0.
        const std::string portFile = folder / (name + ".port");
        EXPECT_TRUE(
            p.Start({VANTREL_NET_PEER, "screens", "host", portFile, folder / (name + ".letter"), name, password, "60"},
                    {}, folder / (name + ".out")));
        std::string port;
        EXPECT_TRUE(nettest::WaitUntil([&] { return bool(std::ifstream(portFile) >> port); }, 30000)) << p.Output();
        return uint16_t(std::atoi(port.c_str()));
    }
    void SetLetter(const std::string& name, char letter)
    {
        // Opening the stream empties the file, so it holds just the latest letter.
        std::ofstream(folder / (name + ".letter")) << letter << "\n";
    }

    ChildProcess host, other, guest;
};

TEST_F(NetScreenProcessesTest, TheScreenListsHostProcessesFollowsTheirLettersAndJoinsOne)
{
    const uint16_t port = StartHost(host, "Alpha", "pw");
    OpenOn(port);
    ASSERT_TRUE(nettest::WaitUntil(
        [&] {
            dialog->SendMessage(kMsgTimer, 0, 0);
            return NetSessionScreen().sessions.size() == 1;
        },
        15000));
    // No letter file has been written yet, so the session is known but not listed.
    EXPECT_TRUE(ListTexts(kNetSessionList).empty());
    SetLetter("Alpha", '1');
    ASSERT_TRUE(ListShows({"Alpha"})) << host.Output();

    SetupList(dialog, kNetSessionList)->SetCurSel(0);
    dialog->SetItemText(kNetPasswordBox, "wrong");
    Command(kNetJoinButton);
    ASSERT_TRUE(nettest::WaitUntil(
        [&] {
            dialog->SendMessage(kMsgTimer, 0, 0);
            return (NetSessionFlags.load() & kNetStateBits) == 0;
        },
        15000));
    EXPECT_EQ(EndedWith(), -100);
    // The message about the refused password is left open, so the focus is given back to the
    // screen by hand. TearDown removes the leftover window.
    SetFocusWindow(dialog, 0);
    dialog->SetItemText(kNetPasswordBox, "pw");
    Command(kNetJoinButton);
    ASSERT_TRUE(TimerUntilEnded());
    EXPECT_EQ(EndedWith(), 7);
    // The number 2 is the joining player's id; the space after it keeps ids such as 20 from
    // matching.
    EXPECT_TRUE(nettest::WaitUntil([&] { return host.Output().find("CREATE 2 ") != std::string::npos; }, 15000))
        << host.Output();
    EXPECT_EQ(host.Output().find("wrong"), std::string::npos);
}

TEST_F(NetScreenProcessesTest, AHostProcessThatFallsSilentLeavesTheListAfterAHundredFrames)
{
    const uint16_t port = StartHost(host, "Beta", "");
    SetLetter("Beta", '1');
    OpenOn(port);
    ASSERT_TRUE(ListShows({"Beta"})) << host.Output();
    ::kill(host.pid, SIGKILL);
    // The child was killed and could not announce its end, so silence is the only sign of it. It
    // is collected here and its number cleared, so TearDown does not signal it again.
    host.Wait(5000);
    host.pid = 0;
    // A frame between timer messages, as the front end runs them.
    EXPECT_TRUE(nettest::WaitUntil(
        [&] {
            // Each pass counts one frame, so the row can go only after more than a hundred passes
            // without an answer.
            ++FrameCount;
            dialog->SendMessage(kMsgTimer, 0, 0);
            return ListTexts(kNetSessionList).empty();
        },
        20000));
    EXPECT_TRUE(NetSessionScreen().sessions.empty());
    FrameCount = 0;
}

TEST_F(NetScreenProcessesTest, ASessionCreatedOnTheScreenIsJoinedByAClientProcess)
{
    NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
    Open("DIALOG85", NetSessionScreenProc);
    dialog->SetItemText(kNetSessionNameBox, "Mine");
    dialog->SetItemText(kNetPasswordBox, "pw");
    // No waits are forced here, so the open is finished within the command itself and the default
    // handling ends the screen with the button's number.
    EXPECT_NE(Command(kNetCreateButton), 0);
    EXPECT_EQ(EndedWith(), kNetCreateButton) << "the host's setup screen";
    // What the host's setup screen does once it shows: the session opens for joining.
    const std::string open = "1Mine";
    ASSERT_EQ(NetSetSessionName(reinterpret_cast<const uint8_t*>(open.data()), open.size()), 1);
    ASSERT_TRUE(guest.Start({VANTREL_NET_PEER, "screens", "join", std::to_string(session->play->Port()), "Mine", "pw",
                             "60", folder / "stop"},
                            {}, folder / "guest.out"));
    EXPECT_TRUE(nettest::WaitUntil([&] { return Has(guest, "JOINED 2"); }, 30000)) << guest.Output();
    EXPECT_TRUE(nettest::WaitUntil(
        [&] {
            // The player table is read under the session's lock. The lock is released between the
            // tries, so the session can take in the new player meanwhile.
            NetLockSession();
            const bool known = NetFindPlayer(2) >= 0;
            NetUnlockSession();
            return known;
        },
        15000));
}

TEST_F(NetScreenProcessesTest, TheOnlineScreenJoinsAnAnnouncedGameByItsAddress)
{
    const uint16_t port = StartHost(host, "Gamma", "");
    SetLetter("Gamma", 'B');
    // The announced game's identity, as the online service would give it.
    nettest::Node finder;
    plat::NetSessionDesc found;
    finder.play.InitializeConnection("127.0.0.1", port);
    ASSERT_TRUE(nettest::WaitUntil(
        [&] {
            finder.play.EnumSessions(
                plat::NetSessionDesc{}, 0,
                [&](const plat::NetSessionDesc* d) {
                    // A null descriptor marks the end of the enumeration and must not be copied.
                    if (d)
                        found = *d;
                    return true;
                },
                0xD1);
            // The instance is zero until a session has been found, so it serves as the sign of
            // success.
            return !found.instance.IsZero();
        },
        15000));

    EXPECT_EQ(NetJoinByAddress("Gamma", "", 0x0100007F, found.instance), 0) << "not on the online screen";
    // The online main screen, active.
    Open("DIALOG8F", [](CDialog*, uint32_t, int32_t, int32_t) { return 1; });
    GameInterfaceData& d = InterfaceData();
    d.windows[kWinScreen] = dialog;
    // The interface data now holds the dialog too, so it gets a reference of its own. The Release
    // at the end of the test gives that one back and leaves the fixture's for TearDown.
    dialog->AddRef();
    const uint32_t flags = InterfaceFlags;
    // Puts 0x8C into the second byte, where the screen code is kept, and leaves the other flags
    // alone. This is what makes the call take the current screen for the online one.
    InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | (0x8Cu << 8);
    // The call is given only an address, so the port has to be in the session beforehand.
    session->connectionPort = port;
    int32_t answer = 0;
    EXPECT_TRUE(nettest::WaitUntil(
        [&] {
            // The call is repeated until the client state is reached, answering 1 while the join
            // is still under way. A 0 stops the wait early, and the check after the loop then
            // reports it as a failure.
            answer = NetJoinByAddress("Gamma", "", 0x0100007F, found.instance);
            return answer == 0 || (NetSessionFlags.load() & kNetStateBits) == (kNetGameOpen | kNetClient);
        },
        15000));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, kNetGameOpen | kNetClient);
    EXPECT_EQ(session->connectionAddress, "127.0.0.1");
    EXPECT_EQ(EndedWith(), 7) << "the client's setup screen follows";
    InterfaceFlags = flags;
    // The slot is emptied before the reference is released, so the interface data no longer points
    // to the dialog when TearDown clears it.
    d.windows[kWinScreen] = nullptr;
    dialog->Release();
}

#endif

} // namespace net_connection_test
