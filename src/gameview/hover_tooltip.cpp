// The tool-tip that names an own building after the pointer rested on it for 20 frames (and tells what a
// construction site still lacks).
#include "buildings/building.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/input.h"
#include "gameview/map_tool_tip.h"
#include "gameview/selection_rules.h"
#include "objects/par_database.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr int32_t kHoverFrames = 20;

int32_t Threshold()
{
    // Ten pixels at the interface's design scale.
    static const int32_t threshold = 10;
    return threshold;
}

// The mouse position is kept in eighths of a pixel and start in whole pixels, hence the division.
// Each axis is tested alone and the limit itself still counts as resting: from 100, 110 stays and
// 111 is beyond.
bool MovedBeyond(const int32_t start[2])
{
    const int32_t x = MouseX / 8, y = MouseY / 8;
    return std::abs(x - start[0]) > Threshold() || std::abs(y - start[1]) > Threshold();
}

CString TooltipText(CBuilding& building)
{
    // A construction site is named after the building it makes.
    int32_t typeId = building.GetTypeId();
    // Without a base building, or with one whose type id is not valid, the site keeps its own type
    // and name.
    if (building.buildingType == kConstructionSite && building.baseBuilding &&
        ParDatabase().IsValidId(building.baseBuilding->GetTypeId()))
        typeId = building.baseBuilding->GetTypeId();
    const CRecordField* record = typeId < 0 ? nullptr : ParDatabase().GetRecord(typeId);
    CString text;
    // No record or no translation leaves an empty text; the tip is still created with it.
    if (!record || !TryTranslate(text, ("translate" + record->Name()).c_str()))
        text = "";
    return text;
}

} // namespace

// Ends both phases, the running count and the shown tip, since hoverCounter is above 0 in each.
// The members are cleared before the window is closed, so code run by Close finds no tip.
void CGameView::RemoveHoverTooltip()
{
    if (hoverCounter <= 0)
        return;
    hoverCounter = 0;
    ReleaseRef(std::exchange(hoverObject, nullptr));
    if (CWindow* tip = std::exchange(hoverTip, nullptr)) {
        tip->Close();
        tip->Release();
    }
}

// hoverCounter is 0 when idle, 1 to 19 while counting and 20 once the tip is due; hoverObject is
// set only from then on.
void CGameView::UpdateHoverTooltip(CGameObject* object)
{
    if (!GetInterfaceOptionBit24())
        return;
    auto* building = dynamic_cast<CBuilding*>(object);
    if (!building || !currentPlayer || building->GetPlayer() != currentPlayer) {
        if (hoverCounter > 0)
            RemoveHoverTooltip();
        return;
    }
    // Moving on to another own building only takes the old tip down; the count for the new one
    // starts with the next call.
    if (hoverObject && hoverObject != object) {
        if (hoverCounter > 0)
            RemoveHoverTooltip();
        return;
    }
    // The tip stays while the pointer rests near where it appeared.
    if (hoverObject == object) {
        if (MovedBeyond(hoverStart) && hoverCounter > 0)
            RemoveHoverTooltip();
        return;
    }
    if (hoverCounter < kHoverFrames) {
        // The first call stores the position and counts 1, so the 20th call in a row shows the
        // tip. Too much movement sets the count to 0, and the next call takes a new start.
        if (hoverCounter == 0) {
            hoverStart[0] = MouseX / 8;
            hoverStart[1] = MouseY / 8;
            hoverCounter = 1;
        } else if (MovedBeyond(hoverStart)) {
            hoverCounter = 0;
        } else {
            ++hoverCounter;
        }
    }
    if (hoverCounter < kHoverFrames)
        return;
    // The reference keeps the object alive while its pointer is held for the comparisons above;
    // RemoveHoverTooltip gives it back.
    object->AddRef();
    hoverObject = object;
    hoverText = TooltipText(*building);
    const int32_t x = MouseX / 8, y = MouseY / 8;
    auto* tip = new CMapToolTip;
    // A construction site also tells the money it still lacks.
    tip->SetText(hoverText.c_str(), building->buildingType == kConstructionSite);
    const UiRect at{x, y, x + 80, y + 1};
    if (tip->Create(tip->ShownText().c_str(), at, 0, -1, nullptr, nullptr)) {
        tip->state &= ~kToolTipHidden;
        hoverTip = tip;
    } else {
        // hoverObject stays set after a failed Create, so it is not tried again on each call.
        tip->Release();
    }
    hoverStart[0] = x;
    hoverStart[1] = y;
}
