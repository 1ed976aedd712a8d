// Refit mode: the row of the player's refittable buildings, choosing one (and those equipped alike), loading its
// shield and equipment into the designer, and the orders that carry the edits out on every chosen building.
#include "buildings/building.h"
#include "designer/designer_records.h"
#include "designer/full_screen_dialog.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "objectclasses/equipment_1002_services.h"
#include "objects/par_database.h"
#include "panels/buildings_tab.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "panels/model_meshes.h"
#include "panels/unit_texts.h"
#include "panels/wrap_text.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/tool_tip.h"
#include "vehicles/order.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kEntryButtonStyle = 0x90001003;
constexpr uint32_t kRefitModeCaptionStyle = 0x9000000C;
constexpr uint32_t kNumberStyle = 0x90000002;
// The two styles differ only in the 0x10000000 bit. A building without a shield still gets its
// bar, hidden, so that TickBuildingBars can show it later without making a control.
constexpr uint32_t kBarShown = 0x90800000, kBarHidden = 0x80800000;
constexpr int32_t kLookCaption = 52;
constexpr uint32_t kSuspended = 0x8;

int32_t LookHeight(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s ? std::abs(s->height) : 0;
}

// The height of one text line includes the font's shadow offset; it is 0 when the scheme, its
// first state or the font is missing.
int32_t LineHeight(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    const CSchemeState* s0 = s ? s->GetState(0) : nullptr;
    const CBitmapFont* font = s0 ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    return font ? font->height + font->ShadowY() : 0;
}

// The upper 16 bits of a type id are its section: 0x00050003 gives 5. The unsigned shift keeps a
// negative id from spreading its sign.
int32_t Section(int32_t typeId)
{
    return int32_t(uint32_t(typeId) >> 16);
}

// An id of -1 means nothing is mounted and matches only another -1. It is tested apart because its
// upper half would otherwise pass for section 0xFFFF.
bool SameSections(int32_t a, int32_t b)
{
    return (a == -1) == (b == -1) && (a == -1 || Section(a) == Section(b));
}

// Null stands for an index out of range as well as for an entry that is no game object.
CGameObject* At(const CObjectArray& list, int32_t i)
{
    return i >= 0 && i < list.GetSize() ? dynamic_cast<CGameObject*>(list[i]) : nullptr;
}

// Merges the live objects of a part's list into the list by type id (after those of an equal type).
void MergeByType(CObjectArray& list, CObjectArray* extra)
{
    if (!extra)
        return;
    DropDeadObjects(*extra);
    for (int32_t i = 0; i < extra->GetSize(); ++i) {
        auto* object = dynamic_cast<CGameObject*>((*extra)[i]);
        if (!object)
            continue;
        int32_t at = 0;
        // The ids are compared as unsigned, and the walk passes equal ones: inserting type 3 into
        // types 1, 3, 3, 7 puts it at index 3. This relies on the list being in type order
        // already.
        while (at < list.GetSize() && uint32_t(At(list, at)->GetTypeId()) <= uint32_t(object->GetTypeId()))
            ++at;
        list.InsertAt(at, object);
    }
}

// The refittable buildings in list order: the Buildings tab's, the add-ons once a shield level is researched,
// the laser wall towers of the third race, less those that cannot be refitted.
void CollectRefitBuildings(CObjectArray& list)
{
    CBuildingsTab::CollectBuildings(list);
    CWorldPlayer* part = DesignerPlayer();
    CPlayerTechnology* technology = DesignerTechnology();
    if (part && technology && technology->typeLists[6].GetSize() > 0)
        MergeByType(list, *part->GetAddOnList());
    // The towers are appended at the end without sorting, so they follow the other buildings
    // whatever their type ids.
    if (part && part->GetOwner() && part->GetOwner()->race == 3)
        if (CObjectArray* towers = *part->GetLaserWallTowerList()) {
            DropDeadObjects(*towers);
            for (int32_t i = 0; i < towers->GetSize(); ++i)
                AppendObject(list, (*towers)[i]);
        }
    // Running from the end keeps the indexes still to be visited valid when an entry is removed.
    // An entry that At can't resolve fails CanBeRefitted and goes too, so RebuildBuildingList can
    // use each remaining one without a null test.
    for (int32_t i = list.GetSize(); i-- > 0;)
        if (!CanBeRefitted(At(list, i)))
            RemoveObjectAt(list, i);
}

