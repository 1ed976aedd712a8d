// The controls of the icon list's items: made for the visible slots, refilled as the list scrolls, changed in
// place, and the page's one item progress bar.
#include "panels/icon_list_panel.h"

#include "panels/interface_settings.h"
#include "panels/wrap_text.h"
#include "scene/mesh.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"

#include <algorithm>

namespace {

// Takes the pointer by reference so that the caller's variable is null afterwards; a null control
// is skipped.
template <typename T> void CloseControl(T*& control)
{
    if (control != nullptr)
        control->OnClose();
    control = nullptr;
}

template <typename T> void CloseAll(std::vector<T*>& controls)
{
    for (T*& control : controls)
        CloseControl(control);
    controls.clear();
}

// Gives null both for a slot outside the vector and for a slot whose control could not be made, so
// callers need a single test.
template <typename T> T* At(std::vector<T*>& controls, int32_t slot)
{
    return slot >= 0 && size_t(slot) < controls.size() ? controls[size_t(slot)] : nullptr;
}

// The reference from new is dropped whether or not Create succeeds. The returned pointer therefore
// carries no reference of its own, and callers close it with CloseControl instead of releasing it.
CStatic* MakeLabel(const char* text, uint32_t style, const UiRect& r, CDialog* parent, int32_t id)
{
    if (parent == nullptr)
        return nullptr;
    auto* label = new CStatic;
    CStatic* made = label->Create(text, style, r, parent, id, GetInterfaceScheme(kLookIconLabel)) ? label : nullptr;
    label->Release();
    return made;
}

CProgressBar* MakeBar(uint32_t style, const UiRect& r, CDialog* parent, int32_t id, CScheme* look)
{
    if (parent == nullptr)
        return nullptr;
    auto* bar = new CProgressBar;
    CProgressBar* made = bar->Create(style, r, parent, id, look) ? bar : nullptr;
    bar->Release();
    return made;
}

// A missing window gives an empty rectangle, so the layout sums still run for a slot without a
// button.
UiRect InnerRect(CWindow* window)
{
    UiRect r{};
    if (window != nullptr)
        window->GetClientRect(r);
    return r;
}

} // namespace

// Measured on a single space in the label look's font; 0 when the look has no font, which flattens
// the labels but does no other harm to the sums.
int32_t CIconListPanel::LineHeight()
{
    const CBitmapFont* font = LookFont(GetInterfaceScheme(kLookIconLabel));
    return font != nullptr ? LayoutText(" ", 0, *font, -1).height : 0;
}

// Works from the tab control's present rectangle plus the offsets LayoutPage stored. Slots follow
// each other along the page's longer side and are centred across it. In a tall page with items 60
// high and a gap of 4, slot 2 starts 128 below the area's top.
UiRect CIconListPanel::SlotRect(int32_t slot)
{
    UiRect p{};
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetParent()))
        p = tabs->GetRect();
    else
        GetClientRect(p);
    const int32_t m = ScaledGap(4.0f);
    const int32_t areaLeft = p.left + itemAreaOffset[0], areaTop = p.top + itemAreaOffset[1];
    const int32_t AW = itemArea.Width(), AH = itemArea.Height();
    UiRect r{};
    if (wide) {
        r.left = areaLeft + slot * (itemWidth + m);
        r.top = areaTop + (AH - itemHeight) / 2;
    } else {
        r.left = areaLeft + (AW - itemWidth) / 2;
        r.top = areaTop + slot * (itemHeight + m);
    }
    r.right = r.left + itemWidth;
    r.bottom = r.top + itemHeight;
    return r;
}

// Models are fetched when an item first comes into view, not when it is added. The flag keeps
// later scrolling from asking the page again, until ReleaseItemModels clears it.
void CIconListPanel::LoadItemModels(int32_t item)
{
    if (modelsLoaded[size_t(item)])
        return;
    // Item i owns the kModelSlots entries from i * kModelSlots on. The reference points into the
    // vector's storage, so it must not be kept past a later AddItem, which may move that storage.
    auto& slots = *reinterpret_cast<ModelSlots*>(&meshes[size_t(item) * kModelSlots]);
    viewRecord[size_t(item)] = GetItemModel(item, slots);
    modelsLoaded[size_t(item)] = 1;
}

