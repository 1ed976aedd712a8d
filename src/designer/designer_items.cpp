// The items the designer offers for a category in its two-row grid: which types, their prices, the grid's
// halves that scroll together, and choosing an item into the edited design.
#include "designer/constructor_dialog.h"
#include "designer/designer_records.h"
#include "designer/full_screen_dialog.h"
#include "foundation/array.h"
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "panels/interface_settings.h"
#include "panels/model_meshes.h"
#include "panels/unit_texts.h"
#include "panels/wrap_text.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/tool_tip.h"
#include "world/world.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr uint32_t kItemStyle = 0x90001003;
constexpr uint32_t kCaptionStyle = 0x9000000C;
constexpr int32_t kLookItemCaption = 52;

// Null slots in the world table are skipped. Whatever liquidKind differs from 2 counts as water,
// so one such world is enough to offer the water chassis.
bool SomeWorldHasWater()
{
    for (CWorld* world : GetSessionTables().worlds)
        if (world && world->descriptor.liquidKind != 2)
            return true;
    return false;
}

int32_t Word(int32_t typeId, int32_t word)
{
    return DesignerTypeWord(typeId, word);
}

CWorldPlayer* CurrentPart()
{
    return DesignerPlayer();
}

CPlayerTechnology* Technology()
{
    return DesignerTechnology();
}

CString ItemName(int32_t typeId)
{
    // The test for -1 comes first, so the database is not asked about an empty choice; a type
    // without a record gets an empty name as well.
    return typeId == -1 || !ParDatabase().GetRecord(typeId) ? CString() : TranslatedTypeName(typeId);
}

// A section's types are versions of one family: refitting within it costs half.
bool SameSection(int32_t a, int32_t b)
{
    // The upper 16 bits are the section: 0x00120003 and 0x00120007 both give 0x0012 and match.
    // Ruling out -1 keeps an empty mount from matching anything.
    return a != -1 && b != -1 && (uint32_t(a) >> 16) == (uint32_t(b) >> 16);
}

} // namespace

int32_t DesignerTypeWord(int32_t typeId, int32_t word)
{
    // No type and no record both read as 0, so a caller cannot tell them from a stored 0.
    // FillItemList relies on this to read a chassis or shield that may not be there.
    const CTypeRecord* record = typeId == -1 ? nullptr : ParDatabase().GetRecord(typeId);
    return record ? record->Word(word) : 0;
}

CWorldPlayer* DesignerPlayer()
{
    CGameView* view = GetSessionTables().gameView;
    return view ? view->GetCurrentPlayer() : nullptr;
}

CPlayerTechnology* DesignerTechnology()
{
    CWorldPlayer* part = DesignerPlayer();
    // Null comes back when the view, its current player or that player's owner is absent;
    // FillItemList then leaves the lists empty.
    return part && part->GetOwner() ? part->GetOwner()->GetTechnology() : nullptr;
}

int32_t ShieldLevelType(int32_t family, int32_t level)
{
    // A family of 0 or -1 means the chassis has no shield family. The level has to fit the low 16
    // bits, or it would spill into the section: family 0x00120005 with level 3 gives 0x00120003.
    if (family == -1 || family == 0 || level < 0 || level > 0xFFFF)
        return -1;
    return int32_t((uint32_t(family) & 0xFFFF0000u) | uint32_t(level));
}

int32_t CFullScreenDialog::CurrentCode() const
{
    // The answer -3 stands for no category. RefreshItems tests for it, and FillItemList and
    // FindChosenItem find nothing for it.
    return currentCategory >= 0 && size_t(currentCategory) < categoryCodes.size()
               ? categoryCodes[size_t(currentCategory)]
               : -3;
}

