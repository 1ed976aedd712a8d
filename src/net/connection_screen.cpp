/*
 * Runs the dialog in which the player picks a network connection, and opens the one chosen. On its
 * init message the screen resets the session, lists the available connections and selects the
 * saved one; the connect command then checks the input and either initializes TCP/IP, hands over
 * to a lobby provider or ends the dialog with a result. List lines, records and kinds share one
 * index, so whatever adds a line must extend all three together. The remaining functions read
 * settings from the registry, writing defaults where none exist, parse addresses and baud rates,
 * and store the connection used in the player profile.
 */
#include "dialogs/player_profile.h"
#include "foundation/platform_services.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "online/online_services.h"
#include "platform/text.h"
#include "ui/edit_box.h"

#include <algorithm>
#include <cstring>

// {E65D93E1-F76E-11D0-8A93-00609797FC57}
const plat::Guid kNetProviderTcpIp2{0xE65D93E1, 0xF76E, 0x11D0, {0x8A, 0x93, 0x00, 0x60, 0x97, 0x97, 0xFC, 0x57}};
const plat::Guid kNetProviderTcpIp = plat::kNetConnectionTcpIp;

namespace {

constexpr const char* kEnumerationKey = "Network\\Enumeration";
constexpr const char* kSerialKey = "Network\\Serial";
constexpr const char* kListenText = "translateListenForConnection";
constexpr const char* kReceiveCallText = "translateReceiveCall";

// What a line of the connection list stands for.
constexpr int32_t kLineTcpIp = -1;
constexpr int32_t kLineOnline = -2;

// One instance serves every opening of the dialog, so Open must clear it before listing.
// records[i] and kinds[i] describe line i of the list box.
struct ConnectionScreen
{
    std::vector<plat::Guid> records;
    std::vector<int32_t> kinds; // kLineTcpIp, kLineOnline, or the index of a lobby provider
    // Index into records and kinds, or -1 when nothing is selected; code that indexes with it must
    // rule out -1 first.
    int32_t chosen = -1;
};

ConnectionScreen& Screen()
{
    static ConnectionScreen screen;
    return screen;
}

// The user's value wins over the machine's, and a stored 0 counts as found. When neither exists
// the fallback is written to the user's key, so a read can change the registry.
uint32_t ReadDword(plat::Registry& registry, const char* subkey, const char* name, uint32_t fallback)
{
    RegistryKeyPair keys;
    keys.Open(subkey, registry);
    uint32_t value = 0;
    if ((keys.user.IsOpen() && keys.user.QueryDword(name, value)) ||
        (keys.machine.IsOpen() && keys.machine.QueryDword(name, value)))
        return value;
    plat::RegKey user;
    if (user.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\" + subkey, plat::RegAccess::All, registry))
        user.SetDword(name, fallback);
    return fallback;
}

// Two ids count as TCP/IP; comparing a record with just one of them would miss connections listed
// under the other.
bool IsTcpIp(const plat::Guid& record)
{
    return record == kNetProviderTcpIp || record == kNetProviderTcpIp2;
}

// The settings group of a connection type: the address for TCP/IP (the session layer offers no other type
// whose group could show).
void ShowGroup(CDialog* dialog, const plat::Guid& record, bool show)
{
    if (!IsTcpIp(record))
        return;
    ShowSetupItem(dialog, kNetAddressLabel, show);
    ShowSetupItem(dialog, kNetAddressBox, show);
}

// Hides the modem, phone, port and baud controls as well. ShowGroup brings back just the address
// pair, so the others stay hidden after a selection.
void HideAllGroups(CDialog* dialog)
{
    for (int32_t id : {kNetAddressLabel, kNetAddressBox, kNetModemLabel, kNetModemList, kNetPhoneLabel, kNetPhoneBox,
                       kNetPortLabel, kNetPortList, kNetBaudLabel, kNetBaudList})
        ShowSetupItem(dialog, id, false);
}

// Null becomes an empty string, and text beyond kNetMaxAddressText is cut, not refused.
std::string Bounded(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() > kNetMaxAddressText)
        s.resize(kNetMaxAddressText);
    return s;
}

// A history box: the saved entries, an empty one shown as the special text (added last when none is empty);
// the first selected.
void FillHistory(CDialog* dialog, int32_t id, const std::vector<CString>& history, const char* special)
{
    CComboBox* box = SetupCombo(dialog, id);
    if (!box)
        return;
    const std::string shown = Translate(special);
    std::vector<std::string> items;
    bool hasEmpty = false;
    for (const CString& entry : history) {
        const std::string text = Bounded(entry.c_str());
        hasEmpty |= text.empty();
        items.push_back(text.empty() ? shown : text);
    }
    if (!hasEmpty)
        items.push_back(shown);
    SetComboItems(box, items);
    box->SetCurSel(0);
}

bool ShowsSpecial(CDialog* dialog, int32_t id, const char* special)
{
    CControl* box = dialog ? dialog->GetItem(id) : nullptr;
    const char* text = box ? box->GetText() : nullptr;
    // Compares with the translated text, ignoring case, because that is what FillHistory put in
    // the box. A missing box counts as not showing it.
    return text && plat::EqualNoCase(text, Translate(special));
}

std::string BoxText(CDialog* dialog, int32_t id)
{
    CControl* box = dialog ? dialog->GetItem(id) : nullptr;
    return Bounded(box ? box->GetText() : "");
}

void SelectConnection(CDialog* dialog, int32_t index)
{
    ConnectionScreen& screen = Screen();
    // The old group is hidden before the new one is shown. TCP/IP records share the same address
    // controls, so the reverse order would hide them again when moving between two such records.
    if (screen.chosen >= 0 && size_t(screen.chosen) < screen.records.size())
        ShowGroup(dialog, screen.records[size_t(screen.chosen)], false);
    // An index outside the records, including the -1 of an empty selection, becomes -1, and no
    // group is shown.
    screen.chosen = index >= 0 && size_t(index) < screen.records.size() ? index : -1;
    if (screen.chosen >= 0)
        ShowGroup(dialog, screen.records[size_t(screen.chosen)], true);
}

// A required value of the chosen type is missing.
bool MissingValue(CDialog* dialog)
{
    const ConnectionScreen& screen = Screen();
    if (screen.chosen < 0)
        return true;
    // The listen text counts as a value because the box is not empty then; just a blank address
    // box holds the player back.
    return IsTcpIp(screen.records[size_t(screen.chosen)]) && BoxText(dialog, kNetAddressBox).empty();
}

void Open(CDialog* dialog)
{
    ConnectionScreen& screen = Screen();
    NetEndSession(1);
    // The result is tested only after the resets below, so a failed start still leaves no old
    // lines, flags or provider behind.
    const bool made = NetCreateObjects();
    NetSessionFlags = 0;
    OnlineRefusalResult() = -1;
    OnlineClearSession();
    screen.records.clear();
    screen.kinds.clear();
    screen.chosen = -1;
    if (CNetSession* s = NetSession()) {
        s->chatLines.clear();
        s->connectionProvider = plat::Guid{};
    }
    if (!made) {
        dialog->EndDialog(0);
        return;
    }
    CListBox* list = SetupList(dialog, kNetConnectionList);
    if (list)
        list->ResetContent();
    HideAllGroups(dialog);
    // The callback adds the lines itself and returns 0 to stop the enumeration early.
    for (const plat::NetConnectionType& type : plat::NetEnumConnections())
        if (!NetEnumConnectionType(type.provider, type.name.c_str(), list))
            break;
    // Neither has entries on this session layer, so their lines were never listed.
    NetListModems(SetupCombo(dialog, kNetModemList));
    NetListSerialPorts(SetupCombo(dialog, kNetPortList), SetupCombo(dialog, kNetBaudList));
    FillHistory(dialog, kNetAddressBox, PlayerProfile.recentAddresses, kListenText);
    FillHistory(dialog, kNetPhoneBox, PlayerProfile.recentPhoneNumbers, kReceiveCallText);
    if (!list || list->GetCount() == 0) {
        dialog->EndDialog(0);
        return;
    }
    const plat::Guid saved = plat::Guid::FromBytes(PlayerProfile.connectionProvider);
    int32_t line = 0;
    for (size_t i = 0; i < screen.records.size() && int32_t(i) < list->GetCount(); ++i)
        if (!saved.IsZero() && screen.records[i] == saved) {
            line = int32_t(i);
            break;
        }
    list->SetCurSel(line);
    // Called directly so that chosen and the visible group match the selected line without relying
    // on a selection message.
    SelectConnection(dialog, line);
}

// The chosen connection is made; the screen's result when it must not go on to the session screen (-1 = go on).
int32_t Connect(CDialog* dialog)
{
    ConnectionScreen& screen = Screen();
    CNetSession* s = NetSession();
    // Needs a valid chosen index; the command handler makes sure of it by calling MissingValue
    // first.
    const plat::Guid record = screen.records[size_t(screen.chosen)];
    const int32_t kind = screen.kinds[size_t(screen.chosen)];
    if (kind == kLineOnline)
        return kNetResultOnline;
    // Here kind is the lobby provider's index. The game is asked to exit and no session connection
    // is made, yet -1 lets the command go on as after a successful connect.
    if (kind >= 0) {
        NetChosenProvider() = kind;
        CGameInterface::RequestExit(1);
        return -1;
    }
    if (!s || !NetCreateObjects() || !IsTcpIp(record))
        return kNetResultConnections;
    std::string address;
    uint16_t port = 0;
    // The listen text is turned into an empty string, which NetParseInetAddress accepts as an
    // empty address with port 0; parsing the translated words would make them a host name.
    const std::string text = ShowsSpecial(dialog, kNetAddressBox, kListenText) ? "" : BoxText(dialog, kNetAddressBox);
    if (!NetParseInetAddress(text, address, port))
        return kNetResultConnections;
    s->connectionAddress = address;
    s->connectionPort = port;
    s->connectionProvider = record;
    if (s->play->InitializeConnection(address, port) != plat::NetResult::Ok) {
        // Clearing the provider marks the session as unconnected again, and NetRememberConnection
        // then stores nothing. The address and port keep the values that were tried.
        s->connectionProvider = plat::Guid{};
        return kNetResultConnections;
    }
    NetSessionFlags.fetch_or(kNetConnected);
    return -1;
}

} // namespace

