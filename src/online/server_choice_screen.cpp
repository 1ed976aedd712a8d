// The server choice (front-end screen 14): the servers kept in the settings under a first entry that tries them
// all, entries added and deleted, and the connection to the chosen entry's addresses. The list goes back to the
// settings only when it changed.
#include "online/online_services.h"

#include "foundation/translation.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/scroll_base.h"

namespace {

constexpr int32_t kConnectButton = 1429;
constexpr int32_t kDeleteButton = 133;
constexpr int32_t kAddButton = 1018;
constexpr int32_t kNameList = 1051;
constexpr int32_t kAddressList = 1052;
constexpr int32_t kNameBox = 1156;
constexpr int32_t kAddressBox = 1157;
constexpr int32_t kScreenConnecting = 10;
constexpr int32_t kChoiceTab = 9;

// Set by AddServer and DeleteServer and cleared when the screen opens or closes, so
// CloseServerChoice can tell an edited list from one that was only looked at.
bool& ServerListChanged()
{
    static bool changed = false;
    return changed;
}

CListBox* ChoiceList(CDialog* dialog, int32_t id)
{
    return dynamic_cast<CListBox*>(dialog->GetItem(id));
}

std::string ChoiceBoxText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

// Appends one entry to the arrays and the lists.
void AppendServerEntry(CDialog* dialog, const std::string& name, const std::string& address)
{
    OnlineServerNames().push_back(name);
    OnlineServerAddresses().push_back(address);
    // Both lists get their row at the end, so a row number means the same entry in the two lists
    // and the two arrays; DeleteServer and ConnectToChoice use a selected row directly as an array
    // index.
    for (const auto& [id, text] : {std::pair{kNameList, &name}, std::pair{kAddressList, &address}})
        if (CListBox* list = ChoiceList(dialog, id)) {
            list->InsertItem(list->GetCount(), text->c_str(), 0);
            list->EnsureVisible(list->GetCount() - 1);
        }
}

void OpenServerChoice(CDialog* dialog)
{
    std::vector<std::string>& names = OnlineServerNames();
    std::vector<std::string>& addresses = OnlineServerAddresses();
    names.clear();
    addresses.clear();
    for (const int32_t id : {kNameBox, kAddressBox})
        if (auto* edit = dynamic_cast<CEdit*>(dialog->GetItem(id)))
            edit->SetMode(1);
    ServerListChanged() = false;
    // Without stored servers both arrays stay empty, with no first entry either; AddServer puts
    // that entry in ahead of the first server.
    if (OnlineReadServerList(addresses, names) == 0)
        return;
    // The empty address in row 0 is what ConnectToChoice takes as the request to try all servers.
    // It is kept in memory only, as CloseServerChoice takes it off before writing. Two stored
    // servers give three rows, with the servers at 1 and 2.
    names.insert(names.begin(), Translate("translateSelectBNChooseFastest"));
    addresses.insert(addresses.begin(), std::string());
    names.resize(std::max(names.size(), addresses.size()));
    for (const auto& [id, texts] : {std::pair{kNameList, &names}, std::pair{kAddressList, &addresses}})
        if (CListBox* list = ChoiceList(dialog, id)) {
            for (const std::string& text : *texts)
                list->InsertItem(list->GetCount(), text.c_str(), 0);
            list->SetCurSel(0);
        }
}

void AddServer(CDialog* dialog)
{
    const std::string name = ChoiceBoxText(dialog, kNameBox);
    const std::string address = ChoiceBoxText(dialog, kAddressBox);
    // An entry needs both parts. OnlineParseServerList stops at the first empty name, so a
    // nameless entry would hide those stored after it, and one with an empty address would act as
    // the entry that tries all.
    if (name.empty() || address.empty())
        return;
    dialog->SetItemText(kNameBox, "");
    dialog->SetItemText(kAddressBox, "");
    ServerListChanged() = true;
    // The first server added to an empty list brings the first entry with it, so the arrays go
    // from 0 to 2 entries and servers start at index 1.
    if (OnlineServerNames().empty())
        AppendServerEntry(dialog, Translate("translateSelectBNChooseFastest"), "");
    AppendServerEntry(dialog, name, address);
}

void DeleteServer(CDialog* dialog)
{
    CListBox* addressList = ChoiceList(dialog, kAddressList);
    // The address list alone decides the row; the selection handler in OnlineChooseServer keeps
    // the name list on the same one.
    const int32_t row = addressList ? addressList->GetCurSel() : -1;
    std::vector<std::string>& names = OnlineServerNames();
    std::vector<std::string>& addresses = OnlineServerAddresses();
    // Row 0, the entry that tries all, cannot be deleted on its own; -1 means no selection or no
    // list.
    if (row <= 0 || size_t(row) >= addresses.size())
        return;
    ServerListChanged() = true;
    names.erase(names.begin() + row);
    addresses.erase(addresses.begin() + row);
    for (const int32_t id : {kNameList, kAddressList})
        if (CListBox* list = ChoiceList(dialog, id))
            list->DeleteString(row);
    // Only the first entry is left, with no server to try. Clearing it makes the arrays empty
    // again, which is the state AddServer tests for when it decides whether to put that entry in.
    if (addresses.size() == 1) {
        names.clear();
        addresses.clear();
        for (const int32_t id : {kNameList, kAddressList})
            if (CListBox* list = ChoiceList(dialog, id))
                list->ResetContent();
    }
}

// Every address of the entry (";" between them) under the entry's name.
void AddEntryAddresses(size_t entry, std::vector<std::string>& addresses, std::vector<std::string>& names)
{
    const std::string& text = OnlineServerAddresses()[entry];
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        // With "a;b" the first round gives "a" and moves start to 2, and the second takes the
        // rest, "b". Text without ";" gives one address. The name is repeated for each address, so
        // both output arrays grow together.
        addresses.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        names.push_back(entry < OnlineServerNames().size() ? OnlineServerNames()[entry] : std::string());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void ConnectToChoice(CDialog* dialog)
{
    CListBox* addressList = ChoiceList(dialog, kAddressList);
    const int32_t row = addressList ? addressList->GetCurSel() : -1;
    if (row < 0 || size_t(row) >= OnlineServerAddresses().size())
        return;
    std::vector<std::string> addresses, names;
    // The empty address, not the row number, selects trying all servers. The loop then starts at 1
    // to leave the first entry itself out.
    if (!OnlineServerAddresses()[size_t(row)].empty())
        AddEntryAddresses(size_t(row), addresses, names);
    else
        for (size_t entry = 1; entry < OnlineServerAddresses().size(); ++entry)
            AddEntryAddresses(entry, addresses, names);
    // The screen ends only when the result is above 0; otherwise it stays open for another choice.
    if (OnlineResolveServers(addresses, names) > 0)
        dialog->EndDialog(kScreenConnecting);
}

void CloseServerChoice()
{
    std::vector<std::string>& names = OnlineServerNames();
    std::vector<std::string>& addresses = OnlineServerAddresses();
    // The first entry must come off before the write, or it would be stored and return as an
    // ordinary row below a new first entry at the next opening.
    if (ServerListChanged()) {
        if (!names.empty())
            names.erase(names.begin());
        if (!addresses.empty())
            addresses.erase(addresses.begin());
        OnlineWriteServerList(addresses, names);
    }
    names.clear();
    addresses.clear();
    ServerListChanged() = false;
}

// Gives 0 for a control that is neither list, which OnlineChooseServer uses to test whether a
// message concerns the lists at all.
int32_t OtherList(int32_t id)
{
    return id == kNameList ? kAddressList : id == kAddressList ? kNameList : 0;
}

} // namespace

std::vector<std::string>& OnlineServerNames()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& OnlineServerAddresses()
{
    static std::vector<std::string> addresses;
    return addresses;
}

int32_t OnlineChooseServer(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    if (!dialog)
        return 1;
    switch (message) {
    case kMsgInit:
        OpenServerChoice(dialog);
        return 1;
    case kMsgEnded:
        CloseServerChoice();
        return 1;
    case kMsgCommand:
        if (wparam == kAddButton)
            AddServer(dialog);
        else if (wparam == kDeleteButton)
            DeleteServer(dialog);
        else if (wparam == kConnectButton)
            ConnectToChoice(dialog);
        else
            return 1;
        return 0;
    case kMsgEditEnter:
        if ((wparam == kNameBox || wparam == kAddressBox) && lparam == 1) {
            AddServer(dialog);
            return 0;
        }
        return 1;
    case kMsgLButtonDblClk:
        if (OtherList(wparam) != 0) {
            CListBox* addressList = ChoiceList(dialog, kAddressList);
            if (addressList && addressList->GetCurSel() >= 0)
                ConnectToChoice(dialog);
            return 0;
        }
        return 1;
    case kMsgSelectionChanged:
        if (const int32_t other = OtherList(wparam)) {
            CListBox* from = ChoiceList(dialog, wparam);
            CListBox* to = ChoiceList(dialog, other);
            // Compares first, so a change message raised by this very call would find equal rows
            // and go no further.
            if (from && to && to->GetCurSel() != from->GetCurSel())
                to->SetCurSel(from->GetCurSel());
        }
        return 1;
    case kMsgScrollFinal:
        if (const int32_t other = OtherList(wparam)) {
            CListBox* from = ChoiceList(dialog, wparam);
            CListBox* to = ChoiceList(dialog, other);
            if (from && to)
                to->SetTopIndex(from->GetTopIndex());
        }
        return 1;
    case kMsgChar:
        // Tab leads from the name box to the address box, and from there to the name list.
        if (lparam == kChoiceTab && (wparam == kNameBox || wparam == kAddressBox)) {
            if (CControl* next = dialog->GetItem(wparam == kNameBox ? kAddressBox : kNameList))
                dialog->SetFocusChild(next, 0);
            return 0;
        }
        return 1;
    default:
        return 1;
    }
}
