// The server's text lines: list records that enter and remove users, channels and games, and the keywords that
// change the session and show texts in the chat of the reading screen.
#include "online/online_services.h"

#include "foundation/guid_text.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "panels/format_text.h"
#include "platform/local_time.h"
#include "sound/play_requests.h"
#include "sound/sound_sample.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <strings.h>

namespace {

// Interprets one text line from the service at a time, starting in OnlineHandleServerLine. Records
// marked with $ or & update the shared tables of users, channels and games, and each change is
// reported to the list display before the table is altered. Other lines starting with a slash are
// dispatched by keyword, and the rest is chat. Output depends on the screen number: 12 writes to
// the dialog registered through OnlineSetMainScreen, while 6 and 7 append to the network chat.
// Game answers may start a connection or send a line back, and the current channel and counters
// live in OnlineSession().
constexpr int32_t kChatListId = 1372;
constexpr int32_t kChannelTitleId = 1391;
constexpr int32_t kCountersTextId = 1393;
constexpr int32_t kChatLimit = 256;

// Returns a reference so that OnlineSetMainScreen can assign through it. The pointer is borrowed,
// and it is null while no main screen is registered.
CDialog*& MainScreen()
{
    static CDialog* dialog = nullptr;
    return dialog;
}

// Ignores case in the text only, so `word` must be given in lower case. `at` must not exceed
// text.size(), or the unsigned subtraction below wraps; callers have already checked the
// characters before it.
bool SameWord(const std::string& text, size_t at, const char* word)
{
    const size_t n = std::strlen(word);
    if (text.size() - at < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    // The word must end the line or stand before a blank.
    return text.size() == at + n || text[at + n] == ' ';
}

// Callers pass c_str() pointers, some from temporaries that die with the calling expression, so
// the finished text is returned by value.
std::string Format(const char* key, std::initializer_list<FormatArg> args)
{
    CString out;
    FormatTranslatedPrintf(out, key, args);
    return out.c_str();
}

// Screen 12 has its own list box; for any other screen number the line goes to the network chat. A
// missing dialog or list drops the line quietly.
void ShowChat(int32_t screen, const std::string& text)
{
    if (screen == 12) {
        CDialog* dialog = MainScreen();
        CListBox* list = dialog ? dynamic_cast<CListBox*>(dialog->GetItem(kChatListId)) : nullptr;
        if (!list)
            return;
        if (list->GetCount() == kChatLimit)
            list->DeleteString(0);
        AddWrappedListText(list, text.c_str(), 1);
        // Wrapping can add several rows for one text, so the last row is looked up again after the
        // insertion.
        list->EnsureVisible(list->GetCount() - 1);
    } else {
        NetAppendChatLine(text);
    }
}

// For notices that belong to the main screen alone, such as users coming and going; on screens 6
// and 7 they are discarded.
void ShowOnMain(int32_t screen, const std::string& text)
{
    if (screen == 12)
        ShowChat(screen, text);
}

void SetMainText(int32_t id, const std::string& text)
{
    if (CDialog* dialog = MainScreen())
        if (CControl* control = dialog->GetItem(id))
            control->SetText(text.c_str());
}

// Reads one number and nothing after it.
template <class T> bool Exact(const std::string& text, const char* format, T& value)
{
    // The format ends in %c, which catches a leftover character: "12" converts one item and
    // passes, "12x" converts two and fails, and empty text converts none and fails.
    char after = 0;
    return std::sscanf(text.c_str(), format, &value, &after) == 1;
}

uint32_t StrToUl(const std::string& text)
{
    // Base 0 accepts both decimal and 0x notation, so an address such as "0x0a000001" reads as
    // well as its decimal form. Text that is no number gives 0, which Playc treats as a refused
    // password.
    return uint32_t(std::strtoul(text.c_str(), nullptr, 0));
}

plat::Guid GuidText(const std::string& text)
{
    return StringToGuid(text);
}

// Someone may write before any list record has named them. The entry gets default values until a
// proper "user" record replaces it.
void EnterUserIfUnknown(const std::string& name)
{
    if (OnlineUsers().Lookup(name))
        return;
    const OnlineUserEntry entry;
    OnlineListUserChanged(name, nullptr, &entry);
    OnlineUsers().SetAt(name, entry);
}

// A message target of "#" (channels) or "$" (games): two marks stand for one literal mark; one names a channel
// or a game, entered when unknown. Answers the target as shown.
std::string MessageTarget(const std::string& target, bool& handled)
{
    handled = true;
    // The doubled mark is tested first; otherwise the single-mark branches below would take "##x"
    // for a channel called "#x" and enter it in the table.
    if (target.size() >= 2 && (target[0] == '#' || target[0] == '$') && target[1] == target[0])
        return target.substr(2);
    if (!target.empty() && target[0] == '#') {
        const std::string name = target.substr(1);
        if (!OnlineChannels().Lookup(name)) {
            const OnlineChannelInfo info;
            OnlineListChannelChanged(name, nullptr, &info);
            OnlineChannels().SetAt(name, info);
        }
        return name;
    }
    if (!target.empty() && target[0] == '$') {
        const std::string name = target.substr(1);
        if (!OnlineGames().Lookup(name)) {
            const OnlineGameInfo info;
            OnlineListGameChanged(name, nullptr, &info);
            OnlineGames().SetAt(name, info);
        }
        return name;
    }
    // Neither mark was found, so the caller decides what the target is; an empty target ends here
    // too.
    handled = false;
    return target;
}

// Adjusts the user count of the current channel by one step. A channel that is unknown or lacks
// kOnlineListed is skipped.
void ChangeChannelCount(int delta)
{
    const std::string& channel = OnlineSession().channel;
    const OnlineChannelInfo* info = OnlineChannels().Lookup(channel);
    if (!info || !(info->flags & kOnlineListed))
        return;
    // Works on a copy because `info` points at the stored entry, and the display has to receive
    // the old and new values side by side before SetAt overwrites the old one.
    OnlineChannelInfo changed = *info;
    changed.users = uint32_t(int64_t(changed.users) + delta);
    OnlineListChannelChanged(channel, info, &changed);
    OnlineChannels().SetAt(channel, changed);
}

// Parses one record and stores it, replacing an entry of the same name. Fields are consumed
// strictly in order, and a bad one returns before anything is stored or displayed, so a damaged
// record leaves the previous entry in place.
void AddRecord(const std::string& kind, std::string element)
{
    const std::string name = OnlineParseArgument(element, false);
    if (kind == "user") {
        uint16_t status = 0;
        // The number must be clean and also have an entry in item list 0, since the status is
        // looked up there.
        if (!Exact(OnlineParseArgument(element, false), "%hu%c", status) || OnlineListItem(0, status).empty())
            return;
        OnlineUserEntry entry{kOnlineListed, uint8_t(status)};
        OnlineListUserChanged(name, OnlineUsers().Lookup(name), &entry);
        OnlineUsers().SetAt(name, entry);
    } else if (kind == "channel") {
        OnlineChannelInfo info;
        if (!Exact(OnlineParseArgument(element, false), "%u%c", info.users))
            return;
        info.flags = kOnlineListed;
        info.text = OnlineParseArgument(element, true);
        OnlineListChannelChanged(name, OnlineChannels().Lookup(name), &info);
        OnlineChannels().SetAt(name, info);
    } else {
        OnlineGameInfo info;
        uint16_t kind16 = 0;
        // The || chain also fixes the reading order: count, then kind, then value. Each test
        // consumes one argument, so reordering them would read the wrong fields.
        if (!Exact(OnlineParseArgument(element, false), "%u%c", info.count) ||
            !Exact(OnlineParseArgument(element, false), "%hu%c", kind16) || OnlineListItem(1, kind16).empty() ||
            !Exact(OnlineParseArgument(element, false), "%u%c", info.value))
            return;
        info.guid = GuidText(OnlineParseArgument(element, false));
        // A game without a usable GUID is not entered.
        if (info.guid.IsZero())
            return;
        info.flags = kOnlineListed;
        info.kind = uint8_t(kind16);
        info.text = OnlineParseArgument(element, true);
        OnlineListGameChanged(name, OnlineGames().Lookup(name), &info);
        OnlineGames().SetAt(name, info);
    }
}

// Names that are not in the table are ignored. For known ones the display is told first, because
// `old` points into the table and is no longer valid after RemoveKey.
void RemoveRecord(const std::string& kind, std::string element)
{
    const std::string name = OnlineParseArgument(element, true);
    if (kind == "user") {
        if (const OnlineUserEntry* old = OnlineUsers().Lookup(name)) {
            OnlineListUserChanged(name, old, nullptr);
            OnlineUsers().RemoveKey(name);
        }
    } else if (kind == "channel") {
        if (const OnlineChannelInfo* old = OnlineChannels().Lookup(name)) {
            OnlineListChannelChanged(name, old, nullptr);
            OnlineChannels().RemoveKey(name);
        }
    } else if (const OnlineGameInfo* old = OnlineGames().Lookup(name)) {
        OnlineListGameChanged(name, old, nullptr);
        OnlineGames().RemoveKey(name);
    }
}

// Handles "$kind ..." and "/$kind ..." for adding, and the same with & for removing, with any
// number of records separated by semicolons. The slash form for users also reports movement in the
// current channel. The caller guarantees that the mark is present, so line[mark] exists.
void ListRecord(int32_t screen, const std::string& line)
{
    const bool slash = line[0] == '/';
    const size_t mark = slash ? 1 : 0;
    const bool adding = line[mark] == '$';
    const char* kinds[] = {"user", "channel", "play"};
    const char* kind = nullptr;
    for (const char* k : kinds)
        if (SameWord(line, mark + 1, k))
            kind = k;
    if (!kind)
        return;
    // For "/$user u1 3 #c1;u2 4" the mark is at 1 and the kind is "user", which leaves " u1 3
    // #c1;u2 4" and so two passes of the loop below.
    const std::string rest = line.substr(std::min(line.size(), mark + 1 + std::strlen(kind)));
    size_t at = 0;
    for (;;) {
        const size_t end = rest.find(';', at);
        std::string element = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // AddRecord and RemoveRecord take the element by value, so it is still whole when the
        // movement notice parses it again.
        if (adding)
            AddRecord(kind, element);
        else
            RemoveRecord(kind, element);
        // A user entering or leaving the current channel.
        if (slash && std::strcmp(kind, "user") == 0) {
            const std::string name = OnlineParseArgument(element, false);
            // Only entering records carry a status between the name and the place; without this
            // skip the status would be taken for the place.
            if (adding)
                OnlineParseArgument(element, false); // the status
            const std::string where = OnlineParseArgument(element, false);
            ChangeChannelCount(adding ? 1 : -1);
            std::string text;
            if (adding)
                text = where.empty() ? Format("translateBNUser_sEnterChannel", {name.c_str()})
                                     : Format("translateBNUser_sEnterChannel", {name.c_str(), where.substr(1).c_str()});
            else if (where.empty())
                text = Format("translateBNUser_sLeftChannel", {name.c_str()});
            else if (where[0] == '#')
                text = Format("translateBNUser_sLeftChannelJoinChannel", {name.c_str(), where.substr(1).c_str()});
            else
                text = Format("translateBNUser_sLeftChannelJoinGame", {name.c_str(), where.substr(1).c_str()});
            ShowOnMain(screen, text);
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

// Maps the server's error code on the left to a translation key on the right. The lookup ignores
// case, and a code not listed here is shown as received.
const char* const kErrorCodes[][2] = {
    {"notSufficientPermissions", "translateBNError_sNotSufficientPermissions"},
    {"notExist", "translateBNError_sNotExist"},
    {"notAvailable", "translateBNError_sNotAvailable"},
    {"notLoggedIn", "translateBNError_sNotLoggedIn"},
    {"invalidChannelName", "translateBNError_InvalidChannelName_s"},
    {"invalidGameName", "translateBNError_InvalidGameName_s"},
    {"notSufficientPermissionsForChannel", "translateBNError_NotSufficientPermissionsForChannel_s"},
    {"gameNotExist", "translateBNError_Game_sNotExist"},
    {"notSufficientPermissionsForGame", "translateBNError_NotSufficientPermissionsForGame_s"},
    {"badGameGUID", "translateBNError_BadGameGUID"},
};

// Enters the joined channel as listed, with its user count and text, replacing what was known
// about it.
void Join(std::string args)
{
    const std::string name = OnlineParseArgument(args, false);
    OnlineChannelInfo info;
    info.flags = kOnlineListed;
    info.users = StrToUl(OnlineParseArgument(args, false));
    info.text = OnlineParseArgument(args, true);
    OnlineChannelInfo old;
    const OnlineChannelInfo* known = OnlineChannels().Lookup(name);
    if (known) {
        // Copied before the removal, because `known` points into the table. Afterwards that
        // pointer serves only as a yes-or-no test, and the display gets the copy.
        old = *known;
        OnlineChannels().RemoveKey(name);
    }
    OnlineListChannelChanged(name, known ? &old : nullptr, &info);
    OnlineChannels().SetAt(name, info);
}

// The answer to a request to create or join a game.
struct PlayAnswer
{
    // Plays and Playc unpack this type by structured binding, which goes by member order. Swapping
    // two members of the same type, such as name and password, would still compile and exchange
    // their values.
    plat::Guid game;
    std::string name, password;
    uint32_t host = 0;
    plat::Guid instance;

    explicit PlayAnswer(std::string args)
    {
        // The assignments follow the order of the arguments in the line, as each call removes one
        // from the front of args.
        game = GuidText(OnlineParseArgument(args, false));
        name = OnlineParseArgument(args, false);
        password = OnlineParseArgument(args, false);
        host = StrToUl(OnlineParseArgument(args, false));
        instance = GuidText(OnlineParseArgument(args, false));
    }
};

// Answer to a request to host. A zero game GUID means that the name was refused, and a host
// address other than our own means that someone else already has a game of that name. Otherwise
// the session is set up, with nothing shown on success.
void Plays(int32_t screen, const std::string& args)
{
    const auto [game, name, password, host, instance] = PlayAnswer(args);
    if (game.IsZero()) {
        ShowChat(screen, Format("translateBNError_InvalidGameName_s", {name.c_str()}));
    } else if (host != OnlineSession().ownAddress) {
        ShowChat(screen, Format("translateBNError_Game_sAlreadyExist", {name.c_str()}));
    } else if (!NetJoinByAddress(name.c_str(), password.c_str(), host, instance)) {
        ShowChat(screen, Format("translateBNError_CannotCreateGame_s", {name.c_str()}));
        char address[16];
        // Always ten characters, "0x" and eight hex digits, so with the terminating zero it takes
        // 11 of the 16 bytes.
        std::snprintf(address, sizeof address, "0x%08x", OnlineSession().ownAddress);
        // The failure is also reported to the server, as a "/plays" line whose first argument is
        // the zero GUID where OnlineAnnounceSetupScreen puts the program stamp.
        OnlineSendLine("/plays \"" + GuidToString(plat::Guid{}) + "\" \"" + NetEscapeText(name, kNetEscapeQuoted) +
                       "\" \"" + address + "\" \"" + GuidToString(LookUpProgramStamp()) + "\"");
    }
}

// Answer to a request to join. The tests run from the general refusal to the specific one, and the
// connection is tried only when the game, a foreign host and an instance are all given.
void Playc(int32_t screen, const std::string& args)
{
    const auto [game, name, password, host, instance] = PlayAnswer(args);
    if (game.IsZero()) {
        ShowChat(screen, Format("translateBNError_InvalidGameName_s", {name.c_str()}));
    } else if (host == OnlineSession().ownAddress) {
        // A game hosted at our own address cannot be joined from here, so it is reported as not
        // existing and "/nop" is sent.
        ShowChat(screen, Format("translateBNError_Game_sNotExist", {name.c_str()}));
        OnlineSendLine("/nop");
    } else if (host == 0) {
        ShowChat(screen, Format("translateBNError_InvalidPasswordForGame_s", {name.c_str()}));
    } else if (instance.IsZero()) {
        // The host is known but its session is not yet, so the same request is sent again with the
        // name and password escaped for quoting.
        OnlineSendLine("/playc \"" + GuidToString(LookUpProgramStamp()) + "\" \"" + NetEscapeText(name, kNetEscapeQuoted) +
                       "\" \"" + NetEscapeText(password, kNetEscapeQuoted) + "\"");
    } else if (!NetJoinByAddress(name.c_str(), password.c_str(), host, instance)) {
        ShowChat(screen, Format("translateBNError_CannotJoinGame_s", {name.c_str()}));
    }
}

void SyncStats(int32_t screen, std::string args)
{
    OnlineSessionValues& s = OnlineSession();
    // The server's eight values go to indexes 1 to 8; counters[0] is not touched. Text that is no
    // number counts as 0.
    for (int i = 1; i <= 8; ++i)
        s.counters[i] = int32_t(std::atol(OnlineParseArgument(args, false).c_str()));
    const std::string users = OnlineParseArgument(args, false);
    // The ninth argument is the user count of the current channel. When it is empty the stored
    // count stays as it is.
    if (!users.empty())
        if (const OnlineChannelInfo* info = OnlineChannels().Lookup(s.channel)) {
            OnlineChannelInfo changed = *info;
            changed.users = uint32_t(std::atol(users.c_str()));
            OnlineChannels().SetAt(s.channel, changed);
        }
    if (screen == 12)
        OnlineShowStatusLines();
}

void Beep()
{
    // Plays the interface's button sound, or nothing if the sample is not available.
    if (CSoundSample* click = CSoundSample::Get("Interface\\ButtonSEL.wav"))
        PlayInterfaceSound(click);
}

} // namespace

// The dialog is not owned here. Pass null before it is destroyed, since every line shown on screen
// 12 goes through this pointer.
void OnlineSetMainScreen(CDialog* dialog)
{
    MainScreen() = dialog;
}

CDialog* OnlineGetMainScreen()
{
    return MainScreen();
}

void OnlineShowStatusLines()
{
    const OnlineSessionValues& s = OnlineSession();
    SetMainText(kChannelTitleId, Format("translateBNServer_sChannel_s2", {s.serverName.c_str(), s.channel.c_str()}));
    // The server's counters may be anything: their sum is taken wide and shown as far as it fits.
    const int32_t games = int32_t(std::clamp<int64_t>(int64_t(s.counters[4]) + s.counters[5], INT32_MIN, INT32_MAX));
    // The arguments follow the translated format's order, not that of the counters: 2, 1, 7, the
    // sum of 4 and 5, then 3.
    SetMainText(kCountersTextId, Format("translateBNPlayers_d_dGames_d_dChannels_d",
                                        {s.counters[2], s.counters[1], s.counters[7], games, s.counters[3]}));
}

// Tells which screen can take server lines now: 12, 6 or 7, otherwise 0. Screen 12 counts only
// while its dialog is registered.
int32_t OnlineReadingScreen()
{
    const int32_t number = FrontEndScreenCode() & kScreenNumberMask;
    if (number == 12)
        return MainScreen() ? 12 : 0;
    return number == 6 || number == 7 ? number : 0;
}

// The first character selects the wording and is then dropped: "#c1" becomes the channel text for
// "c1", "$g1" the game text for "g1". Any other mark gives the "playing" text, and an empty place
// means not logged in.
std::string OnlineWhereText(const std::string& where)
{
    if (where.empty())
        return TranslateKey("translateNotLoggedIn").c_str();
    if (where[0] == '#')
        return Format("translateOnChannel_s", {where.substr(1).c_str()});
    if (where[0] == '$')
        return Format("translateInGame_s", {where.substr(1).c_str()});
    return Format("translatePlaying_s", {where.substr(1).c_str()});
}

// Takes a day count with the time of day as its fraction, in UTC: 2.5 is noon on 1 January 1900.
// It is shown in local time, and unreadable or unconvertible input gives an empty text.
std::string OnlineDateText(const std::string& text)
{
    double date = 0;
    uint16_t utc[8], local[8];
    if (std::sscanf(text.c_str(), "%lf", &date) != 1 || !plat::OleDateToSystemTime(date, utc))
        return {};
    plat::UtcToLocalSystemTime(utc, local);
    return plat::FormatShortDateTime(local);
}

void OnlineReadWhois(std::string args, OnlineUserInfo& info)
{
    // Resets everything first, so statistics from an earlier user cannot remain. The fields below
    // are read in wire order.
    info = OnlineUserInfo{};
    info.name = OnlineParseArgument(args, false);
    info.status = OnlineListItem(0, std::atoi(OnlineParseArgument(args, false).c_str()));
    info.status2 = OnlineListItem(1, std::atoi(OnlineParseArgument(args, false).c_str()));
    info.where = OnlineWhereText(OnlineParseArgument(args, false));
    info.email = OnlineParseArgument(args, false);
    info.icq = StrToUl(OnlineParseArgument(args, false));
    info.location = OnlineParseArgument(args, false);
    info.age = uint8_t(StrToUl(OnlineParseArgument(args, false)));
    info.gender = uint8_t(StrToUl(OnlineParseArgument(args, false)));
    info.description = OnlineParseArgument(args, false);
    for (;;) {
        // The kind is read from a copy, and args advances only if it is valid. The first argument
        // that is not a clean number with an entry in item list 2 ends the statistics; running out
        // of text does the same.
        std::string probe = args;
        int32_t kind = 0;
        if (!Exact(OnlineParseArgument(probe, false), "%i%c", kind) || OnlineListItem(2, kind).empty())
            break;
        args = probe;
        // Records are stored by kind rather than by arrival: kind 2 coming first makes three
        // entries, the first two left at their defaults. A repeated kind overwrites its earlier
        // record.
        if (info.statistics.size() <= size_t(kind))
            info.statistics.resize(size_t(kind) + 1);
        OnlineStatRecord& record = info.statistics[size_t(kind)];
        record.lastPlayed = OnlineDateText(OnlineParseArgument(args, false));
        // Each period takes seven arguments, six numbers and then the rank text, so all seven must
        // be read to stay aligned for the next period.
        for (OnlineStatPeriod& period : record.periods) {
            uint32_t values[6] = {};
            // A value that does not read counts as 0.
            for (uint32_t& value : values)
                if (std::sscanf(OnlineParseArgument(args, false).c_str(), "%u", &value) != 1)
                    value = 0;
            period.victories = values[0];
            period.defeats = values[1];
            period.disconnects = values[2];
            period.value4 = values[3];
            period.position = int32_t(values[4]);
            period.value6 = values[5];
            period.rank = OnlineParseArgument(args, false);
        }
    }
}

// Returns 0 when no screen can take the line, in which case nothing was done with it. Otherwise
// the answer is 1, even for empty lines and unknown keywords, which are dropped.
int32_t OnlineHandleServerLine(const std::string& line)
{
    const int32_t screen = OnlineReadingScreen();
    if (screen == 0)
        return 0;
    if (line.empty())
        return 1;
    // Has to come before the keyword search, because list records may also begin with a slash.
    if ((line[0] == '/' && line.size() > 1 && (line[1] == '$' || line[1] == '&')) || line[0] == '$' ||
        line[0] == '&') {
        ListRecord(screen, line);
        return 1;
    }
    if (line[0] != '/') {
        ShowChat(screen, line);
        return 1;
    }
    // A keyword's position is its case number in the switch below, so the two must change
    // together; the last one, "syncstats", is handled by default. Names that begin alike, such as
    // "msg" and "msgc", may stand in any order because SameWord demands a blank or the end after
    // the word.
    static const char* const kKeywords[] = {"join",    "send",     "msg",      "msgc",  "plays", "playc",
                                            "whois",   "error",    "ladder",   "ladderw", "ladderm", "ladderpw",
                                            "ladderpm", "admin",   "beep",     "beepc", "info",  "syncstats"};
    int keyword = -1;
    for (int k = 0; k < int(std::size(kKeywords)) && keyword < 0; ++k)
        if (SameWord(line, 1, kKeywords[k]))
            keyword = k;
    if (keyword < 0)
        return 1;
    std::string args = line.substr(1 + std::strlen(kKeywords[keyword]));
    OnlineSessionValues& s = OnlineSession();
    switch (keyword) {
    case 0: {
        std::string copy = args;
        const std::string channel = OnlineParseArgument(copy, false);
        // Takes args by value, so the channel name is parsed separately from a copy for the title
        // and the session.
        Join(args);
        ShowOnMain(screen, Format("translateBNOwnerEnterChannel", {s.userName.c_str()}));
        s.channel = channel;
        if (screen == 12)
            SetMainText(kChannelTitleId,
                        Format("translateBNServer_sChannel_s2", {s.serverName.c_str(), channel.c_str()}));
        // The user table covers the current channel, so it starts afresh on joining. The local
        // user is then put back, with the status held in the session.
        OnlineUsers().RemoveAll();
        OnlineDisplayNames().RemoveAll();
        const OnlineUserEntry own{kOnlineListed, s.ownStatus};
        OnlineListUserChanged(std::string(), nullptr, nullptr);
        OnlineListUserChanged(s.userName, nullptr, &own);
        OnlineUsers().SetAt(s.userName, own);
        break;
    }
    case 1: {
        const std::string user = OnlineParseArgument(args, false);
        const std::string text = OnlineParseArgument(args, true);
        ShowChat(screen, Format("translateBNUser_sSendMessage_s", {user.c_str(), text.c_str()}));
        EnterUserIfUnknown(user);
        break;
    }
    case 2: {
        const std::string target = OnlineParseArgument(args, false);
        std::string sender = OnlineParseArgument(args, false);
        OnlineParseArgument(args, false);
        const std::string text = OnlineParseArgument(args, true);
        // A sender marked with ^ is shown without the mark and is not entered as a user.
        if (!sender.empty() && sender[0] == '^')
            sender.erase(0, 1);
        else
            EnterUserIfUnknown(sender);
        bool handled = false;
        // Called for its effect of entering an unknown channel or game; the shown text and
        // `handled` are not used for incoming messages.
        MessageTarget(target, handled);
        ShowChat(screen, Format("translateBNUser_sWhisperMessageFrom_s", {sender.c_str(), text.c_str()}));
        break;
    }
    case 3: {
        std::string target = OnlineParseArgument(args, false);
        const std::string text = OnlineParseArgument(args, true);
        bool handled = false;
        std::string shown = MessageTarget(target, handled);
        if (!handled) {
            // Targets that are not channels or games: "%%x" and "^x" are shown as "x", and "%x" is
            // shown unchanged. None of these is entered; only a name without such a mark goes into
            // the user table.
            if (target.size() >= 2 && target[0] == '%' && target[1] == '%')
                shown = target.substr(2);
            else if (!target.empty() && target[0] == '^')
                shown = target.substr(1);
            else if (target.empty() || target[0] != '%')
                EnterUserIfUnknown(target);
        }
        ShowChat(screen, Format("translateBNUser_sWhisperMessageTo_s", {shown.c_str(), text.c_str()}));
        break;
    }
    case 4:
        if (screen == 12)
            Plays(screen, args);
        break;
    case 5:
        if (screen == 12)
            Playc(screen, args);
        break;
    case 6:
        if (screen == 12) {
            OnlineUserInfo info;
            OnlineReadWhois(args, info);
            OnlineShowUserInfo(info);
        }
        break;
    case 7: {
        const std::string code = OnlineParseArgument(args, false);
        const std::string argument = OnlineParseArgument(args, true);
        // The fallback is the raw code with its argument, kept when the table has no translation.
        std::string text = code + (argument.empty() ? "" : " " + argument);
        for (const auto& entry : kErrorCodes)
            if (strcasecmp(entry[0], code.c_str()) == 0)
                text = Format(entry[1], {argument.c_str()});
        ShowOnMain(screen, text);
        break;
    }
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        // Turns the five ladder keywords into 0 to 4 by their order in kKeywords: "ladder" is 0
        // and "ladderpm" is 4.
        OnlineShowLadder(args, keyword - 8);
        break;
    case 13:
        ShowChat(screen, Format("translateBNAdmin_SendMessage_s", {OnlineParseArgument(args, true).c_str()}));
        break;
    case 14:
    case 15:
        Beep();
        break;
    case 16:
        ShowOnMain(screen, OnlineParseArgument(args, true));
        break;
    default:
        SyncStats(screen, args);
        break;
    }
    return 1;
}