// Reads viewRecord and the item's meshes, so LoadItemModels has to run first for the same item.
void CIconListPanel::ApplyItemImages(CAnimButton* button, int32_t item)
{
    if (button == nullptr)
        return;
    ViewRecordValues v = ReadViewRecord(viewRecord[size_t(item)]);
    // The console values replace the whole view record, for all items alike.
    if (AnimButton.useConsole)
        v = ViewRecordValues{AnimButton.x, AnimButton.y, AnimButton.z, AnimButton.alpha, AnimButton.beta};
    CMesh* models[kAnimModelCount];
    std::copy_n(ItemMeshes(item), kAnimModelCount, models);
    button->SetImages(models, ModelViewValues{GetItemColour(item), v.z, v.x, v.y, v.alpha, v.beta});
}

// Joins up to three lines in a fixed order: name, value A, value B. A value that is empty or
// missing adds no line, and the line break goes in front of a line only when text precedes it, so
// the tip never starts with an empty line.
CString CIconListPanel::ItemTipText(int32_t item)
{
    CString text;
    auto addLine = [&text](const CString& line) {
        if (!text.IsEmpty())
            text += "\n";
        text += line;
    };
    if (NameInToolTip()) {
        CString name = names[size_t(item)];
        WrapText(name, 2 * labelWidth, GetInterfaceScheme(kLookIconTip), -1, 0);
        addLine(name);
    }
    CString line;
    if (HasValueA() && ValueAInToolTip() && size_t(item) < valueA.size() && !valueA[size_t(item)].IsEmpty()) {
        FormatValueATip(valueA[size_t(item)], line);
        addLine(line);
    }
    if (HasValueB() && ValueBInToolTip() && size_t(item) < valueB.size() && !valueB[size_t(item)].IsEmpty()) {
        FormatValueBTip(valueB[size_t(item)], line);
        addLine(line);
    }
    return text;
}

// The tip returned still holds the reference from new. The caller must put it into toolTips, whose
// cleanup closes and releases it. A tip that cannot be attached is released here and gives null.
CToolTip* CIconListPanel::MakeItemTip(int32_t item, int32_t slot, bool shown)
{
    CAnimButton* button = At(itemButtons, slot);
    if (button == nullptr)
        return nullptr;
    auto* tip = new CToolTip;
    if (!CToolTip::Attach(tip, ItemTipText(item).c_str(), button, 0, -1, nullptr)) {
        tip->Release();
        return nullptr;
    }
    // A tip made while the page is hidden starts disabled; OnPageSwitch enables it when the page
    // comes to the front.
    if (!shown)
        tip->Enable(0);
    return tip;
}

// Chooses the label's text in order: the item's text C if it has one, otherwise nothing when the
// name already stands in the tool tip, otherwise the name. emptyCase reports the middle case,
// where the result is false.
bool CIconListPanel::NameLabelText(int32_t item, CString& text, bool& emptyCase)
{
    emptyCase = false;
    if (HasLabelText() && size_t(item) < textC.size() && !textC[size_t(item)].IsEmpty()) {
        text = textC[size_t(item)];
        WrapText(text, labelWidth, GetInterfaceScheme(kLookIconLabel), -1, 1);
        return true;
    }
    if (DescriptionAsToolTip() && NameInToolTip()) {
        emptyCase = true;
        text = "";
        return false;
    }
    text = names[size_t(item)];
    WrapText(text, labelWidth, GetInterfaceScheme(kLookIconLabel), -1, 0);
    // The label holds four lines; a name word wider than the icon ("Headquarters") would be cut at its edge.
    BreakWideWords(text, labelWidth, GetInterfaceScheme(kLookIconLabel));
    return true;
}

