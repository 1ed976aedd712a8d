// While a full-screen dialog covers the side panel, the panel's model buttons would still be drawn over it
// and its tool-tips would still pop up: they go out of sight and come back when the dialog closes. Only the
// buttons hidden here are shown again, so a button the page hid itself stays hidden.
#include "designer/full_screen_dialog.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_panel.h"
#include "panels/side_panel.h"
#include "ui/animated_button.h"
#include "ui/tab_control.h"
#include "ui/tool_tip.h"

#include <vector>

namespace {

std::vector<CControl*>& HiddenButtons()
{
    static std::vector<CControl*> hidden; // counted
    return hidden;
}

void Hide(CControl* control)
{
    if (!control || (control->GetState() & kControlHidden) || !control->IsOpen())
        return;
    control->ShowItem(0);
    control->AddRef();
    HiddenButtons().push_back(control);
}

void HidePageButtons(CDialog* page)
{
    if (auto* panel = dynamic_cast<CInterfacePanel*>(page)) {
        for (CButton* button : panel->commandButtons)
            Hide(button);
        Hide(panel->model);
        for (CButton* button : panel->recordButtons)
            Hide(button);
        for (CToolTip* tip : panel->tabTips) {
            tip->Close();
            tip->Release();
        }
        panel->tabTips.clear();
        return;
    }
    if (auto* list = dynamic_cast<CIconListPanel*>(page))
        for (CAnimButton* button : list->itemButtons)
            Hide(button);
}

} // namespace

void SetSidePanelButtonsActive(bool active)
{
    CTabCtrl* tabs = SidePanelTabs();
    if (!active) {
        for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i)
            HidePageButtons(tabs->GetPage(i));
        return;
    }
    std::vector<CControl*> hidden;
    hidden.swap(HiddenButtons());
    for (CControl* control : hidden) {
        if (control->IsOpen())
            control->ShowItem(5);
        control->Release();
    }
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->UpdateTabTips();
}