void CFullScreenDialog::FillItemList(int32_t code)
{
    // The two lists run in parallel: each type pushed below needs its price pushed with it,
    // because BuildItemGrid reads both with one index. A price of -1 means that none is shown.
    itemTypes.clear();
    itemPrices.clear();
    CPlayerTechnology* technology = Technology();
    if (!technology)
        return;
    if (code == kCategoryChassis) {
        // Land and air chassis, then the water chassis where some world has water.
        for (int32_t list : {0, 2, 1}) {
            if (list == 1 && !SomeWorldHasWater())
                continue;
            for (uint32_t id : technology->typeLists[list]) {
                itemTypes.push_back(int32_t(id));
                itemPrices.push_back(Word(int32_t(id), 4));
            }
        }
        return;
    }
    if (code == kCategoryShield) {
        const int32_t family = Word(editEntry.chassis, 25);
        const int32_t available = family == -1 || family == 0 ? -1 : technology->FindAvailableShield(family);
        // The building's own level bounds a refit from below: a refit never lowers the shield.
        const bool refit = IsRefitMode() && editState == kBuildingLoaded;
        // Outside a refit of a loaded building current stays -1, which makes the range below start
        // at level 0 and the base cost 0.
        const int32_t current = refit ? refitBaseDesign.shieldGenerator : -1;
        if (available == -1 && current == -1)
            return;
        int32_t highest = available == -1 ? -1 : available & 0xFFFF;
        // The chassis caps the level through its word 26. The comparison is unsigned, so a
        // negative word turns into a huge limit and caps nothing.
        const uint32_t limit = uint32_t(Word(editEntry.chassis, 26));
        if (highest != -1 && uint32_t(highest) > limit)
            highest = int32_t(limit);
        // The shield already built stays on offer even when technology or the chassis limit falls
        // below it. With current 3 and highest 2, the list holds level 3 alone.
        highest = std::max(highest, current);
        const int32_t lowest = std::max(current, 0);
        const int32_t base = current == -1 ? 0 : Word(ShieldLevelType(family, current), 0);
        for (int32_t level = lowest; level <= highest; ++level) {
            const int32_t id = ShieldLevelType(family, level);
            const int32_t cost = Word(id, 0);
            itemTypes.push_back(id);
            // A refit pays only the difference. If levels 1 and 2 cost 40 and 70 and the building
            // has level 1, the prices are -1 and 30.
            itemPrices.push_back(cost == base ? -1 : cost - base);
        }
        return;
    }
    if (code < 0 || code > 7)
        return;
    // Codes 0 to 3 are the equipment of the four places and 4 to 7 their sub-equipment, so the low
    // two bits pick the place: code 6 is the sub-equipment of place 2.
    const CUnitDesignEntry::Place& place = editEntry.places[code & 3];
    const int32_t capacity = code < 4 ? place.kind : place.carries;
    const CUnitDesign::Place& mounted = refitBaseDesign.places[code & 3];
    const int32_t carried = !IsRefitMode() ? -1 : code < 4 ? mounted.equipment : mounted.subEquipment;
    CDwordArray fitting;
    technology->ListMountableEquipment(capacity, fitting, ParDatabase());
    for (uint32_t id : fitting) {
        const int32_t type = int32_t(id), price = Word(type, 4);
        itemTypes.push_back(type);
        // What the building already carries has no price, a type of the same section costs half,
        // rounded down (75 becomes 37), and others cost the full amount. Outside refit mode
        // carried is -1, so the full price applies to all of them.
        itemPrices.push_back(type == carried            ? -1
                             : SameSection(type, carried) ? int32_t(uint32_t(price) >> 1)
                                                          : price);
    }
}

// Searches the list that FillItemList made, so that must have run for the same code first. A
// wanted type that is not on offer gives -1, the same as no choice.
int32_t CFullScreenDialog::FindChosenItem(int32_t code) const
{
    int32_t wanted = -1;
    if (code == kCategoryChassis) {
        wanted = editEntry.chassis;
    } else if (code == kCategoryShield) {
        const int32_t family = Word(editEntry.chassis, 25);
        // The design stores the shield as a bare level while the list holds type ids, so the id is
        // rebuilt from the chassis's family before the search.
        wanted = ShieldLevelType(family, editEntry.shieldGenerator);
    } else if (code >= 0 && code < 8) {
        wanted = code < 4 ? editEntry.places[code].equipment : editEntry.places[code - 4].subEquipment;
    }
    if (wanted == -1)
        return -1;
    const auto at = std::find(itemTypes.begin(), itemTypes.end(), wanted);
    return at == itemTypes.end() ? -1 : int32_t(at - itemTypes.begin());
}