// Value A takes the left three fifths of the bottom line and value B the rest: with an inner width
// of 100 and a gap of 2, A spans 2 to 60 and B 60 to 98. A value shown in the tool tip gets no
// label. The lift raises both labels to make room for the progress bar.
void CIconListPanel::MakeValueLabels(int32_t item, int32_t slot, int32_t lift)
{
    CAnimButton* button = At(itemButtons, slot);
    CDialog* overlay = button != nullptr ? button->Container() : nullptr;
    const UiRect I = InnerRect(button);
    const int32_t e = ScaledGap(2.0f), lh = LineHeight(), IW = I.Width();
    const int32_t bottom = I.bottom - lift;
    const bool tipMode = DescriptionAsToolTip() != 0;
    if (HasValueA() && !(tipMode && ValueAInToolTip())) {
        const CString& text = size_t(item) < valueA.size() ? valueA[size_t(item)] : CString();
        CStatic* label =
            MakeLabel(text.c_str(), 0x90000000, UiRect{I.left + e, bottom - e - lh, I.left + 3 * IW / 5, bottom},
                      overlay, kIdIconValueA + slot);
        // While the slots are first filled the vector has no entry for this slot and grows. When
        // the progress bar comes or goes the entry exists and is overwritten, which keeps the
        // index equal to the slot.
        if (size_t(slot) < valueALabels.size())
            valueALabels[size_t(slot)] = label;
        else
            valueALabels.push_back(label);
    }
    if (HasValueB() && !(tipMode && ValueBInToolTip())) {
        const CString& text = size_t(item) < valueB.size() ? valueB[size_t(item)] : CString();
        CStatic* label =
            MakeLabel(text.c_str(), 0x90000002, UiRect{I.left + 3 * IW / 5, bottom - e - lh, I.right - e, bottom},
                      overlay, kIdIconValueB + slot);
        if (size_t(slot) < valueBLabels.size())
            valueBLabels[size_t(slot)] = label;
        else
            valueBLabels.push_back(label);
    }
}

// Builds everything for one slot and appends it to the control vectors. It must therefore be
// called for slots 0, 1, 2 and so on without gaps, on vectors that were empty at slot 0, or a
// vector's index would no longer be the slot.
void CIconListPanel::MakeItemControls(int32_t item, int32_t slot, bool shown)
{
    LoadItemModels(item);
    auto* created = new CAnimButton;
    CAnimButton* button =
        created->Create(HasCheckState() ? 0x90001003 : 0x90000000, SlotRect(slot), this, kIdIconButton + slot, nullptr)
            ? created
            : nullptr;
    created->Release();
    ApplyItemImages(button, item);
    if (button != nullptr) {
        if (AnimButton.useConsole)
            button->SetRotation(AnimButton.speedAlpha, AnimButton.speedBeta, AnimButton.speedPhi);
        else
            button->SetRotation(GetIconTurnSpeed(), 0.0f, 0.0f);
    }
    // Stored even when null, so that later buttons keep their slot numbers. It has to happen
    // before the tip and the value labels are made, because both find the button through this
    // vector.
    itemButtons.push_back(button);
    const UiRect I = InnerRect(button);
    const int32_t IW = I.Width();
    const bool tipMode = DescriptionAsToolTip() != 0;
    if (tipMode)
        if (CToolTip* tip = MakeItemTip(item, slot, shown))
            toolTips.push_back(tip);

    CDialog* overlay = button != nullptr ? button->Container() : nullptr;
    const int32_t lh = LineHeight(), e = ScaledGap(2.0f);
    // The button's inner width replaces the estimate from LayoutPage before the name is wrapped to
    // it.
    if (button != nullptr)
        labelWidth = IW;
    CString text;
    bool emptyCase = false;
    NameLabelText(item, text, emptyCase);
    // A page with text C gets its label even when there is nothing to show yet, because
    // SetItemTextC or scrolling may fill it later.
    if (!emptyCase || HasLabelText())
        nameLabels.push_back(MakeLabel(text.c_str(), LabelHasTags() ? 0x9080000C : 0x9000000C,
                                       UiRect{I.left, I.top, I.right, I.top + 4 * lh}, overlay, kIdIconName + slot));
    MakeValueLabels(item, slot, 0);

    // With the name in the tool tip the top of the icon is free and the bars go there; otherwise
    // they stand at the bottom.
    const bool topBars = tipMode && NameInToolTip();
    CScheme* lookA = GetBarAImage();
    const int32_t hA = lookA != nullptr ? lookA->height : 0;
    if (HasBarA() && lookA != nullptr && size_t(item) < barAValue.size()) {
        // A negative value means no bar to show. The control is made all the same, under a
        // different style and without a position, so SetBar can show it once a value arrives.
        const int32_t value = barAValue[size_t(item)];
        const int32_t left = I.left + e, top = topBars ? I.top + e : I.bottom - e - hA;
        CProgressBar* bar = MakeBar(value >= 0 ? 0x90800000 : 0x80800000,
                                    UiRect{left, top, left + 2 * IW / 3, top + hA}, overlay, kIdIconBarA + slot, lookA);
        if (bar != nullptr) {
            bar->SetRange(0, 100);
            if (value >= 0)
                bar->SetPos(value);
        }
        barAs.push_back(bar);
    }
    CScheme* lookB = GetBarBImage();
    // Bar B is stacked on bar A, so it is left out when the page has a bar A whose look is
    // missing. With bar A 6 high and a gap of 2, B is shifted by 8.
    if (HasBarB() && lookB != nullptr && (lookA != nullptr || !HasBarA()) && size_t(item) < barBValue.size()) {
        const int32_t value = barBValue[size_t(item)];
        const int32_t hB = lookB->height;
        const int32_t d = HasBarA() ? hA + e : 0;
        const int32_t left = I.left + e, top = topBars ? I.top + e + d : I.bottom - e - hB - d;
        CProgressBar* bar = MakeBar(value >= 0 ? 0x90800000 : 0x80800000,
                                    UiRect{left, top, left + 2 * IW / 3, top + hB}, overlay, kIdIconBarB + slot, lookB);
        if (bar != nullptr) {
            bar->SetRange(0, 100);
            if (value >= 0)
                bar->SetPos(value);
        }
        barBs.push_back(bar);
    }
}

