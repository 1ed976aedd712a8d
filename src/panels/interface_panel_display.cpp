// The units page's display: the mode chosen from the selection, which controls each mode shows, the model and
// its texts, the paged grid of command buttons with their tips, the order list and the tick that rewrites only
// what changed.
#include "panels/interface_panel.h"

#include "panels/building_status_text.h"

#include "buildings/building.h"
#include "dialogs/shortcut_table.h"
#include "foundation/translation.h"
#include "objectclasses/transporter.h"
#include "objects/active.h"
#include "objects/command_list.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "panels/interface_settings.h"
#include "panels/model_meshes.h"
#include "panels/panel_view.h"
#include "panels/wrap_text.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kSiteBuildingType = 26;
// These constants, like the three below, are indexes handed to GetInterfaceScheme. Text must be
// measured with the same look it is drawn in, so the wrapping calls use the tip or label look to
// match where the text ends up.
constexpr int32_t kLookCommandButton = 3;
constexpr int32_t kLookTip = 19;
constexpr int32_t kLookLabel = 52;
constexpr int32_t kLookText = 2;

CGameObject* AsObject(CRefPersistentObject* entry)
{
    // A null entry and an entry of another class both give null, so callers test the result once.
    return dynamic_cast<CGameObject*>(entry);
}

CWorldPlayer* LocalPlayer()
{
    // The view's callback may be unset, and then there is no local player. That is why ownership
    // tests also check that the object's own player is not null: otherwise null would equal null
    // and an object without a player would count as own.
    return PanelView.currentPlayer != nullptr ? PanelView.currentPlayer() : nullptr;
}

CCommandList* InterfacePanelDisplayCommands()
{
    return PanelView.commandList != nullptr ? PanelView.commandList() : nullptr;
}

bool GetsButton(const CCommandEntry& entry)
{
    // Only the low 16 bits of the code are compared. Codes 29 to 36 and entries with allFlag set
    // stay in the command list without a button, so a button's position and its list index can
    // differ; entryOfButton keeps the link.
    const int32_t code = entry.code & 0xFFFF;
    return (code < 29 || code > 36) && !entry.allFlag;
}

int32_t InterfacePanelDisplayLow16(int32_t value)
{
    // Keeps the low 16 bits as a value from 0 to 65535: 70000 becomes 4464 and -1 becomes 65535.
    // The tick applies the same cut before it compares with shownBars, so both sides are in the
    // same form.
    return int32_t(uint16_t(value));
}

void InterfacePanelDisplayDestroyTip(CToolTip*& tip)
{
    if (tip == nullptr)
        return;
    // Close comes first, while the panel's counted reference still keeps the tip alive. The slot
    // is passed by reference and set to null, so a second call does nothing.
    tip->Close();
    tip->Release();
    tip = nullptr;
}

// The square a mixed selection's list stands in is narrow for long names; when a row is cut, the list's tip gives
// every name whole, one a line. Otherwise the list has no tip.
void InterfacePanelDisplaySelectionTip(CListBox* list, const std::vector<CString>& names)
{
    UiRect client;
    list->GetClientRect(client);
    // A widest row exactly as wide as the client area still fits and needs no tip. Attaching null
    // takes away a tip left from an earlier selection.
    if (!InterfaceSettings.showOtherToolTips || names.empty() || list->WidestText() <= client.Width()) {
        CToolTip::Attach(nullptr, nullptr, list, 0, -1, nullptr);
        return;
    }
    CString text;
    for (const CString& name : names) {
        if (!text.IsEmpty())
            text += "\n";
        text += name;
    }
    // The selection is shown again whenever it is told of a change; a tip made anew would restart its wait.
    if (const CToolTip* old = list->GetToolTip(); old != nullptr && old->Text() == text)
        return;
    auto* tip = new CToolTip;
    CToolTip::Attach(tip, text.c_str(), list, 0, -1, nullptr);
    tip->Release(); // the list holds it, and closes it with itself
}

// The key text of a command's shortcut row, empty when the row is unbound.
CString ShortcutText(int32_t code)
{
    CString text;
    const int32_t row = ShortcutRowOf(code);
    // The range test must stand before the table is read, because a code without a shortcut row
    // would otherwise index outside ShortcutBindings. A key of 0 marks an unbound row.
    if (row < 0 || row >= kShortcutRowCount || ShortcutBindings[row].key == 0)
        return text;
    FormatShortcut(row, ShortcutBindings[row].key, ShortcutBindings[row].modifier, text, false);
    return text;
}

// The transporter's state as its text shows it: 1 waiting, 2 unloading, 0 neither.
int32_t TransporterStateKind(int32_t state)
{
    // States 3 and 5 fold into one kind, so a change between them alone does not make
    // ShowTransporterText rebuild the text item.
    return state == 3 || state == 5 ? 1 : state == 4 ? 2 : 0;
}

} // namespace

void CInterfacePanel::ShowControl(CWindow* control, bool shown)
{
    // The cast of a null pointer is null, so callers may pass controls that the layout did not
    // make. 5 shows the item and 0 hides it.
    if (auto* item = dynamic_cast<CControl*>(control))
        item->ShowItem(shown ? 5 : 0);
}