// Lack of power takes precedence over suspension, so a building in both states shows only the
// first text. A working building gives an empty text.
CString PowerText(CBuilding& building)
{
    if (building.powerSwitch == 0 || building.waitingForPower != 0)
        return TranslateKey("translateBuildingNoPower");
    if (building.flags & kSuspended)
        return TranslateKey("translateBuildingDisabled");
    return CString();
}

CString BaseNumberText(CBuilding& building)
{
    // A building with no number of its own (-1) borrows that of its linked building. The text
    // stays empty if that has none either or if the settings hide the numbers.
    int32_t number = building.buildingNumber;
    if (number == -1)
        if (auto* linked = dynamic_cast<CBuilding*>(building.GetLinkedBuilding()))
            number = linked->buildingNumber;
    CString text;
    if (number == -1 || !InterfaceSettings.showBuildingNumbers)
        return text;
    CWorldPlayer* part = DesignerPlayer();
    if (part && part->worldRole == 1)
        text.Format("%s%d", TranslateKey("translateInterfaceOurBasePrefix").c_str(), number);
    else
        text.Format("%d", number);
    return text;
}

// The low word is taken unsigned, so a value such as 40000 stays positive here.
int32_t Low16(int32_t v)
{
    return int32_t(uint32_t(v) & 0xFFFF);
}

} // namespace

bool CanBeRefitted(CGameObject* object)
{
    auto* building = dynamic_cast<CBuilding*>(object);
    return building && building->CanChangeEquipment();
}

// Sections are compared rather than whole ids, so levels of one family count as alike: 0x00050001
// matches 0x00050003, but not 0x00060001 or an empty slot. The two buildings must be of exactly
// the same type, and their shields play no part.
bool AreBuildingsEquippedAlike(CGameObject* a, CGameObject* b)
{
    if (!a || !b || a->GetTypeId() != b->GetTypeId())
        return false;
    CUnitDesign da, db;
    da.InitFromObject(a);
    db.InitFromObject(b);
    for (int32_t s = 0; s < 4; ++s)
        if (!SameSections(da.places[s].equipment, db.places[s].equipment) ||
            !SameSections(da.places[s].subEquipment, db.places[s].subEquipment))
            return false;
    return true;
}

CObjectArray& CFullScreenDialog::RefitBuildingList()
{
    static CObjectArray list;
    return list;
}

CObjectArray& CFullScreenDialog::RefitSelection()
{
    static CObjectArray list;
    return list;
}

// The index is a place in the building list and is turned into a button position: with the row
// starting at 3, index 5 is button 2. A building not in the list (-1) or scrolled out of view is
// ignored, so callers pass on what FindObject gives.
void CFullScreenDialog::HighlightBuilding(int32_t index, int32_t on)
{
    const int32_t n = index - firstVisibleBuilding;
    if (index >= 0 && n >= 0 && size_t(n) < buildingEntries.size() && buildingEntries[size_t(n)].button)
        buildingEntries[size_t(n)].button->SetCheck(on);
}

// The buttons are unchecked before the selection and the loaded building are let go, since these
// are what tells which buttons are checked.
void CFullScreenDialog::ReleaseRefitChoice()
{
    const CObjectArray& list = RefitBuildingList();
    CObjectArray& selection = RefitSelection();
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        HighlightBuilding(FindObject(list, selection[i]), 0);
    if (CBuilding* loaded = GetBuilding())
        HighlightBuilding(FindObject(list, loaded), 0);
    selection.SetSize(0);
    SetLoadedBuilding(nullptr);
}

void CFullScreenDialog::DestroyBuildingEntries()
{
    // Controls still open are closed before their reference is dropped. An entry may have no
    // button, when its creation failed, but the counted parts are released in either case.
    for (BuildingEntry& entry : buildingEntries) {
        for (CControl* part : entry.parts) {
            if (part->IsOpen())
                part->OnClose();
            part->Release();
        }
        if (entry.button) {
            if (entry.button->IsOpen())
                entry.button->OnClose();
            entry.button->Release();
        }
    }
    buildingEntries.clear();
}

