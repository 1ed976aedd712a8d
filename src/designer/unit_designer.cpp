// The designer's state: a new design, a stored design loaded, clearing, the category buttons, choosing a
// chassis or equipment, which action buttons are offered, and the script box.
#include "designer/constructor_dialog.h"
#include "designer/designer_records.h"
#include "designer/full_screen_dialog.h"
#include "foundation/translation.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "panels/format_text.h"
#include "panels/model_meshes.h"
#include "panels/unit_texts.h"
#include "players/design_lists.h"
#include "players/player_technology.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/bitmap_font.h"

#include <cstring>
#include <utility>

namespace {

// Tested against a place's kind: a slot with this bit gets no category button even though the
// chassis has it.
constexpr uint32_t kHiddenSlot = 0x40000000;
constexpr uint32_t kCategoryStyle = 0x90000C09;
// Word of the chassis record that holds the shield family; 0 and -1 both mean that the chassis
// takes no shield.
constexpr int32_t kWordShieldFamily = 25;

// The translation of "translate" and the type's database name; empty for an id outside the database.
CString TypeName(int32_t typeId)
{
    return typeId == -1 || !ParDatabase().GetRecord(typeId) ? CString() : TranslatedTypeName(typeId);
}

// A category text formatted printf-style with the slot number, as the language file writes it.
CString Formatted(const char* key, int32_t n)
{
    CString text;
    FormatTranslatedPrintf(text, key, {n});
    return text;
}

} // namespace

// Needs a chassis and equipment in each place the chassis has. An empty sub-slot or a missing
// shield does not count against the design, but an empty slot kept off the category buttons does.
bool CFullScreenDialog::IsComplete(const CUnitDesignEntry& entry)
{
    if (entry.chassis == -1)
        return false;
    for (const CUnitDesignEntry::Place& place : entry.places)
        if ((place.flags & CUnitDesignEntry::kChassisHasPlace) && !(place.flags & CUnitDesignEntry::kHasEquipment))
            return false;
    return true;
}

bool CFullScreenDialog::SameContents(const CUnitDesignEntry& entry, const CUnitDesign& design, bool withName)
{
    return entry.Matches(design) && (!withName || entry.name == design.name);
}

// The number is set after the entry is copied in, so the caller's key is the one that stands.
// UpdateOffers passes -1 for a design built just to be classified.
CUnitDesign CFullScreenDialog::MakeDesign(int32_t key) const
{
    CUnitDesign design;
    design.InitFromRecord(editEntry);
    design.number = key;
    return design;
}

CString CFullScreenDialog::NameBoxText()
{
    CString text;
    GetItemText(kIdDesignName, text);
    return text;
}

// The selected row serves as an index into scriptIds, which FillScriptList fills alongside the
// list. With no box, no selection or a row past the end, out stays zeroed.
void CFullScreenDialog::ScriptBoxIdentity(uint8_t out[16])
{
    std::memset(out, 0, 16);
    auto* box = dynamic_cast<CComboBox*>(GetItem(kIdScriptBox));
    const int32_t index = box && box->List() ? box->List()->GetCurSel() : -1;
    if (index >= 0 && size_t(index) < scriptIds.size())
        std::memcpy(out, scriptIds[size_t(index)].data(), 16);
}

// A null design leaves the slots and the view record null, and these are still handed to the
// preview; ClearDesigner calls it this way. The slots are released only after SetImages has been
// given the models.
void CFullScreenDialog::ShowPreview(const CUnitDesign* design)
{
    if (!preview)
        return;
    ModelSlots slots = {};
    const CTypeRecord* view = design ? BuildDesignMeshes(*design, slots, 1) : nullptr;
    const ViewRecordValues v = ReadViewRecord(view);
    CMesh* models[kAnimModelCount];
    for (int32_t i = 0; i < kAnimModelCount; ++i)
        models[i] = slots[i];
    preview->SetImages(models, ModelViewValues{0, v.z, v.x, v.y, v.alpha, v.beta});
    ReleaseModelSlots(slots);
}

// Closes the buttons still open and drops the reference held on each one. The two lists share
// their indices and so are emptied together. currentCategory is left alone, so the caller must
// reset it or highlight a row again.
void CFullScreenDialog::DestroyCategoryButtons()
{
    for (CButton* button : categoryButtons) {
        if (button->IsOpen())
            button->OnClose();
        button->Release();
    }
    categoryButtons.clear();
    categoryCodes.clear();
}

