/*
 * Keeps a hover tip's caption as two parts, a fixed text and an optional money line, and joins
 * them on demand. Setting the text decides whether the line is wanted and takes the first amount.
 * Each timer call then works out the amount again and, only if it differs, rebuilds the caption,
 * refits the rectangle and redraws. The hovered object is looked up in the game view each time and
 * not held between calls.
 */
#include "gameview/map_tool_tip.h"

#include "buildings/building.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/view_text.h"
#include "shell/session_services.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <algorithm>
#include <cstdlib>

namespace map_tool_tip {

CGameObject* HoveredObject()
{
    const CGameView* view = GetSessionTables().gameView;
    return view ? view->hoverObject : nullptr;
}

// What the hovered construction still lacks: its price less what it paid.
int32_t RemainingMoney(CGameObject* object)
{
    const auto* building = dynamic_cast<const CBuilding*>(object);
    // Zero for anything that is not a building, a null object included.
    return building ? building->totalCost - building->amountPaid : 0;
}

} // namespace map_tool_tip

CMapToolTip::~CMapToolTip() = default;

void CMapToolTip::SetText(const char* text, int32_t withMoney)
{
    base = text != nullptr ? text : "";
    CGameObject* hovered = map_tool_tip::HoveredObject();
    moneyShown = withMoney && RestMoneyInBuildingTooltip != 0 && hovered != nullptr;
    if (moneyShown)
        amount = map_tool_tip::RemainingMoney(hovered);
    Compose();
}

void CMapToolTip::Compose()
{
    // Starting from the bare text keeps old money lines from piling up with each change.
    shown = base;
    if (!moneyShown)
        return;
    shown += "\n";
    shown += FormatViewText(Translate("translateBuildingCopulaMoneyShort"), amount).c_str();
}

int32_t CMapToolTip::OnTimer(uint32_t)
{
    CGameObject* hovered = map_tool_tip::HoveredObject();
    if (!moneyShown || hovered == nullptr)
        return 0;
    const int32_t now = map_tool_tip::RemainingMoney(hovered);
    if (now == amount)
        return 0;
    amount = now;
    Compose();
    // As large as the text in the look's font (a framed look keeps its frame as negative sizes).
    const CSchemeState* s0 = scheme != nullptr ? scheme->GetState(0) : nullptr;
    if (const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr) {
        const TextSize size = LayoutText(shown.c_str(), 0, *font, -1);
        const int32_t w = std::max(1, size.width - scheme->width), h = std::max(1, size.height - scheme->height);
        // Grows at once but shrinks only past 10 pixels of slack, so small changes do not resize
        // the tip: at a width of 130, a needed 121 leaves it alone and 119 resizes it.
        if (w > rect.Width() || h > rect.Height() || rect.Width() - w > 10 || rect.Height() - h > 10) {
            rect.right = rect.left + w;
            rect.bottom = rect.top + h;
            EmptyLookCache();
        }
    }
    UpdateLook();
    return 0;
}
