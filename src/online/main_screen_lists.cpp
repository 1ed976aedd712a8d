// What the main online screen shows of the client's maps: list 1395 holds the users, channels or games that the
// kind selector chose, kept up to date as the server's records come and go. A demo user is shown decorated, so
// the shown text is mapped back to the user's name.
#include "online/online_services.h"

#include "foundation/translation.h"
#include "net/net_services.h"
#include "panels/format_text.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

#include <strings.h>

namespace {

// Keeps one list box in step with three maps. OnlineFillMainList rebuilds the rows from the map
// that the kind selector picks, and the OnlineList...Changed functions then add or remove single
// rows as records arrive or leave. User rows also feed OnlineDisplayNames, which
// OnlineGetSelectedUserName reads to turn a chosen row back into a name, so rows and that map must
// be built from the same shown text. Chat text and the bounded escaping at the end stand apart
// from this.
constexpr int32_t kMainListsChatLimit = 256;
constexpr uint8_t kMainListsDemoStatus = 1;

// Null when there is no main screen, or when the item is missing or is not a list box; callers
// test for it.
CListBox* MainListsBox(int32_t id)
{
    CDialog* dialog = OnlineGetMainScreen();
    return dialog ? dynamic_cast<CListBox*>(dialog->GetItem(id)) : nullptr;
}

std::string MainListsShownText(const std::string& name, const OnlineUserEntry* entry)
{
    // Without an entry the status is unknown, so the plain name is shown.
    if (!entry || entry->status != kMainListsDemoStatus)
        return name;
    // Fetched once: the decoration stays as it was when the run began.
    static const CString decoration = TranslateKey("translateBNDemoUser_s");
    CString out;
    const FormatArg args[] = {FormatArg(name.c_str())};
    // If formatting fails, the plain name is used, so the user still gets a row.
    if (!FormatChecked(out, decoration.c_str(), args))
        return name;
    return out.c_str();
}

// Removes the first row that begins with the text, ignoring case.
void MainListsRemoveRow(CListBox* list, const std::string& text)
{
    CString row;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetItemText(i, row) && strncasecmp(row.c_str(), text.c_str(), text.size()) == 0) {
            list->DeleteString(i);
            return;
        }
}

// Only leaving means a removal and only arriving an addition. With both, the record is replaced
// under the same name, so its row already reads correctly and stays.
template <class Value>
int32_t MainListsNamedChanged(int32_t kind, const std::string& name, const Value* leaving, const Value* arriving)
{
    if (!OnlineGetMainScreen())
        return 0;
    CListBox* list = MainListsBox(kOnlineMainList);
    // Another kind is on show: there is no row to touch, and OnlineFillMainList reads the map
    // afresh when it next runs.
    if (!list || OnlineMainListKind() != kind)
        return 1;
    if (leaving && !arriving)
        MainListsRemoveRow(list, name);
    else if (arriving && !leaving)
        list->InsertItem(list->GetCount(), name.c_str(), 0);
    return 1;
}

} // namespace

// Gives -1 when the selector is missing, which matches none of the kinds 0 (users), 1 (channels)
// and 2 (games).
int32_t OnlineMainListKind()
{
    CListBox* kinds = MainListsBox(kOnlineKindList);
    return kinds ? kinds->GetCurSel() : -1;
}

void OnlineFillMainList(CDialog* dialog)
{
    if (!dialog)
        return;
    auto* list = dynamic_cast<CListBox*>(dialog->GetItem(kOnlineMainList));
    auto* kinds = dynamic_cast<CListBox*>(dialog->GetItem(kOnlineKindList));
    if (!list)
        return;
    // The old rows go before the kind is looked at, so an unknown kind leaves the list empty.
    list->ResetContent();
    switch (kinds ? kinds->GetCurSel() : -1) {
    case 0:
        for (const auto& [name, entry] : OnlineUsers()) {
            const std::string shown = MainListsShownText(name, &entry);
            list->InsertItem(list->GetCount(), shown.c_str(), 0);
            // Recorded along with the row, so that selecting it can be resolved to the user's real
            // name.
            OnlineDisplayNames().SetAt(shown, name);
        }
        if (list->GetCount() > 0)
            list->SetCurSel(0);
        break;
    case 1:
        for (const auto& [name, info] : OnlineChannels())
            list->InsertItem(list->GetCount(), name.c_str(), 0);
        break;
    case 2:
        for (const auto& [name, info] : OnlineGames())
            list->InsertItem(list->GetCount(), name.c_str(), 0);
        break;
    default:
        break;
    }
}