void CInterfacePanel::Refresh(int32_t force)
{
    CObjectArray* selection = PanelView.selection != nullptr ? PanelView.selection() : nullptr;
    // Dead objects go first, so the size and the first entry read below describe what is left. A
    // selection that empties here ends in ShowNothing.
    if (selection != nullptr)
        DropDeadObjects(*selection);
    CGameObject* first = selection != nullptr && selection->GetSize() > 0 ? AsObject((*selection)[0]) : nullptr;
    if (first == nullptr) {
        ReleaseDisplayedObject();
        ShowNothing();
        return;
    }
    CWorldPlayer* local = LocalPlayer();
    // With two or more objects there is no test for an unchanged selection: the list and the
    // command buttons are rebuilt on each call. The mode and owner are set before ShowSeveral,
    // which reads them to choose the controls.
    if (selection->GetSize() >= 2) {
        mode = kPanelSeveral;
        own = first->GetPlayer() != nullptr && first->GetPlayer() == local ? 1 : 0;
        isPlatoon = 0;
        ShowSeveral();
        FillSeveral(*selection);
        return;
    }
    // The mode test matters when a selection shrinks to one object. FillSeveral may already hold
    // that object as the shown one, and without the test the panel would keep the list layout.
    if (first == DisplayedObject() && mode != kPanelSeveral && !force)
        return;
    own = first->GetPlayer() != nullptr && first->GetPlayer() == local ? 1 : 0;
    if (dynamic_cast<CBuilding*>(first) != nullptr) {
        mode = kPanelBuilding;
        isPlatoon = 0;
        ShowBuildingOrTransporter();
    } else if (dynamic_cast<CTransporter*>(first) != nullptr) {
        mode = kPanelTransporter;
        isPlatoon = 0;
        ShowBuildingOrTransporter();
    } else {
        mode = kPanelUnit;
        isPlatoon = dynamic_cast<CPlatoon*>(first) != nullptr ? 1 : 0;
        ShowUnit();
    }
    // Filling comes after the Show step, which takes down the old name tip, text item and, for
    // foreign objects, the command buttons. In the other order it would remove what was just made.
    FillOne(first, mode);
}

void CInterfacePanel::Reset()
{
    // With the shown object released, the next Refresh cannot take its early return and builds the
    // panel even for the same object.
    mode = kPanelNothing;
    ReleaseDisplayedObject();
}

void CInterfacePanel::ShowBars(bool shown)
{
    // Showing turns on the hit point bar alone, since SetBars decides on the shield bar from the
    // maximum shield. Hiding takes both away.
    ShowControl(hpBar, shown);
    if (!shown)
        ShowControl(shieldBar, false);
}

void CInterfacePanel::DestroyNameTip()
{
    InterfacePanelDisplayDestroyTip(nameTip);
    if (model != nullptr && model->GetToolTip() != nullptr)
        model->SetToolTip(nullptr);
    // Clearing the text also stops RecreateToolTips from making the tip again. Code that wants the
    // tip back must destroy just the tip and keep nameText, as RecreateToolTips does.
    nameText = "";
}

void CInterfacePanel::DestroyRecordTips()
{
    for (int32_t i = 0; i < 4; ++i) {
        // This leaves each slot null, which CreateRecordTips reads as a tip still to be made. The
        // button's own pointer is cleared as well, so it does not keep a closed tip.
        InterfacePanelDisplayDestroyTip(recordTips[i]);
        if (recordButtons[i] != nullptr && recordButtons[i]->GetToolTip() != nullptr)
            recordButtons[i]->SetToolTip(nullptr);
    }
}

void CInterfacePanel::DestroyCommandButtons()
{
    // Tips are closed before the buttons they are attached to. The five vectors run in parallel,
    // one element for each button, so they are cleared together; clearing one alone would shift
    // the lookups by index.
    for (CToolTip*& tip : commandTips)
        InterfacePanelDisplayDestroyTip(tip);
    commandTips.clear();
    for (CButton* button : commandButtons)
        if (button != nullptr)
            button->OnClose();
    commandButtons.clear();
    entryOfButton.clear();
    hasTip.clear();
    tipTexts.clear();
}

void CInterfacePanel::DestroyTextItem()
{
    // The text item has no member pointer and is found by its id, so calling this when there is
    // none does nothing.
    if (CControl* text = GetItem(kIdPanelText))
        text->OnClose();
}

void CInterfacePanel::MoveScrollButtons(int32_t sign)
{
    for (CButton* button : {prevButton, nextButton})
        if (button != nullptr)
            button->MoveBy(sign * frameShift[0], sign * frameShift[1]);
}

void CInterfacePanel::ShowNothing()
{
    ReleaseDisplayedObject();
    mode = kPanelNothing;
    ShowControl(model, false);
    ShowControl(nameLabel, false);
    ShowBars(false);
    DestroyNameTip();
    ShowControl(numberLabel, false);
    for (CStatic* line : lines)
        ShowControl(line, false);
    ShowControl(selectionList, false);
    // The order list and the recording buttons belong to the command list option taken at layout
    // time; when it is off they are left alone.
    if (commandListOption) {
        ShowControl(orderList, false);
        for (CButton* button : recordButtons)
            ShowControl(button, false);
        DestroyRecordTips();
    }
    for (CButton* button : {prevButton, nextButton, frameX, frameY})
        ShowControl(button, false);
    DestroyCommandButtons();
    DestroyTextItem();
}

