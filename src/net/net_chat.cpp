/*
 * Escapes and parses text, sends chat, and hands chat lines and script messages from one part of
 * the program to another. NetSendChatText sends a line to the other players and appends it to the
 * session's chatLines, and NetGetChatLines later takes the whole list away. The chat list and the
 * due script message are guarded by chatSemaphore, while scriptMessage is announced through a
 * session flag. Without a session, chat is neither sent nor stored.
 */
#include "net/net_services.h"

#include "dialogs/player_colours.h"
#include "dialogs/player_profile.h"
#include "gameview/game_view.h"
#include "online/online_services.h"

#include <cstdio>
#include <utility>

namespace {

// Returns -1 for anything but a hexadecimal digit, which lets NetEscapeText tell a real escape
// from a bare "%".
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text: "<" becomes "<<>", which contains "<" again, so
    // resuming at the same place would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void TrimFront(std::string& text)
{
    size_t n = 0;
    while (n < text.size() && IsBlank(text[n]))
        ++n;
    text.erase(0, n);
}

std::string LocalName()
{
    return (NetSessionFlags.load() & kNetOnlineGame) ? OnlineUserName() : std::string(GetProfilePlayerName().c_str());
}

} // namespace

std::string NetEscapeText(const std::string& input, int32_t mode)
{
    std::string text = input;
    if (mode & kNetEscapeColour)
        ReplaceAll(text, "<", "<<>");
    if ((mode & kNetEscapeQuoted) && !(mode & kNetEscapeDecode)) {
        // "%" must be escaped before the quote; the other way round, the %22 made from a quote
        // would become %2522.
        ReplaceAll(text, "%", "%25");
        ReplaceAll(text, "\"", "%22");
    }
    if ((mode & kNetEscapeQuoted) && (mode & kNetEscapeDecode)) {
        // A "%" without two hexadecimal digits after it stays as it is: decoding never reads past the text.
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
                // For "%41" this gives 4 * 16 + 1 = 65, an "A". Decoded characters are not scanned
                // again, so "%2522" becomes "%22" and not a quote.
                out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        text = std::move(out);
    }
    return text;
}

// Cuts one argument off the front of line and leaves the remainder for the next call. The line
// "a%22b" c, quotes included, returns a"b and leaves c. A quote that is never closed takes
// everything to the end, and only quoted arguments are decoded.
std::string OnlineParseArgument(std::string& line, bool rest)
{
    TrimFront(line);
    std::string argument;
    if (!line.empty() && line[0] == '"') {
        const size_t end = line.find('"', 1);
        argument = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        line.erase(0, end == std::string::npos ? line.size() : end + 1);
        TrimFront(line);
        return NetEscapeText(argument, kNetEscapeQuoted | kNetEscapeDecode);
    }
    if (rest) {
        size_t end = line.size();
        while (end > 0 && IsBlank(line[end - 1]))
            --end;
        argument = line.substr(0, end);
        line.clear();
        return argument;
    }
    const size_t end = line.find_first_of("\t\n ");
    argument = line.substr(0, end);
    line.erase(0, end == std::string::npos ? line.size() : end);
    TrimFront(line);
    return argument;
}

std::string NetFormatChatLine(const std::string& text, bool withColour)
{
    const std::string name = NetEscapeText(LocalName(), kNetEscapeColour);
    const std::string said = NetEscapeText(text, kNetEscapeColour);
    int32_t slot = 255;
    if (CNetSession* s = NetSession())
        if (const int32_t index = NetFindPlayer(s->ownId); index >= 0)
            slot = s->players[size_t(index)].state;
    // A player without a slot has no colour of its own: the line goes without one.
    if (withColour && IsPlayerColour(slot)) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "<0x%08x>", PlayerColourValue(slot));
        return colour + name + ":<*> " + said;
    }
    return name + ": " + said;
}

int32_t NetSendChatText(const std::string& text, const char* shownText, uint16_t slotMask)
{
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    int32_t ok = 1;
    if (s->play && s->ownId) {
        // One broadcast to id 0 is enough when each slot is either addressed or absent: mask
        // 0x0003 with absentSlots 0xFFFC gives 0xFFFF. Otherwise the addressed players get a
        // message each, and one failure makes the result 0.
        if (uint16_t(slotMask | s->absentSlots) == 0xFFFF) {
            ok = s->play->SendChatMessage(s->ownId, 0, text) == plat::NetResult::Ok;
        } else {
            for (const NetPlayerEntry& p : s->players)
                if (p.id != s->ownId && p.state < 16 && (slotMask & (1u << p.state)))
                    if (s->play->SendChatMessage(s->ownId, p.id, text) != plat::NetResult::Ok)
                        ok = 0;
        }
    }
    NetAppendChatLine(shownText ? shownText : text);
    return ok;
}

void NetAppendChatLine(const std::string& line)
{
    CNetSession* s = NetSession();
    if (!s)
        return;
    s->chatSemaphore.Wait();
    s->chatLines.push_back(line);
    s->chatSemaphore.Release();
}

int32_t NetGetChatLines(std::vector<std::string>& out)
{
    out.clear();
    CNetSession* s = NetSession();
    if (!s)
        return 1;
    s->chatSemaphore.Wait();
    // Because out is empty, the swap both delivers the lines and empties the queue without copying
    // text while the semaphore is held.
    out.swap(s->chatLines);
    s->chatLines.clear();
    s->chatSemaphore.Release();
    return 1;
}

int32_t NetPostScriptMessage(const char* text)
{
    const char* shown = text ? text : "";
    CNetSession* s = NetSession();
    if ((NetSessionFlags.load() & kNetClient) || !s || s->players.size() < 2) {
        ShowFinalMessage(shown);
        return 1;
    }
    // The text is stored before the flag is raised, so code that sees the flag finds the message
    // in place.
    s->scriptMessage = shown;
    NetSessionFlags.fetch_or(kNetScriptMessage);
    return 1;
}

void NetHandOverScriptMessage(const std::string& text)
{
    CNetSession* s = NetSession();
    if (!s)
        return;
    s->chatSemaphore.Wait();
    // There is room for one message: a second one handed over before NetTakeDueScriptMessage runs
    // replaces the first.
    s->dueScriptMessage = text;
    s->scriptMessageDue = true;
    s->chatSemaphore.Release();
}

bool NetTakeDueScriptMessage(std::string& text)
{
    CNetSession* s = NetSession();
    if (!s)
        return false;
    s->chatSemaphore.Wait();
    const bool due = std::exchange(s->scriptMessageDue, false);
    // The caller's text is overwritten even when nothing is due, so only the result tells whether
    // there is a message.
    text = std::move(s->dueScriptMessage);
    s->dueScriptMessage.clear();
    s->chatSemaphore.Release();
    return due;
}
