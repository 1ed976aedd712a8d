// What the online client knows of users, channels and games, and the values of its session.
#include "online/online_services.h"

#include <algorithm>
#include <cctype>

// Two names are the same map key when neither sorts before the other, so "Bob" and "bob" share one
// entry. A name that is the start of a longer one sorts first.
bool OnlineNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts keep bytes above 127 from reaching std::tolower as negative values, for which
        // its behaviour is undefined.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

OnlineUserMap& OnlineUsers()
{
    static OnlineUserMap map;
    return map;
}

OnlineChannelMap& OnlineChannels()
{
    static OnlineChannelMap map;
    return map;
}

OnlineGameMap& OnlineGames()
{
    static OnlineGameMap map;
    return map;
}

OnlineDisplayNameMap& OnlineDisplayNames()
{
    static OnlineDisplayNameMap map;
    return map;
}

OnlineSessionValues& OnlineSession()
{
    static OnlineSessionValues values;
    return values;
}

void OnlineTakeLoginReply(const OnlineLoginReply& reply, const std::string& serverName)
{
    OnlineSessionValues& s = OnlineSession();
    s.serverName = serverName;
    s.ownAddress = reply.address;
    s.textA = reply.textA;
    s.textB = reply.textB;
    std::copy(std::begin(reply.eight), std::end(reply.eight), s.eight);
    std::copy(std::begin(reply.counters), std::end(reply.counters), s.counters);
    // The reply's items are merged by index, and items it does not name keep their text: index 5
    // on a list of two grows it to six, with items 2 to 4 empty.
    for (int list = 0; list < 3; ++list)
        for (const auto& [index, text] : reply.lists[list]) {
            if (s.lists[list].size() <= index)
                s.lists[list].resize(size_t(index) + 1);
            s.lists[list][index] = text;
        }
    s.ownStatus = reply.ownStatus;
    s.channel = reply.channel;
}

void OnlineClearSession()
{
    OnlineUsers().RemoveAll();
    OnlineChannels().RemoveAll();
    OnlineGames().RemoveAll();
    OnlineDisplayNames().RemoveAll();
    // This also empties userName, which OnlineTakeLoginReply leaves as it is.
    OnlineSession() = OnlineSessionValues{};
}

std::string OnlineListItem(int32_t list, int64_t index)
{
    if (list < 0 || list > 2)
        return {};
    const std::vector<std::string>& items = OnlineSession().lists[list];
    // An index equal to the size is already outside: with three items, 2 is the last valid one.
    return index >= 0 && uint64_t(index) < items.size() ? items[size_t(index)] : std::string();
}