void CInterfacePanel::ShowModelSide()
{
    ShowControl(model, true);
    const bool modelView = ModelViewSwitch() == 1;
    ShowControl(nameLabel, modelView);
    // A platoon has no bars. Both isPlatoon and mode must be set before this runs, as Refresh
    // does, or the bars of the previous kind of object would decide.
    if (!modelView || (isPlatoon && mode == kPanelUnit))
        ShowBars(false);
    else
        ShowControl(hpBar, true); // the shield bar follows the bars' values
    DestroyNameTip();
    ShowControl(numberLabel, modelView);
    for (CStatic* line : lines)
        ShowControl(line, !modelView);
    ShowControl(selectionList, false);
}

void CInterfacePanel::ShowOwnCommands(bool atFrameY)
{
    // MoveBy is relative, so scrollMoved makes sure the shift is applied once. Going from a unit
    // to a building moves the buttons by +frameShift, going on to another building moves nothing,
    // and returning to a unit moves them by -frameShift.
    if (atFrameY) {
        if (!scrollMoved)
            MoveScrollButtons(1);
        scrollMoved = 1;
    } else if (scrollMoved) {
        MoveScrollButtons(-1);
        scrollMoved = 0;
    }
    // Both page buttons are shown here without regard to the page. UpdateScrollButtons, reached
    // through ShowCommands, then hides or disables the one that leads nowhere.
    ShowControl(prevButton, true);
    ShowControl(nextButton, true);
    ShowControl(frameX, !atFrameY);
    ShowControl(frameY, atFrameY);
    DestroyTextItem();
}

void CInterfacePanel::ShowForeign()
{
    for (CButton* button : {prevButton, nextButton, frameX, frameY})
        ShowControl(button, false);
    // Commands are offered for own objects only, so buttons left from an own object must go;
    // FillOne returns early for a foreign object and would not replace them.
    DestroyCommandButtons();
    DestroyTextItem();
}

void CInterfacePanel::ShowUnit()
{
    ShowModelSide();
    if (commandListOption) {
        ShowControl(orderList, own != 0);
        for (CButton* button : recordButtons)
            ShowControl(button, own != 0);
        // CreateRecordTips checks the mode, so the mode must already be set. Tips that exist are
        // kept, which makes going from one own unit to another cheap.
        if (own)
            CreateRecordTips();
        else
            DestroyRecordTips();
    }
    if (own)
        ShowOwnCommands(false);
    else
        ShowForeign();
}

void CInterfacePanel::ShowSeveral()
{
    ShowControl(selectionList, true);
    ShowControl(model, false);
    ShowControl(nameLabel, false);
    ShowBars(false);
    DestroyNameTip();
    ShowControl(numberLabel, false);
    for (CStatic* line : lines)
        ShowControl(line, false);
    if (commandListOption) {
        ShowControl(orderList, own != 0);
        for (CButton* button : recordButtons)
            ShowControl(button, own != 0);
        if (own)
            CreateRecordTips();
        else
            DestroyRecordTips();
    }
    if (own)
        ShowOwnCommands(false);
    else
        ShowForeign();
}

void CInterfacePanel::ShowBuildingOrTransporter()
{
    ShowModelSide();
    if (commandListOption) {
        ShowControl(orderList, false);
        for (CButton* button : recordButtons)
            ShowControl(button, false);
        DestroyRecordTips();
    }
    // Own buildings and transporters use frame Y with its moved page buttons, which leaves area C
    // for the status or transporter text.
    if (own)
        ShowOwnCommands(true);
    else
        ShowForeign();
}

void CInterfacePanel::FillOne(CGameObject* object, uint8_t newMode)
{
    // This must come first: FillOrderList and ShowTransporterText read DisplayedObject rather than
    // the parameter, and would otherwise work on the object shown before.
    SetDisplayedObject(object);
    own = object->GetPlayer() != nullptr && object->GetPlayer() == LocalPlayer() ? 1 : 0;
    isPlatoon = newMode == kPanelUnit && dynamic_cast<CPlatoon*>(object) != nullptr ? 1 : 0;
    UpdateModel(object);
    UpdateTexts(object);
    if (!own)
        return;
    if (newMode == kPanelUnit) {
        if (commandListOption)
            FillOrderList();
        ShowCommands();
        return;
    }
    ShowCommands();
    // These values are meant to match no real state, so the first comparison after a change of
    // object finds a difference. Without them a new object with the same values as the last one
    // would be left without text, as the old item is destroyed below.
    std::fill(std::begin(shownTransporter), std::end(shownTransporter), INT_MIN);
    std::fill(std::begin(shownStatus), std::end(shownStatus), kStatusUnset);
    DestroyTextItem();
    if (newMode == kPanelTransporter)
        ShowTransporterText(true);
    else
        UpdateBuildingText();
}