void CFullScreenDialog::CreateBuildingEntry(int32_t n)
{
    // The entry is added before anything can fail, so entry n always belongs to button n even if
    // it stays empty. No other entry may be added during this call, because the reference and the
    // lambdas below point into the vector.
    BuildingEntry& entry = buildingEntries.emplace_back();
    auto* building = dynamic_cast<CBuilding*>(At(RefitBuildingList(), firstVisibleBuilding + n));
    if (!building)
        return;
    // The entries stand side by side with a scaled gap of 4: with left = 10, a width of 80 and a
    // gap of 4, entry 2 begins at 10 + 2 * 84 = 178.
    const int32_t x = buildingArea.left + n * (buildingWidth + InterfaceScaledX(4));
    const UiRect r{x, buildingArea.top, x + buildingWidth, buildingArea.bottom};
    auto* button = new CAnimButton;
    if (!button->Create(kEntryButtonStyle, r, this, kIdBuildingButton + n, nullptr)) {
        button->Release();
        return;
    }
    entry.button = button;
    ModelSlots slots = {};
    ViewRecordValues v = ReadViewRecord(BuildObjectMeshes(building, slots, 1));
    if (AnimButton.useConsole)
        v = ViewRecordValues{AnimButton.x, AnimButton.y, AnimButton.z, AnimButton.alpha, AnimButton.beta};
    CMesh* models[kAnimModelCount];
    std::copy_n(slots, kAnimModelCount, models);
    CWorldPlayer* part = DesignerPlayer();
    button->SetImages(models, ModelViewValues{part ? part->colourIndex : 0, v.z, v.x, v.y, v.alpha, v.beta});
    // The slots are released only after SetImages has been given the meshes copied from them.
    ReleaseModelSlots(slots);
    if (AnimButton.useConsole)
        button->SetRotation(AnimButton.speedAlpha, AnimButton.speedBeta, AnimButton.speedPhi);
    else
        button->SetRotation(0.1f, 0.0f, 0.0f);

    auto addStatic = [&](int32_t id, const CString& text, uint32_t style, const UiRect& rect) -> CControl* {
        auto* caption = new CStatic;
        if (!caption->Create(text.c_str(), style, rect, this, id, GetInterfaceScheme(kLookCaption))) {
            caption->Release();
            return nullptr;
        }
        entry.parts.push_back(caption);
        return caption;
    };
    const int32_t line = LineHeight(kLookCaption);
    CString name = TranslatedTypeName(building->GetTypeId());
    const CString power = PowerText(*building);
    if (textsAsToolTips) {
        // A tool-tip isn't bound to the button's width, so the name may take twice that before it
        // wraps. The power text is added after the wrapping and begins a line of its own.
        WrapText(name, 2 * buildingWidth, GetInterfaceScheme(kLookIconTip), -1, 0);
        if (!power.IsEmpty())
            name += "\n" + power;
        auto* tip = new CToolTip;
        CToolTip::Attach(tip, name.c_str(), button, 0, -1, nullptr);
        tip->Release();
    } else {
        WrapText(name, buildingWidth, GetInterfaceScheme(kLookCaption), -1, 0);
        // The wrapped name's line breaks give its height, limited to three lines so that a long
        // name can't fill the button. One break means two lines: with 12 pixels a line the name
        // takes 0 to 24 and the power text 24 to 36.
        const int32_t lines = std::min<int32_t>(3, 1 + int32_t(std::count(name.c_str(), name.c_str() + name.GetLength(), '\n')));
        entry.nameCaption = addStatic(kIdBuildingNameCaption + n, name, kRefitModeCaptionStyle,
                                      UiRect{x, r.top, r.right, r.top + lines * line});
        addStatic(kIdBuildingPower + n, power, kRefitModeCaptionStyle,
                  UiRect{x, r.top + lines * line, r.right, r.top + (lines + 1) * line});
    }
    const int32_t quarter = buildingWidth / 4;
    addStatic(kIdBuildingBaseNumber + n, BaseNumberText(*building), kNumberStyle,
              UiRect{r.right - quarter, r.bottom - line, r.right, r.bottom});

    const bool hitBars = hitPointBarOption && GetInterfaceScheme(kLookHitPointBar);
    const bool shieldBars = shieldBarOption && GetInterfaceScheme(kLookShieldBar) &&
                            (!hitPointBarOption || GetInterfaceScheme(kLookHitPointBar));
    const int32_t hb = LookHeight(kLookHitPointBar), sb = LookHeight(kLookShieldBar);
    const bool hasShield = Low16(building->GetMaxShield()) > 0;
    // This is the height that the bars take up at the button's bottom, by which the upgrade
    // caption is raised. With a gap of 2, a hit point bar of 6 and a shield bar of 4 it is 8 + 6 =
    // 14. With tool-tips the bars are at the top and nothing is added.
    int32_t stacked = 0;
    if (!textsAsToolTips) {
        stacked += hitBars ? InterfaceScaledX(2) + hb : 0;
        stacked += shieldBars && hasShield ? InterfaceScaledX(2) + sb : 0;
    }
    const CString upgrading =
        building->HasEquipmentOfKind1002() ? TranslateKey("translateBuildingStateUpgrading") : CString();
    entry.upgradingCaption = addStatic(kIdBuildingUpgrading + n, upgrading, kRefitModeCaptionStyle,
                                       UiRect{x, r.bottom - line - stacked, r.right - quarter, r.bottom - stacked});

    const int32_t barLeft = x + InterfaceScaledX(2), barRight = barLeft + 2 * buildingWidth / 3;
    const int32_t index = firstVisibleBuilding + n;
    auto makeBar = [&](int32_t id, uint32_t style, int32_t look, int32_t top, int32_t height,
                       int32_t percent) -> CControl* {
        auto* bar = new CProgressBar;
        if (!bar->Create(style, UiRect{barLeft, top, barRight, top + height}, this, id, GetInterfaceScheme(look))) {
            bar->Release();
            return nullptr;
        }
        bar->SetRange(0, 100);
        bar->SetPos(percent);
        entry.parts.push_back(bar);
        return bar;
    };
    // A maximum of 0 gives -1 (no bar) rather than a division by zero.
    const int32_t hitPercent =
        BarPercent(shownHitPoints.size() > size_t(index) ? shownHitPoints[size_t(index)] : 0,
                   Low16(building->GetMaxHP()));
    // Both percentages come from the remembered values that TickBuildingBars compares against, so
    // a new bar agrees with what the next tick takes as already shown.
    const int32_t shieldPercent =
        BarPercent(shownShields.size() > size_t(index) ? shownShields[size_t(index)] : 0,
                   Low16(building->GetMaxShield()));
    int32_t hitTop = textsAsToolTips ? r.top : r.bottom - hb;
    if (hitBars)
        entry.hitPointBar = makeBar(kIdBuildingHitPoints + n, kBarShown, kLookHitPointBar, hitTop, hb, hitPercent);
    if (shieldBars) {
        // With tool-tips the shield bar goes below the hit point bar at the top, otherwise above
        // it at the bottom. For a button ending at 100, with heights 6 and 4 and a gap of 2, the
        // hit point bar starts at 94 and the shield bar at 94 - 2 - 4 = 88.
        int32_t top = r.top;
        if (textsAsToolTips)
            top = hitBars ? hitTop + hb + InterfaceScaledX(2) : r.top;
        else
            top = (hitBars ? hitTop - InterfaceScaledX(2) : r.bottom) - sb;
        entry.shieldBar = makeBar(kIdBuildingShield + n, hasShield ? kBarShown : kBarHidden, kLookShieldBar, top, sb,
                                  shieldPercent);
    }
}