int32_t CFullScreenDialog::ItemOfButton(int32_t k) const
{
    const int32_t count = int32_t(itemTypes.size()), perRow = std::max(itemsPerRow, 1);
    if (k < 0 || k >= 2 * perRow)
        return -1;
    // When everything fits, the items run straight through both rows and the scroll position plays
    // no part: five items in rows of four put the fifth at the start of the second row.
    if (count <= 2 * perRow)
        return k < count ? k : -1;
    // Otherwise the list is cut in two, the first half getting the odd item, and both rows scroll
    // by the same offset. With 11 items, rows of 4 and firstVisibleItem 2, the top row shows 2 to
    // 5 and the bottom row 8 to 10, its last button staying empty.
    const int32_t half = (count + 1) / 2;
    const int32_t index = k < perRow ? firstVisibleItem + k : half + firstVisibleItem + (k - perRow);
    const int32_t end = k < perRow ? half : count;
    return index < end ? index : -1;
}

int32_t CFullScreenDialog::ButtonOfItem(int32_t index) const
{
    // Inverts ItemOfButton by trying each button, so the two cannot disagree. The result is -1 for
    // an item scrolled out of view.
    for (int32_t k = 0; k < 2 * std::max(itemsPerRow, 1); ++k)
        if (ItemOfButton(k) == index)
            return k;
    return -1;
}

void CFullScreenDialog::DestroyItemButtons()
{
    // Empty cells are null here, whereas the caption list receives only captions whose creation
    // succeeded and needs no such test.
    for (CAnimButton* button : itemButtons)
        if (button) {
            if (button->IsOpen())
                button->OnClose();
            button->Release();
        }
    itemButtons.clear();
    for (CControl* caption : itemCaptions) {
        if (caption->IsOpen())
            caption->OnClose();
        caption->Release();
    }
    itemCaptions.clear();
}

