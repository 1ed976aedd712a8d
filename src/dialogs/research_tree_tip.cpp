/*
 * Builds the text of a research node's tool-tip and keeps it current. The window marks a node
 * dirty through tipDirty, and the tip's timer remakes text and size when the mouse is over the hot
 * rectangle.
 */
#include "dialogs/research_tree_tip.h"

#include "dialogs/research_frame.h"
#include "dialogs/research_tree_layout.h"
#include "foundation/translation.h"
#include "gameview/input.h"
#include "objects/par_database.h"
#include "panels/format_text.h"
#include "panels/wrap_text.h"
#include "ui/bitmap_font.h"
#include "ui/control.h"
#include "ui/interface_tables.h"
#include "ui/text_layout.h"

#include <cstdlib>

void FormatResearchTreeTip(const ResearchTreeNode& node, CString& out)
{
    const auto& records = ParDatabase().ResearchRecords();
    out = node.researchId >= 0 && size_t(node.researchId) < records.size()
              ? ResearchName(records[size_t(node.researchId)])
              : CString("");
    // The node's cost and time already include its unresearched ancestors, so they are printed as
    // they stand.
    if (!node.researched) {
        CString line;
        FormatTranslatedPrintf(line, "translateResearchTreeCostFormat", {node.cost});
        out += "\n";
        out += line;
        FormatResearchTreeTime(node.time, line);
        out += "\n";
        out += line;
    }
    if (node.state != -1) {
        CString status;
        GetResearchStatusText(node.state, status);
        out += "\n";
        out += status;
    }
}

CResearchTreeTip::~CResearchTreeTip() = default;

// The text is made first because Attach is given its characters. The dirty flag is left alone
// here; MakeCell clears it afterwards.
int32_t CResearchTreeTip::AttachTo(CControl* button)
{
    FormatResearchTreeTip(*node, text);
    ++textsMade;
    return CToolTip::Attach(this, text.c_str(), button, 0, -1, nullptr);
}

int32_t CResearchTreeTip::RefreshText()
{
    if (!node || !node->tipDirty)
        return 0;
    node->tipDirty = 0;
    FormatResearchTreeTip(*node, text);
    ++textsMade;
    // Without a font the size stays as it is, but the new text still reaches UpdateLook.
    const CBitmapFont* font = LookFont(GetInterfaceScheme(kLookToolTip));
    if (font) {
        const TextSize size = LayoutText(text.c_str(), 0, *font, -1);
        // If 100 is needed, widths from 100 to 110 stay, while 99 or 111 becomes 100.
        const int32_t w = size.width + research_look::W(kLookToolTip);
        const int32_t h = size.height + research_look::H(kLookToolTip);
        // Only a clear misfit changes the size: a tip that shrinks by a little keeps still.
        if (rect.Width() < w || rect.Width() > w + 10)
            rect.right = rect.left + w;
        if (rect.Height() < h || rect.Height() > h + 10)
            rect.bottom = rect.top + h;
    }
    UpdateLook();
    return 1;
}

int32_t CResearchTreeTip::OnTimer(uint32_t time)
{
    // Only a tip that is up or about to come up makes its text again.
    const int32_t x = MouseX / 8, y = MouseY / 8;
    const UiRect& hot = HotRect();
    if (x >= hot.left && x < hot.right && y >= hot.top && y < hot.bottom)
        RefreshText();
    // The base timer runs after the refresh, so a tip it brings up has the new text.
    return CToolTip::OnTimer(time);
}