// The whole visible row is destroyed and made anew, so pointers to entries or their controls don't
// survive this call. The new buttons know nothing of the old checks, which is why the loaded
// building and the selection are highlighted again.
void CFullScreenDialog::ShowBuildings(int32_t first)
{
    DestroyBuildingEntries();
    firstVisibleBuilding = std::max(0, first);
    const int32_t count = RefitBuildingList().GetSize();
    for (int32_t n = 0; n < buildingsPerRow && firstVisibleBuilding + n < count; ++n)
        CreateBuildingEntry(n);
    const CObjectArray& list = RefitBuildingList();
    if (CBuilding* loaded = GetBuilding())
        HighlightBuilding(FindObject(list, loaded), 1);
    const CObjectArray& selection = RefitSelection();
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        HighlightBuilding(FindObject(list, selection[i]), 1);
    UpdateBuildingArrows();
}

void CFullScreenDialog::UpdateBuildingArrows()
{
    const int32_t count = RefitBuildingList().GetSize();
    SetArrowState(kIdBuildingsBack, firstVisibleBuilding >= 1);
    // Forward is possible while more buildings remain from the first visible one than fit in the
    // row: of 10 buildings with 4 to a row, a start at 5 leaves 5 and can scroll, a start at 6
    // leaves 4 and can't.
    SetArrowState(kIdBuildingsForward, buildingsPerRow < count - firstVisibleBuilding);
}

