// The setup screens' small helpers over their dialog's controls; each does nothing when the dialog or the
// control is missing or of another kind.
#pragma once
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

#include <string>
#include <vector>

struct MissionInfo;

inline CComboBox* SetupCombo(CDialog* dialog, int32_t id)
{
    return dialog ? dynamic_cast<CComboBox*>(dialog->GetItem(id)) : nullptr;
}

inline CListBox* SetupList(CDialog* dialog, int32_t id)
{
    return dialog ? dynamic_cast<CListBox*>(dialog->GetItem(id)) : nullptr;
}

// The combo's selected item, -1 when none.
inline int32_t ComboSelection(CComboBox* combo)
{
    return combo && combo->List() ? combo->List()->GetCurSel() : -1;
}

void SetComboItems(CComboBox* combo, const std::vector<std::string>& items);
void ShowSetupItem(CDialog* dialog, int32_t id, bool show);
void EnableSetupItem(CDialog* dialog, int32_t id, bool enable);
// "%i" of the level's resources in money: ceil(amount / divisor) * amount per container.
void SetResourcesText(CDialog* dialog, const MissionInfo& level);
