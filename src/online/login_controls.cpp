// What the login reply does to the login screen: the names the service proposes instead of a taken one, and
// the controls given back to the player after a refusal.
#include "online/online_services.h"

#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

constexpr int32_t kShowItem = 5;
constexpr int32_t kHideItem = 0;
constexpr int32_t kLoginReplyControls[] = {12393, 1380, 1242, 1243, 1381, 1382, 1411, 1379, 1405, 1431, 1406, 1407, 1408, 1409};

} // namespace

void OnlineShowProposals(CDialog* login, const OnlineLoginReply* reply)
{
    if (!login)
        return;
    const bool show = reply && !reply->message.empty();
    for (const int32_t id : {kOnlineProposalList, kOnlineProposalLabel})
        if (CControl* control = login->GetItem(id))
            control->ShowItem(show ? kShowItem : kHideItem);
    if (!reply)
        return;
    if (auto* list = dynamic_cast<CListBox*>(login->GetItem(kOnlineProposalList))) {
        list->ResetContent();
        for (const std::string& name : reply->proposals)
            list->InsertItem(list->GetCount(), name.c_str(), 0);
    }
}

void OnlineEnableLoginControls(CDialog* login)
{
    if (!login)
        return;
    for (const int32_t id : kLoginReplyControls)
        if (CControl* control = login->GetItem(id))
            control->Enable(1);
}
