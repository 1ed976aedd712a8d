/*
 * Makes one control from a template item, chosen by the item's class code. Make creates the
 * control and drops the creator's reference, so the dialog is left as the holder and the local
 * pointers here are merely borrowed. Sliders, progress bars and scroll bars then get a starting
 * range of 0 to 100.
 */
#include "ui/control_factory.h"

#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"

namespace {

// Creates a control and hands it to the dialog, which holds it once made.
template <typename Control> bool Make(CDialog* dialog, const DialogResourceItem& item, const UiRect& r, Control*& made)
{
    made = new Control;
    const bool ok = made->Create(item.style, r, dialog, item.id, nullptr) != 0;
    // This drops the reference that came with new. After a failed Create it may be the last one,
    // so the pointer is cleared before a caller can use it.
    made->Release();
    if (!ok)
        made = nullptr;
    return ok;
}

} // namespace

bool MakeTrackOrListItem(CDialog* dialog, const DialogResourceItem& item, const UiRect& r)
{
    switch (item.classCode) {
    case kItemTrackBar: {
        CSlider* slider = nullptr;
        if (!Make(dialog, item, r, slider))
            return false;
        slider->SetRange(0, 100, 0);
        slider->SetPos(0);
        return true;
    }
    case kItemProgress: {
        CProgressBar* bar = nullptr;
        if (!Make(dialog, item, r, bar))
            return false;
        bar->SetRange(0, 100);
        return true;
    }
    case kItemTabControl: {
        CTabCtrl* tabs = nullptr;
        return Make(dialog, item, r, tabs);
    }
    case kItemEdit: {
        CEdit* edit = nullptr;
        return Make(dialog, item, r, edit);
    }
    case kItemListBox: {
        CListBox* list = nullptr;
        return Make(dialog, item, r, list);
    }
    case kItemScrollBar: {
        CScrollBar* bar = nullptr;
        if (!Make(dialog, item, r, bar))
            return false;
        bar->SetRange(0, 100, 0);
        bar->SetPos(0, 0);
        return true;
    }
    case kItemComboBox: {
        CComboBox* combo = nullptr;
        return Make(dialog, item, r, combo);
    }
    default:
        // A foreign class and a failed creation give the same answer, so the caller cannot tell
        // them apart by it.
        return false;
    }
}
