/*
 * Turns a parsed dialog template into controls whose state can change, and gives access to that
 * state by control id. Lookups scan from the front, so the first control wins when an id occurs
 * twice. The controls keep the template's order, which CheckRadio depends on to find where a group
 * begins and ends.
 */
#include "setup/dialog_model.h"

namespace {

constexpr uint32_t kButtonTypeMask = 0xF;

// A class without a branch here, such as an edit field, keeps the default kind Other.
void Classify(const DialogItemTemplate& item, DialogControl& c)
{
    if (item.classAtom == kClassButton) {
        switch (item.style & kButtonTypeMask) {
        case 0x0:
            c.kind = ControlKind::PushButton;
            break;
        case 0x1:
            c.kind = ControlKind::DefaultPushButton;
            break;
        // Plain, automatic and three-state check boxes share one kind, and their checked state is
        // a plain yes or no.
        case 0x2:
        case 0x3:
        case 0x5:
        case 0x6:
            c.kind = ControlKind::CheckBox;
            break;
        case 0x4:
        case 0x9:
            c.kind = ControlKind::RadioButton;
            break;
        case 0x7:
            c.kind = ControlKind::GroupBox;
            break;
        default:
            c.kind = ControlKind::Other;
            break;
        }
    } else if (item.classAtom == kClassStatic) {
        c.kind = ControlKind::Text;
        // The low five bits hold the type of a static control: style 0x50020001 masks to 1 and is
        // centred. Types other than 1 and 2 are left-aligned.
        const uint32_t type = item.style & 0x1F;
        c.align = type == 1 ? TextAlign::Centre : type == 2 ? TextAlign::Right : TextAlign::Left;
    } else if (item.classAtom == kClassListBox) {
        c.kind = ControlKind::ListBox;
    }
}

} // namespace

DialogModel::DialogModel(const DialogTemplate& source)
    : caption(source.caption), width(source.cx), height(source.cy), pointSize(source.pointSize),
      faceName(source.faceName)
{
    for (const DialogItemTemplate& item : source.items) {
        DialogControl c;
        c.id = item.id;
        c.x = item.x;
        c.y = item.y;
        c.cx = item.cx;
        c.cy = item.cy;
        c.style = item.style;
        c.text = item.text;
        c.visible = (item.style & kStyleVisible) != 0;
        c.enabled = (item.style & kStyleDisabled) == 0;
        c.groupStart = (item.style & kStyleGroup) != 0;
        Classify(item, c);
        controls_.push_back(std::move(c));
    }
}

DialogControl* DialogModel::Find(uint16_t id)
{
    for (DialogControl& c : controls_)
        if (c.id == id)
            return &c;
    return nullptr;
}

const DialogControl* DialogModel::Find(uint16_t id) const
{
    // Casting const away is sound because the other Find only reads, and the result becomes const
    // again on return.
    return const_cast<DialogModel*>(this)->Find(id);
}

std::string DialogModel::GetText(uint16_t id) const
{
    const DialogControl* c = Find(id);
    return c ? c->text : std::string();
}

void DialogModel::SetText(uint16_t id, const std::string& text)
{
    if (DialogControl* c = Find(id))
        c->text = text;
}

bool DialogModel::IsChecked(uint16_t id) const
{
    const DialogControl* c = Find(id);
    return c && c->checked;
}

void DialogModel::SetChecked(uint16_t id, bool checked)
{
    if (DialogControl* c = Find(id))
        c->checked = checked;
}

void DialogModel::CheckRadio(uint16_t id)
{
    size_t index = 0;
    while (index < controls_.size() && controls_[index].id != id)
        ++index;
    if (index == controls_.size())
        return;
    // With group starts at indexes 3 and 6, checking index 5 walks back to 3, clears the radio
    // buttons at 3 and 4, sets 5 and stops at 6. If no earlier control starts a group, the group
    // begins at index 0.
    size_t first = index;
    while (first > 0 && !controls_[first].groupStart)
        --first;
    for (size_t i = first; i < controls_.size(); ++i) {
        // The first control carries the group flag itself, so only a later flag ends the group.
        if (i > first && controls_[i].groupStart)
            break;
        if (controls_[i].kind == ControlKind::RadioButton)
            controls_[i].checked = i == index;
    }
}

bool DialogModel::IsVisible(uint16_t id) const
{
    const DialogControl* c = Find(id);
    return c && c->visible;
}

void DialogModel::Hide(uint16_t id)
{
    if (DialogControl* c = Find(id))
        c->visible = false;
}

void DialogModel::ResetList(uint16_t id)
{
    if (DialogControl* c = Find(id)) {
        c->lines.clear();
        // Selection and top line are indexes into the lines, so they cannot outlive them.
        c->selection = -1;
        c->topLine = 0;
    }
}

void DialogModel::AddLine(uint16_t id, const std::string& line)
{
    if (DialogControl* c = Find(id))
        c->lines.push_back(line);
}

int32_t DialogModel::GetSelection(uint16_t id) const
{
    const DialogControl* c = Find(id);
    return c ? c->selection : -1;
}

void DialogModel::SetSelection(uint16_t id, int32_t index)
{
    // An index outside the present lines clears the selection, so lines must be added before one
    // of them is selected.
    if (DialogControl* c = Find(id))
        c->selection = index >= 0 && index < static_cast<int32_t>(c->lines.size()) ? index : -1;
}

void DialogModel::SetTabStops(uint16_t id, std::vector<int32_t> stops)
{
    if (DialogControl* c = Find(id))
        c->tabStops = std::move(stops);
}