// Gives a slot's existing controls the content of another item without making new ones, except for
// the tool tip, which is made anew. In tip mode the caller must have destroyed the old tips first,
// or toolTips would keep them beside the new ones.
void CIconListPanel::RefillSlot(int32_t item, int32_t slot, bool shown)
{
    CAnimButton* button = At(itemButtons, slot);
    if (HasCheckState() && button != nullptr && size_t(item) < checkState.size())
        button->SetCheck(checkState[size_t(item)]);
    LoadItemModels(item);
    ApplyItemImages(button, item);
    if (DescriptionAsToolTip())
        if (CToolTip* tip = MakeItemTip(item, slot, shown))
            toolTips.push_back(tip);
    UpdateNameLabel(item, slot);
    const bool tipMode = DescriptionAsToolTip() != 0;
    if (HasValueA() && !(tipMode && ValueAInToolTip()))
        if (CStatic* label = At(valueALabels, slot); label != nullptr && size_t(item) < valueA.size())
            label->SetText(valueA[size_t(item)].c_str());
    if (HasValueB() && !(tipMode && ValueBInToolTip()))
        if (CStatic* label = At(valueBLabels, slot); label != nullptr && size_t(item) < valueB.size())
            label->SetText(valueB[size_t(item)].c_str());
    if (HasBarA() && size_t(item) < barAValue.size())
        SetBar(barAs, slot, barAValue[size_t(item)]);
    if (HasBarB() && size_t(item) < barBValue.size())
        SetBar(barBs, slot, barBValue[size_t(item)]);
}

// Expects a percentage; a negative value hides the bar and keeps the control for later.
void CIconListPanel::SetBar(std::vector<CProgressBar*>& bars, int32_t slot, int32_t value)
{
    CProgressBar* bar = At(bars, slot);
    if (bar == nullptr)
        return;
    if (value >= 0) {
        bar->ShowItem(5);
        bar->SetPos(value);
    } else {
        bar->ShowItem(0);
    }
}

void CIconListPanel::UpdateNameLabel(int32_t item, int32_t slot)
{
    CStatic* label = At(nameLabels, slot);
    if (label == nullptr)
        return;
    CString text;
    bool emptyCase = false;
    if (NameLabelText(item, text, emptyCase))
        label->SetText(text.c_str());
    else if (HasLabelText() && *label->GetText() != '\0')
        label->SetText("");
}

// The controls that lie on the buttons are closed before the buttons themselves. The tips also go
// first, because DestroyToolTips walks itemButtons to unlink them. progressItem stays set, so
// RebuildForTipMode can bring the progress bar back.
void CIconListPanel::CloseAllItemControls()
{
    CloseAll(nameLabels);
    CloseAll(valueALabels);
    CloseAll(valueBLabels);
    CloseAll(barAs);
    CloseAll(barBs);
    DestroyToolTips();
    CloseControl(progressBar);
    progressSlot = -1;
    CloseAll(itemButtons);
}