void CInterfacePanel::FillSeveral(CObjectArray& selection)
{
    if (selectionList != nullptr) {
        selectionList->ResetContent();
        std::vector<CString> names;
        for (int32_t i = 0; i < selection.GetSize(); ++i)
            if (CGameObject* object = AsObject(selection[i]))
                names.push_back(GetObjectName(object));
        // The names are gathered first, because the same vector also supplies the tip that shows
        // them whole when the list is too narrow.
        selectionList->AddStrings(names);
        InterfacePanelDisplaySelectionTip(selectionList, names);
    }
    if (DisplayedObject() == nullptr)
        SetDisplayedObject(AsObject(selection[0]));
    if (commandListOption)
        FillOrderList();
    ShowCommands();
}

void CInterfacePanel::UpdateModel(CGameObject* object)
{
    if (model == nullptr || object == nullptr)
        return;
    ModelSlots slots{};
    const CTypeRecord* view = nullptr;
    const bool modelView = ModelViewSwitch() == 1;
    if (modelView) {
        const int32_t set = ViewParameterSet(1);
        auto* building = dynamic_cast<CBuilding*>(object);
        CGameObject* held = building != nullptr ? building->baseBuilding : nullptr;
        // A building of the site type that holds a base building with a valid type id shows the
        // meshes of that held type. Without a held building or a valid id it shows its own.
        if (building != nullptr && building->buildingType == kSiteBuildingType && held != nullptr &&
            ParDatabase().IsValidId(held->GetTypeId()))
            view = BuildTypeMeshes(held->GetTypeId(), slots, set);
        else
            view = BuildObjectMeshes(object, slots, set);
    }
    // In the value line view no meshes were built and view is null, so the record is not read. The
    // button then gets empty slots, which takes the model off it.
    ViewRecordValues v = modelView ? ReadViewRecord(view) : ViewRecordValues{};
    // The console values replace the record's position and angles as a whole, and further down the
    // rotation speeds too.
    if (AnimButton.useConsole)
        v = ViewRecordValues{AnimButton.x, AnimButton.y, AnimButton.z, AnimButton.alpha, AnimButton.beta};
    auto* active = dynamic_cast<CActive*>(object);
    const int32_t colour = active != nullptr ? active->colour : 0;
    CMesh* models[kAnimModelCount];
    std::copy_n(slots, kAnimModelCount, models);
    model->SetImages(models, ModelViewValues{colour, v.z, v.x, v.y, v.alpha, v.beta});
    ReleaseModelSlots(slots); // the button holds its own references
    // Console speeds come before the object's kind. Otherwise a platoon stands still and other
    // objects turn on the first axis at 0.125.
    if (AnimButton.useConsole)
        model->SetRotation(AnimButton.speedAlpha, AnimButton.speedBeta, AnimButton.speedPhi);
    else if (dynamic_cast<CPlatoon*>(object) != nullptr)
        model->SetRotation(0.0f, 0.0f, 0.0f);
    else
        model->SetRotation(0.125f, 0.0f, 0.0f);
}

void CInterfacePanel::UpdateTexts(CGameObject* object)
{
    if (object == nullptr)
        return;
    CString name = GetObjectName(object);
    // With the name as a tip, the label is blanked and the text is wrapped to twice the label's
    // width in the tip's look. DestroyNameTip runs before nameText is set, because it clears that
    // field.
    if (DescriptionAsToolTip() && model != nullptr) {
        if (nameLabel != nullptr)
            nameLabel->SetText("");
        WrapText(name, 2 * nameWidth, GetInterfaceScheme(kLookTip), -1, 0);
        DestroyNameTip();
        auto* tip = new CToolTip;
        if (CToolTip::Attach(tip, name.c_str(), model, 1, -1, nullptr)) {
            // When tips are hidden, the tip is made but disabled rather than left out, so it
            // exists when tips are shown again.
            if (!TipsVisible())
                tip->Enable(0);
            nameTip = tip;
        } else {
            tip->Release();
        }
        // The text is kept even when attaching failed, so RecreateToolTips can try again without
        // asking for the name.
        nameText = name;
    } else if (nameLabel != nullptr) {
        WrapText(name, nameWidth, GetInterfaceScheme(kLookLabel), -1, 0);
        BreakWideWords(name, nameWidth, GetInterfaceScheme(kLookLabel));
        nameLabel->SetText(name.c_str());
    }

    CString number;
    auto* building = dynamic_cast<CBuilding*>(object);
    CWorldPlayer* local = LocalPlayer();
    // A number appears only for the local player's own building, when it has one (-1 means none)
    // and the setting is on. In other cases the empty text is still written, which clears the
    // number of the object shown before.
    if (building != nullptr && building->buildingNumber != -1 && local != nullptr && object->GetPlayer() == local &&
        InterfaceSettings.showBuildingNumbers) {
        if (local->worldRole == 1)
            number.Format("%s%d", Translate("translateInterfaceOurBasePrefix"), building->buildingNumber);
        else
            number.Format("%d", building->buildingNumber);
    }
    if (numberLabel != nullptr)
        numberLabel->SetText(number.c_str());

    if (ModelViewSwitch() == 1) {
        if (isPlatoon)
            return;
        // The values are stored as they are shown, so the next tick compares against them and
        // leaves the bars alone when nothing changed.
        shownBars[0] = InterfacePanelDisplayLow16(object->GetHP());
        shownBars[1] = InterfacePanelDisplayLow16(object->GetMaxHP());
        shownBars[2] = InterfacePanelDisplayLow16(object->GetShield());
        shownBars[3] = InterfacePanelDisplayLow16(object->GetMaxShield());
        SetBars(shownBars[0], shownBars[1], shownBars[2], shownBars[3]);
    } else {
        WriteLines(object);
    }
}