// Position gives both the row and the control id offset, while code says which part of the design
// the row edits: 0 to 3 a slot, 4 to 7 the sub-slot of slot code - 4, or one of the two named
// categories.
void CFullScreenDialog::AddCategoryButton(int32_t position, const char* text, int32_t code)
{
    const CScheme* radio = GetInterfaceScheme(kLookRadio);
    const CScheme* font = nullptr;
    // The font comes indirectly: record 2 of the radio look's first state starts with the number
    // of another scheme, and that scheme names the font. If a step fails, the row height hb is 0.
    if (radio && radio->GetState(0)) {
        int32_t length = 0;
        if (const uint32_t* record = radio->GetState(0)->FindRecord(2, &length); record && length > 0)
            font = GetInterfaceScheme(int32_t(record[0]));
    }
    const CBitmapFont* f = font && font->GetState(0) ? GetInterfaceFont(font->GetState(0)->FontNumber()) : nullptr;
    const int32_t hb = f ? f->height + f->ShadowY() : 0;
    const CScheme* group = GetInterfaceScheme(kLookGroupBox);
    const UiRect a{categoryArea.left + InterfaceScaledX(8), categoryArea.top + InterfaceScaledX(8),
                   categoryArea.right - InterfaceScaledX(8), categoryArea.bottom - InterfaceScaledX(8)};
    // Rows are spaced by the text height plus a scaled gap. With hb 14 and a gap of 3, position 2
    // starts 34 below the top of the area.
    const int32_t top = a.top + position * (hb + InterfaceScaledX(3));
    // A sub-slot is indented so that it reads as part of the slot in the row above: code 6 belongs
    // to slot 2.
    const int32_t left = a.left + (code >= 4 ? InterfaceScaledX(10) : 0);
    const int32_t right = a.right - (group ? std::abs(group->width) / 2 : 0);
    auto* button = new CButton;
    if (button->Create(text, kCategoryStyle, UiRect{left, top, right, top + hb}, this,
                       kIdCategoryButton + position, nullptr)) {
        // Both lists grow together and only on success, so an index into one is valid for the
        // other.
        categoryButtons.push_back(button);
        categoryCodes.push_back(code);
    } else {
        button->Release();
    }
}

// Rebuilds the rows in a fixed order: chassis, shield, then each slot with its sub-slot directly
// below. OnDesignChanged relies on that last pairing. currentCategory is not updated here,
// although rows may have moved.
void CFullScreenDialog::BuildCategoryButtons()
{
    DestroyCategoryButtons();
    int32_t n = 0;
    // Only a new design offers its chassis for choice; in the other states the rows start with the
    // shield or the first slot.
    if (editState == kNewDesign) {
        const CString chassisText =
            editEntry.chassis == -1 ? TranslateKey("translateConstructorRadioChassis") : TypeName(editEntry.chassis);
        AddCategoryButton(n++, chassisText.c_str(), kCategoryChassis);
    }
    const CTypeRecord* chassis = editEntry.chassis == -1 ? nullptr : ParDatabase().GetRecord(editEntry.chassis);
    if (!chassis)
        return;
    const int32_t family = chassis->Word(kWordShieldFamily);
    CPlayerTechnology* technology = DesignerTechnology();
    // The shield row also appears when the design already has a shield, even if the player has
    // none available in that family.
    const bool researched = technology && technology->FindAvailableShield(family) != -1;
    if (family != -1 && family != 0 && (researched || editEntry.shieldGenerator != -1)) {
        // The entry keeps only the low half of the shield's type id, and the family supplies the
        // high half: family 0x00120000 with shieldGenerator 3 gives type 0x00120003.
        const CString shieldText =
            editEntry.shieldGenerator == -1
                ? TranslateKey("translateConstructorRadioShield")
                : TypeName(int32_t((uint32_t(family) & 0xFFFF0000u) | uint32_t(editEntry.shieldGenerator & 0xFFFF)));
        AddCategoryButton(n++, shieldText.c_str(), kCategoryShield);
    }
    for (int32_t s = 0; s < 4; ++s) {
        const CUnitDesignEntry::Place& place = editEntry.places[s];
        // Skipped slots take no row, so a row number is not a slot number. If slot 0 is hidden,
        // slot 1 moves up a row, and categoryCodes is what still leads back to it.
        if (!(place.flags & CUnitDesignEntry::kChassisHasPlace) || (uint32_t(place.kind) & kHiddenSlot))
            continue;
        const CString slotText = place.equipment != -1 ? TypeName(place.equipment)
                                                       : Formatted("translateConstructorEmptySlot", s + 1);
        AddCategoryButton(n++, slotText.c_str(), s);
        if (place.flags & CUnitDesignEntry::kCanCarry) {
            const CString subText = place.subEquipment != -1 ? TypeName(place.subEquipment)
                                                             : Formatted("translateConstructorEmptySubSlot", s + 1);
            AddCategoryButton(n++, subText.c_str(), s + 4);
        }
    }
}