namespace {
// Null selects the global registry. The pointer is not owned, so a registry set here must outlive
// its use or be replaced with null first.
plat::Registry* settingsRegistry = nullptr;
} // namespace

plat::Registry& NetSettingsRegistry()
{
    return settingsRegistry ? *settingsRegistry : plat::Registry::Global();
}

void NetSetSettingsRegistry(plat::Registry* registry)
{
    settingsRegistry = registry;
}

// Hands out the live list, not a copy. Adding or removing entries here without doing the same to
// the kinds and the list box would make lines point at the wrong connection.
std::vector<plat::Guid>& NetConnectionRecords()
{
    return Screen().records;
}

// Each switch defaults to 1, and a missing one is written back as 1 by ReadDword. The values are
// read afresh on each call.
NetEnumerationSettings NetReadEnumerationSettings()
{
    plat::Registry& registry = NetSettingsRegistry();
    NetEnumerationSettings out;
    out.tcpip = ReadDword(registry, kEnumerationKey, "TCP/IP", 1);
    out.online = ReadDword(registry, kEnumerationKey, "VantrelNet", 1);
    out.lobby = ReadDword(registry, kEnumerationKey, "DPLobby", 1);
    out.ipx = ReadDword(registry, kEnumerationKey, "IPX", 1);
    out.serial = ReadDword(registry, kEnumerationKey, "Serial", 1);
    out.modem = ReadDword(registry, kEnumerationKey, "Modem", 1);
    return out;
}