void CInterfacePanel::WriteLines(CGameObject* object)
{
    CString texts[kUnitLines];
    // The gathered values are kept in shownPlatoon or shownUnit for the tick's comparison.
    // isPlatoon must match the object, since it picks both the gatherer and the field compared.
    if (isPlatoon) {
        shownPlatoon = GatherPlatoonValues(object);
        WritePlatoonLines(shownPlatoon, texts);
    } else {
        shownUnit = GatherUnitValues(object);
        WriteUnitLines(shownUnit, own != 0, texts);
    }
    for (int32_t i = 0; i < kUnitLines; ++i)
        if (lines[i] != nullptr)
            lines[i]->SetText(texts[i].c_str());
}

void CInterfacePanel::SetBars(int32_t hp, int32_t maxHp, int32_t shield, int32_t maxShield)
{
    // The position is a whole percentage, rounded down: 45 of 60 gives 75 and 1 of 3 gives 33. A
    // maximum of 0 leaves the bar where it was and avoids a division by zero.
    if (hpBar != nullptr && maxHp > 0)
        hpBar->SetPos(hp * 100 / maxHp);
    if (shieldBar == nullptr)
        return;
    // An object without shields hides the bar instead of showing it empty. This is the step that
    // brings the bar back after ShowBars hid it.
    if (maxShield < 1) {
        shieldBar->ShowItem(0);
    } else {
        shieldBar->ShowItem(5);
        shieldBar->SetPos(shield * 100 / maxShield);
    }
}

void CInterfacePanel::ToggleModelView()
{
    int32_t& modelView = ModelViewSwitch();
    // The switch is panel-wide and flips even when nothing or several objects are shown; the next
    // single object then appears in the new view.
    modelView = modelView ? 0 : 1;
    if (mode != kPanelUnit && mode != kPanelBuilding && mode != kPanelTransporter)
        return;
    const bool on = modelView == 1;
    ShowControl(nameLabel, on);
    if (!on || isPlatoon)
        ShowBars(false);
    else
        ShowControl(hpBar, true);
    ShowControl(numberLabel, on);
    for (CStatic* line : lines)
        ShowControl(line, !on);
    UpdateModel(DisplayedObject());
    // This comes after the controls are switched, because in the model view it ends in SetBars,
    // which decides whether the shield bar returns.
    UpdateTexts(DisplayedObject());
}

void CInterfacePanel::OnObjectChanged(CGameObject* object, uint8_t kind)
{
    // Notices about objects other than the shown one are ignored. With several selected nothing is
    // redrawn either, as the model and texts are hidden.
    if (object == nullptr || object != DisplayedObject() || (kind != 1 && kind != 2))
        return;
    if (mode == kPanelUnit || mode == kPanelBuilding || mode == kPanelTransporter) {
        UpdateModel(object);
        UpdateTexts(object);
    }
}

CString CInterfacePanel::CommandLabel(const CCommandEntry& entry)
{
    // An entry that is not mixed shows its own name. A mixed one shows its argument text, or the
    // translated default when that is empty, so its button is not left blank.
    if (!entry.mixed)
        return entry.name;
    if (!entry.argumentText.IsEmpty())
        return entry.argumentText;
    return TranslateKey("translateCommandGroupDefault");
}

CString CInterfacePanel::CommandTipText(const CCommandEntry& entry)
{
    CString text;
    if (!commandTipsOption || entry.description.IsEmpty())
        return text;
    text = entry.description;
    // Wrapping happens before the shortcut is added, so the key text stands on a line of its own
    // and is not broken.
    WrapText(text, 2 * buttonWidth, GetInterfaceScheme(kLookTip), -1, 0);
    if (entry.anyFlag && InterfaceSettings.showShortcutsInToolTips) {
        const CString key = ShortcutText(entry.code & 0xFFFF);
        if (!key.IsEmpty()) {
            text += "\n";
            text += key;
        }
    }
    return text;
}

void CInterfacePanel::ShowCommands()
{
    const int32_t g2 = InterfaceScaledX(4.0f) / 2;
    const UiRect& area = mode == kPanelBuilding || mode == kPanelTransporter ? rectY : rectX;
    // How many buttons fit in one column, each taking its height and one gap after a first gap.
    // With an area 100 high, buttons 22 high and a gap of 2, (100 - 2) / 24 gives 4; the floor of
    // 1 covers an area too low for any.
    if (wide)
        perColumn = std::max(1, (area.Height() - g2) / (buttonHeight + g2));
    // The count covers the whole list, not just the page, because UpdateScrollButtons compares it
    // with lastCommand to see whether more follow. Building starts again from the first command.
    visibleCommands = 0;
    if (CCommandList* commands = InterfacePanelDisplayCommands())
        for (int32_t i = 0; i < commands->GetCount(); ++i)
            if (GetsButton((*commands)[i]))
                ++visibleCommands;
    BuildCommandButtons(0);
    UpdateScrollButtons();
}