// Makes the buttons behave as one radio group. An index out of range unchecks them all and stores
// -1.
void CFullScreenDialog::HighlightCategory(int32_t index)
{
    for (size_t i = 0; i < categoryButtons.size(); ++i)
        categoryButtons[i]->SetCheck(int32_t(i) == index ? 1 : 0);
    currentCategory = index >= 0 && size_t(index) < categoryButtons.size() ? index : -1;
}

// Undoes the choice in the highlighted category; does nothing when no item is chosen or no
// category is current.
void CFullScreenDialog::ClearCategoryChoice()
{
    if (chosenItem == -1 || currentCategory < 0 || size_t(currentCategory) >= categoryCodes.size())
        return;
    const int32_t code = categoryCodes[size_t(currentCategory)];
    bool rebuild = false;
    if (code == kCategoryChassis) {
        // Slots and shield depend on the chassis, so removing it empties the whole entry.
        editEntry = CUnitDesignEntry();
        rebuild = true;
    } else if (code == kCategoryShield) {
        editEntry.shieldGenerator = -1;
    } else if (code >= 0 && code < 4) {
        CUnitDesignEntry::Place& place = editEntry.places[code];
        // Leaving here keeps chosenItem and the item's check mark, so the display still matches
        // the fitted equipment.
        if (place.kind < 0)
            return; // a slot that must stay filled
        place.equipment = -1;
        place.flags &= ~uint32_t(CUnitDesignEntry::kHasEquipment);
        place.carries = 0;
        // Equipment that carries something owns the sub-slot. Removing it takes away the
        // sub-equipment and its row, which calls for a rebuild rather than a new caption.
        if (place.flags & CUnitDesignEntry::kCanCarry) {
            place.flags &= ~uint32_t(CUnitDesignEntry::kCanCarry | CUnitDesignEntry::kHasSubEquipment);
            place.subEquipment = -1;
            rebuild = true;
        }
    } else if (code >= 4 && code < 8) {
        editEntry.places[code - 4].subEquipment = -1;
        editEntry.places[code - 4].flags &= ~uint32_t(CUnitDesignEntry::kHasSubEquipment);
    }
    OnDesignChanged(code, rebuild ? 1 : 0, 0);
    // chosenItem is an item index, not a button index, and the item may have no button at present.
    // It is reset last because the lookup needs it.
    const int32_t button = ButtonOfItem(chosenItem);
    if (button >= 0 && size_t(button) < itemButtons.size() && itemButtons[size_t(button)])
        itemButtons[size_t(button)]->SetCheck(0);
    chosenItem = -1;
}

// Starts again from an empty design with this chassis, so equipment and shield chosen earlier are
// dropped. The name box is then filled with the chassis name by OnDesignChanged.
void CFullScreenDialog::ChooseChassis(int32_t chassisId)
{
    CUnitDesign fresh;
    fresh.chassis = chassisId;
    editEntry = CUnitDesignEntry(fresh);
    editEntry.name = CString();
    OnDesignChanged(kCategoryChassis, 1, 0);
}