std::string NetReadBaudRates()
{
    plat::Registry& registry = NetSettingsRegistry();
    RegistryKeyPair keys;
    keys.Open(kSerialKey, registry);
    std::string rates;
    // An empty string counts as missing, so an empty user value falls through to the machine's and
    // then to the defaults.
    if ((keys.user.IsOpen() && keys.user.QueryString("BaudRate", rates) && !rates.empty()) ||
        (keys.machine.IsOpen() && keys.machine.QueryString("BaudRate", rates) && !rates.empty()))
        return rates;
    plat::RegKey user;
    if (user.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\" + kSerialKey, plat::RegAccess::All, registry))
        user.SetString("BaudRate", kNetDefaultBaudRates);
    // The address settings of a serial connection; written with their defaults like the rates.
    ReadDword(registry, kSerialKey, "StopBits", 0);
    // Called for its side effect, with the result ignored: ReadDword writes the default only where
    // neither key holds a value, so existing settings survive.
    ReadDword(registry, kSerialKey, "Parity", 1);
    ReadDword(registry, kSerialKey, "FlowControl", 0);
    return kNetDefaultBaudRates;
}

std::vector<int32_t> NetParseBaudRates(const std::string& text)
{
    std::vector<int32_t> rates;
    size_t at = 0;
    while (at <= text.size()) {
        // Without another semicolon, find gives npos and min turns it into the text's end. For
        // "9600;19200" the items end at 4 and 10; at then becomes 11, past the size, and the loop
        // stops.
        const size_t end = std::min(text.find(';', at), text.size());
        const std::string item = text.substr(at, end - at);
        char* stop = nullptr;
        const long value = item.empty() ? 0 : std::strtol(item.c_str(), &stop, 10);
        // An item must be a number to its last character and fit 32 bits, else it is dropped
        // without a report: "9600;;abc;19200x;300" yields 9600 and 300.
        if (!item.empty() && stop && *stop == 0 && value >= INT32_MIN && value <= INT32_MAX)
            rates.push_back(int32_t(value));
        at = end + 1;
    }
    return rates;
}

bool NetParseInetAddress(const std::string& text, std::string& address, uint16_t& port)
{
    address.clear();
    port = 0;
    if (text.size() > kNetMaxAddressText)
        return false;
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        address = text;
        return true;
    }
    const std::string digits = text.substr(colon + 1);
    // Refuses ":4000" and "host:". At most five digits means at most 99999, so the conversion
    // below cannot overflow.
    if (colon == 0 || digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    // Port 0 is refused because 0 stands for no port given. The first colon must also be the last,
    // so "a:b:80" and IPv6 literals are refused.
    if (value < 1 || value > 65535 || text.find(':') != colon)
        return false;
    address = text.substr(0, colon);
    port = uint16_t(value);
    return true;
}

// Returns 1 even when it skips a type, so the enumeration goes on. The online and lobby lines are
// added behind a TCP/IP line and do not appear if TCP/IP is switched off.
int32_t NetEnumConnectionType(const plat::Guid& provider, const char* name, CListBox* list)
{
    std::vector<plat::Guid>& records = Screen().records;
    std::vector<int32_t>& kinds = Screen().kinds;
    const NetEnumerationSettings settings = NetReadEnumerationSettings();
    if (!IsTcpIp(provider) || settings.tcpip == 0 || !list)
        return 1;
    list->InsertItem(list->GetCount(), name, 0);
    records.push_back(provider);
    kinds.push_back(kLineTcpIp);
    // The setting is tested first, so nothing is loaded or started for a switched-off service. A
    // failed step just leaves the line out.
    if (settings.online != 0 && LoadSocketEntryPoints() && OnlineSocketStartup() && LoadOleAutEntryPoints()) {
        list->InsertItem(list->GetCount(), Translate("translateBattleNet"), 0);
        records.push_back(ProgramStamp);
        kinds.push_back(kLineOnline);
    }
    if (settings.lobby != 0 && LoadShellEntryPoints()) {
        NetReadLobbyProviders();
        uint8_t number = 0;
        for (NetLobbyProvider& lobby : NetLobbyProviders()) {
            lobby.connection = plat::Guid{};
            // Gives each lobby a made-up id to tell its record apart: the first gets last byte 1
            // and kind 0, the second 2 and 1. Counting from 1 keeps the first id from being all
            // zero, which means none saved.
            lobby.connection.data4[7] = ++number;
            list->InsertItem(list->GetCount(), lobby.name.c_str(), 0);
            records.push_back(lobby.connection);
            kinds.push_back(int32_t(number) - 1);
        }
        FreeShellEntryPoints();
    }
    return 1;
}

int32_t NetListModems(CComboBox*)
{
    return 0;
}

int32_t NetListSerialPorts(CComboBox* ports, CComboBox* rates)
{
    std::vector<std::string> shown;
    for (const int32_t rate : NetParseBaudRates(NetReadBaudRates()))
        shown.push_back(std::to_string(rate));
    SetComboItems(rates, shown);
    // The saved rate, else the first.
    if (rates && !shown.empty()) {
        // Compared as text, which works because the shown rates were parsed and printed again, so
        // both sides have the same plain form.
        const auto saved = std::find(shown.begin(), shown.end(), std::to_string(PlayerProfile.serialSettings[1]));
        rates->SetCurSel(saved == shown.end() ? 0 : int32_t(saved - shown.begin()));
    }
    if (ports)
        SetComboItems(ports, {});
    return 0;
}

// Returns 0 and leaves the profile alone when no connection provider is set, 1 otherwise. The
// provider is stored for any type, the address for TCP/IP alone.
int32_t NetRememberConnection()
{
    CNetSession* s = NetSession();
    if (!s || s->connectionProvider.IsZero())
        return 0;
    s->connectionProvider.ToBytes(PlayerProfile.connectionProvider);
    if (IsTcpIp(s->connectionProvider)) {
        std::string text = s->connectionAddress;
        if (s->connectionPort != 0 && s->connectionPort != plat::kNetDefaultPort && !text.empty())
            text += ":" + std::to_string(s->connectionPort);
        // An overlong text is not remembered at all, since a cut one would name another address or
        // port.
        if (text.size() <= kNetMaxAddressText) {
            AddRecentAddress(text.c_str());
            if (PlayerProfile.recentAddresses.size() > kNetAddressHistory)
                PlayerProfile.recentAddresses.resize(kNetAddressHistory);
        }
    }
    return 1;
}

int32_t NetConnectionScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t)
{
    if (!dialog)
        return 1;
    switch (message) {
    case kMsgInit:
        Open(dialog);
        return 1;
    case kMsgSelectionChanged:
        if (wparam == kNetConnectionList)
            if (CListBox* list = SetupList(dialog, kNetConnectionList))
                SelectConnection(dialog, list->GetCurSel());
        return 1;
    case kMsgChar:
    case kMsgEditKey:
        // A key in a box still showing its special text empties it first, so the typed address
        // does not mix with those words. Once other text is there, keys leave it alone.
        if (wparam == kNetAddressBox && ShowsSpecial(dialog, kNetAddressBox, kListenText))
            dialog->SetItemText(kNetAddressBox, "");
        else if (wparam == kNetPhoneBox && ShowsSpecial(dialog, kNetPhoneBox, kReceiveCallText))
            dialog->SetItemText(kNetPhoneBox, "");
        return 1;
    case kMsgLButtonDblClk:
        if (wparam == kNetConnectionList) {
            CListBox* list = SetupList(dialog, kNetConnectionList);
            // A double click counts only with a line selected and the list enabled. It sends the
            // button's command, so it passes the same checks as the button.
            if (list && list->GetCurSel() >= 0 && !(list->GetState() & kControlDisabled))
                dialog->SendMessage(kMsgCommand, kNetConnectButton, 0);
            return 0;
        }
        return 1;
    case kMsgCommand: {
        if (wparam != kNetConnectButton)
            return 1;
        // Besides demanding an address, this guarantees that Connect finds a valid chosen line.
        if (MissingValue(dialog))
            return 0;
        const int32_t result = Connect(dialog);
        if (result < 0)
            return 1; // the front end ends the screen with the command: the session screen follows
        dialog->EndDialog(result);
        return 0;
    }
    default:
        return 1;
    }
}