void CFullScreenDialog::BuildItemGrid()
{
    // The grid is rebuilt from scratch after each scroll or refill. The item lists,
    // firstVisibleItem and chosenItem must be final by now, since all of them are read below.
    DestroyItemButtons();
    const int32_t perRow = std::max(itemsPerRow, 1);
    const bool shields = CurrentCode() == kCategoryShield;
    CWorldPlayer* part = CurrentPart();
    const int32_t colour = part ? part->colourIndex : 0;
    for (int32_t k = 0; k < 2 * perRow; ++k) {
        const int32_t index = ItemOfButton(k);
        if (index < 0) {
            // A null holds the place of an empty cell, so that position k in itemButtons remains
            // button k, which OnItemClicked and the check mark below depend on.
            itemButtons.push_back(nullptr);
            continue;
        }
        const int32_t column = k % perRow, row = k / perRow;
        const int32_t x = itemArea.left + column * (itemWidth + InterfaceScaledX(4)),
                      y = itemArea.top + row * (itemHeight + InterfaceScaledX(8));
        const UiRect r{x, y, x + itemWidth, y + itemHeight};
        auto* button = new CAnimButton;
        if (!button->Create(kItemStyle, r, this, kIdItemButton + k, nullptr)) {
            button->Release();
            itemButtons.push_back(nullptr);
            continue;
        }
        const int32_t type = itemTypes[size_t(index)];
        ModelSlots slots = {};
        const CTypeRecord* view = shields ? BuildPlainTypeMeshes(type, slots, 1) : BuildTypeMeshes(type, slots, 1);
        ViewRecordValues v = ReadViewRecord(view);
        if (AnimButton.useConsole)
            v = ViewRecordValues{AnimButton.x, AnimButton.y, AnimButton.z, AnimButton.alpha, AnimButton.beta};
        CMesh* models[kAnimModelCount];
        std::copy_n(slots, kAnimModelCount, models);
        button->SetImages(models, ModelViewValues{colour, v.z, v.x, v.y, v.alpha, v.beta});
        // The slots may be released only after SetImages has been given the meshes through the
        // copied array.
        ReleaseModelSlots(slots);
        if (AnimButton.useConsole)
            button->SetRotation(AnimButton.speedAlpha, AnimButton.speedBeta, AnimButton.speedPhi);
        else
            button->SetRotation(0.125f, 0.0f, 0.0f);
        itemButtons.push_back(button);

        CString name = ItemName(type), price;
        if (itemPrices[size_t(index)] >= 0)
            price.Format("%d", itemPrices[size_t(index)]);
        if (textsAsToolTips) {
            // With tool tips on, name and price share one tip, wrapped at twice the item's width,
            // and the captions below are skipped.
            WrapText(name, 2 * itemWidth, GetInterfaceScheme(kLookIconTip), -1, 0);
            if (!price.IsEmpty())
                name += "\n" + price;
            auto* tip = new CToolTip;
            CToolTip::Attach(tip, name.c_str(), button, 0, -1, nullptr);
            tip->Release();
            continue;
        }
        const CScheme* look = GetInterfaceScheme(kLookItemCaption);
        const CBitmapFont* font = look && look->GetState(0) ? GetInterfaceFont(look->GetState(0)->FontNumber()) : nullptr;
        const int32_t line = font ? font->height : 0;
        WrapText(name, itemWidth, GetInterfaceScheme(kLookItemCaption), -1, 0);
        // The name gets three text lines from the top of the cell and the price one line at its
        // bottom. The ids add k, so each caption has its own id within its range.
        for (auto [id, text, rect] : {std::tuple{kIdItemName + k, name, UiRect{x, y, x + itemWidth, y + 3 * line}},
                                      std::tuple{kIdItemPrice + k, price,
                                                 UiRect{x, y + itemHeight - line, x + itemWidth, y + itemHeight}}}) {
            auto* caption = new CStatic;
            if (caption->Create(text.c_str(), kCaptionStyle, rect, this, id, GetInterfaceScheme(kLookItemCaption)))
                itemCaptions.push_back(caption);
            else
                caption->Release();
        }
    }
    // The new buttons have lost the old check mark, so it is set again if the chosen item is in
    // view.
    const int32_t chosenButton = chosenItem >= 0 ? ButtonOfItem(chosenItem) : -1;
    if (chosenButton >= 0 && itemButtons[size_t(chosenButton)])
        itemButtons[size_t(chosenButton)]->SetCheck(1);
    UpdateItemArrows();
}

void CFullScreenDialog::UpdateItemArrows()
{
    const int32_t count = int32_t(itemTypes.size()), perRow = std::max(itemsPerRow, 1);
    const bool scrolls = count > 2 * perRow;
    const int32_t half = (count + 1) / 2;
    // Forward needs more columns than one row shows. With 11 items in rows of 4, half is 6: at
    // offset 0 six remain and the arrow works, at offset 2 four remain and it stops.
    // ScrollItemsForward uses the same limit.
    const bool back = scrolls && firstVisibleItem >= 1, forward = scrolls && perRow < half - firstVisibleItem;
    SetArrowState(kIdItemsBack, back);
    SetArrowState(kIdItemsForward, forward);
}

void CFullScreenDialog::SetArrowState(int32_t id, bool can)
{
    CControl* arrow = GetItem(id);
    if (!arrow)
        return;
    if (arrowsOnlyWhenNeeded) {
        // CreateDesignerControls makes the arrows disabled, so in this mode they have to be
        // enabled as well as shown; otherwise they would appear but stay dead.
        arrow->Enable(1);
        arrow->ShowItem(can ? 5 : 0);
    } else {
        arrow->Enable(can ? 1 : 0);
    }
}