// Writes the chosen type into the part named by code. A rebuild is asked for only when a sub-slot
// appears or disappears, since only then does the number of rows change.
void CFullScreenDialog::ChooseEquipment(int32_t code, int32_t typeId)
{
    bool rebuild = false, subRemoved = false;
    if (code >= 0 && code < 4) {
        CUnitDesignEntry::Place& place = editEntry.places[code];
        const CTypeRecord* record = ParDatabase().GetRecord(typeId);
        // Word 16 is a bit mask of what the equipment can carry. Zero, also used for a type
        // missing from the database, means no sub-slot.
        const int32_t sub = record ? record->Word(16) : 0;
        place.equipment = typeId;
        place.flags |= CUnitDesignEntry::kHasEquipment;
        place.carries = sub;
        if (sub != 0) {
            if (!(place.flags & CUnitDesignEntry::kCanCarry)) {
                place.flags |= CUnitDesignEntry::kCanCarry;
                rebuild = true;
            } else if (place.subEquipment != -1) {
                const CTypeRecord* fitted = ParDatabase().GetRecord(place.subEquipment);
                const int32_t fit = fitted ? fitted->Word(15) : 0;
                // The fitted sub-equipment stays if bit 0 is equal in both masks and they share
                // some higher bit. Masks 7 and 5 share bit 4, so it stays; 3 and 5 share only bit
                // 0, and 6 and 7 differ in bit 0, so in both cases it is removed.
                const int32_t shared = sub & fit & ~1;
                if (((sub ^ fit) & 1) != 0 || shared <= 0) {
                    place.subEquipment = -1;
                    place.flags &= ~uint32_t(CUnitDesignEntry::kHasSubEquipment);
                    subRemoved = true;
                }
            }
        } else if (place.flags & CUnitDesignEntry::kCanCarry) {
            place.flags &= ~uint32_t(CUnitDesignEntry::kCanCarry | CUnitDesignEntry::kHasSubEquipment);
            place.subEquipment = -1;
            rebuild = true;
        }
    } else if (code >= 4 && code < 8) {
        editEntry.places[code - 4].subEquipment = typeId;
        editEntry.places[code - 4].flags |= CUnitDesignEntry::kHasSubEquipment;
    } else if (code == kCategoryShield) {
        // Only the low half is stored, so 0x00120003 becomes 3. The result is never -1, the mark
        // for no shield.
        editEntry.shieldGenerator = typeId & 0xFFFF;
    }
    OnDesignChanged(code, rebuild ? 1 : 0, subRemoved ? 1 : 0);
}

// Brings the dialog into line with an edited entry: captions, name, statistics, then the offered
// actions. Without a rebuild it writes to the current row, so code must belong to the highlighted
// category.
void CFullScreenDialog::OnDesignChanged(int32_t code, int32_t rebuild, int32_t subRemoved)
{
    if (rebuild) {
        BuildCategoryButtons();
        // Rows can shift in a rebuild, so the edited category is found again by its code instead
        // of its old index.
        for (size_t i = 0; i < categoryCodes.size(); ++i)
            if (categoryCodes[i] == code)
                HighlightCategory(int32_t(i));
    } else if (currentCategory >= 0 && size_t(currentCategory) < categoryButtons.size()) {
        const int32_t s = code >= 4 ? code - 4 : code;
        CString text;
        if (code == kCategoryShield)
            text = editEntry.shieldGenerator == -1
                       ? TranslateKey("translateConstructorRadioShield")
                       : TypeName(ShieldLevelType(DesignerTypeWord(editEntry.chassis, kWordShieldFamily),
                                                  editEntry.shieldGenerator));
        else if (code >= 0 && code < 4)
            text = editEntry.places[s].equipment != -1 ? TypeName(editEntry.places[s].equipment)
                                                       : Formatted("translateConstructorEmptySlot", s + 1);
        else if (code >= 4 && code < 8)
            text = editEntry.places[s].subEquipment != -1 ? TypeName(editEntry.places[s].subEquipment)
                                                          : Formatted("translateConstructorEmptySubSlot", s + 1);
        if (code != kCategoryChassis)
            categoryButtons[size_t(currentCategory)]->SetText(text.c_str());
        // The sub-slot's row directly follows its slot, so the next button is the one to mark
        // empty.
        if (subRemoved && size_t(currentCategory) + 1 < categoryButtons.size())
            categoryButtons[size_t(currentCategory) + 1]->SetText(
                Formatted("translateConstructorEmptySubSlot", s + 1).c_str());
    }
    // A new chassis, or in design mode a change in slot 0, replaces the text in the name box. This
    // comes before UpdateOffers, which reads the box back for a stored design.
    if (code == kCategoryChassis)
        SetItemTextString(kIdDesignName, TypeName(editEntry.chassis));
    else if (code == 0 && IsDesignMode()) {
        SetEditorDesignDefaultName(editEntry);
        SetItemTextString(kIdDesignName, editEntry.name);
    }
    UpdateDesignStatistics(code != kCategoryShield);
    UpdateOffers();
}