void CInterfacePanel::BuildCommandButtons(int32_t first)
{
    const int32_t g2 = InterfaceScaledX(4.0f) / 2;
    const int32_t cw = buttonWidth, ch = buttonHeight;
    const UiRect P = PageRect();
    const UiRect& inner = mode == kPanelBuilding || mode == kPanelTransporter ? rectY : rectX;
    UiRect area{};
    // The position comes from the page's present place plus the stored offset, and only the size
    // from rectX or rectY, so the grid follows the page when it has moved.
    area.left = P.left + offsetX[0];
    area.top = P.top + offsetX[1];
    area.right = area.left + inner.Width();
    area.bottom = area.top + inner.Height();
    DestroyCommandButtons();
    firstCommand = first;
    // The wide layout fills columns from the left edge. The tall layout has one column, centred:
    // in an area 120 wide a button 100 wide starts 10 from the left.
    const int32_t x0 = wide ? area.left + g2 : area.left + (area.right - cw - area.left) / 2;
    int32_t x = x0, y = area.top + g2;
    const bool shown = TipsVisible();
    CCommandList* commands = InterfacePanelDisplayCommands();
    int32_t visible = 0;
    for (int32_t i = 0; commands != nullptr && i < commands->GetCount(); ++i) {
        const CCommandEntry& entry = (*commands)[i];
        if (!GetsButton(entry))
            continue;
        // Counts the entries that get a button and passes over those of earlier pages. With first
        // at 8, the ninth such entry becomes the first button here.
        if (visible++ < first)
            continue;
        const int32_t k = int32_t(commandButtons.size());
        auto* created = new CButton;
        // The id carries the position among commands with a button, not the list index: first 8
        // and k 2 give kIdPanelCommand + 10.
        const bool ok = created->Create(CommandLabel(entry).c_str(), 0x90000000, UiRect{x, y, x + cw, y + ch}, this,
                                        kIdPanelCommand + first + k, GetInterfaceScheme(kLookCommandButton));
        // A button that could not be made leaves a null in its place, so the parallel vectors and
        // the count behind lastCommand stay in step. The creating reference is dropped either way,
        // and the panel's pointer is not counted.
        CButton* button = ok ? created : nullptr;
        created->Release();
        ++controlsMade;
        commandButtons.push_back(button);
        entryOfButton.push_back(i);
        const CString tip = CommandTipText(entry);
        tipTexts.push_back(tip);
        hasTip.push_back(tip.IsEmpty() ? 0 : 1);
        CToolTip* made = nullptr;
        if (!tip.IsEmpty() && button != nullptr) {
            made = new CToolTip;
            if (CToolTip::Attach(made, tip.c_str(), button, 0, -1, nullptr)) {
                if (!shown)
                    made->Enable(0);
            } else {
                made->Release();
                made = nullptr;
            }
        }
        commandTips.push_back(made);

        y += ch + g2;
        if (wide) {
            // A full column starts the next one, and the loop ends when that would pass the right
            // edge. With an area 210 wide, buttons 100 wide and a gap of 2, columns start at 2 and
            // 104; a third at 206 would need 308.
            if (y + ch + g2 > area.bottom) {
                x += cw + g2;
                y = area.top + g2;
            }
            if (x + cw + g2 > area.right)
                break;
        } else if (y + ch + g2 > area.bottom) {
            break;
        }
    }
    // With no buttons this is first - 1. For an empty list that is -1, equal to visibleCommands -
    // 1, so neither page button is offered.
    lastCommand = first + int32_t(commandButtons.size()) - 1;
}

void CInterfacePanel::UpdateScrollButtons()
{
    // With 20 commands and buttons 0 to 7 on the page, back is off and forward is on, as 7 is less
    // than 19.
    const bool back = firstCommand > 0, forward = lastCommand < visibleCommands - 1;
    auto set = [this](CButton* button, bool on) {
        if (button == nullptr)
            return;
        if (scrollOnlyIfNeeded)
            button->ShowItem(on ? 5 : 0);
        else
            button->Enable(on ? 1 : 0);
    };
    set(prevButton, back);
    set(nextButton, forward);
}

void CInterfacePanel::RefreshCommandTexts(int32_t withTips)
{
    CCommandList* commands = InterfacePanelDisplayCommands();
    if (commands == nullptr)
        return;
    bool changed = false;
    const size_t n = std::min(commandButtons.size(), size_t(commands->GetCount()));
    for (size_t k = 0; k < n; ++k) {
        // The list is read through the stored index, since entries without a button are passed
        // over. The range test guards against a list that no longer has that entry.
        const int32_t entry = entryOfButton[k];
        CButton* button = commandButtons[k];
        if (button == nullptr || entry < 0 || entry >= commands->GetCount())
            continue;
        const CString label = CommandLabel((*commands)[entry]);
        // An unchanged label skips its button, tip included. If no label changed, no tip is remade
        // and one the player is reading stays open.
        if (label == CString(button->GetText()))
            continue;
        button->SetText(label.c_str());
        changed = true;
        if (withTips && commandTipsOption) {
            tipTexts[k] = CommandTipText((*commands)[entry]);
            hasTip[k] = tipTexts[k].IsEmpty() ? 0 : 1;
        }
    }
    if (changed)
        RecreateToolTips();
}