// The tip mode decides which labels exist and where the bars stand, so refilling the slots is not
// enough and all controls are made again. The item data and the scroll position are kept.
void CIconListPanel::RebuildForTipMode()
{
    const bool shown = TipsShown();
    CloseAllItemControls();
    const int32_t last = std::min(first + pageSize, itemCount);
    for (int32_t j = first; j < last; ++j) {
        MakeItemControls(j, j - first, shown);
        // New buttons start unchecked, so the stored states are applied again.
        if (HasCheckState())
            if (CAnimButton* button = At(itemButtons, j - first))
                button->SetCheck(checkState[size_t(j)]);
    }
    // The members are passed by value; ShowItemProgress resets progressItem before it stores its
    // arguments, and the copies survive that.
    if (KeepItemProgress() && progressItem != -1)
        ShowItemProgress(progressItem, progressRange, progressValue);
}

// Stores the item and returns its index. Columns the page does not use stay empty, which is why
// other methods test an index against the column's own size. The scroll arrows are not updated
// here; that is left to Layout or a scroll.
int32_t CIconListPanel::AddItem(const CString& name, const CString& a, const CString& b, const CString& c, int32_t barA,
                                int32_t barB)
{
    names.push_back(name);
    if (HasLabelText())
        textC.push_back(c);
    if (HasValueA())
        valueA.push_back(a);
    if (HasValueB())
        valueB.push_back(b);
    if (HasBarA())
        barAValue.push_back(barA);
    if (HasBarB())
        barBValue.push_back(barB);
    checkState.push_back(0);
    meshes.insert(meshes.end(), kModelSlots, nullptr);
    viewRecord.push_back(nullptr);
    modelsLoaded.push_back(0);
    itemCount = int32_t(names.size());
    const int32_t index = itemCount - 1;
    // Controls are made just while the list fits the page, when index and slot are the same. With
    // a page size of 5, the fifth item gets slot 4 and the sixth is stored as data until it is
    // scrolled into view.
    if (itemCount <= pageSize)
        MakeItemControls(index, index, TipsShown());
    return index;
}

// The state is kept for items out of view as well; RefillSlot applies it when they scroll in.
void CIconListPanel::SetItemCheck(int32_t index, int32_t state)
{
    if (index < 0 || size_t(index) >= checkState.size())
        return;
    checkState[size_t(index)] = state;
    if (index >= first && index < first + pageSize)
        if (CAnimButton* button = At(itemButtons, index - first))
            button->SetCheck(state);
}

// Rounds towards zero for positive values, so 37 of 50 gives 74 and 2 of 3 gives 66. A maximum of
// zero or less gives -1, which the bars take as hidden.
int32_t BarPercent(int32_t value, int32_t maximum)
{
    return maximum > 0 ? value * 100 / maximum : -1;
}

// Removes items and controls but leaves savedFirst alone, so that Layout can return to that
// position once the list has been filled again.
void CIconListPanel::ClearItems()
{
    checkState.clear();
    names.clear();
    textC.clear();
    valueA.clear();
    valueB.clear();
    barAValue.clear();
    barBValue.clear();
    ReleaseItemMeshes();
    viewRecord.clear();
    modelsLoaded.clear();
    CloseAllItemControls();
    itemCount = first = 0;
}

void CIconListPanel::RemakeSlotTip(int32_t slot, bool shown)
{
    if (CAnimButton* button = At(itemButtons, slot)) {
        // toolTips is not ordered by slot, so the old tip is found by comparing it with the one
        // the button holds. The pointer is copied before the erase, and the loop must stop there
        // because the erase invalidates the iterator.
        for (auto it = toolTips.begin(); it != toolTips.end(); ++it)
            if (button->GetToolTip() == *it) {
                CToolTip* tip = *it;
                toolTips.erase(it);
                tip->Close();
                button->SetToolTip(nullptr);
                tip->Release();
                break;
            }
    }
    if (CToolTip* tip = MakeItemTip(first + slot, slot, shown))
        toolTips.push_back(tip);
}

void CIconListPanel::SetItemName(int32_t index, const CString& name)
{
    if (index < 0 || size_t(index) >= names.size())
        return;
    // The stored name changes even when the item is out of view; the controls are touched just for
    // a visible slot.
    names[size_t(index)] = name;
    const int32_t k = index - first;
    const bool visible = index >= first && k < pageSize && size_t(k) < itemButtons.size();
    if (!visible || (HasValueA() && size_t(index) >= valueA.size()) || (HasValueB() && size_t(index) >= valueB.size()))
        return;
    if (DescriptionAsToolTip())
        RemakeSlotTip(k, TipsShown());
    UpdateNameLabel(index, k);
}