void CFullScreenDialog::ScrollBuildingsBack(bool page)
{
    if (firstVisibleBuilding <= 0)
        return;
    ShowBuildings(page ? std::max(0, firstVisibleBuilding - buildingsPerRow) : firstVisibleBuilding - 1);
}

void CFullScreenDialog::ScrollBuildingsForward(bool page)
{
    const int32_t count = RefitBuildingList().GetSize();
    if (buildingsPerRow >= count - firstVisibleBuilding)
        return;
    const int32_t step = page ? buildingsPerRow : 1;
    // The last step is cut short so that the row stays full: with 10 buildings, 4 to a row and a
    // start at 5, a page would lead to 9 but stops at 6.
    ShowBuildings(std::max(0, std::min(firstVisibleBuilding + step, count - buildingsPerRow)));
}

// The row moves no further than needed. With 4 to a row starting at 2, index 7 becomes the last
// visible one (start 4) and index 1 the first (start 1); an index already in view changes nothing.
void CFullScreenDialog::ShowBuilding(int32_t index)
{
    if (index < 0)
        return;
    if (index >= firstVisibleBuilding && index < firstVisibleBuilding + buildingsPerRow)
        return;
    ShowBuildings(index >= firstVisibleBuilding ? index + 1 - buildingsPerRow : index);
}

void CFullScreenDialog::RebuildBuildingList(bool keepSelection)
{
    CObjectArray& list = RefitBuildingList();
    CollectRefitBuildings(list);
    const int32_t count = list.GetSize();
    // The remembered values are indexed like the list, so they are refilled whenever it is
    // collected again; old ones would belong to other buildings.
    shownHitPoints.assign(size_t(count), 0);
    shownShields.assign(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        CGameObject* building = At(list, i);
        shownHitPoints[size_t(i)] = Low16(building->GetHP());
        shownShields[size_t(i)] = Low16(building->GetShield());
    }
    CObjectArray& selection = RefitSelection();
    CBuilding* loaded = GetBuilding();
    // Keeping the selection only drops the buildings that have left the list. Otherwise it is made
    // anew from those equipped like the loaded one, and stays empty when none is loaded.
    if (keepSelection) {
        for (int32_t i = selection.GetSize(); i-- > 0;)
            if (FindObject(list, selection[i]) < 0)
                RemoveObjectAt(selection, i);
    } else {
        selection.SetSize(0);
        for (int32_t i = 0; loaded && i < count; ++i)
            if (At(list, i) != loaded && AreBuildingsEquippedAlike(At(list, i), loaded))
                AppendObject(selection, list[i]);
    }
    // The start is pulled back if the list has become shorter: with 8 buildings and 4 to a row, a
    // start of 6 becomes 4.
    ShowBuildings(std::min(firstVisibleBuilding, std::max(0, count - buildingsPerRow)));
}

void CFullScreenDialog::SelectAlikeBuildings(CGameObject* building)
{
    const CObjectArray& list = RefitBuildingList();
    CObjectArray& selection = RefitSelection();
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        HighlightBuilding(FindObject(list, selection[i]), 0);
    selection.SetSize(0);
    // The building itself is left out, since the selection holds only the companions of the loaded
    // one.
    for (int32_t i = 0; i < list.GetSize(); ++i)
        if (At(list, i) != building && AreBuildingsEquippedAlike(At(list, i), building)) {
            AppendObject(selection, list[i]);
            HighlightBuilding(i, 1);
        }
}