// A complete new design can only be added. A stored one can be added or updated once it differs
// from the player's copy or that copy is gone. A loaded building can be updated once it differs
// from its base design.
void CFullScreenDialog::UpdateOffers()
{
    canAdd = canUpdate = 0;
    const bool complete = IsComplete(editEntry);
    if (IsRefitMode() && editState == kBuildingLoaded && !SameContents(editEntry, refitBaseDesign, true))
        canUpdate = 1;
    if (IsDesignMode() && complete) {
        if (editState == kNewDesign) {
            canAdd = 1;
        } else if (editState == kStoredDesign) {
            // Name and script are read from the controls first, so that an edit to either counts
            // as a difference.
            editEntry.name = NameBoxText();
            ScriptBoxIdentity(editEntry.scriptIdentity);
            const CUnitDesign* stored = FindPlayerDesign(selectedDesignKey);
            if (!stored || !SameContents(editEntry, *stored, true))
                canAdd = canUpdate = 1;
        }
    }
    UpdateActionButtons();
    if (IsDesignMode() && complete) {
        bool armed = false, flying = false;
        const int32_t classId = int32_t(ClassifyDesign(MakeDesign(-1), armed, flying));
        // The script choices depend on these three values, so the list is refilled only when one
        // changes. The entry's script is passed along to be selected again if the new list has it.
        if (classId != designClass || int32_t(armed) != hasArmament || int32_t(flying) != isFlying) {
            designClass = classId;
            hasArmament = armed;
            isFlying = flying;
            FillScriptList(editEntry.scriptIdentity);
        }
    }
}

// Hides both buttons, then shows what is offered. A single offer uses the second button, so that
// button means add or update depending on both flags; with two offers it is always update.
void CFullScreenDialog::UpdateActionButtons()
{
    CControl* first = GetItem(kIdActionFirst);
    CControl* second = GetItem(kIdActionSecond);
    if (first)
        first->ShowItem(0);
    if (second)
        second->ShowItem(0);
    if (canAdd && canUpdate) {
        if (first) {
            first->SetText(Translate("translateConstructorAddToList"));
            first->ShowItem(5);
        }
        if (second) {
            second->SetText(Translate("translateConstructorUpdate"));
            second->ShowItem(5);
        }
    } else if ((canAdd || canUpdate) && second) {
        second->SetText(Translate(canAdd ? "translateConstructorAddToList" : "translateConstructorUpdate"));
        second->ShowItem(5);
    }
}

// Turns both offers on at the first real difference and then returns early. It never withdraws
// them: typing the old name back leaves the buttons until UpdateOffers runs.
void CFullScreenDialog::OnNameOrScriptChanged()
{
    if (!IsDesignMode() || editState != kStoredDesign || (canAdd && canUpdate) || !IsComplete(editEntry))
        return;
    editEntry.name = NameBoxText();
    ScriptBoxIdentity(editEntry.scriptIdentity);
    const CUnitDesign* stored = FindPlayerDesign(selectedDesignKey);
    if (stored && SameContents(editEntry, *stored, true))
        return;
    canAdd = canUpdate = 1;
    UpdateActionButtons();
}

void CFullScreenDialog::FillScriptList(const uint8_t scriptId[16])
{
    scriptIds.clear();
    auto* box = dynamic_cast<CComboBox*>(GetItem(kIdScriptBox));
    if (box && box->List())
        box->List()->ResetContent();
    std::vector<UnitScriptFile> choices;
    GetUnitScriptChoices(uint32_t(designClass), hasArmament != 0, isFlying != 0, choices);
    std::vector<CString> names;
    // Names and identities are collected in the same order because the selected row later indexes
    // scriptIds.
    for (const UnitScriptFile& file : choices) {
        std::array<uint8_t, 16> id{};
        std::memcpy(id.data(), file.identity, 16);
        scriptIds.push_back(id);
        names.emplace_back(file.name.c_str(), int32_t(file.name.size()));
    }
    if (!box || !box->List())
        return;
    box->List()->AddStrings(names);
    static const uint8_t kNone[16] = {};
    // An identity equal to kNone selects the first choice; one that is not in the list leaves
    // nothing selected.
    int32_t selected = -1;
    if (std::memcmp(scriptId, kNone, 16) == 0)
        selected = scriptIds.empty() ? -1 : 0;
    else
        for (size_t i = 0; i < scriptIds.size(); ++i)
            if (std::memcmp(scriptIds[i].data(), scriptId, 16) == 0)
                selected = int32_t(i);
    box->SetCurSel(selected);
}