void CInterfacePanel::RecreateToolTips()
{
    for (CToolTip*& tip : commandTips)
        InterfacePanelDisplayDestroyTip(tip);
    // Destroys the tip alone and not through DestroyNameTip, because nameText is needed below to
    // make it again.
    InterfacePanelDisplayDestroyTip(nameTip);
    DestroyRecordTips();
    const bool shown = TipsVisible();
    // One slot for each button, null at first, so a button without a tip or with a failed attach
    // keeps its index.
    commandTips.assign(commandButtons.size(), nullptr);
    for (size_t k = 0; k < commandButtons.size(); ++k) {
        if (!hasTip[k] || commandButtons[k] == nullptr)
            continue;
        auto* tip = new CToolTip;
        if (!CToolTip::Attach(tip, tipTexts[k].c_str(), commandButtons[k], 0, -1, nullptr)) {
            tip->Release();
            continue;
        }
        if (!shown)
            tip->Enable(0);
        commandTips[k] = tip;
    }
    if (DescriptionAsToolTip() && !nameText.IsEmpty() && model != nullptr) {
        if (nameLabel != nullptr)
            nameLabel->SetText("");
        auto* tip = new CToolTip;
        if (CToolTip::Attach(tip, nameText.c_str(), model, 1, -1, nullptr)) {
            if (!shown)
                tip->Enable(0);
            nameTip = tip;
        } else {
            tip->Release();
        }
    }
    CreateRecordTips();
}

void CInterfacePanel::CreateRecordTips()
{
    if (!InterfaceSettings.showOtherToolTips || !commandListOption || (mode != kPanelUnit && mode != kPanelSeveral))
        return;
    static constexpr const char* kKeys[4] = {
        "translateCommandRecordDescription", "translateCommandQuickRecordDescription",
        "translateCommandRepeatRecordDescription", "translateCommandExecuteRecordDescription"};
    const bool shown = TipsVisible();
    for (int32_t i = 0; i < 4; ++i) {
        // A tip that exists is kept, so the Show steps can call this again and again without
        // making doubles.
        if (recordTips[i] != nullptr || recordButtons[i] == nullptr)
            continue;
        CString text = TranslateKey(kKeys[i]);
        if (InterfaceSettings.showShortcutsInToolTips) {
            // The four recording buttons use the shortcut codes 161 to 164, in the same order as
            // kKeys and recordButtons.
            const CString key = ShortcutText(161 + i);
            if (!key.IsEmpty()) {
                text += "\n";
                text += key;
            }
        }
        auto* tip = new CToolTip;
        if (!CToolTip::Attach(tip, text.c_str(), recordButtons[i], 0, -1, nullptr)) {
            tip->Release();
            continue;
        }
        if (!shown)
            tip->Enable(0);
        recordTips[i] = tip;
    }
}

void CInterfacePanel::FillOrderList()
{
    if (orderList == nullptr)
        return;
    orderList->ResetContent();
    // The stored state is cleared before the cast, so a shown object without an order queue leaves
    // an empty list and no current order.
    orderCount = 0;
    orderIndex = -1;
    orderRepeat = 0;
    auto* unit = dynamic_cast<CActive*>(DisplayedObject());
    if (unit == nullptr)
        return;
    const CObjectArray& queue = unit->GetOrderQueue();
    orderCount = queue.GetSize();
    orderIndex = unit->queueIndex;
    orderRepeat = (unit->queueFlags & kQueueRepeat) ? 1 : 0;
    CWorldPlayer* part = unit->GetPlayer();
    CWorld* world = part != nullptr ? part->GetWorld() : nullptr;
    // The world's left and top are passed to the row text as the origin; without a player or world
    // it is 0, 0.
    const int32_t ox = world != nullptr ? world->left : 0, oy = world != nullptr ? world->top : 0;
    std::vector<CString> rows;
    for (int32_t i = 0; i < orderCount; ++i)
        if (auto* order = dynamic_cast<COrder*>(queue[i]))
            rows.push_back(FormatOrderLine(*order, InterfacePanelDisplayCommands(), ox, oy));
        else
            rows.push_back(TranslateKey("translateCommandDefault"));
    if (orderCount > 0 && orderRepeat)
        rows.push_back(TranslateKey("translateInterfaceOrderListRepeat"));
    orderList->AddStrings(rows);
    if (orderIndex >= 0)
        orderList->SetCurSel(orderIndex);
}

void CInterfacePanel::ShowTransporterText(bool force)
{
    auto* transporter = dynamic_cast<CTransporter*>(DisplayedObject());
    if (transporter == nullptr)
        return;
    const int32_t now[4] = {TransporterStateKind(transporter->transporterState), transporter->cargo.GetSize(),
                            transporter->Capacity(), transporter->money};
    // The tick calls this without force, so the item is destroyed and made again only when the
    // state kind, load, capacity or money differs from what was last written.
    if (!force && std::equal(std::begin(now), std::end(now), std::begin(shownTransporter)))
        return;
    std::copy(std::begin(now), std::end(now), std::begin(shownTransporter));
    const CString text = TransporterText(transporter->transporterState, now[1], now[2], now[3], wide != 0);
    PlaceTextItem(text);
}

