// The ways into a network session: the front end's connection screen (which connection type, with its address),
// the lobby providers configured in the settings with their web sites, the session screen that lists, creates
// and joins sessions on the chosen connection, joining a game that the online service announced by its address,
// and the wait for a lobby's connection.
#pragma once
#include "platform/guid.h"
#include "platform/netplay.h"
#include "platform/registry.h"

#include <cstdint>
#include <string>
#include <vector>

class CComboBox;
class CDialog;
class CListBox;

// --- connection types -----------------------------------------------------------------------------------------

// The session layer's TCP/IP connection and the second name it may go by.
extern const plat::Guid kNetProviderTcpIp;
extern const plat::Guid kNetProviderTcpIp2;

// Controls of the connection screen ("DIALOG84").
constexpr int32_t kNetConnectButton = 5;
constexpr int32_t kNetConnectBackButton = 129;
constexpr int32_t kNetConnectionList = 1196;
constexpr int32_t kNetAddressLabel = 1198;
constexpr int32_t kNetAddressBox = 1199;
constexpr int32_t kNetModemList = 1201;
constexpr int32_t kNetModemLabel = 1202;
constexpr int32_t kNetPhoneLabel = 1203;
constexpr int32_t kNetPhoneBox = 1204;
constexpr int32_t kNetPortLabel = 1205;
constexpr int32_t kNetBaudLabel = 1206;
constexpr int32_t kNetPortList = 1207;
constexpr int32_t kNetBaudList = 1208;
// Screen results beyond the next screen: back to this screen, and the online service's screens.
constexpr int32_t kNetResultConnections = 4;
constexpr int32_t kNetResultOnline = 14;

// The settings store these read and write: the program's own unless a test sets another (nullptr: back).
plat::Registry& NetSettingsRegistry();
void NetSetSettingsRegistry(plat::Registry* registry);

// Which connection types the screen offers ("Network\Enumeration"; each 0 or not).
struct NetEnumerationSettings
{
    uint32_t tcpip = 1;
    uint32_t online = 1;
    uint32_t lobby = 1;
    uint32_t ipx = 1;
    uint32_t serial = 1;
    uint32_t modem = 1;
};
// Read from the user key, else the machine key; a value found in neither is written to the user key with its
// default.
NetEnumerationSettings NetReadEnumerationSettings();

// "Network\Serial": the baud rates offered (the default is written when the value is missing or empty).
constexpr const char* kNetDefaultBaudRates = "14400;19200;38400;56000;57600;115200;128000;256000";
std::string NetReadBaudRates();
// The items of a rate list that are whole numbers, in order; the rest are skipped.
std::vector<int32_t> NetParseBaudRates(const std::string& text);

// The longest address text kept in the history or taken from the box.
constexpr size_t kNetMaxAddressText = 255;
// How many addresses (and phone numbers) the history keeps.
constexpr size_t kNetAddressHistory = 16;
// "host" or "host:port" into its parts; false for an empty host with a port, a bad port or an over-long text.
// An empty text is the listening (hosting) address.
bool NetParseInetAddress(const std::string& text, std::string& address, uint16_t& port);

// The connection screen (front-end screen 4): 0 when the message is handled.
int32_t NetConnectionScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
// Called for each connection the session layer offers: lists it when its setting allows, and after TCP/IP the
// online line and the lobby providers. 1 to go on.
int32_t NetEnumConnectionType(const plat::Guid& provider, const char* name, CListBox* list);
// The modems of the machine: the session layer has no modem connection, so none. The number listed.
int32_t NetListModems(CComboBox* list);
// The serial ports and the baud rates: the session layer has no serial connection, so no port is found; the
// rates are listed. 1 when both lists got entries.
int32_t NetListSerialPorts(CComboBox* ports, CComboBox* rates);
// Stores the connection in use into the player's profile: the connection type and, for TCP/IP, the address
// into the history. 0 when no connection was made.
int32_t NetRememberConnection();
// The connection record of each line of the connection list, and the chosen one (-1 none).
std::vector<plat::Guid>& NetConnectionRecords();

// --- lobby providers ------------------------------------------------------------------------------------------

struct NetLobbyProvider
{
    plat::Guid connection{}; // made up when the connection screen lists it: zero but for the last byte, 1, 2...
    std::string name;
    std::string site;
    plat::Guid lobby{};
};
std::vector<NetLobbyProvider>& NetLobbyProviders();
// The index of the provider chosen on the connection screen, -1 none.
int32_t& NetChosenProvider();

// The providers under "Network\DPLobby" (a subkey of the user key each, its site and lobby GUID from the user
// key, else the machine key). The count.
int32_t NetReadLobbyProviders();
// Whether a site may be opened: an http or https address without spaces or control characters.
bool NetIsWebAddress(const std::string& site);
// (NetOpenProviderSite and NetGetLobbyConnection: net_services.h, for the shell.)
// Asks the interface to end the program. 1.
int32_t NetQuitLobbyGame();
// Lobby messages: no lobby ever started this program, so asking fails (0) and receiving finds it gone (1).
int32_t NetLobbyAskMessagesSupported();
int32_t NetLobbyReceiveMessages();

// --- sessions -------------------------------------------------------------------------------------------------

// Controls of the session screen ("DIALOG85").
constexpr int32_t kNetSessionList = 1235;
constexpr int32_t kNetSessionNameBox = 1234;
constexpr int32_t kNetPasswordBox = 1205;
constexpr int32_t kNetCreateButton = 134;
constexpr int32_t kNetJoinButton = 135;
constexpr int32_t kNetSessionBackButton = 132;
constexpr int32_t kNetSessionBoxLimit = 20;
// Frames a session may stay unheard before it leaves the list.
constexpr uint32_t kNetSessionAgeLimit = 100;

struct SessionListEntry
{
    plat::NetSessionDesc desc; // reserved[0]: the frame it was last seen
    std::string name;          // as the session layer carries it (encoded)
};

struct NetSessionScreenState
{
    std::vector<SessionListEntry> sessions;
    // The session (instance) of each row of the list, so that a row always joins the game it shows.
    std::vector<plat::Guid> rows;
    plat::NetSessionDesc desc;
    uint32_t openFlags = 0;
    // Joining by address: set while the announced game has not been seen.
    uint64_t searchStamp = 0;
    plat::Guid searchGuid{};
    // The online game's password, kept for the repeated opens and the service's announcements of the game.
    std::string gamePassword;
    // The lobby screen: the exit question's answer (7 none), when the wait began, whether the lobby answered.
    int32_t exitAnswer = 7;
    CDialog* question = nullptr;
    uint64_t lobbyStart = 0;
    bool lobbyAnswered = false;
};
NetSessionScreenState& NetSessionScreen();

// The first letter of an encoded session name (its state), 0 when the name does not decode.
char NetSessionLetter(const std::string& encoded);
// The visible name after the state letter, empty when the name does not decode.
std::string NetSessionVisibleName(const std::string& encoded);

// The session screen (front-end screen 5): 0 when the message is handled.
int32_t NetSessionScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
// Keeps the session list and its rows up to date with one enumerated session; 0 for the end of the list.
int32_t NetEnumSessionsCallback(const plat::NetSessionDesc* desc, CListBox* list);
// Hosts (address = this machine's) or joins (another address, IPv4 lowest byte first) the online service's game
// while its main screen is the active one. 1 when the session opened or the attempt goes on, else 0.
int32_t NetJoinByAddress(const char* name, const char* password, uint32_t address, const plat::Guid& gameGuid);
// The screen that waits for a lobby's connection (front-end screen 15).
int32_t NetLobbyConnectScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