void CFullScreenDialog::NewDesign()
{
    // Must come first, since it sets editState to kCleared and removes the category buttons.
    ClearDesigner();
    submittedEntry = CUnitDesignEntry();
    editState = kNewDesign;
    AddCategoryButton(0, TranslateKey("translateConstructorRadioChassis").c_str(), kCategoryChassis);
    HighlightCategory(0);
    RefreshItems();
}

// Loads a stored design for editing; an unknown key leaves the dialog as it was.
void CFullScreenDialog::SelectDesign(int32_t key)
{
    const CUnitDesign* found = FindPlayerDesign(key);
    if (!found)
        return;
    // Working on a copy means the later steps do not depend on the pointer into the player's
    // designs staying valid.
    const CUnitDesign design = *found;
    editState = kStoredDesign;
    selectedDesignKey = key;
    editEntry = CUnitDesignEntry(design);
    BuildCategoryButtons();
    // The rebuild keeps the old row index, which may mean something else for this design.
    currentCategory = -1;
    ShowPreview(&design);
    CUnitDesign figures = design;
    ShowDesignFigures(figures, true);
    SetItemTextString(kIdDesignName, design.name);
    // The entry was just taken from the stored design, so there is nothing to add or update yet.
    canAdd = canUpdate = 0;
    UpdateActionButtons();
    bool armed = false, flying = false;
    designClass = int32_t(ClassifyDesign(design, armed, flying));
    hasArmament = armed;
    isFlying = flying;
    FillScriptList(design.scriptIdentity);
    DestroyItemButtons();
    itemTypes.clear();
    itemPrices.clear();
    chosenItem = -1;
    submittedEntry = CUnitDesignEntry();
    // There can be no rows at all: a stored design gets no chassis button, and its chassis may
    // have neither a shield nor a visible slot.
    if (!categoryButtons.empty()) {
        HighlightCategory(0);
        RefreshItems();
    }
}

void CFullScreenDialog::ClearDesigner()
{
    DestroyCategoryButtons();
    currentCategory = -1;
    DestroyItemButtons();
    itemTypes.clear();
    itemPrices.clear();
    chosenItem = -1;
    firstVisibleItem = 0;
    // The old selection is still needed to remove its highlight, so the indices are reset only
    // afterwards.
    if (IsDesignMode())
        SetPageItemCheck(selectedPage, selectedPageItem, 0);
    else
        HighlightBuilding(selectedPageItem, 0);
    selectedPageItem = selectedPage = -1;
    selectedDesignKey = -1;
    designClass = -1;
    // The flags otherwise hold 0 or 1, so 13 matches neither, and the next complete design in
    // UpdateOffers is sure to refill the script list.
    hasArmament = isFlying = 13;
    ShowClearedStatistics();
    canAdd = canUpdate = 0;
    UpdateActionButtons();
    if (CControl* name = IsRefitMode() ? GetItem(kIdBuildingName) : nullptr)
        name->ShowItem(0);
    SetItemText(kIdDesignName, "");
    scriptIds.clear();
    if (auto* box = dynamic_cast<CComboBox*>(GetItem(kIdScriptBox)); box && box->List()) {
        box->List()->ResetContent();
        box->SetCurSel(-1);
    }
    ShowPreview(nullptr);
    if (IsRefitMode())
        ReleaseRefitChoice();
    refitBaseDesign = CUnitDesign();
    // In this state UpdateOffers offers neither adding nor updating.
    editState = kCleared;
    editEntry = CUnitDesignEntry();
    submittedEntry = CUnitDesignEntry();
    reselectPending = 0;
    reselectKey = -1;
}