void CFullScreenDialog::RefreshItems()
{
    itemTypes.clear();
    itemPrices.clear();
    firstVisibleItem = 0;
    const int32_t code = CurrentCode();
    if (code == -3) {
        chosenItem = -1;
        // The grid is built even with nothing to list, because that is what removes the previous
        // category's buttons.
        BuildItemGrid();
        return;
    }
    FillItemList(code);
    chosenItem = FindChosenItem(code);
    // The list starts at offset 0 and moves only when the chosen item has no button there.
    // ShowItem assumes this: it would shift an item that is already visible.
    if (chosenItem >= 0 && ButtonOfItem(chosenItem) < 0)
        ShowItem(chosenItem);
    BuildItemGrid();
}

void CFullScreenDialog::ShowItem(int32_t index)
{
    const int32_t count = int32_t(itemTypes.size()), perRow = std::max(itemsPerRow, 1);
    const int32_t half = (count + 1) / 2;
    // Both rows share one offset, so an item of the second half is brought to its column first. It
    // then lands at the right edge if it lay ahead, or at the left edge if it lay behind: item 10
    // of 11 in rows of 4 becomes column 4 and gives offset 1.
    if (index >= half)
        index -= half;
    firstVisibleItem = index >= firstVisibleItem ? index + 1 - perRow : index;
    firstVisibleItem = std::max(0, firstVisibleItem);
}

void CFullScreenDialog::ScrollItemsBack(bool page)
{
    if (firstVisibleItem <= 0)
        return;
    // A page back stops at the start: from offset 3 with five per row it goes to 0.
    firstVisibleItem = page ? std::max(0, firstVisibleItem - itemsPerRow) : firstVisibleItem - 1;
    BuildItemGrid();
}

void CFullScreenDialog::ScrollItemsForward(bool page)
{
    const int32_t count = int32_t(itemTypes.size()), perRow = std::max(itemsPerRow, 1);
    const int32_t half = (count + 1) / 2;
    if (count <= 2 * perRow || perRow >= half - firstVisibleItem)
        return;
    // A page forward is cut short so that the last page stays full. With half 10 and rows of 4,
    // the offsets go 0, 4, 6.
    if (!page)
        firstVisibleItem += 1;
    else if (half - (firstVisibleItem + perRow) >= perRow)
        firstVisibleItem += perRow;
    else
        firstVisibleItem = std::max(0, half - perRow);
    BuildItemGrid();
}

void CFullScreenDialog::OnItemClicked(int32_t k, bool next)
{
    const int32_t previous = chosenItem >= 0 ? ButtonOfItem(chosenItem) : -1;
    if (previous >= 0 && itemButtons[size_t(previous)])
        itemButtons[size_t(previous)]->SetCheck(0);
    if (k < 0 || size_t(k) >= itemButtons.size() || !itemButtons[size_t(k)])
        return;
    itemButtons[size_t(k)]->SetCheck(1);
    const int32_t index = ItemOfButton(k);
    // Clicking the item already chosen does not apply it again, though the move to the next
    // category below still happens.
    if (index != chosenItem && index >= 0)
        ChooseItem(index);
    if (next && currentCategory >= 0 && size_t(currentCategory) + 1 < categoryButtons.size()) {
        HighlightCategory(currentCategory + 1);
        RefreshItems();
    }
}

void CFullScreenDialog::ChooseItem(int32_t index)
{
    if (index < 0 || size_t(index) >= itemTypes.size())
        return;
    chosenItem = index;
    const int32_t type = itemTypes[size_t(index)];
    const int32_t code = CurrentCode();
    if (code == kCategoryChassis)
        ChooseChassis(type);
    else
        ChooseEquipment(code, type);
    // Set once more so that the clicked index stands even if applying the choice changed
    // chosenItem. The type was read before the call for the same reason: the lists may have been
    // refilled by then.
    chosenItem = index;
}