void CInterfacePanel::PlaceTextItem(const CString& text)
{
    DestroyTextItem();
    const UiRect P = PageRect();
    const int32_t h = InterfaceScaledX(2.0f);
    const UiRect C{P.left + offsetC[0], P.top + offsetC[1], P.left + offsetC[0] + rectC.Width(),
                   P.top + offsetC[1] + rectC.Height()};
    const int32_t left = C.left + h, top = C.top + h;
    const CBitmapFont* font = LookFont(GetInterfaceScheme(kLookText));
    // Without a font the size is zero and the item is made empty in extent rather than measured
    // with a null pointer.
    const TextSize size = font != nullptr ? LayoutText(text.c_str(), 0, *font, -1) : TextSize{};
    UiRect r{left, top, left + size.width, top + size.height};
    // Text too wide for area C gets the rest of the area, height included. With C from 0 to 200
    // and an inset of 2, a text 230 wide would end at 232, so right becomes 200 and bottom that of
    // C.
    if (r.right > C.right) {
        r.right = C.right;
        r.bottom = C.bottom;
    }
    r.bottom = std::min(r.bottom, C.bottom);
    auto* label = new CStatic;
    label->Create(text.c_str(), 0x90000000, r, this, kIdPanelText, GetInterfaceScheme(kLookText));
    label->Release();
    ++controlsMade;
}

void CInterfacePanel::Tick()
{
    // 1: an option that shapes the panel makes it again.
    if (ShowCommandList() != commandListOption || ShowCommandToolTips() != commandTipsOption ||
        DescriptionAsToolTip() != nameAsTip || ShowHitPointBar() != hpBarOption || ShowShieldBar() != shieldBarOption) {
        // The panel holds counted references to its tips, so they are closed and released before
        // their controls go. The buttons are only forgotten here, because CloseItems takes them
        // down with the other controls.
        for (CToolTip*& tip : commandTips)
            InterfacePanelDisplayDestroyTip(tip);
        commandTips.clear();
        InterfacePanelDisplayDestroyTip(nameTip);
        for (CToolTip*& tip : recordTips)
            InterfacePanelDisplayDestroyTip(tip);
        commandButtons.clear();
        CloseItems();
        Layout();
        return;
    }
    // 2-3: options that act without a new layout.
    if (ScrollersOnlyIfNeeded() != scrollOnlyIfNeeded) {
        scrollOnlyIfNeeded = ScrollersOnlyIfNeeded();
        if (mode != kPanelNothing && own) {
            for (CButton* button : {prevButton, nextButton})
                if (button != nullptr) {
                    // The two settings use different states: one hides a page button, the other
                    // disables it. Each button is therefore enabled again, and shown again when
                    // both are to stay visible, before UpdateScrollButtons applies the new rule;
                    // otherwise the old state would linger.
                    button->Enable(1);
                    if (!scrollOnlyIfNeeded)
                        button->ShowItem(5);
                }
            UpdateScrollButtons();
        }
    }
    if (InterfaceSettings.showTabToolTips != tabTipsOption) {
        tabTipsOption = InterfaceSettings.showTabToolTips;
        UpdateTabTips();
    }
    if (mode == kPanelNothing)
        return;
    CGameObject* object = DisplayedObject();
    // A destroyed object may leave the selection through any reader of it; its panel must not outlive it.
    if (object != nullptr && !IsLive(object)) {
        Refresh(1);
        return;
    }
    // 4: bars or lines, only when a value changed.
    if (object != nullptr && mode != kPanelSeveral) {
        if (ModelViewSwitch() == 1) {
            if (!isPlatoon) {
                const int32_t now[4] = {InterfacePanelDisplayLow16(object->GetHP()),
                                        InterfacePanelDisplayLow16(object->GetMaxHP()),
                                        InterfacePanelDisplayLow16(object->GetShield()),
                                        InterfacePanelDisplayLow16(object->GetMaxShield())};
                if (!std::equal(std::begin(now), std::end(now), std::begin(shownBars))) {
                    std::copy(std::begin(now), std::end(now), std::begin(shownBars));
                    SetBars(now[0], now[1], now[2], now[3]);
                }
            }
        } else if (isPlatoon ? GatherPlatoonValues(object) != shownPlatoon : GatherUnitValues(object) != shownUnit) {
            WriteLines(object);
        }
    }
    // 5: the order list follows the queue.
    if (((mode == kPanelUnit && own) || mode == kPanelSeveral) && commandListOption && orderList != nullptr) {
        if (auto* unit = dynamic_cast<CActive*>(object)) {
            const int32_t count = unit->GetOrderQueue().GetSize();
            const int32_t repeat = (unit->queueFlags & kQueueRepeat) ? 1 : 0;
            // A changed length or repeat flag rebuilds the rows. When just the index moved, the
            // rows stay and the selection moves, which is the usual case as a unit works through
            // its queue.
            if (count != orderCount || repeat != orderRepeat) {
                FillOrderList();
            } else if (unit->queueIndex != orderIndex) {
                orderIndex = unit->queueIndex;
                orderList->SetCurSel(orderIndex >= 0 ? orderIndex : -1);
            }
        }
    }
    // 6: the transporter's text.
    if (mode == kPanelTransporter && own)
        ShowTransporterText(false);
    if (mode == kPanelBuilding && own)
        UpdateBuildingText();
}