// The index is a button position, not a place in the list, so callers holding a list index
// subtract firstVisibleBuilding first. The old highlights are removed before the selection
// changes, because afterwards nothing would tell which buttons had them.
void CFullScreenDialog::OnBuildingClicked(int32_t index, bool alike, bool keepSelection)
{
    const CObjectArray& list = RefitBuildingList();
    CObjectArray& selection = RefitSelection();
    if (CBuilding* loaded = GetBuilding())
        HighlightBuilding(FindObject(list, loaded), 0);
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        HighlightBuilding(FindObject(list, selection[i]), 0);
    index += firstVisibleBuilding;
    HighlightBuilding(index, 1);
    if (index < 0 || index >= list.GetSize())
        return;
    // In refit mode this field holds the list index of the loaded building;
    // OnPlayerBuildingsChanged uses it to tell whether that building was in view.
    selectedPageItem = index;
    auto* clicked = dynamic_cast<CBuilding*>(At(list, index));
    if (alike) {
        SelectAlikeBuildings(clicked);
    } else if (!keepSelection) {
        selection.SetSize(0);
    } else {
        for (int32_t i = 0; i < selection.GetSize(); ++i)
            HighlightBuilding(FindObject(list, selection[i]), 1);
    }
    LoadBuilding(clicked);
}

// Loading starts the edit over: refitBaseDesign takes what is mounted now and editEntry becomes a
// copy of it. Edits that should survive must be copied by the caller beforehand and put back with
// CarryEditsOver, as HandOverEdits does.
void CFullScreenDialog::LoadBuilding(CBuilding* building)
{
    if (!building)
        return;
    editState = kBuildingLoaded;
    SetLoadedBuilding(building);
    refitBaseDesign.InitFromObject(building);
    editEntry = CUnitDesignEntry(refitBaseDesign);
    BuildCategoryButtons();
    currentCategory = -1;
    ShowPreview(&refitBaseDesign);
    // ShowDesignFigures may write to the design it is given, so it gets a copy and the base design
    // stays as mounted.
    CUnitDesign figures = refitBaseDesign;
    ShowDesignFigures(figures, false);
    ShowCost(true, 0);
    ShowTime(false, 0);
    if (CControl* name = GetItem(kIdBuildingName)) {
        name->SetText(TranslatedTypeName(building->GetTypeId()).c_str());
        name->ShowItem(5);
    }
    // Nothing differs from the mounted equipment yet, so neither action is offered.
    canAdd = canUpdate = 0;
    UpdateActionButtons();
    DestroyItemButtons();
    itemTypes.clear();
    itemPrices.clear();
    chosenItem = -1;
    if (!categoryButtons.empty()) {
        HighlightCategory(0);
        RefreshItems();
    }
}

// The order depends on which half of the slot changed. From equipment 10 with sub-equipment 20, an
// edit to 10 and 30 gives kind 2 with 30, to 11 and 30 kind 3 with both, to 11 and 20 or 11 and -1
// kind 1 with 11, and to -1 kind 0. An unchanged slot gives -1.
CFullScreenDialog::RefitSlotOrder CFullScreenDialog::RefitSlotChange(int32_t e, int32_t se, int32_t f, int32_t sf)
{
    if (f == e && sf == se)
        return {};
    if (f == e)
        return {2, sf, -1};
    if (f == -1)
        return {0, -1, -1};
    if (sf != se && sf != -1)
        return {3, f, sf};
    return {1, f, -1};
}

void CFullScreenDialog::RefitBuildings()
{
    CBuilding* loaded = GetBuilding();
    CGameView* view = GetSessionTables().gameView;
    if (!loaded || !view)
        return;
    // The loaded building comes first and is skipped if the selection holds it too, so that it
    // doesn't get its orders twice.
    std::vector<CGameObject*> targets{loaded};
    const CObjectArray& selection = RefitSelection();
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        if (CGameObject* other = At(selection, i); other && other != loaded)
            targets.push_back(other);
    std::vector<COrder*> orders;
    for (CGameObject* building : targets) {
        // Each building is compared with its own equipment, not with that of the loaded one. Alike
        // buildings may carry different levels, so one may need an order for a slot where another
        // needs none.
        CUnitDesign current;
        current.InitFromObject(building);
        // Clearing the shield choice asks for no change: a refit never takes a shield away.
        if (editEntry.shieldGenerator != -1 && editEntry.shieldGenerator != current.shieldGenerator) {
            COrder* order = COrder::COrderWithCode(284);
            order->value = editEntry.shieldGenerator;
            order->SetTarget(building);
            orders.push_back(order);
        }
        for (int32_t s = 0; s < 4; ++s) {
            const RefitSlotOrder change =
                RefitSlotChange(current.places[s].equipment, current.places[s].subEquipment,
                                editEntry.places[s].equipment, editEntry.places[s].subEquipment);
            if (change.kind < 0)
                continue;
            COrder* order = COrder::COrderWithCode(283);
            order->args[0] = uint8_t(change.kind);
            order->args[1] = uint8_t(s);
            order->typeId = change.first;
            order->secondTypeId = change.second;
            order->SetTarget(building);
            orders.push_back(order);
        }
    }
    // The orders go to the view as one list, and nothing is posted when no building differs from
    // the edit. The references held here are dropped only after the posting.
    if (!orders.empty())
        view->PostOrderList(orders);
    for (COrder* order : orders)
        order->Release();
}