// The display name map follows users even while channels or games are on show; the rows change
// only when kind 0 is selected.
int32_t OnlineListUserChanged(const std::string& name, const OnlineUserEntry* leaving, const OnlineUserEntry* arriving)
{
    if (!OnlineGetMainScreen())
        return 0;
    CListBox* list = MainListsBox(kOnlineMainList);
    const bool shown = list && OnlineMainListKind() == 0;
    if (leaving && !arriving) {
        // Built from the leaving entry, because its status decides whether the row and the map key
        // carry the decoration.
        const std::string text = MainListsShownText(name, leaving);
        if (shown)
            MainListsRemoveRow(list, text);
        OnlineDisplayNames().RemoveKey(text);
    } else if (arriving && !leaving) {
        const std::string text = MainListsShownText(name, arriving);
        if (shown)
            list->InsertItem(list->GetCount(), text.c_str(), 0);
        OnlineDisplayNames().SetAt(text, name);
    } else if (!leaving && !arriving && shown) {
        // Neither record given stands for the whole set: the rows are cleared at once.
        list->ResetContent();
    }
    return 1;
}

int32_t OnlineListChannelChanged(const std::string& name, const OnlineChannelInfo* leaving,
                                 const OnlineChannelInfo* arriving)
{
    return MainListsNamedChanged(1, name, leaving, arriving);
}

int32_t OnlineListGameChanged(const std::string& name, const OnlineGameInfo* leaving, const OnlineGameInfo* arriving)
{
    return MainListsNamedChanged(2, name, leaving, arriving);
}

// A given name wins over the selection. Without a selected row the result is still 1 and out keeps
// what the caller put there; 0 means there is no main screen.
int32_t OnlineGetSelectedUserName(std::string& out, const std::string* name)
{
    if (!OnlineGetMainScreen())
        return 0;
    if (name) {
        out = *name;
        return 1;
    }
    CListBox* list = MainListsBox(kOnlineMainList);
    CString row;
    if (!list || list->GetCurSel() < 0 || !list->GetItemText(list->GetCurSel(), row))
        return 1;
    const std::string* mapped = OnlineDisplayNames().Lookup(row.c_str());
    // Text without a mapping is taken as the name itself.
    out = mapped ? *mapped : std::string(row.c_str());
    return 1;
}

void OnlineAddChatText(const std::string& text)
{
    CListBox* list = MainListsBox(kOnlineChatList);
    if (!list)
        return;
    // At 256 rows or more the oldest row makes way before the new text is added.
    if (list->GetCount() >= kMainListsChatLimit)
        list->DeleteString(0);
    AddWrappedListText(list, text.c_str(), 1);
    list->EnsureVisible(list->GetCount() - 1);
}

// The room counts escaped characters, not those of the original text.
std::string OnlineEscapeBounded(const std::string& text, size_t room)
{
    std::string escaped = NetEscapeText(text, kNetEscapeQuoted);
    if (escaped.size() <= room)
        return escaped;
    escaped.resize(room);
    // A cut escape would decode as something else: drop it whole.
    const size_t mark = escaped.rfind('%');
    // Only the last escape can be cut, as each takes three characters. With room 8, "abcdef%20" is
    // cut to "abcdef%2"; the mark is at 6 and 6 + 3 > 8, so "abcdef" remains. In "abc%20de" the
    // mark is at 3 and 6 fits, so nothing more goes.
    if (mark != std::string::npos && mark + 3 > escaped.size())
        escaped.resize(mark);
    return escaped;
}
