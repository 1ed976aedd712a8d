#include "dialogs/side_panel_buttons.h"

#include "panels/icon_list_panel.h"
#include "panels/interface_panel.h"
#include "panels/list_window.h"
#include "panels/side_panel.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/tab_control.h"
#include "ui/tool_tip.h"

#include <algorithm>
#include <vector>

namespace {

// The buttons hidden by the last deactivation (not counted: looked up again among the pages' buttons).
std::vector<CControl*>& Hidden()
{
    static std::vector<CControl*> hidden;
    return hidden;
}

// The page's 3D buttons: the units page's command, model and record buttons, an icon list's item buttons.
template <class Visit> void ForEachPageButton(CDialog* page, Visit visit)
{
    if (auto* panel = dynamic_cast<CInterfacePanel*>(page)) {
        for (CButton* button : panel->commandButtons)
            visit(button);
        visit(panel->model);
        for (CButton* button : panel->recordButtons)
            visit(button);
    } else if (auto* list = dynamic_cast<CIconListPanel*>(page)) {
        for (CAnimButton* button : list->itemButtons)
            visit(button);
    }
}

// The side panel's tab control and the list window's.
template <class Visit> void ForEachPage(Visit visit)
{
    CListWindow* listWindow = GetListWindow();
    for (CTabCtrl* tabs : {SidePanelTabs(), listWindow ? listWindow->GetTabs() : nullptr})
        for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i)
            if (CDialog* page = tabs->GetPage(i))
                visit(page, i == tabs->GetCurSel());
}

void DropTabTips(CInterfacePanel& panel)
{
    for (CToolTip* tip : panel.tabTips)
        if (tip) {
            tip->Close();
            tip->Release();
        }
    panel.tabTips.clear();
}

} // namespace

void SetSidePanelButtonsActive(bool active)
{
    std::vector<CControl*>& hidden = Hidden();
    if (!active) {
        ForEachPage([&](CDialog* page, bool) {
            ForEachPageButton(page, [&](CControl* button) {
                if (button && button->GetVisualState() >= 0) {
                    button->ShowItem(0);
                    hidden.push_back(button);
                }
            });
            if (auto* panel = dynamic_cast<CInterfacePanel*>(page))
                DropTabTips(*panel);
        });
    } else {
        // Only buttons that this hid come back: a button its page hid for a reason of its own stays hidden, and a
        // page rebuilt meanwhile has new buttons. The pages not current get theirs back too (they show nothing
        // until their tab is chosen, which shows the page but not buttons hidden one by one).
        ForEachPage([&](CDialog* page, bool) {
            ForEachPageButton(page, [&](CControl* button) {
                if (button && std::find(hidden.begin(), hidden.end(), button) != hidden.end())
                    button->ShowItem(5);
            });
            if (auto* panel = dynamic_cast<CInterfacePanel*>(page))
                panel->UpdateTabTips();
        });
        hidden.clear();
    }
    if (CListWindow* listWindow = GetListWindow())
        listWindow->UpdateTabTips();
}