void CFullScreenDialog::RefreshBuildingEntry(CGameObject* building)
{
    const int32_t index = FindObject(RefitBuildingList(), building);
    const int32_t n = index - firstVisibleBuilding;
    if (index < 0 || n < 0 || size_t(n) >= buildingEntries.size() || !buildingEntries[size_t(n)].button)
        return;
    // The check is read before the row is remade, since ShowBuildings destroys this button and the
    // new one must be given the same state.
    const bool pressed = (buildingEntries[size_t(n)].button->GetState() & kControlChecked) != 0;
    // The entries are made anew: the model shows the new equipment and the caption the upgrade.
    ShowBuildings(firstVisibleBuilding);
    HighlightBuilding(index, pressed ? 1 : 0);
}

void CFullScreenDialog::TickBuildingBars()
{
    if (!hitPointBarOption && !shieldBarOption)
        return;
    const CObjectArray& list = RefitBuildingList();
    const int32_t moveBy = LookHeight(kLookShieldBar) + InterfaceScaledX(2);
    for (int32_t i = 0; i < list.GetSize() && size_t(i) < shownHitPoints.size(); ++i) {
        CGameObject* building = At(list, i);
        if (!building)
            continue;
        const int32_t n = i - firstVisibleBuilding;
        // Buildings outside the row have no entry, but their remembered values are still updated
        // below. When they scroll into view, CreateBuildingEntry thus starts their bars at the
        // current level.
        BuildingEntry* entry =
            n >= 0 && size_t(n) < buildingEntries.size() ? &buildingEntries[size_t(n)] : nullptr;
        const int32_t hp = Low16(building->GetHP());
        if (hp != shownHitPoints[size_t(i)]) {
            shownHitPoints[size_t(i)] = hp;
            if (entry && entry->hitPointBar)
                static_cast<CProgressBar*>(entry->hitPointBar)->SetPos(BarPercent(hp, Low16(building->GetMaxHP())));
        }
        if (!shieldBarOption)
            continue;
        const int32_t shield = Low16(building->GetShield());
        if (shield == shownShields[size_t(i)])
            continue;
        shownShields[size_t(i)] = shield;
        if (!entry || !entry->shieldBar)
            continue;
        const int32_t maximum = Low16(building->GetMaxShield());
        const bool shown = !(entry->shieldBar->GetState() & kControlHidden);
        if (maximum > 0 && !shown) {
            entry->shieldBar->ShowItem(5);
            if (!descriptionOption && entry->nameCaption) {
                entry->nameCaption->MoveBy(0, -moveBy);
            }
        } else if (maximum <= 0 && shown) {
            entry->shieldBar->ShowItem(0);
            if (!descriptionOption && entry->nameCaption) {
                entry->nameCaption->MoveBy(0, moveBy);
            }
        }
        static_cast<CProgressBar*>(entry->shieldBar)->SetPos(BarPercent(shield, maximum));
    }
}

// The reference keeps the opener alive while ClearDesigner and the rebuilding run, as the
// designer's own hold on it may end there. An opener that isn't in the list is still loaded, just
// without a button to highlight.
void CFullScreenDialog::StartRefit(CBuilding* opener)
{
    if (opener)
        opener->AddRef();
    ClearDesigner();
    RebuildBuildingList(false);
    const int32_t index = opener ? FindObject(RefitBuildingList(), opener) : -1;
    if (index >= 0) {
        ShowBuilding(index);
        OnBuildingClicked(index - firstVisibleBuilding, false, false);
    } else if (opener) {
        LoadBuilding(opener);
    }
    if (opener)
        opener->Release();
}

