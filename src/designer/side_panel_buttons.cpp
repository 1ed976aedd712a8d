// While a full-screen dialog covers the side panel, the panel's model buttons would still be drawn over it
// and its tool-tips would still pop up: they go out of sight and come back when the dialog closes.
#include "designer/full_screen_dialog.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_panel.h"
#include "panels/side_panel.h"
#include "ui/animated_button.h"
#include "ui/tab_control.h"
#include "ui/tool_tip.h"

namespace {

void ShowControl(CControl* control, bool show)
{
    if (control)
        control->ShowItem(show ? 5 : 0);
}

void SetPageButtons(CDialog* page, bool show)
{
    if (auto* panel = dynamic_cast<CInterfacePanel*>(page)) {
        for (CButton* button : panel->commandButtons)
            ShowControl(button, show);
        ShowControl(panel->model, show);
        for (CButton* button : panel->recordButtons)
            ShowControl(button, show);
        if (show) {
            panel->UpdateTabTips();
        } else {
            for (CToolTip* tip : panel->tabTips) {
                tip->Close();
                tip->Release();
            }
            panel->tabTips.clear();
        }
        return;
    }
    if (auto* list = dynamic_cast<CIconListPanel*>(page))
        for (CAnimButton* button : list->itemButtons)
            ShowControl(button, show);
}

} // namespace

void SetSidePanelButtonsActive(bool active)
{
    CTabCtrl* tabs = SidePanelTabs();
    for (int32_t i = 0; tabs && i < tabs->GetCount(); ++i)
        SetPageButtons(tabs->GetPage(i), active && i == tabs->GetCurSel());
}