void CIconListPanel::SetItemTextC(int32_t index, const CString& text)
{
    // On a page without text C the vector is empty, so this test turns the call into nothing.
    if (index < 0 || size_t(index) >= textC.size() || size_t(index) >= names.size())
        return;
    textC[size_t(index)] = text;
    const int32_t k = index - first;
    const bool visible = index >= first && k < pageSize && size_t(k) < itemButtons.size();
    if (!visible || (HasValueA() && size_t(index) >= valueA.size()) || (HasValueB() && size_t(index) >= valueB.size()))
        return;
    // Text C does not appear in the tool tip, so unlike a new name it needs no new tip.
    UpdateNameLabel(index, k);
}

void CIconListPanel::SetItemValueB(int32_t index, const CString& text)
{
    // Checked like the other setters: an index past the list would write outside it.
    if (index < 0 || size_t(index) >= valueB.size())
        return;
    valueB[size_t(index)] = text;
    const int32_t k = index - first;
    if (index < first || k >= pageSize)
        return;
    // The value stands either in its label or in the tool tip, and a tip's text is changed by
    // making the tip again.
    if (!DescriptionAsToolTip() || !ValueBInToolTip()) {
        if (CStatic* label = At(valueBLabels, k))
            label->SetText(text.c_str());
    } else {
        RemakeSlotTip(k, TipsShown());
    }
}

void CIconListPanel::SetItemBarA(int32_t index, int32_t value)
{
    if (index < 0 || size_t(index) >= barAValue.size())
        return;
    // Stored for items out of view too; RefillSlot passes it to the bar when the item scrolls in.
    barAValue[size_t(index)] = value;
    const int32_t k = index - first;
    if (index >= first && k < pageSize)
        SetBar(barAs, k, value);
}

void CIconListPanel::SetItemBarB(int32_t index, int32_t value)
{
    if (index < 0 || size_t(index) >= barBValue.size())
        return;
    barBValue[size_t(index)] = value;
    const int32_t k = index - first;
    if (index >= first && k < pageSize)
        SetBar(barBs, k, value);
}

// At most one item shows progress. Its numbers are remembered even when it is out of view, so that
// a scroll can call this again and make the bar appear in the slot the item then has.
void CIconListPanel::ShowItemProgress(int32_t index, int32_t rangeMaximum, int32_t position)
{
    // Must come before the assignments, because it sets progressItem back to -1.
    HideItemProgress();
    progressItem = index;
    progressRange = rangeMaximum;
    progressValue = position;
    const int32_t k = index - first;
    if (index < first || k >= pageSize || index >= itemCount)
        return;
    CAnimButton* button = At(itemButtons, k);
    if (button == nullptr)
        return;
    progressSlot = k;
    const UiRect I = InnerRect(button);
    const int32_t e = ScaledGap(2.0f);
    CScheme* look = GetInterfaceScheme(kLookIconProgress);
    const int32_t hb = look != nullptr ? look->height : 0;
    progressBar = MakeBar(0x90800000, UiRect{I.left + e, I.bottom - e - hb, I.right - e, I.bottom - e},
                          button->Container(), kIdIconProgress, nullptr);
    if (progressBar != nullptr) {
        progressBar->SetRange(0, rangeMaximum);
        progressBar->SetPos(position);
    }
    // These are copies of the pointers, so the vectors still hold the closed labels until
    // MakeValueLabels overwrites the entries, now raised by the bar's height and a gap.
    CStatic* a = At(valueALabels, k);
    CStatic* b = At(valueBLabels, k);
    CloseControl(a);
    CloseControl(b);
    MakeValueLabels(index, k, e + hb);
}

// Removes the bar and moves the slot's value labels back to the bottom. Their text is taken from
// first + progressSlot, so after a scroll they show the item that has moved into the slot.
void CIconListPanel::HideItemProgress()
{
    if (progressBar != nullptr) {
        CloseControl(progressBar);
        if (progressSlot >= 0 && progressSlot < int32_t(itemButtons.size())) {
            CStatic* a = At(valueALabels, progressSlot);
            CStatic* b = At(valueBLabels, progressSlot);
            CloseControl(a);
            CloseControl(b);
            MakeValueLabels(first + progressSlot, progressSlot, 0);
        }
    }
    // Reset even without a bar, because an item out of view can be remembered with no control.
    progressSlot = -1;
    progressItem = -1;
}