void CFullScreenDialog::HandOverEdits(CBuilding* next)
{
    if (!next) {
        ClearDesigner();
        return;
    }
    // LoadBuilding overwrites editEntry and resets the category, so both are saved first and
    // applied to the next building afterwards.
    const CUnitDesignEntry kept = editEntry;
    const int32_t keptCode = CurrentCode();
    LoadBuilding(next);
    CarryEditsOver(kept, keptCode);
}

int32_t CFullScreenDialog::OnBuildingAdded(CBuilding* building)
{
    CPlayerTechnology* technology = DesignerTechnology();
    // Add-ons join the list only once this technology list has an entry, so until then the event
    // can't change the row and is ignored.
    if (!IsRefitMode() || !technology || technology->typeLists[6].GetSize() == 0)
        return 0;
    return OnPlayerBuildingsChanged(building, 1);
}

int32_t CFullScreenDialog::OnBuildingRemoved(CBuilding* building)
{
    CPlayerTechnology* technology = DesignerTechnology();
    if (!IsRefitMode() || !technology || technology->typeLists[6].GetSize() == 0)
        return 0;
    return OnPlayerBuildingsChanged(building, 0);
}

int32_t CFullScreenDialog::OnPlayerBuildingsChanged(CBuilding* building, int32_t added)
{
    if (!IsRefitMode())
        return 0;
    const int32_t before = selectedPageItem;
    // Visibility is worked out before the rebuild, which may move the row. The loaded building is
    // scrolled back into view only if it was visible before; otherwise the row stays where the
    // player left it.
    const bool wasVisible =
        before >= firstVisibleBuilding && before < firstVisibleBuilding + buildingsPerRow && before >= 0;
    RebuildBuildingList(true);
    CBuilding* loaded = GetBuilding();
    if (editState != kBuildingLoaded || !loaded)
        return 1;
    const int32_t index = FindObject(RefitBuildingList(), loaded);
    selectedPageItem = index;
    if (index >= 0) {
        if (wasVisible)
            ShowBuilding(index);
        HighlightBuilding(index, 1);
        if (!added && AreBuildingsEquippedAlike(building, loaded))
            UpdateDesignStatistics(false);
        return 1;
    }
    // A building that has left the list but is still in play stays loaded with its edits. Only one
    // that is gone from play is replaced.
    if (loaded->flags & kGameObjectInPlay)
        return 1;
    CObjectArray& selection = RefitSelection();
    if (selection.GetSize() == 0) {
        ClearDesigner();
        return 1;
    }
    // The next building of the selection takes the place of the lost one, with the player's edits.
    auto* next = dynamic_cast<CBuilding*>(At(selection, 0));
    // The reference holds the next building while it leaves the selection and until LoadBuilding
    // has taken its own.
    if (next)
        next->AddRef();
    RemoveObjectAt(selection, 0);
    selectedPageItem = next ? FindObject(RefitBuildingList(), next) : -1;
    HandOverEdits(next);
    if (next) {
        HighlightBuilding(selectedPageItem, 1);
        next->Release();
    }
    return 1;
}

int32_t CFullScreenDialog::OnBuildingChanged(CGameObject* object, int32_t)
{
    if (!IsRefitMode() || !dynamic_cast<CBuilding*>(object))
        return 0;
    RefreshBuildingEntry(object);
    if (editState != kBuildingLoaded)
        return 1;
    // The refit cost covers the selected companions as well, so a change to one of them alters it
    // even though the loaded building stays as it was.
    if (FindObject(RefitSelection(), object) >= 0)
        ShowCost(true, ComputeRefitCost());
    if (object != GetBuilding())
        return 1;
    const int32_t index = FindObject(RefitBuildingList(), object);
    // The loaded building itself has changed, so it is loaded again from its present equipment,
    // while the selection is kept. The row is scrolled first because the button position depends
    // on firstVisibleBuilding.
    if (index >= 0) {
        ShowBuilding(index);
        OnBuildingClicked(index - firstVisibleBuilding, false, true);
    } else {
        selectedPageItem = -1;
        LoadBuilding(static_cast<CBuilding*>(object));
    }
    return 1;
}
